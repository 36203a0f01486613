#pragma once

#include "foundation/messages.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace arvel::test {

// Records every message and answers questions from a queue (Yes when empty,
// unless defaultAnswer says otherwise). Installs itself while alive.
class RecordingMessages : public MessageSink
{
public:
    enum class Kind { Error, Question, Information };
    struct Message
    {
        Kind kind;
        QObject* owner;
        QString caption;
        QString text;
    };

    RecordingMessages();
    ~RecordingMessages() override;

    void error(QObject* owner, const QString& caption, const QString& text) override;
    bool question(QObject* owner, const QString& caption, const QString& text) override;
    void information(QObject* owner, const QString& caption, const QString& text) override;

    QList<Message> messages;
    QList<bool> answers;       // consumed front first
    bool defaultAnswer = true;

    QStringList texts() const;
    QStringList errors() const;
    void clear() { messages.clear(); }
};

// A fresh program folder for one test: made the program folder, settings
// cleared; the previous folder and settings come back on destruction.
class TempProgramFolder
{
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const;  // with trailing '/'
    QString file(const QString& name) const { return path() + name; }
    // Writes `content` (UTF-8 unless bytes are given) to a file of the folder.
    void write(const QString& name, const QByteArray& content) const;
    QByteArray read(const QString& name) const;

    // Creates arveldb.adb with the schema and opens the program's connection on it.
    void openDatabase();

private:
    QTemporaryDir m_dir;
};

// While alive, no file this process writes can grow beyond `bytes`: a write
// past it fails as on a full disk, and files already there stay readable.
// Only where the system has a per-process file size limit (Unix);
// `available()` says whether it took effect.
class FullDisk
{
public:
    explicit FullDisk(qint64 bytes = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool available() const { return m_set; }

private:
    bool m_set = false;
    quint64 m_oldSoft = 0;
    void (*m_oldHandler)(int) = nullptr;
};

// Overwrites the start of the first b-tree page of `table` in the database
// file at `path` (closed) with garbage: the file still opens, but SQLite's
// integrity check fails and reading the table fails.
void DamageTable(const QString& path, const QString& table);

// Writes a declination table whose cell values come from `cellValue(column, row)`.
// `size` cuts the file short when positive.
void WriteMagDecTable(const QString& path, const std::function<qint16(int column, int row)>& cellValue,
                      qint64 size = -1);

// What one run of arvel-tool gave: its exit code (-1 when it did not end
// within 30 seconds), its standard output and its standard error.
struct ToolRun
{
    int exitCode;
    QString out;
    QString err;
};

// Runs the build's arvel-tool with `args`, LC_ALL and LANG set to `locale`.
ToolRun RunTool(const QStringList& args, const QString& locale = QStringLiteral("C.UTF-8"));

// What a run of arvel-tool works against.
struct ToolLimits
{
    QString stdoutFile;    // standard output goes into this file (such as /dev/full) when set
    qint64 fileSize = -1;  // no file the run writes can grow beyond this, when not negative: a
                           // write past it fails as on a full disk (Unix; elsewhere no limit)
};
ToolRun RunToolLimited(const QStringList& args, const ToolLimits& limits);

}  // namespace arvel::test
