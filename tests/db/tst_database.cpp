/*
 * Checks the database layer against real SQLite files: the tables made from the schema, column
 * defaults and constraints, bound values, lookup by column name, error contents, rollback, and the
 * refusal to open or overwrite the wrong file. Each test builds its own temporary program folder,
 * so no rows pass from one to the next. Tests that need tables call openDatabase() first and then
 * work through the connection Connection() returns. The last two leave that call out, because they
 * are about files that are missing or are not databases.
 */
#include "db/database.h"
#include "db/schema.h"
#include "db/sql.h"
#include "tests/support/testsupport.h"

#include <QSqlRecord>
#include <QtTest>

using namespace arvel;
using namespace arvel::db;

class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void schemaHasTheEightTables()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        const QStringList tables = Connection().tables();
        for (const TableDef& t : Schema()) {
            QVERIFY2(tables.contains(QLatin1String(t.name)), t.name);
            const QSqlRecord record = Connection().record(QLatin1String(t.name));
            // Equal counts together with the name check below also catch a column the file has but
            // the definition lacks.
            QCOMPARE(record.count(), int(t.fields.size()));
            for (const FieldDef& f : t.fields)
                QVERIFY2(record.contains(QLatin1String(f.name)), f.name);
        }
        QCOMPARE(Schema().size(), size_t(8));
        // Field names match without regard to case, as the statements rely on.
        Exec(Connection(), "SELECT lur, tlat, Tlat FROM Points, Runways");
    }

    void booleansAndNulls()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        const QSqlDatabase db = Connection();
        Exec(db, "INSERT INTO Punkts (ID, Type, LAT, LON) VALUES ('UUEE', 'Airport', 'N55*58.40', 'E037*24.90')");
        // Punkts holds a single row here, so the query needs no WHERE to find the key the runways
        // refer to.
        const qint64 ap = Scalar(db, "SELECT Code FROM Punkts").toLongLong();
        for (bool ft : {true, false, true})
            Exec(db, QStringLiteral("INSERT INTO Runways (AP, FT) VALUES (%1, ?)").arg(ap), {ft});
        // Threshold runways are a plain count of TRUE.
        QCOMPARE(Scalar(db, "SELECT count(*) FROM Runways WHERE FT = TRUE").toInt(), 2);
        QCOMPARE(Scalar(db, "SELECT FHMS FROM Punkts").toInt(), 0);
        // MS was left out of the INSERT. isNull() is needed because toInt() would turn Null into 0
        // as well.
        QVERIFY(Scalar(db, "SELECT MS FROM Punkts").isNull());
        // A boolean holds nothing but FALSE or TRUE, a type nothing but the four texts.
        QVERIFY_THROWS_EXCEPTION(SqlError, Exec(db, "UPDATE Runways SET FT = 5"));
        QVERIFY_THROWS_EXCEPTION(SqlError, Exec(db, "INSERT INTO Punkts (ID, Type, LAT, LON) VALUES ('X', 'Airfield', 'N', 'E')"));
    }

    void boundTextStaysText()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        // Pasted into the statement, the quote would end the literal and the rest would run as
        // SQL; bound, it is stored and compared character by character.
        const QString id = QStringLiteral("O'HARE'); DROP TABLE Punkts; --");
        Exec(Connection(), "INSERT INTO Punkts (ID, Type, LAT, LON) VALUES (?, 'VOR', 'N41*58.00', 'W087*54.00')", {id});
        QCOMPARE(Scalar(Connection(), "SELECT ID FROM Punkts WHERE ID = ?", {id}).toString(), id);
    }

    // Values are found by name without regard to case, the first of equal
    // names wins, and each execution's names are its own.
    void valuesByName()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        Query q(Connection(), "SELECT 1 AS Code, 2 AS code, 'x' AS \"Ünit\", 3 AS Name");
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.integer("CODE"), 1);
        QCOMPARE(q.column(u"code"), 0);
        QCOMPARE(q.text("üNIT"), QString("x"));
        QCOMPARE(q.integer("name"), 3);
        // A beginning of a name, or a name with more behind it, is no match: the lookup takes
        // whole names only.
        QVERIFY_THROWS_EXCEPTION(SqlError, q.value("Cod"));
        QVERIFY_THROWS_EXCEPTION(SqlError, q.value("Codes"));

        // Code is column 1 here but column 0 in q. A position carried over from q would give 1
        // instead of 2.
        Query p(Connection(), "SELECT ? AS Name, ? AS Code");
        p.bind(1).bind(2).exec();
        QVERIFY(p.next());
        QCOMPARE(p.integer("Code"), 2);
        // The second run keeps the column positions but must deliver new values: Code goes from 2
        // to 4.
        p.rebind().bind(3).bind(4).exec();
        QVERIFY(p.next());
        QCOMPARE(p.column(u"CODE"), 1);
        QCOMPARE(p.integer("Code"), 4);
    }

    void errorCarriesStatementAndValues()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        try {
            Exec(Connection(), "INSERT INTO Nowhere (A) VALUES (?)", {QStringLiteral("value")});
            QFAIL("no error");
        } catch (const SqlError& e) {
            QCOMPARE(e.sql(), QString("INSERT INTO Nowhere (A) VALUES (?)"));
            QVERIFY(QString::fromStdString(e.what()).contains("Nowhere"));
        }
        try {
            // Three placeholders get two values; the error lists the values given, not the
            // placeholders.
            Exec(Connection(), "UPDATE Routes SET FL = ? WHERE Code = ? AND Name = ?", {1, 2});
        } catch (const SqlError& e) {
            QCOMPARE(e.values().size(), 2);
        }
    }

    void transactionRollsBackUnlessCommitted()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        const QSqlDatabase db = Connection();
        try {
            Transaction t(db);
            Exec(db, "INSERT INTO Routes (Name) VALUES (?)", {QStringLiteral("half-written")});
            // The unknown column throws before commit(), so t is destroyed during unwinding and
            // takes the valid first row back with it.
            Exec(db, "INSERT INTO Routes (Nope) VALUES (1)");
            t.commit();
        } catch (const SqlError&) {
        }
        QCOMPARE(Scalar(db, "SELECT count(*) FROM Routes").toInt(), 0);
        {
            Transaction t(db);
            Exec(db, "INSERT INTO Routes (Name) VALUES (?)", {QStringLiteral("kept")});
            t.commit();
        }
        QCOMPARE(Scalar(db, "SELECT count(*) FROM Routes").toInt(), 1);
        QCOMPARE(Scalar(db, "SELECT FCalc FROM Routes").toInt(), 0);
    }

    void connectionNeverCreatesTheFile()
    {
        test::TempProgramFolder folder;
        // SQLite by default creates a missing file on opening, so the file's absence is checked as
        // well as the result.
        QVERIFY(!OpenConnection(folder.file("arveldb.adb")));
        QVERIFY(!QFileInfo::exists(folder.file("arveldb.adb")));
        folder.write("arveldb.adb", "this is no database at all, just text that is long enough");
        QVERIFY(!OpenConnection(folder.file("arveldb.adb")));
        QVERIFY(!IsConnectionOpen());
    }

    void createRefusesExistingFile()
    {
        test::TempProgramFolder folder;
        folder.write("arveldb.adb", "keep me");
        QString error;
        QVERIFY(!CreateDatabaseFile(folder.file("arveldb.adb"), &error));
        QVERIFY(!error.isEmpty());
        // A refusal that had already truncated the file would still return false, so the content
        // is compared too.
        QCOMPARE(folder.read("arveldb.adb"), QByteArray("keep me"));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
