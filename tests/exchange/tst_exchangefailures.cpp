// Forced failures of the file system: a read-only folder, a full disk, a file
// held by another program. Every export leaves the old file as it was (and no
// temporary file beside it) and says so; the import leaves the database as it
// was.

#include "exchange/navcomputer.h"
#include "exchange/planexport.h"
#include "exchange/planimport.h"
#include "exchange/q40.h"
#include "tests/exchange/exchangefixture.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace arvel;
using namespace arvel::exchange;
using arvel::test::ExchangeData;
using arvel::test::ExchangeFixture;
using arvel::test::ReadBytes;
using arvel::test::RecordingMessages;

namespace {

bool CanCreateIn(const QString& folder)
{
    QFile probe(folder + "/.probe");
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

// A folder no file can be created in, or a file that cannot be replaced, for
// the life of the object. Permissions do that for a normal user; root ignores
// them, so there the file system's immutable attribute stands in (Linux).
class Unwritable
{
public:
    Unwritable(const QString& path, bool folder) : m_path(path), m_permissions(QFile::permissions(path))
    {
        if (folder) {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ExeGroup);
            if (!CanCreateIn(path)) {
                m_active = true;
                return;
            }
        }
        m_immutable = QProcess::execute("chattr", {"+i", path}) == 0;
        m_active = m_immutable && (folder ? !CanCreateIn(path) : !QFile(path).open(QIODevice::Append));
    }
    ~Unwritable()
    {
        if (m_immutable)
            QProcess::execute("chattr", {"-i", m_path});
        QFile::setPermissions(m_path, m_permissions);
    }
    bool active() const { return m_active; }

private:
    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_immutable = false;
    bool m_active = false;
};

#ifdef Q_OS_UNIX
// Files of this process cannot grow beyond `bytes` while the object lives:
// writes past it fail as on a full disk.
class FullDisk
{
public:
    explicit FullDisk(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &m_old); }
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    bool m_active = false;
};
#endif

enum class Kind { FlightPlan, Q40, Cell, RouteFile };

}  // namespace

