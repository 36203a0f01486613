#pragma once

class QLineEdit;

namespace arvel {

// Makes `edit` turn what the user types into upper case, keeping the cursor
// where it was (identifiers of points and beacons are upper case).
void ForceUpperCase(QLineEdit* edit);

}  // namespace arvel
