/*
 * Supplies the shared fixtures of the tests: a message recorder, a temporary program folder, a
 * file size limit that imitates a full disk, writers of damaged or made-up data files, and runners
 * of arvel-tool. The three fixture classes change state of the whole process (message sink,
 * program folder and settings, resource limit) and reset it in their destructors, so each belongs
 * on the stack of one test. The two runners share Run(), which takes a QProcess its caller has
 * prepared and adds environment, start and wait.
 */
#include "tests/support/testsupport.h"

#include "db/database.h"
#include "db/sql.h"
#include "foundation/filepaths.h"
#include "foundation/settings.h"
#include "nav/magdec.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace arvel::test {

RecordingMessages::RecordingMessages()
{
    SetMessages(this);
}

RecordingMessages::~RecordingMessages()
{
    // No earlier sink is remembered, so the lifetimes of two recorders must not overlap.
    SetMessages(nullptr);
}

void RecordingMessages::error(QObject* owner, const QString& caption, const QString& text)
{
    messages << Message{Kind::Error, owner, caption, text};
}

bool RecordingMessages::question(QObject* owner, const QString& caption, const QString& text)
{
    messages << Message{Kind::Question, owner, caption, text};
    // With answers {false} and defaultAnswer true, the first question gets No and the second Yes.
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

void RecordingMessages::information(QObject* owner, const QString& caption, const QString& text)
{
    messages << Message{Kind::Information, owner, caption, text};
}

QStringList RecordingMessages::texts() const
{
    QStringList out;
    for (const Message& m : messages)
        out << m.text;
    return out;
}

QStringList RecordingMessages::errors() const
{
    QStringList out;
    for (const Message& m : messages) {
        if (m.kind == Kind::Error)
            out << m.text;
    }
    return out;
}

TempProgramFolder::TempProgramFolder()
{
    QVERIFY2(m_dir.isValid(), "cannot make a temporary folder");
    SetProgramFolder(m_dir.path());
    CurrentSettings() = Settings{};
}

TempProgramFolder::~TempProgramFolder()
{
    // Closed first, because the database file may lie in m_dir, which is removed right after this
    // body.
    db::CloseConnection();
    SetProgramFolder(QString());
    CurrentSettings() = Settings{};
}

QString TempProgramFolder::path() const
{
    return WithTrailingSlash(m_dir.path());
}

void TempProgramFolder::write(const QString& name, const QByteArray& content) const
{
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray TempProgramFolder::read(const QString& name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TempProgramFolder::openDatabase()
{
    const QString p = file(db::kDatabaseFileName);
    QString error;
    QVERIFY2(db::CreateDatabaseFile(p, &error), qPrintable(error));
    QVERIFY(db::OpenConnection(p));
}

FullDisk::FullDisk(qint64 bytes)
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    // Only the soft limit is lowered: the hard one stays, so the destructor may raise the soft one
    // again without privileges.
    m_oldSoft = limit.rlim_cur;
    // A write past the limit would otherwise end the process with SIGXFSZ;
    // ignored, it fails with an error like a write to a full disk.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!m_set)
        std::signal(SIGXFSZ, m_oldHandler);
#else
    Q_UNUSED(bytes);
#endif
}

FullDisk::~FullDisk()
{
#ifdef Q_OS_UNIX
    if (!m_set)
        return;
    // The limit goes back up before the signal handler does; the other way round, a write in
    // between could still end the process.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_oldSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
#endif
}

void DamageTable(const QString& path, const QString& table)
{
    const QString name = QStringLiteral("arvel-test-damage");
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        // The block ends this handle before CloseNamed(): Qt expects no handle in use when a
        // connection is removed.
        const QSqlDatabase db = db::OpenNamed(name, path);
        QVERIFY(db.isValid());
        page = db::Scalar(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", {table}).toLongLong();
        pageSize = db::Scalar(db, "PRAGMA page_size").toLongLong();
    }
    db::CloseNamed(name);
    // Page 1 starts with the database header, and garbage there would keep the file from opening
    // at all.
    QVERIFY(page > 1);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1: with 4096-byte pages, page 3 starts at byte 8192.
    QVERIFY(f.seek((page - 1) * pageSize));
    f.write(QByteArray(64, '\x7F'));
}

void WriteMagDecTable(const QString& path, const std::function<qint16(int, int)>& cellValue, qint64 size)
{
    QByteArray bytes(nav::kMagDecHeaderSize, '\0');
    bytes.reserve(nav::kMagDecHeaderSize + 2 * nav::kMagDecColumns * nav::kMagDecRows);
    for (int c = 0; c < nav::kMagDecColumns; ++c) {
        for (int r = 0; r < nav::kMagDecRows; ++r) {
            // Cells go column by column, low byte first: -2 becomes 0xFFFE and is stored as FE FF.
            const quint16 v = quint16(cellValue(c, r));
            bytes.append(char(v & 0xFF));
            bytes.append(char(v >> 8));
        }
    }
    // Zero leaves an empty file; a size beyond the full length changes nothing.
    if (size >= 0)
        bytes.truncate(size);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

namespace {

ToolRun Run(QProcess& p, const QStringList& args, const QString& locale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    env.insert("LANG", locale);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ARVEL_BIN_DIR "/arvel-tool"), args);
    // A tool that cannot be started ends here too, since waitForFinished() also returns false
    // then.
    if (!p.waitForFinished(30000))
        return {-1, {}, QStringLiteral("timeout")};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

ToolRun RunTool(const QStringList& args, const QString& locale)
{
    QProcess p;
    return Run(p, args, locale);
}

ToolRun RunToolLimited(const QStringList& args, const ToolLimits& limits)
{
    QProcess p;
    if (!limits.stdoutFile.isEmpty())
        p.setStandardOutputFile(limits.stdoutFile);
#ifdef Q_OS_UNIX
    const qint64 size = limits.fileSize;
    if (size >= 0) {
        // Runs in the child between fork and exec, so the test process keeps its own limit; an
        // ignored signal stays ignored across exec.
        p.setChildProcessModifier([size] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(size);
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
#endif
    return Run(p, args, QStringLiteral("C.UTF-8"));
}

}  // namespace arvel::test
