#pragma once

#include "exchange/exportfile.h"

#include <QString>

#include <functional>

class QWidget;

// The window side of the exchange with the simulator: file dialogs, the
// hourglass and the success messages around the core code of exchange/.
namespace arvel {

class TF_Main;

// Asks where a flight plan is to be written, proposing `proposedPath` (folder
// and name); empty when cancelled. Unset: a save-file dialog.
using FlightPlanSaveChooser = std::function<QString(QWidget* owner, const QString& proposedPath)>;

// "Export is made successfully" with the result's note below it, owner `owner`.
void ShowExportDone(QWidget* owner, const exchange::ExportResult& result);

// Export to *.pln of the route editor for route `route` (departure `apV`,
// destination `apP`): the save dialog in PLNPath proposing
// "AAAA to BBBB (by Arvel).PLN"; PLNPath becomes the chosen folder and is
// saved; ".PLN" is added unless the name has ".pln", ".PLN" or ".Pln"; an
// existing file is replaced only when the user says Yes ("File exists: NAME /
// Replace the file?"), No shows the dialog again on the name last chosen.
// With PlanFileFormat::Xml the same writes an XML flight plan, proposing
// "AAAA to BBBB (by Arvel).pln".
enum class PlanFileFormat { Fs9, Xml };
void ExportFlightPlanCommand(QWidget* owner, qint64 route, const QString& apV, const QString& apP,
                             const FlightPlanSaveChooser& choose = {}, PlanFileFormat format = PlanFileFormat::Fs9);

// Export to Q-40 of the route editor.
void ExportQ40Command(QWidget* owner, qint64 route);

// The main window's import once the file is chosen: the import of any
// format (all or nothing), its summary, then the routes list re-queried on
// the new route and the route editor opened on it through View/Edit.
void ImportFlightPlanCommand(TF_Main& main, const QString& fileName);

// The same for a route typed or pasted as text.
void ImportRouteTextCommand(TF_Main& main, const QString& text);

}  // namespace arvel
