/*
 * Tells whether a path about to be written is a file the program itself depends on, and gives the
 * text of the refusal. OwnFileRefusal asks OwnFileOf for the kind and translates it. OwnFileOf
 * brings the target to one comparable spelling with Located and runs through the kinds in a fixed
 * order, the first match winning. Files registered through AddOwnInput sit in a list shared by the
 * whole program, so they must be added before a check can find them.
 */
#include "exchange/ownfiles.h"

#include "db/database.h"
#include "exchange/worlddata.h"
#include "foundation/filepaths.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/magdec.h"
#include "nav/magdecfile.h"
#include "report/flightlog.h"
#include "report/moreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>

#include <utility>

namespace arvel::exchange {
namespace {

struct Input
{
    QString path;
    bool folder;
};

// Built on first use, so it is ready however early a caller registers a path. Entries are only
// appended and last until the program ends.
QList<Input>& Inputs()
{
    static QList<Input> inputs;
    return inputs;
}

// A path as one spelling for comparison: the folder resolved through links
// and made absolute, the name kept, all in one case (the program's files are
// found whatever their case, and on Windows that is one file).
QString Located(const QString& path)
{
    const QFileInfo info(path);
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // A folder that does not exist has no canonical path; its absolute path is then tidied as text
    // alone.
    if (folder.isEmpty())
        folder = QDir::cleanPath(info.absolutePath());
    if (info.isSymLink() || info.exists()) {
        // An existing link takes the path it leads to, so a link to the database compares equal to
        // the database. A link that leads nowhere gives an empty result and falls back to folder
        // and name.
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical.toCaseFolded();
    }
    return (WithTrailingSlash(folder) + info.fileName()).toCaseFolded();
}

bool Same(const QString& target, const QString& located, const QString& own)
{
    return !own.isEmpty() && (located == Located(own) || SameExistingFile(target, own));
}

// True when `target` lies in `folder` (or below it).
bool Inside(const QString& located, const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // The trailing slash keeps "data/wmm2/x" from counting as inside "data/wmm".
    return located.startsWith(WithTrailingSlash(Located(folder)));
}

QStringList WorldDataFolders()
{
    QStringList folders{WorldDataFolder(), ProgramFolder() + QStringLiteral("data/")};
    // The executable's folder can only be asked for once the application object exists.
    if (QCoreApplication::instance())
        folders << WithTrailingSlash(QCoreApplication::applicationDirPath()) + QStringLiteral("data/");
    QStringList out;
    for (const QString& f : folders) {
        out << f + QStringLiteral("ourairports") << f + QStringLiteral("wmm");
    }
    return out;
}

}  // namespace

std::optional<OwnFile> OwnFileOf(const QString& target, bool allowDeclinationTable)
{
    if (target.isEmpty())
        return std::nullopt;
    const QString located = Located(target);
    const QString folder = ProgramFolder();
    const QFileInfo info(located);
    // Puts the target's bare name into the program folder and compares: equal only when the target
    // lies directly there, not in a subfolder. The name is already case-folded, hence the folded
    // constants below.
    const bool inProgramFolder = Located(folder + info.fileName()) == located;
    const QString name = info.fileName();
    if (inProgramFolder) {
        // The database, its journals and anything else SQLite or a writer
        // keeps under its name ("arveldb.adb-journal", "arveldb.adb-wal").
        if (name.startsWith(db::kDatabaseFileName.toCaseFolded()) || name == db::kCompactFileName.toCaseFolded())
            return OwnFile::Database;
        if (name == kSettingsFileName.toCaseFolded())
            return OwnFile::Settings;
        if (name.endsWith(QStringLiteral(".lng")))
            return OwnFile::Language;
        if (name == report::kFlightLogTemplate.toCaseFolded() || name == report::kMOReportTemplate.toCaseFolded())
            return OwnFile::Template;
    }
    if (QCoreApplication::instance() && Same(target, located, QCoreApplication::applicationFilePath()))
        return OwnFile::Program;
    const QString fsPath = CurrentSettings().FSPath;
    // The flag lifts only this test, for the table and its backup together; the other kinds are
    // still checked.
    if (!allowDeclinationTable && !fsPath.isEmpty()) {
        const QString table = nav::MagDecTablePath(fsPath);
        if (Same(target, located, table) || Same(target, located, table + nav::kMagDecBackupSuffix))
            return OwnFile::DeclinationTable;
    }
    for (const QString& data : WorldDataFolders()) {
        if (Inside(located, data))
            return OwnFile::WorldData;
    }
    for (const Input& input : std::as_const(Inputs())) {
        // A registered folder covers everything below it, a registered file only itself.
        if (input.folder ? Inside(located, input.path) : Same(target, located, input.path))
            return OwnFile::Input;
    }
    return std::nullopt;
}

// The path is stored as given and resolved at each check, so a folder that does not exist at that
// moment matches nothing.
void AddOwnInput(const QString& path, bool folder)
{
    Inputs().append({path, folder});
}

QString OwnFileRefusal(const QString& target, bool allowDeclinationTable)
{
    const std::optional<OwnFile> own = OwnFileOf(target, allowDeclinationTable);
    if (!own)
        return {};
    switch (*own) {
    case OwnFile::Database: return Tr(phrase::OwnFileDatabase);
    case OwnFile::Settings: return Tr(phrase::OwnFileSettings);
    case OwnFile::Language: return Tr(phrase::OwnFileLanguage);
    case OwnFile::Template: return Tr(phrase::OwnFileTemplate);
    case OwnFile::DeclinationTable: return Tr(phrase::OwnFileDeclinationTable);
    case OwnFile::WorldData: return Tr(phrase::OwnFileWorldData);
    case OwnFile::Program: return Tr(phrase::OwnFileProgram);
    case OwnFile::Input: return Tr(phrase::OwnFileInput);
    }
    // An empty text means the file may be written. A new OwnFile kind needs its own case above, or
    // it would end here and pass as allowed.
    return {};
}

}  // namespace arvel::exchange
