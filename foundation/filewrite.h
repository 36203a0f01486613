#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// The one way the program replaces a file it writes for the user (exports,
// reports, the declination table): complete or not at all.
namespace arvel {

// The name of the file a write of `path` fills before it is renamed over
// `path`: "<path>.arvel-new". Always the same for one target, so that one
// left by a killed run is known as ours and removed by the next write.
QString PendingFileFor(const QString& path);

// The lock a writer of `path` holds while it writes: "<path>.arvel-lock".
QString WriteLockFor(const QString& path);

// Fills `path` anew through `fill`: it writes into the pending file beside
// the target, which is flushed onto the disk and renamed over the target only
// when every byte is there. A pending file or lock left by a killed run is
// removed; a second writer of the same target waits for the first.
// `fill` returns false, with its reason in `error`, for a failure of its own;
// a failure of the device itself ("No space left on device") is found here.
// On failure returns false, `error` (may be null) holds the reason in words,
// the old file is exactly as it was and no pending file or lock stays.
bool WriteWholeFile(const QString& path, const std::function<bool(QIODevice& out, QString& error)>& fill,
                    QString* error = nullptr);
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace arvel
