/*
 * Decides which folder the program works in and, when that is the per-user folder, brings its
 * copies of the shipped files up to date. SelectProgramFolder runs the whole sequence: choose the
 * folder, update it if it is the user's, and only then call SetProgramFolder, so code relying on
 * the chosen folder must come after it. A record file in the user folder holds, for each name, the
 * hash of the shipped version last copied or offered. Comparing it with the file present tells an
 * untouched copy, which may be replaced, from one the user changed, which is kept.
 */
#include "foundation/userfolder.h"

#include "foundation/filepaths.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace arvel {
namespace {

const QString kFlightLogName = QStringLiteral("pp.fr3");
const QString kMOReportName = QStringLiteral("pgo.fr3");
const QString kOfferedSuffix = QStringLiteral(".new");

// The hex form has no spaces or line breaks, which the line format of the record file depends on.
QByteArray Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

std::optional<QByteArray> ReadAll(const QString& path, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + f.errorString();
        return std::nullopt;
    }
    return f.readAll();
}

bool WriteAll(const QString& path, const QByteArray& bytes, QString& error)
{
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure part way
    // leaves the previous file whole.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return true;
    error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + f.errorString();
    return false;
}

// NAME -> hash of the version last copied.
QMap<QString, QByteArray> ReadRecord(const QString& userFolder)
{
    QMap<QString, QByteArray> record;
    QFile f(userFolder + kShippedRecordFile);
    // A record that cannot be opened counts as empty; files that differ from the shipped ones are
    // then taken for the user's own and not overwritten.
    if (!f.open(QIODevice::ReadOnly))
        return record;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        // Only the first space separates, so names may contain spaces: `ab12 my file.lng` gives
        // the name `my file.lng`. Lines without a space are skipped.
        const qsizetype gap = line.indexOf(' ');
        if (gap > 0)
            record.insert(QString::fromUtf8(line.mid(gap + 1).trimmed()), line.left(gap));
    }
    return record;
}

bool WriteRecord(const QString& userFolder, const QMap<QString, QByteArray>& record, QString& error)
{
    QByteArray text;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        text += it.value() + ' ' + it.key().toUtf8() + '\n';
    return WriteAll(userFolder + kShippedRecordFile, text, error);
}

QString OfferedText(const QString& userFolder, const QStringList& offered)
{
    QStringList lines{Tr(phrase::NewerShippedFiles)};
    for (const QString& name : offered)
        lines << QDir::toNativeSeparators(userFolder + name + kOfferedSuffix);
    return lines.join(u'\n');
}

}  // namespace

// Works on its arguments alone, without looking at the disk. A given folder wins over the other
// two, and `userFolder` may be empty when it is not the one chosen.
FolderChoice ChooseProgramFolder(const QString& given, const QString& ownFolder, bool ownFolderUsable,
                                 const QString& userFolder)
{
    if (!given.isEmpty())
        return {WithTrailingSlash(given), FolderSource::Given};
    if (ownFolderUsable)
        return {WithTrailingSlash(ownFolder), FolderSource::Own};
    return {WithTrailingSlash(userFolder), FolderSource::User};
}

bool OwnFolderUsable(const QString& folder)
{
    const QString f = WithTrailingSlash(folder);
    // The marker decides before write access is tried, so an installed program uses the user
    // folder even when run with rights to write here.
    if (QFileInfo::exists(f + kInstalledMarker))
        return false;
    // The permission bits alone do not tell (access lists, a read-only
    // mount, a Windows folder under Program Files): try to make a file.
    QTemporaryFile probe(f + QStringLiteral("write-test-XXXXXX"));
    // The probe file is deleted when `probe` goes out of scope.
    return probe.open();
}

QString UserProgramFolder()
{
    // The generic location, not AppDataLocation: arvel and arvel-tool are two
    // applications by name and must share one folder.
    return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
           + QStringLiteral("Arvel/");
}

