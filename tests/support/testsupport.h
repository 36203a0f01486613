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

}  // namespace arvel::test