class TestExchangeFailures : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ExchangeFixture> f;
    std::unique_ptr<RecordingMessages> messages;
    qint64 route = 0;

    // The file the export of `kind` replaces, with an old content in place.
    QString target(Kind kind)
    {
        QString path;
        switch (kind) {
        case Kind::FlightPlan:
            path = f->folder.path() + "plans/route.pln";
            break;
        case Kind::Q40:
            path = f->fsPath() + "Gauges/q40_cfg/Q40_PPM.CFG";
            test::WriteBytes(path + ".org", "[ppm]\r\n");
            break;
        case Kind::Cell:
            path = f->fsPath() + "Gauges/Varnek_cfg/nvu_dat_1.dat";
            break;
        case Kind::RouteFile:
            path = f->fsPath() + "Aircraft/Trumava/Utils/RoutePlanner/Data/UUEE-ULLI.dat";
            break;
        }
        test::WriteBytes(path, "[main]\r\nold content\r\n[ppm]\r\nppm_01=1\r\n");
        return path;
    }

    ExportResult run(Kind kind, const QString& path)
    {
        switch (kind) {
        case Kind::FlightPlan:
            return ExportFlightPlan(f->db, route, path);
        case Kind::Q40:
            return ExportQ40Config(f->db, route, f->fsPath());
        case Kind::Cell:
            return ExportNA(f->db, route, Aircraft::Varnek, 1, CurrentSettings());
        case Kind::RouteFile:
            break;
        }
        return ExportNA(f->db, route, Aircraft::Trumava, 1, CurrentSettings());
    }

    void verifyUntouched(const QString& path, const QStringList& listing)
    {
        QCOMPARE(ReadBytes(path), QByteArray("[main]\r\nold content\r\n[ppm]\r\nppm_01=1\r\n"));
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), listing);
        QCOMPARE(messages->errors().size(), 1);
        QVERIFY2(messages->errors()[0].startsWith("Error of saving to file ["), qPrintable(messages->errors()[0]));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ExchangeFixture>();
        messages = std::make_unique<RecordingMessages>();
        route = f->plainRoute(30);
    }
    void cleanup()
    {
        messages.reset();
        f.reset();
    }

    void exports_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("flight plan") << int(Kind::FlightPlan);
        QTest::newRow("Q-40") << int(Kind::Q40);
        QTest::newRow("cell file") << int(Kind::Cell);
        QTest::newRow("route file") << int(Kind::RouteFile);
    }

    // A plan saved under the name of one of the program's own files.
    void programFilesAreNotReplaced_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("database") << "arveldb.adb" << "It is the program's database";
        QTest::newRow("settings") << "ARVEL.INI" << "It is the program's settings file";
        QTest::newRow("template") << "pgo.fr3" << "It is a report template";
    }
    void programFilesAreNotReplaced()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString path = f->folder.path() + name;
        if (!QFileInfo::exists(path))
            test::WriteBytes(path, "own");
        const QByteArray before = ReadBytes(path);
        QVERIFY(!ExportFlightPlan(f->db, route, path).written);
        QCOMPARE(ReadBytes(path), before);
        QCOMPARE(messages->errors().size(), 1);
        QVERIFY2(messages->errors()[0].contains(reason), qPrintable(messages->errors()[0]));
    }

    void readOnlyFolder_data() { exports_data(); }
    void readOnlyFolder()
    {
        QFETCH(int, kind);
        const QString path = target(Kind(kind));
        const QStringList listing = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
        Unwritable folder(QFileInfo(path).path(), true);
        if (!folder.active())
            QSKIP("this system cannot make a folder read-only for this user");
        QVERIFY(!run(Kind(kind), path).written);
        verifyUntouched(path, listing);
    }

    void lockedFile_data() { exports_data(); }
    void lockedFile()
    {
        QFETCH(int, kind);
        const QString path = target(Kind(kind));
        const QStringList listing = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
        Unwritable file(path, false);
        if (!file.active())
            QSKIP("this system cannot hold a file against replacing for this user");
        QVERIFY(!run(Kind(kind), path).written);
        verifyUntouched(path, listing);
    }

#ifdef Q_OS_UNIX
    void fullDisk_data() { exports_data(); }
    void fullDisk()
    {
        QFETCH(int, kind);
        const QString path = target(Kind(kind));
        const QStringList listing = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
        // Nothing is checked while the limit holds: the test's own log may be a file.
        bool limited = false;
        bool written = true;
        {
            FullDisk disk(16);
            limited = disk.active();
            written = run(Kind(kind), path).written;
        }
        QVERIFY(limited);
        QVERIFY(!written);
        verifyUntouched(path, listing);
    }

    // The database cannot grow: the import stores nothing, and the file stays usable.
    void importOnFullDisk()
    {
        const int routes = f->count("Routes");
        const int punkts = f->count("Punkts");
        bool limited = false;
        bool imported = true;
        {
            // Smaller than the database file and than one page of its journal.
            FullDisk disk(4096);
            limited = disk.active();
            imported = ImportFlightPlan(f->db, ExchangeData("pln/long_route_52.pln"), nav::MagDecTablePath(f->fsPath())).has_value();
        }
        QVERIFY(limited);
        QVERIFY(!imported);
        QCOMPARE(messages->errors().size(), 1);
        QVERIFY(messages->errors()[0].startsWith("Error of saving record ["));
        QCOMPARE(f->count("Routes"), routes);
        QCOMPARE(f->count("Punkts"), punkts);
        QVERIFY(ImportFlightPlan(f->db, ExchangeData("pln/long_route_52.pln"), nav::MagDecTablePath(f->fsPath())));
    }
#endif
};

QTEST_GUILESS_MAIN(TestExchangeFailures)
#include "tst_exchangefailures.moc"
#include "nav/magdec.h"
