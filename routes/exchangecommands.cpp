#include "routes/exchangecommands.h"

#include "app/guards.h"
#include "app/routeslist.h"
#include "app/tf_main.h"
#include "app/tf_shell.h"
#include "db/database.h"
#include "exchange/flightplan.h"
#include "exchange/planexport.h"
#include "exchange/planimport.h"
#include "exchange/q40.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/magdec.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace arvel {
namespace {

const QString kSaveFilter = QStringLiteral("Flight plans FS2004 (*.PLN)");

QString AskSavePath(QWidget* owner, const QString& proposedPath, const FlightPlanSaveChooser& choose)
{
    if (choose)
        return choose(owner, proposedPath);
    // The replace question is the program's own, asked after ".PLN" is added.
    return QFileDialog::getSaveFileName(owner, QString(), proposedPath, kSaveFilter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

}  // namespace

void ShowExportDone(QWidget* owner, const exchange::ExportResult& result)
{
    QString text = Tr(phrase::ExportIsMadeSuccessfully);
    if (!result.note.isEmpty())
        text += QStringLiteral("\n\n") + result.note;
    ShowInformation(owner, text);
}

void ExportFlightPlanCommand(QWidget* owner, qint64 route, const QString& apV, const QString& apP,
                             const FlightPlanSaveChooser& choose)
{
    GuardedSlot(owner, [&] {
        Settings& settings = CurrentSettings();
        const QString folder = settings.PLNPath.isEmpty() ? ProgramFolder() : NativePath(settings.PLNPath);
        QString proposed = WithTrailingSlash(folder) + exchange::ProposedFlightPlanName(apV, apP);
        QString file;
        for (;;) {
            const QString chosen = AskSavePath(owner, proposed, choose);
            if (chosen.isEmpty())
                return;
            settings.PLNPath = FolderSetting(QFileInfo(chosen).absolutePath());
            SaveSettings();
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
            result = exchange::ExportFlightPlan(db::Connection(), route, file, owner);
        }
        if (result.written)
            ShowExportDone(owner, result);
    });
}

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
    GuardedSlot(&main, [&] {
        std::optional<exchange::ImportedRoute> imported;
        {
            WaitCursor wait;
            imported = exchange::ImportFlightPlan(db::Connection(), fileName, nav::ProgramMagDecTablePath(), &main);
            if (!imported)
                return;
            RequeryRoutesAt(main.QRoutes(), imported->routeCode);
        }
        if (!imported->note.isEmpty())
            ShowInformation(&main, imported->note);
        main.BEditClick();
    });
}

}  // namespace arvel
