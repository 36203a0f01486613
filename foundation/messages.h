#pragma once

#include <QString>

class QObject;

namespace arvel {

// How the core speaks to the user. The desktop program shows modal message
// boxes, arvel-tool prints to stderr, tests record and answer. Every message
// carries its owner (the window doing the work; may be null) and is captioned
// with the application title.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void error(QObject* owner, const QString& caption, const QString& text) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(QObject* owner, const QString& caption, const QString& text) = 0;
    virtual void information(QObject* owner, const QString& caption, const QString& text) = 0;
};

// The sink in use. Until one is installed, messages go to stderr and questions
// are answered No, so that nothing destructive happens unasked.
MessageSink& Messages();
// Installs a sink (not owned); null restores the default.
void SetMessages(MessageSink* sink);

// "Arvel" at launch; the main window appends the version once its captions are applied.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// The line break between a message and its reason or file name: the
// platform's own, one break (never LF CR).
#ifdef Q_OS_WIN
inline const QString kMessageBreak = QStringLiteral("\r\n");
#else
inline const QString kMessageBreak = QStringLiteral("\n");
#endif

// Keeps Qt's own diagnostics (warnings about the environment such as
// "XDG_RUNTIME_DIR not set", a library's debug lines) out of what the user
// reads: only Qt's critical and fatal messages reach stderr, unless the
// environment variable ARVEL_QT_DIAGNOSTICS is set. Call before the
// application object is made.
void KeepQtDiagnosticsQuiet();

void ShowError(QObject* owner, const QString& text);
bool AskQuestion(QObject* owner, const QString& text);
void ShowInformation(QObject* owner, const QString& text);

// Writes "error: TEXT" / "info: TEXT" to stderr and answers questions with a
// fixed answer; used by arvel-tool.
class StderrMessages : public MessageSink
{
public:
    explicit StderrMessages(bool answer) : m_answer(answer) {}
    void error(QObject*, const QString&, const QString& text) override;
    bool question(QObject*, const QString&, const QString& text) override;
    void information(QObject*, const QString&, const QString& text) override;

private:
    bool m_answer;
};

// Installs a sink for the lifetime of the object and restores the previous one.
class ScopedMessages
{
public:
    explicit ScopedMessages(MessageSink* sink);
    ~ScopedMessages();
    ScopedMessages(const ScopedMessages&) = delete;
    ScopedMessages& operator=(const ScopedMessages&) = delete;

private:
    MessageSink* m_previous;
};

}  // namespace arvel
