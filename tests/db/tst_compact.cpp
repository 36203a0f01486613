#include "db/compact.h"
#include "db/database.h"
#include "db/sql.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using namespace arvel;
using namespace arvel::db;

namespace {

// A database with many deleted rows (all routes after the first `kept`), so
// compaction has something to give back.
void FillAndThin(test::TempProgramFolder& folder, int kept = 10)
{
    folder.openDatabase();
    const QSqlDatabase db = Connection();
    {
        Transaction t(db);
        for (int i = 0; i < 3000; ++i)
            Exec(db, "INSERT INTO Routes (Name, FCalc) VALUES (?, TRUE)", {QStringLiteral("route %1 ").arg(i).repeated(5)});
        t.commit();
    }
    Exec(db, QStringLiteral("DELETE FROM Routes WHERE Code > %1").arg(kept));
    CloseConnection();
}

int RouteCount(const QString& path)
{
    if (!OpenConnection(path))
        return -1;
    const int n = Scalar(Connection(), "SELECT count(*) FROM Routes").toInt();
    CloseConnection();
    return n;
}

}  // namespace

class TestCompact : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compactsInPlace()
    {
        test::TempProgramFolder folder;
        FillAndThin(folder);
        const QString file = folder.file("arveldb.adb");
        const qint64 before = QFileInfo(file).size();
        folder.write("temp.adb", "leftover of an interrupted run");
        QCOMPARE(CompactDatabaseFile(folder.path()), CompactResult::Compacted);
        QVERIFY(QFileInfo(file).size() < before);
        QVERIFY(!QFileInfo::exists(folder.file("temp.adb")));
        QCOMPARE(RouteCount(file), 10);
    }

    // Not the program's database: refused before SQLite could write into it.
    void notADatabaseIsLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("sqlite");  // an SQLite file of another program
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("text") << QByteArray("not a database, the program must not lose it") << false;
        QTest::newRow("SQLite header, then nothing") << QByteArray("SQLite format 3\0", 16) << false;
        QTest::newRow("another program's database") << QByteArray() << true;
    }
    void notADatabaseIsLeftUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, sqlite);
        test::TempProgramFolder folder;
        const QString file = folder.file("arveldb.adb");
        if (sqlite) {
            {
                QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
                other.setDatabaseName(file);
                QVERIFY(other.open());
                Exec(other, "CREATE TABLE Notes (Text TEXT)");
                Exec(other, "INSERT INTO Notes VALUES ('x')");
                Exec(other, "DELETE FROM Notes");
            }
            QSqlDatabase::removeDatabase("other");
            content = folder.read("arveldb.adb");
        } else {
            folder.write("arveldb.adb", content);
        }
        QCOMPARE(CompactDatabaseFile(folder.path()), CompactResult::Failed);
        QVERIFY(!OpenConnection(file));
        QCOMPARE(folder.read("arveldb.adb"), content);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"arveldb.adb"});
    }

    void missingFileIsNotMade()
    {
        test::TempProgramFolder empty;
        QCOMPARE(CompactDatabaseFile(empty.path()), CompactResult::Failed);
        QVERIFY(!QFileInfo::exists(empty.file("arveldb.adb")));
    }

    // No free pages: no copy, no check, not a byte changed; a leftover copy
    // of an interrupted run still goes.
    void nothingToReclaimIsLeftAlone()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        Exec(Connection(), "INSERT INTO Routes (Name) VALUES ('kept')");
        CloseConnection();
        const QByteArray before = folder.read("arveldb.adb");
        folder.write("temp.adb", "leftover of an interrupted run");
        QCOMPARE(CompactDatabaseFile(folder.path()), CompactResult::NothingToReclaim);
        QCOMPARE(folder.read("arveldb.adb"), before);
        QVERIFY(!QFileInfo::exists(folder.file("temp.adb")));
    }

    // Some free pages, but less than a quarter of the file: the next rows
    // written take them again, and the start does not wait for a copy.
    void littleToReclaimIsLeftAlone()
    {
        test::TempProgramFolder folder;
        FillAndThin(folder, 2500);
        QVERIFY(OpenConnection(folder.file("arveldb.adb")));
        const qint64 free = Scalar(Connection(), "PRAGMA freelist_count").toLongLong();
        const qint64 pages = Scalar(Connection(), "PRAGMA page_count").toLongLong();
        CloseConnection();
        QVERIFY(free > 0);
        QVERIFY(!WorthCompacting(free, pages));
        const QByteArray before = folder.read("arveldb.adb");
        QCOMPARE(CompactDatabaseFile(folder.path()), CompactResult::NothingToReclaim);
        QCOMPARE(folder.read("arveldb.adb"), before);
    }

    // The check of the copy: a copy cut short or grown past what its header
    // states is not whole.
    void wholeFileIsToldByItsHeader_data()
    {
        QTest::addColumn<int>("change");  // bytes cut off (negative) or added
        QTest::addColumn<bool>("whole");
        QTest::newRow("as written") << 0 << true;
        QTest::newRow("last page cut off") << -4096 << false;
        QTest::newRow("one byte short") << -1 << false;
        QTest::newRow("a page too many") << 4096 << false;
        QTest::newRow("header only") << -1000000000 << false;
    }
    void wholeFileIsToldByItsHeader()
    {
        QFETCH(int, change);
        QFETCH(bool, whole);
        test::TempProgramFolder folder;
        FillAndThin(folder);
        QCOMPARE(CompactDatabaseFile(folder.path()), CompactResult::Compacted);
        QByteArray bytes = folder.read("arveldb.adb");
        if (change < 0)
            bytes.truncate(qMax(qsizetype(100), bytes.size() + change));
        else
            bytes.append(QByteArray(change, '\0'));
        folder.write("copy.adb", bytes);
        QCOMPARE(IsWholeDatabaseFile(folder.file("copy.adb")), whole);
    }

    // A damaged page is told apart from a copy that could not be made, and the
    // file is left for the user to replace.
    void damagedDatabaseIsToldAndKept()
    {
        test::TempProgramFolder folder;
        FillAndThin(folder);
        test::DamageTable(folder.file("arveldb.adb"), QStringLiteral("Routes"));
        const QByteArray before = folder.read("arveldb.adb");
        QCOMPARE(CompactDatabaseFile(folder.path()), CompactResult::Damaged);
        QCOMPARE(folder.read("arveldb.adb"), before);
        QVERIFY(!QFileInfo::exists(folder.file("temp.adb")));
    }

    // The copy cannot be written (a full disk): the intact source stays, and
    // it is not called damaged.
    void copyThatCannotBeWrittenIsNoDamage()
    {
        test::TempProgramFolder folder;
        FillAndThin(folder);
        const QByteArray before = folder.read("arveldb.adb");
        {
            // Room for the log index of the open source (32 KiB), not for a copy.
            test::FullDisk full(40000);
            if (!full.available())
                QSKIP("no file size limit on this system");
            QCOMPARE(CompactDatabaseFile(folder.path()), CompactResult::Failed);
        }
        QCOMPARE(folder.read("arveldb.adb"), before);
        QVERIFY(!QFileInfo::exists(folder.file("temp.adb")));
        QCOMPARE(RouteCount(folder.file("arveldb.adb")), 10);
    }

    void openConnectionBlocksReplacement()
    {
        // While the program's connection is open the file is in use: compaction
        // must not swap it from under the connection.
        test::TempProgramFolder folder;
        FillAndThin(folder);
        QVERIFY(OpenConnection(folder.file("arveldb.adb")));
        Exec(Connection(), "INSERT INTO Routes (Name) VALUES ('pending')");
        QCOMPARE(CompactDatabaseFile(folder.path()), CompactResult::Failed);
        CloseConnection();
        QCOMPARE(RouteCount(folder.file("arveldb.adb")), 11);
    }

    void leftoverSideFilesOfTempAreRemoved()
    {
        // A crash during an earlier compaction may leave temp.adb with a journal.
        // It belongs to that copy and must never be read against the new one.
        test::TempProgramFolder folder;
        FillAndThin(folder);
        folder.write("temp.adb", "old copy");
        folder.write("temp.adb-journal", "old journal");
        folder.write("temp.adb-wal", "old log");
        QCOMPARE(CompactDatabaseFile(folder.path()), CompactResult::Compacted);
        QVERIFY(!QFileInfo::exists(folder.file("temp.adb-journal")));
        QVERIFY(!QFileInfo::exists(folder.file("temp.adb-wal")));
        QCOMPARE(RouteCount(folder.file("arveldb.adb")), 10);
    }
};

QTEST_GUILESS_MAIN(TestCompact)
#include "tst_compact.moc"
