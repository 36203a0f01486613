#include "foundation/filepaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
    const bool trailing = path.endsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::KeepEmptyParts);
    // Walk down from the root (or the current folder for a relative path),
    // keeping the first part (drive or empty root) as written.
    QString current = parts.first();
    QString base = current.isEmpty() ? QStringLiteral("/") : current;
    for (int i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty())
            continue;
        const QString exact = current + u'/' + part;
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
        if (found.isEmpty())
            return path;
        current = current + u'/' + found;
    }
    return trailing ? current + u'/' : current;
}

QString ResolvePath(const QString& storedFolder, const QString& storedRelative)
{
    return FindExistingPath(NativePath(storedFolder + storedRelative));
}

}  // namespace arvel
