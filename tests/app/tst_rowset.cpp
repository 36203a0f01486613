/*
 * Checks the row set, which reads a query's rows into memory and sorts, searches and edits them
 * there, against a fresh database of six routes for each test. The small tests trace positions and
 * codes by hand: a record number counts from 1, a row index from 0, and a record is recognised by
 * its Code after rows have moved. The tests on many rows build the expected order with a stable
 * sort and the expected hit with a plain scan, then compare row by row. Random data comes from
 * fixed seeds, so a failure can be repeated.
 */
#include "db/database.h"
#include "db/rowset.h"
#include "db/sql.h"
#include "tests/support/testsupport.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace arvel;
using arvel::db::RowSet;

namespace {

// Ordering by Code makes the starting order the order of insertion, so before a sort the route
// with Code n is at row n - 1.
const char* kRoutesSql = "SELECT Code, Name, S, FL, FCalc FROM Routes ORDER BY Code";

// Code 1..6 in insertion order; S with a Null and numbers that sort
// differently as text; two equal names to show that the sort is stable.
void AddRoutes()
{
    const QSqlDatabase c = db::Connection();
    const auto add = [&](const QString& name, const QVariant& s, int fl) {
        db::Exec(c, QStringLiteral("INSERT INTO Routes (Name, S, FL, FCalc) VALUES (?, ?, ?, TRUE)"),
                 {name, s, fl});
    };
    add(QStringLiteral("Sochi - Moskva"), 1200.5, 10100);                       // 1
    add(QStringLiteral("moskva - Kazan"), 20.0, 9600);                          // 2
    // A Null with a type, so that the column receives a real Null and not the number 0.
    add(QStringLiteral("Москва - Самара"), QVariant(QMetaType(QMetaType::Double)), 8100);  // 3
    add(QStringLiteral("Adler - Riga"), 3.0, 10100);                            // 4
    add(QStringLiteral("moskva - Kazan"), 100.0, 10600);                        // 5
    add(QStringLiteral("Bryansk"), 100.0, 900);                                 // 6
}

// Lists the codes in the order shown, which sums up a sort in one comparison. The small letters in
// the field name are allowed because names match in any case.
QList<qint64> Codes(const RowSet& rows)
{
    QList<qint64> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.valueAt(r, QStringLiteral("code")).toLongLong();
    return out;
}

}  // namespace

class TestRowSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_folder->openDatabase();
        AddRoutes();
    }
    void cleanup() { m_folder.reset(); }

    void openAndFieldAccess()
    {
        RowSet rows;
        QSignalSpy moved(&rows, &RowSet::currentRowChanged);
        QSignalSpy reloaded(&rows, &RowSet::reloaded);
        rows.setQuery(QString::fromLatin1(kRoutesSql));
        rows.open();
        QVERIFY(rows.isOpen());
        QCOMPARE(rows.rowCount(), 6);
        QCOMPARE(rows.recNo(), 1);
        QCOMPARE(reloaded.count(), 1);
        // Opening moves from no row to the first, which counts as one move.
        QCOMPARE(moved.count(), 1);
        // Names match whatever their case.
        QCOMPARE(rows.text(QStringLiteral("NAME")), QStringLiteral("Sochi - Moskva"));
        QCOMPARE(rows.integer(QStringLiteral("fl")), 10100);
        QVERIFY(rows.boolean(QStringLiteral("FCalc")));
        // An unknown field name is an error and does not pass for a Null.
        QVERIFY_THROWS_EXCEPTION(db::SqlError, rows.value(QStringLiteral("Nope")));

        rows.last();
        QCOMPARE(rows.recNo(), 6);
        QVERIFY(rows.atLast());
        rows.next();  // stays at the end
        QCOMPARE(rows.recNo(), 6);
        rows.setRecNo(3);
        QVERIFY(rows.isNull(QStringLiteral("S")));
        // Three moves in all: open, last and setRecNo. The call of next at the end changed nothing
        // and so sent no signal.
        QCOMPARE(moved.count(), 3);
    }

    void boundValuesAndFailure()
    {
        RowSet rows;
        // The value is bound apart from the SQL. The database compares it exactly, so the two
        // routes spelled this way are found, with codes 2 and 5.
        rows.setQuery(QStringLiteral("SELECT Code, Name FROM Routes WHERE Name = ? ORDER BY Code"),
                      {QStringLiteral("moskva - Kazan")});
        rows.open();
        QCOMPARE(Codes(rows), (QList<qint64>{2, 5}));

        rows.setQuery(QStringLiteral("SELECT Nothing FROM Nowhere"));
        // A query that fails must not leave the former rows behind: the set is closed, with no
        // rows and record number 0, which means no current record.
        QVERIFY_THROWS_EXCEPTION(db::SqlError, rows.requery());
        QVERIFY(!rows.isOpen());
        QCOMPARE(rows.rowCount(), 0);
        QCOMPARE(rows.recNo(), 0);
    }

    void locateAndPrefixSearch()
    {
        RowSet rows;
        rows.setQuery(QString::fromLatin1(kRoutesSql));
        rows.open();
        QVERIFY(rows.locate(QStringLiteral("Code"), 4));
        QCOMPARE(rows.recNo(), 4);
        // A key of another numeric type still matches.
        QVERIFY(rows.locateKey(qlonglong(5)));
        QCOMPARE(rows.recNo(), 5);
        QVERIFY(!rows.locate(QStringLiteral("Code"), 99));
        QCOMPARE(rows.recNo(), 5);  // no move when not found

        // findPrefix returns a row index, or -1, and does not move the record; locatePrefix
        // further down does move it. Row 1 is "moskva - Kazan", so case is ignored, in Cyrillic as
        // well by the next check.
        QCOMPARE(rows.findPrefix(QStringLiteral("Name"), QStringLiteral("MOSK")), 1);
        QCOMPARE(rows.findPrefix(QStringLiteral("Name"), QStringLiteral("моск")), 2);
        QCOMPARE(rows.findPrefix(QStringLiteral("Name"), QStringLiteral("x")), -1);
        // An empty prefix matches nothing, although as a mere prefix it would fit the first row.
        QCOMPARE(rows.findPrefix(QStringLiteral("Name"), QString()), -1);
        QVERIFY(rows.locatePrefix(QStringLiteral("Name"), QStringLiteral("b")));
        // "b" matches Bryansk at row 5, which is record 6.
        QCOMPARE(rows.recNo(), 6);
    }

    void localSort()
    {
        RowSet rows;
        rows.setQuery(QString::fromLatin1(kRoutesSql));
        rows.open();
        rows.locateKey(4);

        // Numbers as numbers, the Null first.
        rows.sort(QStringLiteral("S"), RowSet::SortOrder::Ascending);
        // The values run Null, 3, 20, 100, 100, 1200.5. Compared as texts, 100 and 1200.5 would
        // come before 20 and 3.
        QCOMPARE(Codes(rows), (QList<qint64>{3, 4, 2, 5, 6, 1}));
        QCOMPARE(rows.integer(QStringLiteral("Code")), 4);  // still on the same record
        // Code 4 was at record 4; with its distance of 3 it now follows the Null, so the record
        // number changes while the record stays.
        QCOMPARE(rows.recNo(), 2);
        rows.sort(QStringLiteral("S"), RowSet::SortOrder::Descending);
        // Equal values keep the query's order in both directions.
        QCOMPARE(Codes(rows), (QList<qint64>{1, 5, 6, 2, 4, 3}));

        // Texts without regard to case; equal names stay in query order.
        rows.sort(QStringLiteral("name"), RowSet::SortOrder::Ascending);
        // Adler, Bryansk, the two moskva routes, Sochi, then Москва: Cyrillic letters have higher
        // code units than Latin ones.
        QCOMPARE(Codes(rows), (QList<qint64>{4, 6, 2, 5, 1, 3}));
        rows.sort(QStringLiteral("Name"), RowSet::SortOrder::Descending);
        QCOMPARE(Codes(rows), (QList<qint64>{3, 1, 2, 5, 6, 4}));
        QCOMPARE(rows.sortField(), QStringLiteral("Name"));

        // The prefix search walks the shown order.
        QCOMPARE(rows.valueAt(rows.findPrefix(QStringLiteral("Name"), QStringLiteral("mosk")), QStringLiteral("Code")).toInt(), 2);
    }

    void requeryKeepsKeyOrRowNumber()
    {
        RowSet rows;
        rows.setQuery(QString::fromLatin1(kRoutesSql));
        rows.open();
        // By flight level the codes run 6, 3, 2, 1, 4, 5, so Code 2 is at record 3.
        rows.sort(QStringLiteral("FL"), RowSet::SortOrder::Ascending);
        rows.locateKey(2);
        const int recNo = rows.recNo();

        // The new route has the lowest level, 100, and sorts to the front, which pushes Code 2
        // from record 3 to 4.
        db::Exec(db::Connection(), QStringLiteral("INSERT INTO Routes (Name, FL, FCalc) VALUES ('New', 100, FALSE)"));
        rows.requery();
        QCOMPARE(rows.rowCount(), 7);
        QCOMPARE(rows.integer(QStringLiteral("Code")), 2);  // the sort survives, the record is found again
        QCOMPARE(rows.recNo(), recNo + 1);

        // The current record deleted: the same row number, i.e. the record that followed.
        const int before = rows.recNo();
        // Read before the deletion: the order is now 7, 6, 3, 2, 1, 4, 5, so the route after Code
        // 2 is Code 1. When the key is gone, record 4 falls to that route.
        const QVariant following = rows.valueAt(rows.currentRow() + 1, QStringLiteral("Code"));
        db::Exec(db::Connection(), QStringLiteral("DELETE FROM Routes WHERE Code = 2"));
        rows.requery();
        QCOMPARE(rows.recNo(), before);
        QCOMPARE(rows.value(QStringLiteral("Code")), following);

        // The last record deleted: the new last row.
        rows.last();
        const qint64 last = rows.integer(QStringLiteral("Code"));
        db::Exec(db::Connection(), QStringLiteral("DELETE FROM Routes WHERE Code = %1").arg(last));
        rows.requery();
        QCOMPARE(rows.recNo(), rows.rowCount());
    }

    void memoryEdits()
    {
        RowSet rows;
        rows.setQuery(QString::fromLatin1(kRoutesSql));
        rows.open();
        QSignalSpy changed(&rows, &RowSet::rowChanged);
        // The change is made to the row held in memory, without a query, and is announced by one
        // signal.
        rows.setValue(1, QStringLiteral("FCalc"), false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rows.valueAt(1, QStringLiteral("FCalc")).toBool(), false);

        rows.setRecNo(2);
        // Code 2 is removed while it is current. The index stays at 1, where Code 3 has moved up.
        rows.removeRow(1);
        QCOMPARE(rows.rowCount(), 5);
        QCOMPARE(rows.integer(QStringLiteral("Code")), 3);  // the row that followed
        rows.last();
        // Codes 1, 3, 4, 5 and 6 are left; removing the last has no row to follow it, so the
        // record steps back to Code 5.
        rows.removeRow(rows.currentRow());
        QCOMPARE(rows.recNo(), 4);
        QCOMPARE(rows.integer(QStringLiteral("Code")), 5);
    }

    void closeEmpties()
    {
        RowSet rows;
        rows.setQuery(QString::fromLatin1(kRoutesSql));
        rows.open();
        // The spy is attached after open, so the single signal it counts comes from close, when
        // the current row becomes -1.
        QSignalSpy moved(&rows, &RowSet::currentRowChanged);
        rows.close();
        QVERIFY(!rows.isOpen());
        QCOMPARE(rows.rowCount(), 0);
        QCOMPARE(rows.currentRow(), -1);
        QCOMPARE(moved.count(), 1);
        // With no rows even index 0 is out of range, which the call reports by returning false.
        QVERIFY(!rows.setCurrentRow(0));
    }

    // The sort and the prefix search against their contract on many rows:
    // Nulls, then numbers, then texts by case-folded UTF-16 code units, equal
    // keys in query order; texts that share long beginnings, mixed case,
    // Cyrillic, and values changed in memory.
    void sortAndSearchKeepTheirContract()
    {
        const QSqlDatabase c = db::Connection();
        static const QStringList stems{"sheremetyevo", "Sheremetyevo", "SHEREMETYEVO-2", "pulkovo", "Pulkovo",
                                       "Москва", "москва", "МОСКВА-Шереметьево", "ёлки", "Ёлки", "_x", "[y", "a",
                                       "", "Zz", "zZ", "kazan", "Kazan Intl"};
        // A fixed seed gives the same sequence of rows in every run.
        QRandomGenerator random(77);
        // One transaction around the inserts spares a commit for each of the 3000 rows.
        db::Transaction t(c);
        for (int i = 0; i < 3000; ++i) {
            // There are 18 stems, so pick runs from 0 to 20: below 18 it chooses a text, 18 gives
            // a Null, 19 and 20 give a number.
            const int pick = random.bounded(stems.size() + 3);
            QVariant name;
            if (pick == stems.size())
                name = QVariant(QMetaType(QMetaType::QString));
            else if (pick > stems.size())
                name = random.bounded(100) / 4.0;  // a number in a text column sorts as a number
            else
                name = stems[pick] + QString::number(random.bounded(5));
            db::Exec(c, QStringLiteral("INSERT INTO Routes (Name, FCalc) VALUES (?, FALSE)"), {name});
        }
        t.commit();
        RowSet rows;
        rows.setQuery(QStringLiteral("SELECT Code, Name FROM Routes ORDER BY Code"));
        rows.open();
        // Changed before the reference is built, so both sides have to sort by the value in memory
        // and not by the one in the database.
        rows.setValue(5, QStringLiteral("Name"), QStringLiteral("Changed in memory"));

        struct Row
        {
            qint64 code;
            QVariant name;
        };
        QList<Row> reference;
        for (int r = 0; r < rows.rowCount(); ++r)
            reference.append({rows.valueAt(r, QStringLiteral("Code")).toLongLong(), rows.valueAt(r, QStringLiteral("Name"))});
        // The rank of a value: Null 0, number 1, text 2. It is compared before the values
        // themselves, so a text such as "3" comes after every number.
        const auto kind = [](const QVariant& v) {
            return v.isNull() ? 0 : (v.typeId() == QMetaType::QString ? 2 : 1);
        };
        // Folds unit by unit without regard to a locale. Signs such as "[" and "_", whose codes
        // lie between the capitals and the small letters, therefore come before a Latin letter in
        // either case.
        const auto folded = [](const QString& s) {
            std::u16string out;
            for (const QChar ch : s)
                out.push_back(ch.toCaseFolded().unicode());
            return out;
        };
        // Two Nulls compare as equal, since the last line gives false for them, so they stay in
        // query order.
        const auto less = [&](const Row& a, const Row& b) {
            if (kind(a.name) != kind(b.name))
                return kind(a.name) < kind(b.name);
            if (kind(a.name) == 1)
                return a.name.toDouble() < b.name.toDouble();
            return kind(a.name) == 2 && folded(a.name.toString()) < folded(b.name.toString());
        };
        for (const auto order : {RowSet::SortOrder::Ascending, RowSet::SortOrder::Descending}) {
            QList<Row> expected = reference;
            // Descending swaps the arguments and does not reverse the list, which keeps equal keys
            // in query order.
            if (order == RowSet::SortOrder::Ascending)
                std::stable_sort(expected.begin(), expected.end(), less);
            else
                std::stable_sort(expected.begin(), expected.end(), [&](const Row& a, const Row& b) { return less(b, a); });
            rows.sort(QStringLiteral("Name"), order);
            for (int r = 0; r < rows.rowCount(); ++r)
                QCOMPARE(rows.valueAt(r, QStringLiteral("Code")).toLongLong(), expected[r].code);
            for (const QString& prefix : {QStringLiteral("SHEREMETYEVO-"), QStringLiteral("моск"), QStringLiteral("Ёл"),
                                          QStringLiteral("kazan i"), QStringLiteral("["), QStringLiteral("zz"),
                                          QStringLiteral("nothing")}) {
                // The plain scan defines the right answer: the first row in the shown order that
                // begins with the prefix. Nulls are passed over, and numbers take part by their
                // text.
                int found = -1;
                for (int r = 0; r < expected.size() && found < 0; ++r) {
                    if (kind(expected[r].name) != 0 && expected[r].name.toString().startsWith(prefix, Qt::CaseInsensitive))
                        found = r;
                }
                QCOMPARE(rows.findPrefix(QStringLiteral("Name"), prefix), found);
            }
            // An exact match over the sorted list: the first of equal texts
            // in the shown order, never one differing in case; a number
            // written the same way as the text matches it.
            for (const QString& text : {QStringLiteral("Sheremetyevo3"), QStringLiteral("sheremetyevo3"),
                                        QStringLiteral("МОСКВА-Шереметьево0"), QStringLiteral("ёлки4"),
                                        QStringLiteral("Kazan Intl2"), QStringLiteral("a1"), QStringLiteral("12.5"),
                                        QStringLiteral("Changed in memory"), QStringLiteral("zZ"), QString()}) {
                // Here case counts, unlike in the prefix search. The stems were stored with a
                // digit added, so plain "zZ" has no match and checks the failing case, and the
                // empty text must not match a Null.
                int found = -1;
                for (int r = 0; r < expected.size() && found < 0; ++r) {
                    if (kind(expected[r].name) != 0 && expected[r].name.toString() == text)
                        found = r;
                }
                QCOMPARE(rows.locate(QStringLiteral("Name"), text), found >= 0);
                if (found >= 0)
                    QCOMPARE(rows.currentRow(), found);
            }
        }
        // A value changed in memory leaves its row where it stood, out of order.
        rows.setValue(0, QStringLiteral("Name"), QStringLiteral("Aaa moved"));
        // The list is in descending order after the loop, so "Aaa moved" would belong near the
        // end. A search that trusted the sorted order would look there and miss row 0.
        QVERIFY(rows.locate(QStringLiteral("Name"), QStringLiteral("Aaa moved")));
        QCOMPARE(rows.currentRow(), 0);
    }

    // A list long enough for the sort to split its keys in place, with long
    // runs of equal texts (kept in query order both ways) and texts alike
    // for more than eight letters; a value changed after the search index
    // was made is found by its new text only, a removed row is not sorted in.
    void longListKeepsSortAndSearchContract()
    {
        const QSqlDatabase c = db::Connection();
        static const QStringList stems{"Intersection", "intersection", "INTERSECTION-2", "Airport",
                                       "sheremetyevo international", "Sheremetyevo internal", "Москва-Шереметьево",
                                       "МОСКВА-шереметьево 2", "vor", "NDB"};
        QRandomGenerator random(13);
        {
            // The block ends the insert query and the transaction before the row set reads the
            // table.
            db::Transaction t(c);
            db::Query insert(c, "INSERT INTO Routes (Name, FCalc) VALUES (?, FALSE)");
            for (int i = 0; i < 70000; ++i) {
                const QString stem = stems[random.bounded(stems.size())];
                // Every third row keeps the bare stem, which makes runs of thousands of equal
                // texts; the others get a number from 0 to 39. The one prepared statement is bound
                // anew for each row.
                insert.rebind().bind(i % 3 == 0 ? stem : stem + QString::number(random.bounded(40))).exec();
            }
            t.commit();
        }
        RowSet rows;
        rows.setQuery(QStringLiteral("SELECT Code, Name FROM Routes ORDER BY Code"));
        rows.open();
        QCOMPARE(rows.findPrefix(QStringLiteral("Name"), QStringLiteral("zz")), -1);  // the index is made
        const int changed = rows.rowCount() - 1;
        // No stem begins with "zz", so the last row is the only one that can match, and an index
        // left as it was would still answer -1.
        rows.setValue(changed, QStringLiteral("Name"), QStringLiteral("Zz changed"));
        QCOMPARE(rows.findPrefix(QStringLiteral("Name"), QStringLiteral("zz ch")), changed);
        // The reference is read after this removal, so the row counts have to agree in the sorts
        // that follow.
        rows.removeRow(0);  // a deleted row stays out of every sort

        QList<QPair<std::u16string, qint64>> reference;
        for (int r = 0; r < rows.rowCount(); ++r) {
            std::u16string folded;
            for (const QChar ch : rows.valueAt(r, QStringLiteral("Name")).toString())
                folded.push_back(ch.toCaseFolded().unicode());
            // Texts are folded once here, so the many comparisons of the sort do not repeat the
            // work. The code tells equal texts apart when the order is checked.
            reference.append({folded, rows.valueAt(r, QStringLiteral("Code")).toLongLong()});
        }
        for (const bool ascending : {true, false}) {
            QList<QPair<std::u16string, qint64>> expected = reference;
            std::stable_sort(expected.begin(), expected.end(), [ascending](const auto& a, const auto& b) {
                return ascending ? a.first < b.first : b.first < a.first;
            });
            rows.sort(QStringLiteral("Name"), ascending ? RowSet::SortOrder::Ascending : RowSet::SortOrder::Descending);
            for (int r = 0; r < rows.rowCount(); ++r)
                QCOMPARE(rows.valueAt(r, QStringLiteral("Code")).toLongLong(), expected[r].second);
            // "sheremetyevo internat" differs from the "internal" stem only at its 21st character,
            // so comparing the beginnings alone is not enough.
            for (const QString& prefix : {QStringLiteral("sheremetyevo internat"), QStringLiteral("INTERSECTION-"),
                                          QStringLiteral("москва-ш"), QStringLiteral("zz"), QStringLiteral("air"),
                                          QStringLiteral("intersection3")}) {
                int found = -1;
                for (int r = 0; r < expected.size() && found < 0; ++r) {
                    // The reference keeps folded texts, so the scan reads the row set itself,
                    // whose order has just been checked row by row.
                    if (rows.valueAt(r, QStringLiteral("Name")).toString().startsWith(prefix, Qt::CaseInsensitive))
                        found = r;
                }
                QCOMPARE(rows.findPrefix(QStringLiteral("Name"), prefix), found);
            }
        }
    }

    // Every value comes back as the query gave it: reals whatever their
    // decimals, texts of any length (one longer than the blocks the rows are
    // kept in), and values set in memory.
    void valuesComeBackAsRead()
    {
        const QSqlDatabase c = db::Connection();
        // Small, large, negative and long fractions: storage that kept a fixed number of decimals
        // would alter some of them.
        const QList<double> reals{0.1, -2.5, 1e-7, 123456.789, 1e300, 3.141592653589793, -1234567.125, 59.9999999};
        // 1 << 21 is 2097152 characters, all in one field.
        const QString huge(1 << 21, u'x');
        for (const double s : reals)
            db::Exec(c, QStringLiteral("INSERT INTO Routes (Name, S, FCalc) VALUES (?, ?, FALSE)"),
                     {QString(40, u'ы') + QString::number(s), s});
        db::Exec(c, QStringLiteral("INSERT INTO Routes (Name, FCalc) VALUES (?, FALSE)"), {huge});
        RowSet rows;
        rows.setQuery(QString::fromLatin1(kRoutesSql));
        rows.open();
        // A second, direct read of the same query supplies the values to compare with, field by
        // field.
        QSqlQuery q(c);
        QVERIFY(q.exec(QString::fromLatin1(kRoutesSql)));
        for (int r = 0; q.next(); ++r) {
            for (int f = 0; f < q.record().count(); ++f) {
                // Nulls are compared first; the values are compared only where the query gave one.
                QCOMPARE(rows.valueAt(r, f).isNull(), q.value(f).isNull());
                if (!q.value(f).isNull())
                    QCOMPARE(rows.valueAt(r, f), q.value(f));
            }
        }
        QCOMPARE(rows.valueAt(rows.rowCount() - 1, QStringLiteral("Name")).toString(), huge);
        rows.setValue(0, QStringLiteral("S"), -0.0);
        // -0.0 and 0.0 compare as equal, so the sign bit is the only way to see that the sign was
        // kept.
        QVERIFY(std::signbit(rows.valueAt(0, QStringLiteral("S")).toDouble()));
        rows.setValue(0, QStringLiteral("S"), 0.3);
        QCOMPARE(rows.valueAt(0, QStringLiteral("S")).toDouble(), 0.3);
        // Writing one field twice must leave the others of the row as they were.
        QCOMPARE(rows.valueAt(0, QStringLiteral("Name")).toString(), QStringLiteral("Sochi - Moskva"));
    }

private:
    std::unique_ptr<test::TempProgramFolder> m_folder;
};

// No widgets are used here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestRowSet)
#include "tst_rowset.moc"
