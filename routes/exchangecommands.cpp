/*
 * Puts file dialogs, a wait cursor and result messages around the plan import and export
 * functions. An export settles its target first, writes under the wait cursor, and reports only a
 * result marked as written. An import stores a route, moves the routes list to it, shows a summary
 * and then opens the editor. That order matters, because the editor takes its route from the
 * list's current row.
 */
#include "routes/exchangecommands.h"

#include "app/guards.h"
#include "app/routeslist.h"
#include "app/tf_main.h"
#include "app/tf_shell.h"
#include "db/database.h"
#include "exchange/flightplan.h"
#include "exchange/planexport.h"
#include "exchange/planformats.h"
#include "exchange/routeimport.h"
#include "exchange/q40.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/magdec.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <functional>

namespace arvel {
namespace {

const QString kSaveFilter = QStringLiteral("Flight plans FS2004 (*.PLN)");

// An empty result means cancelled. A chooser that is set replaces the dialog entirely and is not
// told the format.
QString AskSavePath(QWidget* owner, const QString& proposedPath, const FlightPlanSaveChooser& choose,
                    PlanFileFormat format)
{
    if (choose)
        return choose(owner, proposedPath);
    const QString filter =
        format == PlanFileFormat::Xml ? Tr(phrase::PlanFilterXml) + QStringLiteral(" (*.pln)") : kSaveFilter;
    // The replace question is the program's own, asked after ".PLN" is added.
    return QFileDialog::getSaveFileName(owner, QString(), proposedPath, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

// Runs an import under the hourglass; then its summary, the new route
// current in the list and open in the editor.
void ImportAndOpen(TF_Main& main,
                   const std::function<std::optional<exchange::ImportedRoute>(const QSqlDatabase&, const QString&)>& import)
{
    GuardedSlot(&main, [&] {
        // Declared outside the inner block so that the result outlives the wait cursor, which must
        // be gone before the summary waits for the user.
        std::optional<exchange::ImportedRoute> imported;
        {
            WaitCursor wait;
            imported = import(db::Connection(), nav::ProgramMagDecTablePath());
            // No route means nothing to select or open, so the list and the editor are left as
            // they were.
            if (!imported)
                return;
            RequeryRoutesAt(main.QRoutes(), imported->routeCode);
        }
        ShowInformation(&main, exchange::ImportSummaryLines(*imported).join(u'\n'));
        main.BEditClick();
    });
}

}  // namespace

// A note stands below the success text after a blank line; an empty note adds nothing.
void ShowExportDone(QWidget* owner, const exchange::ExportResult& result)
{
    QString text = Tr(phrase::ExportIsMadeSuccessfully);
    if (!result.note.isEmpty())
        text += QStringLiteral("\n\n") + result.note;
    ShowInformation(owner, text);
}

void ExportFlightPlanCommand(QWidget* owner, qint64 route, const QString& apV, const QString& apP,
                             const FlightPlanSaveChooser& choose, PlanFileFormat format)
{
    GuardedSlot(owner, [&] {
        Settings& settings = CurrentSettings();
        const QString folder = settings.PLNPath.isEmpty() ? ProgramFolder() : NativePath(settings.PLNPath);
        const bool xml = format == PlanFileFormat::Xml;
        QString proposed = WithTrailingSlash(folder)
            + (xml ? exchange::ProposedXmlPlanName(apV, apP) : exchange::ProposedFlightPlanName(apV, apP));
        QString file;
        // The loop ends with a cancelled dialog, a name not yet in use, or a Yes to replacing the
        // file.
        for (;;) {
            const QString chosen = AskSavePath(owner, proposed, choose, format);
            if (chosen.isEmpty())
                return;
            // The folder is remembered before the replace question, so it is kept even if the user
            // answers No and then cancels.
            settings.PLNPath = FolderSetting(QFileInfo(chosen).absolutePath());
            SaveSettings();
            // The extension comes before the existence check, so that the check and the question
            // concern the very file to be written.
            file = exchange::WithFlightPlanExtension(chosen);
            proposed = file;
            if (!QFileInfo::exists(file))
                break;
            if (AskQuestion(owner, Tr(phrase::FileExists) + QStringLiteral(": ") + QDir::toNativeSeparators(file)
                                       + u'\n' + Tr(phrase::ReplaceTheFile) + u'?'))
                break;
        }
        exchange::ExportResult result;
        {
            WaitCursor wait;
            result = xml ? exchange::ExportXmlFlightPlan(db::Connection(), route, file, owner)
                         : exchange::ExportFlightPlan(db::Connection(), route, file, owner);
        }
        if (result.written)
            ShowExportDone(owner, result);
    });
}

// No dialog here: the target follows from the FSPath setting.
void ExportQ40Command(QWidget* owner, qint64 route)
{
    GuardedSlot(owner, [&] {
        exchange::ExportResult result;
        {
            WaitCursor wait;
            result = exchange::ExportQ40Config(db::Connection(), route, CurrentSettings().FSPath, owner);
        }
        if (result.written)
            ShowExportDone(owner, result);
    });
}

void ImportFlightPlanCommand(TF_Main& main, const QString& fileName)
{
    // Fits ImportPlanFile to the two arguments ImportAndOpen supplies; the file name and the owner
    // window come from the capture.
    ImportAndOpen(main, [&](const QSqlDatabase& db, const QString& magDecTable) {
        return exchange::ImportPlanFile(db, fileName, magDecTable, &main);
    });
}

void ImportRouteTextCommand(TF_Main& main, const QString& text)
{
    ImportAndOpen(main, [&](const QSqlDatabase& db, const QString& magDecTable) {
        return exchange::ImportRouteText(db, text, magDecTable, &main);
    });
}

}  // namespace arvel
