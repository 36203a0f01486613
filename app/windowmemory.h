#pragma once

#include <QObject>

class QWidget;

namespace arvel {

// Where the user left every window: installed once on the application, it
// watches the program's windows (top-level widgets named "TF_..."). When
// one is shown it gets back, from section WINDOWS of arvel.ini (ReadWindowSettings):
//   TF_X.Geometry          x,y,width,height  the position; the size too when
//                                            the window may be sized; a place
//                                            on no screen is not taken
//   TF_X.<splitter>        sizes of the splitter's parts
//   TF_X.<grid>.Columns    column:width,...  the widths the user dragged
//   TF_X.<map>.Layers      1,0,...           the map's layer switches
// and when it is hidden they are written back, all in one write. No window
// has code of its own for it. The last folder of each file dialog is kept
// beside them (RememberedFolder, foundation/settings.h).
class WindowMemory : public QObject
{
    Q_OBJECT

public:
    explicit WindowMemory(QObject* parent = nullptr);

    // What a window's entries are now / restores them; public for the tests.
    static void restore(QWidget* window);
    static void save(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs one WindowMemory on the running application.
void InstallWindowMemory();

}  // namespace arvel
