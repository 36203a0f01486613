/*
 * Sends errors, questions and information to one process-wide sink, which prints to stderr until
 * another is set. The Show and Ask functions look up sink and title on each call, so a replacement
 * takes effect at once. The sink is kept as a bare pointer and must outlive its use here.
 */
#include "foundation/messages.h"

#include <cstdio>

namespace arvel {
namespace {

StderrMessages g_default(false);
MessageSink* g_sink = nullptr;
QString g_title = QStringLiteral("Arvel");

void Print(const char* prefix, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", prefix, text.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

MessageSink& Messages()
{
    return g_sink ? *g_sink : g_default;
}

void SetMessages(MessageSink* sink)
{
    // Null brings the default sink back.
    g_sink = sink;
}

QString ApplicationTitle()
{
    return g_title;
}

void SetApplicationTitle(const QString& title)
{
    g_title = title;
}

void KeepQtDiagnosticsQuiet()
{
    // Being set is enough, even to an empty value, to keep Qt's messages as they are.
    if (qEnvironmentVariableIsSet("ARVEL_QT_DIAGNOSTICS"))
        return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fputs(qPrintable(text + u'\n'), stderr);
    });
}

void ShowError(QObject* owner, const QString& text)
{
    Messages().error(owner, ApplicationTitle(), text);
}

bool AskQuestion(QObject* owner, const QString& text)
{
    return Messages().question(owner, ApplicationTitle(), text);
}

void ShowInformation(QObject* owner, const QString& text)
{
    Messages().information(owner, ApplicationTitle(), text);
}

void StderrMessages::error(QObject*, const QString&, const QString& text)
{
    Print("error", text);
}

bool StderrMessages::question(QObject*, const QString&, const QString& text)
{
    // No input is read: the preset answer is printed with the question and returned.
    Print("question", text + (m_answer ? QStringLiteral(" -> Yes") : QStringLiteral(" -> No")));
    return m_answer;
}

void StderrMessages::information(QObject*, const QString&, const QString& text)
{
    Print("info", text);
}

// The raw pointer is saved, null included, so scopes must end in reverse order: with B opened
// inside A, B's end restores A's sink.
ScopedMessages::ScopedMessages(MessageSink* sink) : m_previous(g_sink)
{
    g_sink = sink;
}

ScopedMessages::~ScopedMessages()
{
    g_sink = m_previous;
}

}  // namespace arvel