QStringList ShippedFileNames(const QString& ownFolder)
{
    QStringList names = QDir(ownFolder).entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Readable, QDir::Name);
    // These two names are optional: one that is missing is left out of the list and is no error.
    for (const QString& name : {kFlightLogName, kMOReportName}) {
        if (QFileInfo(WithTrailingSlash(ownFolder) + name).isFile())
            names << name;
    }
    return names;
}

std::optional<FolderUpdate> UpdateUserFolder(const QString& ownFolder, const QString& userFolder, QString& error)
{
    const QString own = WithTrailingSlash(ownFolder);
    const QString user = WithTrailingSlash(userFolder);
    if (!QDir().mkpath(user)) {
        error = QDir::toNativeSeparators(user);
        return std::nullopt;
    }
    QMap<QString, QByteArray> record = ReadRecord(user);
    // Kept for the comparison at the end, so that a run that changes nothing does not rewrite the
    // record file.
    const QMap<QString, QByteArray> recorded = record;
    FolderUpdate update;
    for (const QString& name : ShippedFileNames(own)) {
        const std::optional<QByteArray> shipped = ReadAll(own + name, error);
        if (!shipped)
            return std::nullopt;
        const QByteArray shippedHash = Sha256(*shipped);
        const QString target = user + name;
        if (QFileInfo::exists(target)) {
            const std::optional<QByteArray> present = ReadAll(target, error);
            if (!present)
                return std::nullopt;
            const QByteArray presentHash = Sha256(*present);
            if (presentHash == shippedHash) {
                // Recorded even though nothing was copied: a matching file that had no entry
                // counts from now on as an untouched copy, which a later version may replace.
                record[name] = shippedHash;
                continue;
            }
            // Example with record A and shipped B: a present file A is untouched and gets replaced
            // below, while a present file C is the user's and B goes beside it as `.new`. The
            // record then says B, so the next run offers nothing. A name without a record compares
            // with an empty hash and counts as the user's own.
            if (presentHash != record.value(name)) {
                // The user's own version stays. A shipped version he has not
                // been given yet goes beside it, once.
                if (record.value(name) != shippedHash) {
                    if (!WriteAll(target + kOfferedSuffix, *shipped, error))
                        return std::nullopt;
                    record[name] = shippedHash;
                    update.offered << name;
                }
                continue;
            }
        }
        // Reached when the target is missing or is an untouched older copy. A shipped file the
        // user deleted therefore comes back at the next run.
        if (!WriteAll(target, *shipped, error))
            return std::nullopt;
        record[name] = shippedHash;
        update.copied << name;
    }
    // Written after all files. If a step above fails, files already copied go unrecorded, but the
    // next run finds them equal to the same shipped version and records them then.
    if (record != recorded && !WriteRecord(user, record, error))
        return std::nullopt;
    return update;
}

std::optional<FolderChoice> SelectProgramFolder(const QString& given)
{
    const QString own = WithTrailingSlash(QCoreApplication::applicationDirPath());
    // OwnFolderUsable creates a file to test the folder, so it is not run when a folder was given.
    const bool usable = given.isEmpty() && OwnFolderUsable(own);
    const FolderChoice choice =
        ChooseProgramFolder(given, own, usable, given.isEmpty() && !usable ? UserProgramFolder() : QString());
    if (choice.source == FolderSource::User) {
        QString error;
        const std::optional<FolderUpdate> update = UpdateUserFolder(own, choice.folder, error);
        if (!update) {
            ShowError(nullptr, Tr(phrase::UserFolderNotMade) + u'\n' + error);
            // Returns before SetProgramFolder, so a failed update leaves the program folder as it
            // was.
            return std::nullopt;
        }
        if (!update->offered.isEmpty())
            ShowInformation(nullptr, OfferedText(choice.folder, update->offered));
    }
    SetProgramFolder(choice.folder);
    return choice;
}

}  // namespace arvel
