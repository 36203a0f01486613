// What the commands do when the file system or the user's choice of names
// works against them: outputs named like the program's own files, a journal
// left beside a database that was replaced after a crash, a full disk, a
// killed run's leftovers, an unwritable standard output.

#include "db/database.h"
#include "db/sql.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace arvel;
using arvel::test::RunTool;
using arvel::test::RunToolLimited;
using arvel::test::ToolRun;

namespace {

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A program folder with an empty database, settings naming a simulator
// folder with a declination table, the templates and a language file.
struct ProgramFolder
{
    QTemporaryDir dir;
    QString path(const QString& name = {}) const { return dir.path() + u'/' + name; }

    ProgramFolder()
    {
        RunTool({"--dir", dir.path(), "init-db"});
        test::WriteMagDecTable(path("FS9/Scenery/BASE/Scenery/magdec.bgl"), [](int, int) { return qint16(100); });
        Write(path("arvel.ini"), ("[SETUP]\r\nFSPath=" + path("FS9") + "\\\r\n").toUtf8());
        for (const char* name : {"pp.fr3", "pgo.fr3", "ru.lng", "data/ourairports/airports.csv.gz", "data/wmm/WMM2025.COF"})
            Write(path(name), QByteArray("the program's own ") + name);
    }
};

// A database made as the program makes it, and a copy of the journal of a
// write to it caught at the moment the write's commit had made the journal
// live (its header written, no page of the file yet): what a kill leaves.
void MakeInterruptedWrite(const QString& folder, const QString& journalCopy)
{
    const QString file = folder + "/arveldb.adb";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "writer");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        db::Exec(db, "PRAGMA journal_mode=DELETE");
        db::Exec(db, "BEGIN");
        // A new table changes the first page, which the journal then holds.
        db::Exec(db, "CREATE TABLE Extra (A)");
        db::Exec(db, "INSERT INTO Routes (Name) VALUES ('lost')");
        QVERIFY(QFile::copy(file + "-journal", journalCopy));
        db::Exec(db, "ROLLBACK");
    }
    QSqlDatabase::removeDatabase("writer");
    // SQLite writes the journal's magic number and record count last, when
    // the commit syncs it; a journal without them is never played back.
    QFile j(journalCopy);
    QVERIFY(j.open(QIODevice::ReadWrite));
    j.write(QByteArray::fromHex("d9d505f920a163d7ffffffff"));
}

}  // namespace

class TestCliSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownFilesAreNeverOutputs_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        const QString db = "It is the program's database";
        QTest::newRow("plan over the database") << QStringList{"export-pln", "1", "DIR/arveldb.adb"} << "arveldb.adb" << db;
        QTest::newRow("plan over the journal") << QStringList{"export-pln", "1", "DIR/arveldb.adb-journal.PLN"}
                                               << "arveldb.adb-journal.PLN" << db;
        // A plan's name gets ".PLN" as in the window: a new file, not the settings.
        QTest::newRow("plan named like the settings") << QStringList{"export-pln", "1", "DIR/arvel.ini"} << "arvel.ini" << "";
        QTest::newRow("flight log over the database") << QStringList{"print-log", "1", "DIR/arveldb.adb"} << "arveldb.adb" << db;
        QTest::newRow("flight log over the template") << QStringList{"print-log", "1", "DIR/pp.fr3"} << "pp.fr3" << "report template";
        QTest::newRow("MO report over a language") << QStringList{"mo", "1", "DIR/ru.lng"} << "ru.lng" << "language file";
        QTest::newRow("MO report over the settings") << QStringList{"mo", "1", "DIR/arvel.ini"} << "arvel.ini" << "settings";
        QTest::newRow("plan over the declination table")
            << QStringList{"export-pln", "1", "DIR/FS9/Scenery/BASE/Scenery/magdec.bgl.pln"}
            << "FS9/Scenery/BASE/Scenery/magdec.bgl.pln" << "";
        QTest::newRow("flight log over the declination table")
            << QStringList{"print-log", "1", "DIR/FS9/Scenery/BASE/Scenery/MAGDEC.BGL"}
            << "FS9/Scenery/BASE/Scenery/magdec.bgl" << "declination table";
        QTest::newRow("flight log over world data")
            << QStringList{"print-log", "1", "DIR/data/ourairports/airports.csv.gz"} << "data/ourairports/airports.csv.gz"
            << "world data";
        QTest::newRow("table over the model it reads")
            << QStringList{"make-magdec", "DIR/data/wmm/WMM2025.COF", "--data", "DIR/data"} << "data/wmm/WMM2025.COF"
            << "world data";
        QTest::newRow("table over the database") << QStringList{"make-magdec", "DIR/arveldb.adb", "--data", ARVEL_DATA}
                                                 << "arveldb.adb" << db;
    }
    void ownFilesAreNeverOutputs()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, target);
        QFETCH(QString, reason);
        ProgramFolder f;
        args.replaceInStrings("DIR/", f.path());
        const QStringList before = FilesIn(f.path());
        const QByteArray content = Read(f.path(target));
        const ToolRun r = RunTool(QStringList{"--dir", f.path()} + args);
        QCOMPARE(r.exitCode, 1);
        if (reason.isEmpty()) {
            // Another name: the command goes on to the route, which is not there.
            QVERIFY2(r.err.contains("no route with code 1"), qPrintable(r.err));
        } else {
            QVERIFY2(r.err.startsWith("error: Error of saving to file [") && r.err.contains(reason), qPrintable(r.err));
        }
        QCOMPARE(Read(f.path(target)), content);
        QCOMPARE(FilesIn(f.path()), before);
    }

    // A backup put in place of a database after a crash, with the crash's
    // journal still beside it: the journal is not played into the backup.
    void journalOfAnotherFileIsRefused()
    {
        QTemporaryDir dir;
        const QString crashed = dir.filePath("crashed"), backup = dir.filePath("backup");
        QVERIFY(QDir().mkpath(crashed) && QDir().mkpath(backup));
        QCOMPARE(RunTool({"--dir", crashed, "init-db"}).exitCode, 0);
        QVERIFY(QFile::copy(crashed + "/arveldb.adb", backup + "/arveldb.adb"));
        {
            // The crashed file went on after the backup was taken.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "later");
            db.setDatabaseName(crashed + "/arveldb.adb");
            QVERIFY(db.open());
            db::Exec(db, "INSERT INTO Routes (Name) VALUES ('after the backup')");
        }
        QSqlDatabase::removeDatabase("later");
        MakeInterruptedWrite(crashed, backup + "/arveldb.adb-journal");
        const QByteArray before = Read(backup + "/arveldb.adb");

        ToolRun r = RunTool({"--dir", backup, "calc", "1"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("arveldb.adb-journal") && r.err.contains("another database file"), qPrintable(r.err));
        QCOMPARE(Read(backup + "/arveldb.adb"), before);
        QVERIFY(QFile::exists(backup + "/arveldb.adb-journal"));

        // Beside its own file the same journal is played back as always.
        QVERIFY(QFile::copy(backup + "/arveldb.adb-journal", crashed + "/arveldb.adb-journal"));
        r = RunTool({"--dir", crashed, "calc", "1"});
        QVERIFY2(!r.err.contains("another database file"), qPrintable(r.err));
        QCOMPARE(FilesIn(crashed), QStringList{"arveldb.adb"});
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(crashed + "/arveldb.adb");
        QVERIFY(db.open());
        QCOMPARE(db::Scalar(db, "PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(db::Scalar(db, "SELECT count(*) FROM Routes WHERE Name = 'lost'").toInt(), 0);
        QCOMPARE(db::Scalar(db, "SELECT count(*) FROM Routes WHERE Name = 'after the backup'").toInt(), 1);
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("check");
    }

    // A log of write-ahead mode beside a file in rollback mode is another
    // file's; after a command the database holds nothing outside its file.
    void nothingStaysBesideTheDatabase()
    {
        ProgramFolder f;
        QCOMPARE(RunTool({"--dir", f.path(), "beacons-in-range", "N50*00.00", "E010*00.00"}).exitCode, 0);
        QVERIFY(!FilesIn(f.path()).join(' ').contains("arveldb.adb-"));
        Write(f.path("arveldb.adb-wal"), QByteArray(4096, 'w'));
        const QByteArray before = Read(f.path("arveldb.adb"));
        const ToolRun r = RunTool({"--dir", f.path(), "calc", "1"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("arveldb.adb-wal"), qPrintable(r.err));
        QCOMPARE(Read(f.path("arveldb.adb")), before);
    }

    void openFailureNamesTheCause_data()
    {
        QTest::addColumn<QByteArray>("content");  // "-" for no file
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << QByteArray("-") << "The file does not exist.";
        QTest::newRow("empty") << QByteArray() << "The file is empty.";
        QTest::newRow("text") << QByteArray("route list\n") << "The file is not a database.";
        QTest::newRow("another program's") << QByteArray("other") << "The file is a database of another program.";
        QTest::newRow("damaged") << QByteArray("damaged") << "The file is damaged.";
        QTest::newRow("locked") << QByteArray("locked") << "The file is locked by another program.";
    }
    void openFailureNamesTheCause()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        const QString file = dir.filePath("arveldb.adb");
        std::optional<QSqlDatabase> holder;
        if (content == "other" || content == "locked" || content == "damaged") {
            if (content == "other") {
                QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
                other.setDatabaseName(file);
                QVERIFY(other.open());
                db::Exec(other, "CREATE TABLE Notes (Text TEXT)");
                other.close();
            } else {
                QCOMPARE(RunTool({"--dir", dir.path(), "init-db"}).exitCode, 0);
            }
            if (content == "damaged") {
                QFile f(file);
                QVERIFY(f.open(QIODevice::ReadWrite));
                f.seek(100);  // the first page's b-tree header: the schema cannot be read
                f.write(QByteArray(200, '\xEE'));
            }
            if (content == "locked") {
                holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
                holder->setDatabaseName(file);
                QVERIFY(holder->open());
                db::Exec(*holder, "BEGIN EXCLUSIVE");
            }
        } else if (content != "-") {
            Write(file, content);
        }
        const ToolRun r = RunTool({"--dir", dir.path(), "calc", "1"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, "error: cannot open the database " + file + ": " + cause + "\n");
        if (holder) {
            db::Exec(*holder, "ROLLBACK");
            holder->close();
            holder.reset();
        }
        QSqlDatabase::removeDatabase("holder");
        QSqlDatabase::removeDatabase("other");
    }

    // A full disk while a file is replaced: the old file stays whole, the
    // reason is said in the system's words, nothing is left beside it.
    void fullDiskKeepsTheOldFile()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs a per-process file size limit");
#endif
        QTemporaryDir dir;
        const QString out = dir.filePath("magdec.bgl");
        Write(out, "old table");
        Write(out + ".org", "backup");
        const ToolRun r = RunToolLimited({"make-magdec", out, "--data", ARVEL_DATA}, {{}, 50000});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(r.err));
        QVERIFY(!r.out.contains("written"));
        QCOMPARE(Read(out), QByteArray("old table"));
        QCOMPARE(FilesIn(dir.path()), (QStringList{"magdec.bgl", "magdec.bgl.org"}));
    }

    // What a killed run left beside a file (its pending copy and its lock)
    // goes with the next write of that file.
    void leftoversOfAKilledRunAreRemoved()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("magdec.bgl");
        Write(out + ".arvel-new", "half a table");
        // A lock of a process that is gone.
        Write(out + ".arvel-lock", "2147480000\narvel-tool\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        const ToolRun r = RunTool({"make-magdec", out, "--data", ARVEL_DATA});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(FilesIn(dir.path()), QStringList{"magdec.bgl"});
        QCOMPARE(Read(out).size(), 136 + 360 * 181 * 2);
    }

    // init-db builds the file whole: a run that fails (or is killed) leaves
    // no file that later commands refuse and init-db will not replace.
    void initDbIsWholeOrNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("arveldb.adb");
        Write(file + ".arvel-new", "a killed run's half");
        ToolRun r = RunToolLimited({"--dir", dir.path(), "init-db"}, {{}, 8192});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(FilesIn(dir.path()).isEmpty());
        r = RunTool({"--dir", dir.path(), "init-db"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(FilesIn(dir.path()), QStringList{"arveldb.adb"});
        QCOMPARE(RunTool({"--dir", dir.path(), "calc", "1"}).err, "error: no route with code 1 in " + file + "\n");
    }

    // The route code of an import is the whole result: not printed, not done.
    void unwritableOutputFails()
    {
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full");
        const ToolRun r = RunToolLimited({"leg", "N50*00.00", "E000*00.00", "N50*00.00", "E020*00.00"}, {"/dev/full", -1});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("error: the output cannot be written: "), qPrintable(r.err));
    }

    // Only the command's own words reach the terminal: no warning of Qt's
    // about the environment or an empty file name.
    void noQtDiagnostics_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("print-log without a runtime folder") << QStringList{"print-log", "1", "DIR/log.pdf"}
                                                            << "error: no route with code 1 in DIR/arveldb.adb\n";
        QTest::newRow("empty output name") << QStringList{"make-magdec", ""} << "error: an argument is empty\n";
        QTest::newRow("empty plan name") << QStringList{"export-pln", "1", ""} << "error: an argument is empty\n";
    }
    void noQtDiagnostics()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        ProgramFolder f;
        args.replaceInStrings("DIR/", f.path());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        env.remove("QT_QPA_PLATFORM");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ARVEL_BIN_DIR "/arvel-tool"), QStringList{"--dir", f.path()} + args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), error.replace("DIR/", f.path()));
    }
};

QTEST_GUILESS_MAIN(TestCliSafety)
#include "tst_cli_safety.moc"
