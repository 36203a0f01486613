#include "foundation/filewrite.h"

#include "foundation/filepaths.h"

#include <QFile>
#include <QLockFile>

namespace arvel {
namespace {

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// What a failed write of `file` says: the system's words, else `fallback`.
QString DeviceError(const QFile& file, const QString& fallback)
{
    return file.error() != QFileDevice::NoError ? file.errorString() : fallback;
}

}  // namespace

QString PendingFileFor(const QString& path)
{
    return path + QStringLiteral(".arvel-new");
}

QString WriteLockFor(const QString& path)
{
    return path + QStringLiteral(".arvel-lock");
}

bool WriteWholeFile(const QString& path, const std::function<bool(QIODevice& out, QString& error)>& fill, QString* error)
{
    // A lock left by a killed writer names a process that is gone: QLockFile
    // takes it over. One still alive is waited for, so two writers of one
    // target never fill the same pending file.
    QLockFile lock(WriteLockFor(path));
    const QString pending = PendingFileFor(path);
    QFile out(pending);
    if (!lock.tryLock(10000)) {
        if (lock.error() == QLockFile::LockFailedError) {
            SetError(error, QStringLiteral("the file is being written by another program"));
        } else {
            // QLockFile keeps the system's words to itself; the same attempt
            // on the pending file gives them (a read-only folder, a full disk).
            if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                out.remove();
                SetError(error, QStringLiteral("no lock file can be made beside it"));
            } else {
                SetError(error, out.errorString());
            }
        }
        return false;
    }
    QFile::remove(pending);  // ours, left by a killed run
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        SetError(error, out.errorString());
        return false;
    }
    QString reason;
    bool ok = fill(out, reason);
    // The same for the buffer: a flush that the disk took in part says only
    // "Unknown error"; the second one, of the rest, has the system's reason.
    if (ok && !out.flush())
        out.flush();
    // The device's own failure (a full disk shows in the buffer's flush) is
    // the cause whatever `fill` made of it.
    if (ok || out.error() != QFileDevice::NoError) {
        ok = ok && out.error() == QFileDevice::NoError;
        if (!ok)
            reason = DeviceError(out, reason);
    }
    if (ok)
        ok = SyncToDisk(out, &reason);
    out.close();
    if (ok && out.error() != QFileDevice::NoError) {
        ok = false;
        reason = out.errorString();
    }
    if (ok)
        ok = RenameOver(pending, path, &reason);
    if (!ok) {
        QFile::remove(pending);
        SetError(error, reason.isEmpty() ? QStringLiteral("the file could not be written") : reason);
    }
    return ok;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return WriteWholeFile(
        path,
        [&bytes](QIODevice& out, QString& reason) {
            // A write the disk takes only in part comes back short without a
            // reason; the write of the rest then fails with the system's.
            qint64 done = 0;
            while (done < bytes.size()) {
                const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
                if (n <= 0) {
                    reason = out.errorString();
                    return false;
                }
                done += n;
            }
            return true;
        },
        error);
}

}  // namespace arvel
