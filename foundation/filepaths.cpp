/*
 * Turns paths stored in Windows style into ones that open on the current file system, and gives
 * file writers a durable sync and a replacing rename. ResolvePath joins its two parts, converts
 * the separators and then looks for an existing spelling. The program folder comes from one
 * process-wide override when set, else from the application's directory, else from the current
 * one.
 */
#include "foundation/filepaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace arvel {
namespace {

QString& ProgramFolderOverride()
{
    static QString folder;
    return folder;
}

}  // namespace

QString WithTrailingSlash(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    QString f = folder;
    // The size check keeps a lone "/" whole, so the root stays the root. "Gauges\/" loses both
    // separators and comes back as "Gauges/".
    while (f.size() > 1 && (f.endsWith(u'/') || f.endsWith(u'\\')))
        f.chop(1);
    return f.endsWith(u'/') ? f : f + u'/';
}

QString ProgramFolder()
{
    const QString& over = ProgramFolderOverride();
    if (!over.isEmpty())
        return over;
    if (QCoreApplication::instance())
        return WithTrailingSlash(QCoreApplication::applicationDirPath());
    return WithTrailingSlash(QDir::currentPath());
}

void SetProgramFolder(const QString& folder)
{
    // The absolute path is fixed here, so a later change of the current directory does not move a
    // folder given as relative. An empty folder clears the override.
    ProgramFolderOverride() = folder.isEmpty() ? QString() : WithTrailingSlash(QDir(folder).absolutePath());
}

QString NativePath(const QString& storedPath)
{
    QString p = storedPath;
    p.replace(u'\\', u'/');
    return p;
}

QString FindExistingPath(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    // A trailing slash makes an empty last part, which the loop skips, so it is remembered here
    // and put back at the end.
    const bool trailing = path.endsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::KeepEmptyParts);
    // Walk down from the root (or the current folder for a relative path),
    // keeping the first part (drive or empty root) as written.
    QString current = parts.first();
    // For "/data/x" the first part is empty. The joins below still give "/data", but a listing
    // needs "/", since an empty QDir path means the current directory.
    QString base = current.isEmpty() ? QStringLiteral("/") : current;
    for (int i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty())
            continue;
        const QString exact = current + u'/' + part;
        // The spelling as given wins over one that differs in case; the folder is listed only when
        // it is absent.
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QDir dir(current.isEmpty() ? base : current);
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString found;
        for (const QString& e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        }
        // One unmatched part gives back the caller's own spelling, not the part corrected so far.
        if (found.isEmpty())
            return path;
        current = current + u'/' + found;
    }
    return trailing ? current + u'/' : current;
}

QString ResolvePath(const QString& storedFolder, const QString& storedRelative)
{
    // Nothing is put between the two, so the folder must bring its own separator: "Gauges" and
    // "a.cfg" would become "Gaugesa.cfg".
    return FindExistingPath(NativePath(storedFolder + storedRelative));
}

namespace {

std::filesystem::path FsPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

}  // namespace

bool SyncToDisk(QFileDevice& file, QString* error)
{
    // Qt's own buffer has to reach the system first, because the sync below covers only what the
    // system already holds.
    if (!file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
#ifdef Q_OS_WIN
    const int result = _commit(file.handle());
#else
    const int result = ::fsync(file.handle());
#endif
    // EINVAL: a file system that does not sync; nothing more can be done there.
    if (result != 0 && errno != EINVAL) {
        if (error)
            *error = LastSystemError();
        return false;
    }
    return true;
}

bool RenameOver(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    // std::filesystem::rename replaces an existing target in one step on
    // every system (MoveFileEx with MOVEFILE_REPLACE_EXISTING on Windows).
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    if (ec) {
        if (error)
            *error = QString::fromLocal8Bit(ec.message().c_str());
        return false;
    }
    return true;
}

QString LastSystemError()
{
    // errno is read at this moment, so call this straight after the failure, before another call
    // can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool SameExistingFile(const QString& a, const QString& b)
{
    std::error_code ec;
    // With the error code, a missing file gives false instead of an exception.
    return std::filesystem::equivalent(FsPath(a), FsPath(b), ec) && !ec;
}

}  // namespace arvel
