#include "db/compact.h"
#include "db/database.h"
#include "db/sql.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using namespace arvel;
using namespace arvel::db;

namespace {

// A database with many deleted rows, so compaction has something to give back.
void FillAndThin(test::TempProgramFolder& folder)
{
    folder.openDatabase();
    const QSqlDatabase db = Connection();
    {
        Transaction t(db);
        for (int i = 0; i < 3000; ++i)
            Exec(db, "INSERT INTO Routes (Name, FCalc) VALUES (?, TRUE)", {QStringLiteral("route %1 ").arg(i).repeated(5)});
        t.commit();
    }
    Exec(db, "DELETE FROM Routes WHERE Code > 10");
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
        QVERIFY(CompactDatabaseFile(folder.path()));
        QVERIFY(QFileInfo(file).size() < before);
        QVERIFY(!QFileInfo::exists(folder.file("temp.adb")));
        QCOMPARE(RouteCount(file), 10);
    }

    void failureLeavesSourceUntouched()
    {
        test::TempProgramFolder folder;
        folder.write("arveldb.adb", "not a database, the program must not lose it");
        QVERIFY(!CompactDatabaseFile(folder.path()));
        QCOMPARE(folder.read("arveldb.adb"), QByteArray("not a database, the program must not lose it"));
        QVERIFY(!QFileInfo::exists(folder.file("temp.adb")));
        // No database file at all: nothing to do, nothing made.
        test::TempProgramFolder empty;
        QVERIFY(!CompactDatabaseFile(empty.path()));
        QVERIFY(!QFileInfo::exists(empty.file("arveldb.adb")));
    }

    void openConnectionBlocksReplacement()
    {
        // While the program's connection is open the file is in use: compaction
        // must not swap it from under the connection.
        test::TempProgramFolder folder;
        FillAndThin(folder);
        QVERIFY(OpenConnection(folder.file("arveldb.adb")));
        Exec(Connection(), "INSERT INTO Routes (Name) VALUES ('pending')");
        QVERIFY(!CompactDatabaseFile(folder.path()));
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
        QVERIFY(CompactDatabaseFile(folder.path()));
        QVERIFY(!QFileInfo::exists(folder.file("temp.adb-journal")));
        QVERIFY(!QFileInfo::exists(folder.file("temp.adb-wal")));
        QCOMPARE(RouteCount(folder.file("arveldb.adb")), 10);
    }
};

QTEST_GUILESS_MAIN(TestCompact)
#include "tst_compact.moc"
