/*
 * Drives the point editor through its widgets and then checks the stored rows, the message texts,
 * the focus and the state of the points list. A test builds a PointsFixture, adds the rows it
 * needs, opens the list, makes a point current if one is to be edited, and only then shows the
 * editor. Entry holds the input, Fill puts it into the widgets and Save presses the OK button; Add
 * joins these steps for a new point and ExpectRefused gathers the checks of a save that was turned
 * down. Table-driven tests take their rows from the function of the same name ending in _data. No
 * state passes between tests, since the database, the windows and the recorded messages are
 * reached through the fixture local to each of them.
 */
#include "tests/reference/pointsfixture.h"

#include "tests/support/widgettesting.h"
#include "foundation/phrasebook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace arvel;
using test::Child;
using test::PointsFixture;

namespace {

// What the user types into the editor; an empty coordinate leaves the edit untouched.
struct Entry
{
    // Taken together the defaults make a point that saves without a message, so a test changes
    // just the fields it is about. samePointRules also relies on the ID and coordinates matching
    // the row it stores beforehand.
    QString type = QStringLiteral("VOR");
    // Typed in lower case; addsPointWithTableDeclination expects the row to hold UKV.
    QString id = QStringLiteral("ukv");
    QString name = QStringLiteral("Kaluga");
    QString freq = QStringLiteral("114.5");
    // The hemisphere letter is kept apart from the digits, as in the editor: N and 54*30.00 are
    // stored as one text, N54*30.00.
    QString ns = QStringLiteral("N");
    QString lat = QStringLiteral("54*30.00");
    QString ew = QStringLiteral("E");
    QString lon = QStringLiteral("037*00.00");
    // False leaves the declination to the table and handValue unused; true ticks the CHMS box and
    // types handValue, where an empty text stands for a box ticked with nothing entered.
    bool hand = false;
    QString handValue;
};

// Works on a new point and on an opened one alike, so it replaces what the widgets hold instead of
// assuming them empty. It doesn't save; callers can look at the filled editor first.
void Fill(TF_PPM& editor, const Entry& e)
{
    // findText returns -1 for a text that is not in the list, and the combo box then shows no
    // selection. A misspelt type in a test therefore appears as a failed save or a wrong stored
    // type, not as an error here.
    auto* type = Child<QComboBox>(&editor, "PType");
    type->setCurrentIndex(type->findText(e.type));
    auto* id = Child<QLineEdit>(&editor, "PID");
    // Key clicks insert at the cursor, so without clearing, an edited point's old ID would stay in
    // front of or behind the new one. An empty e.id then simply leaves the field empty.
    id->clear();
    QTest::keyClicks(id, e.id);
    auto* name = Child<QLineEdit>(&editor, "PName");
    name->setText(e.name);
    Child<QLineEdit>(&editor, "PFreq")->setText(e.freq);
    // Index 0 is north and 1 is south; a text other than S counts as north. The next line treats
    // east and west the same way.
    Child<QComboBox>(&editor, "PNS")->setCurrentIndex(e.ns == QLatin1String("S") ? 1 : 0);
    Child<QComboBox>(&editor, "PEW")->setCurrentIndex(e.ew == QLatin1String("W") ? 1 : 0);
    Child<QLineEdit>(&editor, "PLAT")->setText(e.lat);
    Child<QLineEdit>(&editor, "PLON")->setText(e.lon);
    auto* check = Child<QCheckBox>(&editor, "CHMS");
    // A click toggles the box, so it is sent only when the state differs. For a point opened with
    // a typed declination and e.hand true, a click sent regardless would switch the box off.
    if (check->isChecked() != e.hand)
        QTest::mouseClick(check, Qt::LeftButton);
    // The value is typed after the box is ticked, and the old text goes first: a point opened with
    // 13.0 would otherwise mix it with the new digits.
    if (e.hand) {
        auto* value = Child<QLineEdit>(&editor, "PHMS");
        value->clear();
        QTest::keyClicks(value, e.handValue);
    }
}

// The mouse click is delivered before this returns, so callers can compare the result on the next
// line. Where the save asks a question, the answer has to be queued beforehand.
void Save(TF_PPM& editor)
{
    QTest::mouseClick(Child<QPushButton>(&editor, "BOK"), Qt::LeftButton);
}

// The editor opened to add a point, filled with `e` and saved.
void Add(PointsFixture& f, const Entry& e)
{
    // The list must be open before the editor is shown, as the new row is pending in that list
    // until the save.
    f.points->open();
    f.showEditor(TF_PPM::Mode::Add);
    Fill(*f.editor, e);
    Save(*f.editor);
}

// The save refused with `message` in the editor's box, the focus on `focus`,
// nothing written and the new row still pending.
void ExpectRefused(PointsFixture& f, const QString& message, const QString& focus)
{
    // A failed comparison leaves this helper only, not the test that called it; typedValues, for
    // one, still goes on to press BCancel. The exact list also proves that a single error was
    // shown.
    QCOMPARE(f.messages.errors(), QStringList{message});
    // front() needs at least one message; the comparison above has returned already if there was
    // none. The owner shows that the box belongs to the editor and not to the window behind it.
    QCOMPARE(f.messages.messages.front().owner, f.editor.get());
    QVERIFY(f.editor->isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // Holds only if the test stored no points of its own. samePointRules begins with one row and
    // so makes its own comparisons.
    QCOMPARE(f.count("SELECT COUNT(*) FROM Punkts"), 0);
    QCOMPARE(f.points->state(), PointsList::State::Insert);
}

}  // namespace

// The runner calls the private slots as separate tests. One ending in _data supplies the rows for
// its partner, which then runs once per row. There is no init or cleanup slot, so whatever a test
// needs it must set up itself.
class TestPointEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows the default Entry all the way into the database: the ID in capitals, the hemisphere
    // letters joined to the digits, and the declination taken from the table because the box was
    // left unticked.
    void addsPointWithTableDeclination()
    {
        PointsFixture f;
        f.points->open();
        f.showEditor(TF_PPM::Mode::Add);
        QCOMPARE(f.editor->windowTitle(), Tr(language::AddPoint));
        QVERIFY(Child<QLineEdit>(f.editor.get(), "PID")->text().isEmpty());
        Fill(*f.editor, Entry{});
        Save(*f.editor);

        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.editor->result(), int(QDialog::Accepted));
        QVERIFY(!f.editor->isVisible());
        // After a successful save the list stands on the stored row, so its code is the database
        // key and the columns below can be read by it.
        const qint64 code = f.points->currentCode();
        QVERIFY(code > 0);
        QCOMPARE(f.field(code, "ID").toString(), QString("UKV"));
        QCOMPARE(f.field(code, "Type").toString(), QString("VOR"));
        QCOMPARE(f.field(code, "Name").toString(), QString("Kaluga"));
        QCOMPARE(f.field(code, "Freq").toString(), QString("114.5"));
        QCOMPARE(f.field(code, "LAT").toString(), QString("N54*30.00"));
        QCOMPARE(f.field(code, "LON").toString(), QString("E037*00.00"));
        QCOMPARE(f.field(code, "MS").toDouble(), 13.0);  // column 37 of the test table
        QCOMPARE(f.field(code, "FHMS").toInt(), 0);
        QCOMPARE(f.points->state(), PointsList::State::Browse);
    }

    // Regression: a damaged table read 0.0 and the point was stored with a
    // declination of 0 as if it were real. Now the user is told and types it.
    void unreadableTableAsksForTheDeclination()
    {
        // The fixture comes first because the path of the table depends on the current settings.
        // The file is cut to 1000 bytes before the save, so the lookup for 54*30.00, 037*00.00
        // can't succeed.
        PointsFixture f;
        QFile table(nav::MagDecTablePath(CurrentSettings().FSPath));
        QVERIFY(table.resize(1000));
        f.points->open();
        f.showEditor(TF_PPM::Mode::Add);
        Fill(*f.editor, Entry{});
        Save(*f.editor);
        QCOMPARE(f.messages.errors(), QStringList{Tr(phrase::MagDecNotRead)});
        QVERIFY(f.editor->isVisible());
        // The refused save has ticked the box itself. That is why the second half types straight
        // into PHMS without clicking CHMS, which would untick it.
        QVERIFY(Child<QCheckBox>(f.editor.get(), "CHMS")->isChecked());
        QCOMPARE(db::Scalar(f.db(), "SELECT count(*) FROM Punkts").toInt(), 0);

        // The recorded messages pile up, so the first error has to go before the second save can
        // be shown to raise none.
        f.messages.clear();
        QTest::keyClicks(Child<QLineEdit>(f.editor.get(), "PHMS"), "11.5");
        Save(*f.editor);
        QVERIFY(f.messages.messages.isEmpty());
        const qint64 code = f.points->currentCode();
        QCOMPARE(f.field(code, "MS").toDouble(), 11.5);
        QCOMPARE(f.field(code, "FHMS").toInt(), 1);
    }

    // The three values have at most one decimal, so what is stored equals what is typed: -7.5
    // keeps its sign and 300 comes back as 300.0. All lie within the limit of 359.9 that
    // typedValues goes beyond.
    void handDeclinationIsRounded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("12.3") << "12.3" << 12.3;
        QTest::newRow("negative") << "-7.5" << -7.5;
        QTest::newRow("whole") << "300" << 300.0;
    }
    // The coordinates are the defaults, for which the table would give 13.0. Getting the typed
    // number back, with FHMS at 1, shows that the table was not used.
    void handDeclinationIsRounded()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        PointsFixture f;
        f.points->open();
        f.showEditor(TF_PPM::Mode::Add);
        Entry e;
        e.hand = true;
        e.handValue = typed;
        Fill(*f.editor, e);
        Save(*f.editor);
        // Prints the texts of unexpected messages with the failure; the row's name alone would not
        // tell which check of the save spoke.
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        const qint64 code = f.points->currentCode();
        QCOMPARE(f.field(code, "MS").toDouble(), stored);
        QCOMPARE(f.field(code, "FHMS").toInt(), 1);
    }

    // The save checks in their order: each case also breaks every later check,
    // so only the first failing one may speak.
    void checkOrder_data()
    {
        // Read downwards, the rows give the order of the checks: latitude, longitude, typed
        // declination, ID, then coordinates that are zero or missing. A new check in the save
        // needs its row at the matching place.
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<bool>("hand");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // 90*00.01 is a hundredth of a minute beyond the pole. The longitude of 181 degrees, the
        // empty declination and the empty ID are wrong as well, yet only the latitude may be
        // reported.
        QTest::newRow("latitude first") << "90*00.01" << "181*00.00" << true << "" << "Error of entering latitude"
                                        << "PLAT";
        // The 45 degrees are in range, so only the minutes can cause this refusal.
        QTest::newRow("minutes past 60") << "45*60.01" << "000*00.00" << true << ""
                                         << "Error of entering latitude" << "PLAT";
        QTest::newRow("longitude") << "00*00.00" << "180*00.01" << true << "" << "Error of entering longitude"
                                   << "PLON";
        // Zero coordinates pass both range checks, which lets the save reach the ticked box with
        // no number in PHMS.
        QTest::newRow("empty hand declination") << "00*00.00" << "000*00.00" << true << ""
                                                << "Field not filled [Magnetic declination]" << "PHMS";
        QTest::newRow("empty ID") << "00*00.00" << "000*00.00" << false << ""
                                  << "Field not filled [ID]" << "PID";
        // Zero is within the range of a latitude but is not accepted as a position, even with a
        // proper longitude. This check comes last and puts the focus on PNS, the first of the
        // coordinate fields, not on PLAT.
        QTest::newRow("zero latitude") << "00*00.00" << "037*00.00" << false << "X"
                                       << "Error of entering coordinates" << "PNS";
        // An empty longitude is not reported as a wrong longitude; it gets through that check and
        // is caught by the one for missing coordinates.
        QTest::newRow("untouched longitude") << "54*30.00" << "" << false << "X"
                                             << "Error of entering coordinates" << "PNS";
    }
    // handValue is left empty, so a row with hand set always means a ticked box without a number.
    // Name and frequency stay valid and can't speak before the check in question.
    void checkOrder()
    {
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(bool, hand);
        QFETCH(QString, id);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        PointsFixture f;
        Entry e;
        e.id = id;
        e.lat = lat;
        e.lon = lon;
        e.hand = hand;
        Add(f, e);
        ExpectRefused(f, message, focus);
    }

    // A number beyond its limits is answered with the limits, not as an
    // empty field; a frequency is kept as typed but must read as a number.
    void typedValues_data()
    {
        // An empty message marks a row whose save must succeed; an empty handValue means that the
        // declination comes from the table.
        QTest::addColumn<QString>("handValue");
        QTest::addColumn<QString>("freq");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("declination beyond 359.9") << "400" << "114.5"
                                                  << "Magnetic declination: enter a number from -359.9 to 359.9" << "PHMS";
        QTest::newRow("frequency no number") << "" << "abc,x'1"
                                             << "Frequency: enter the frequency as a number, such as 375.5 or 114.5" << "PFreq";
        QTest::newRow("frequency of 0") << "" << "0" << "Frequency: enter the frequency as a number, such as 375.5 or 114.5"
                                        << "PFreq";
        // The comma is accepted as a decimal sign and also kept: the column must hold 375,5, not
        // 375.5.
        QTest::newRow("frequency with a comma") << "" << "375,5" << "" << "";
        // The frequency may be left out, unlike the ID. The declination is typed here, so this row
        // covers an accepted number as well.
        QTest::newRow("no frequency") << "12.5" << "" << "" << "";
    }
    void typedValues()
    {
        QFETCH(QString, handValue);
        QFETCH(QString, freq);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        PointsFixture f;
        Entry e;
        e.freq = freq;
        // The box follows from the text: 400 ticks it, and the frequency rows with an empty text
        // leave it unticked.
        e.hand = !handValue.isEmpty();
        e.handValue = handValue;
        Add(f, e);
        // Accepted rows end here, because ExpectRefused demands an empty table and a pending row.
        if (message.isEmpty()) {
            QVERIFY(f.messages.messages.isEmpty());
            QCOMPARE(f.count("SELECT COUNT(*) FROM Punkts"), 1);
            QCOMPARE(f.field(f.points->currentCode(), "Freq").toString(), freq);
            return;
        }
        ExpectRefused(f, message, focus);
        // The window can be put right or closed.
        Child<QPushButton>(f.editor.get(), "BCancel")->click();
        QVERIFY(!f.editor->isVisible());
    }

    // The rule depends on which type comes second: a VOR may join an intersection, but an
    // intersection may not join a VOR. Two points of one type are refused, and an NDB beside a VOR
    // is allowed.
    void samePointRules_data()
    {
        QTest::addColumn<QString>("existingType");
        QTest::addColumn<QString>("newType");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("VOR beside an intersection") << "Intersection" << "VOR" << true;
        QTest::newRow("intersection on a VOR") << "VOR" << "Intersection" << false;
        QTest::newRow("intersection on an intersection") << "Intersection" << "Intersection" << false;
        QTest::newRow("VOR on a VOR") << "VOR" << "VOR" << false;
        QTest::newRow("NDB beside a VOR") << "VOR" << "NDB" << true;
    }
    void samePointRules()
    {
        QFETCH(QString, existingType);
        QFETCH(QString, newType);
        QFETCH(bool, accepted);
        PointsFixture f;
        // Has the ID and position of the default Entry, so the types alone decide. The ID typed as
        // ukv must meet the stored UKV for the refusals to work.
        f.addPoint("UKV", existingType, "N54*30.00", "E037*00.00");
        f.points->open();
        f.showEditor(TF_PPM::Mode::Add);
        Entry e;
        e.type = newType;
        Fill(*f.editor, e);
        Save(*f.editor);
        // The existing point counts too: 2 rows after an accepted save, 1 after a refused one.
        QCOMPARE(f.count("SELECT COUNT(*) FROM Punkts"), accepted ? 2 : 1);
        QCOMPARE(f.messages.errors(), accepted ? QStringList{} : QStringList{"Point already exists"});
        QCOMPARE(f.editor->isVisible(), !accepted);
        if (!accepted)
            QCOMPARE(QApplication::focusWidget()->objectName(), QString("PNS"));
    }

    // An edited point must not be taken for its own duplicate, yet must still be compared with the
    // others. The first save shows the former, the second the latter.
    void editingKeepsOrMeetsItsIdentity()
    {
        PointsFixture f;
        const qint64 a = f.addPoint("UKV", "VOR", "N54*30.00", "E037*00.00");
        f.points->open();
        QVERIFY(f.points->locate(a));
        f.showEditor(TF_PPM::Mode::Edit);
        QCOMPARE(f.editor->windowTitle(), Tr(language::EditPoint));
        // The stored N54*30.00 is split on opening; the letter goes to the PNS box and PLAT shows
        // the rest.
        QCOMPARE(Child<QLineEdit>(f.editor.get(), "PLAT")->text(), QString("54*30.00"));
        Child<QLineEdit>(f.editor.get(), "PName")->setText("Renamed");
        Save(*f.editor);
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.field(a, "Name").toString(), QString("Renamed"));

        // A second point with the same identity: editing the first is refused now.
        f.addPoint("UKV", "VOR", "N54*30.00", "E037*00.00");
        // The twin was inserted directly into the database while the list was open, so the list is
        // refreshed and kept on the first point before the editor opens again.
        f.points->refreshOn(a);
        f.showEditor(TF_PPM::Mode::Edit);
        Child<QLineEdit>(f.editor.get(), "PName")->setText("Again");
        Save(*f.editor);
        QCOMPARE(f.messages.errors(), QStringList{"Point already exists"});
        QCOMPARE(f.field(a, "Name").toString(), QString("Renamed"));
    }

    void quoteInIdIsData()
    {
        PointsFixture f;
        f.points->open();
        Entry e;
        e.id = "O'HARE";
        e.name = "Chicago O'Hare";
        // The first pass has to store the quote, the second has to find it again in the search for
        // duplicates. A quote that broke either statement would change the single expected error
        // or the row count.
        for (int attempt = 0; attempt < 2; ++attempt) {
            f.showEditor(TF_PPM::Mode::Add);
            Fill(*f.editor, e);
            Save(*f.editor);
        }
        QCOMPARE(f.messages.errors(), QStringList{"Point already exists"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM Punkts WHERE ID = 'O''HARE' AND Name = 'Chicago O''Hare'"), 1);
        // The second attempt was refused and its editor is still open with a pending row; this
        // gives both up.
        f.editor->reject();
    }

    // Which saves of a point on routes make those routes not calculated.
    void movedPointMarksItsRoutes_data()
    {
        // The rows are read against the point stored by the test: 55*45.30, 037*20.00 and a typed
        // declination of 13.0. A route loses its calculation when the position or the tenth of the
        // declination changes.
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<bool>("hand");
        QTest::addColumn<QString>("handValue");
        QTest::addColumn<bool>("moved");
        QTest::newRow("name only") << "55*45.30" << "037*20.00" << true << "13.0" << false;
        QTest::newRow("latitude minutes") << "55*46.30" << "037*20.00" << true << "13.0" << true;
        QTest::newRow("longitude") << "55*45.30" << "037*21.00" << true << "13.0" << true;
        QTest::newRow("typed declination") << "55*45.30" << "037*20.00" << true << "13.1" << true;
        // Switching from the typed value to the table is no move in itself: at this position the
        // table gives the same 13.0 to a tenth. FHMS still has to change to 0.
        QTest::newRow("typed to table, same tenth") << "55*45.30" << "037*20.00" << false << "" << false;
        QTest::newRow("typed to table, other tenth") << "55*45.30" << "038*00.00" << false << "" << true;
    }
    void movedPointMarksItsRoutes()
    {
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(bool, hand);
        QFETCH(QString, handValue);
        QFETCH(bool, moved);
        PointsFixture f;
        // Stored with a decimal comma, as older rows may be: read as a point.
        const qint64 p = f.addPoint("MOW", "NDB", "N55*45,30", "E037*20.00", 13.0, true);
        const qint64 other = f.addPoint("KLG", "NDB", "N54*30.00", "E036*00.00");
        // The point is on this route twice and on the next one once, while the third route doesn't
        // touch it. The flags of the first two must go together and the third must stay
        // calculated.
        const qint64 twice = f.addRoute("Twice", {p, other, p});
        const qint64 once = f.addRoute("Once", {other, p});
        const qint64 elsewhere = f.addRoute("Elsewhere", {other});
        f.points->open();
        QVERIFY(f.points->locate(p));
        // One save sends the signal once, however many routes it marks: two routes are affected
        // here, but the expected count is 1, or 0 if nothing moved.
        QSignalSpy marked(f.editor.get(), &TF_PPM::routesMarkedNotCalculated);
        f.showEditor(TF_PPM::Mode::Edit);
        QVERIFY(Child<QCheckBox>(f.editor.get(), "CHMS")->isChecked());
        QCOMPARE(Child<QLineEdit>(f.editor.get(), "PHMS")->text(), QString("13.0"));
        // The name changes in every row, so the row called name only is a real save and not one
        // without changes.
        Entry e;
        e.type = "NDB";
        e.id = "MOW";
        e.name = "Renamed";
        e.lat = lat;
        e.lon = lon;
        e.hand = hand;
        e.handValue = handValue;
        Fill(*f.editor, e);
        Save(*f.editor);

        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        QCOMPARE(f.field(p, "FHMS").toInt(), hand ? 1 : 0);
        QCOMPARE(f.calculated(twice), !moved);
        QCOMPARE(f.calculated(once), !moved);
        QVERIFY(f.calculated(elsewhere));
        QCOMPARE(marked.count(), moved ? 1 : 0);
    }

    // A point whose declination came from an older table: saving it where
    // it is (a new name) keeps that declination and its routes calculated;
    // moving it reads the present table.
    void savingInPlaceKeepsTheTableDeclination_data()
    {
        // The stored 4.2 is not what the test table gives, so it tells a kept declination from one
        // that was read again. One minute of latitude is enough to count as moved.
        QTest::addColumn<QString>("lat");
        QTest::addColumn<bool>("moved");
        QTest::newRow("name only") << "55*45.30" << false;
        QTest::newRow("moved") << "55*46.30" << true;
    }
    void savingInPlaceKeepsTheTableDeclination()
    {
        QFETCH(QString, lat);
        QFETCH(bool, moved);
        PointsFixture f;
        const qint64 p = f.addPoint("MOW", "NDB", "N55*45.30", "E037*20.00", 4.2, false);
        const qint64 route = f.addRoute("Route", {p});
        f.points->open();
        QVERIFY(f.points->locate(p));
        f.showEditor(TF_PPM::Mode::Edit);
        Entry e;
        e.type = "NDB";
        e.id = "MOW";
        e.name = "Renamed";
        e.lat = lat;
        e.lon = "037*20.00";
        Fill(*f.editor, e);
        Save(*f.editor);
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        QCOMPARE(f.field(p, "Name").toString(), QStringLiteral("Renamed"));
        // Compares two truth values: 4.2 must survive in place and must not survive a move. The
        // exact comparison of doubles is sound, since a kept value is the very number that was
        // stored.
        QCOMPARE(f.field(p, "MS").toDouble() == 4.2, !moved);
        QCOMPARE(f.calculated(route), !moved);
    }

    // A point saved with another type than Airport keeps no runways, no MO
    // points and no rows of their last MO calculation; other airports keep
    // theirs. The user is asked first, told what goes; No leaves it all.
    void typeOtherThanAirportDropsRunways_data()
    {
        // The answer column also tells whether the save goes through, so it is true in the airport
        // row although no question comes up there. runwaysLeft counts the runways of the edited
        // airport only.
        QTest::addColumn<QString>("newType");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("runwaysLeft");
        QTest::newRow("saved as NDB") << "NDB" << true << true << 0;
        QTest::newRow("NDB refused") << "NDB" << false << true << 2;
        QTest::newRow("saved as airport") << "Airport" << true << false << 2;
    }
    void typeOtherThanAirportDropsRunways()
    {
        QFETCH(QString, newType);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(int, runwaysLeft);
        // The calculation row refers to the MO point by the key just given to it, so the two
        // inserts belong together and in this order. The connection is the fixture's, hence the
        // calls come after the fixture is built.
        const auto addMOPoint = [](qint64 airport, const QString& id) {
            db::Query q(db::Connection(), "INSERT INTO GOPunkts (AP, ID, Lat, Lon) VALUES (?, ?, 'N55*59.00', 'E037*25.00')");
            q.bind(airport).bind(id).exec();
            db::Exec(db::Connection(), QStringLiteral("INSERT INTO GOCalc (PointCode, ID) VALUES (%1, ?)").arg(q.lastInsertId()), {id});
        };
        PointsFixture f;
        const qint64 ap = f.addPoint("UUEE", "Airport", "N55*58.40", "E037*24.90");
        const qint64 keep = f.addPoint("UUWW", "Airport", "N55*35.50", "E037*16.00");
        // The height is written directly to the row; it is not among the things deleted, and the
        // check further down expects 630 again whichever type is saved.
        db::Exec(f.db(), QStringLiteral("UPDATE Punkts SET H = 630 WHERE Code = %1").arg(ap));
        f.addRunway(ap, "06L");
        f.addRunway(ap, "24R");
        f.addRunway(keep, "01");
        addMOPoint(ap, "KM10");
        addMOPoint(keep, "KM20");
        f.points->open();
        QVERIFY(f.points->locate(ap));
        f.showEditor(TF_PPM::Mode::Edit);
        auto* type = Child<QComboBox>(f.editor.get(), "PType");
        QCOMPARE(type->currentText(), QString("Airport"));
        type->setCurrentIndex(type->findText(newType));
        // The answer must be queued before the save, because the question is put and answered
        // within the click.
        f.messages.answers = {answer};
        Save(*f.editor);
        // The numbers are those of the edited airport alone: 2 runways and 1 MO point. The runway
        // and MO point of the second airport must not be counted in.
        QCOMPARE(f.messages.texts(), asked ? QStringList{"UUEE will no longer be an airport. Saving deletes:\n"
                                                         "- runways: 2\n"
                                                         "- MO points and their calculation: 1\n"
                                                         "Save?"}
                                           : QStringList{});
        QCOMPARE(f.editor->isVisible(), !answer);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Runways WHERE AP = %1").arg(ap)), runwaysLeft);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Runways WHERE AP = %1").arg(keep)), 1);
        // The runway count serves as a flag here: the MO point and its calculation either go with
        // the runways or stay with them.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GOPunkts WHERE AP = %1").arg(ap)), runwaysLeft ? 1 : 0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM GOCalc WHERE ID = 'KM10'"), runwaysLeft ? 1 : 0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM GOPunkts WHERE ID = 'KM20'"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM GOCalc WHERE ID = 'KM20'"), 1);
        QCOMPARE(f.field(ap, "H").toDouble(), 630.0);
        QCOMPARE(f.field(ap, "Type").toString(), answer ? newType : QStringLiteral("Airport"));
        if (!answer) {
            // Refused, the editor keeps what was typed; a second Save asks again.
            QCOMPARE(type->currentText(), newType);
            // Clearing first leaves just the question of the second save to be counted, and the
            // new answer is set after that.
            f.messages.clear();
            f.messages.answers = {true};
            Save(*f.editor);
            QCOMPARE(f.messages.texts().size(), 1);
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Runways WHERE AP = %1").arg(ap)), 0);
        }
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves the question of an
    // airport saved as another type, in English and in Russian.
    void questionScreenshots()
    {
        const QString shots = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        // An empty name stands for English. The fixture is built anew for each language, so the
        // second picture starts from the same rows as the first.
        for (const QString& language : {QString(), QStringLiteral("ru.lng")}) {
            PointsFixture f;
            test::ShownBoxes shown(f.folder, language);
            const qint64 ap = f.addPoint("UUEE", "Airport", "N55*58.40", "E037*24.90");
            for (const char* rw : {"06L", "24R", "06R", "24L"})
                f.addRunway(ap, rw);
            db::Exec(f.db(), QStringLiteral("INSERT INTO GOPunkts (AP, ID, Lat, Lon) VALUES (%1, 'KM10', 'N55*59.00', 'E037*25.00')").arg(ap));
            f.points->open();
            QVERIFY(f.points->locate(ap));
            f.showEditor(TF_PPM::Mode::Edit);
            auto* type = Child<QComboBox>(f.editor.get(), "PType");
            type->setCurrentIndex(type->findText("NDB"));
            // Has to be arranged before the save, as the click doesn't return while the question
            // is open.
            test::GrabNextMessageBox(shots + (language.isEmpty() ? "/question_airport.png" : "/question_airport_ru.png"));
            Save(*f.editor);
            QVERIFY(f.editor->isVisible());
        }
    }

    // An airport without runways or MO points, and a new point, change type without a question.
    void typeChangeWithNothingToDeleteAsksNothing()
    {
        // The airport owns nothing that the new type would delete, so the save must go through
        // without a single message, question included.
        PointsFixture f;
        const qint64 ap = f.addPoint("UUEE", "Airport", "N55*58.40", "E037*24.90");
        f.points->open();
        QVERIFY(f.points->locate(ap));
        f.showEditor(TF_PPM::Mode::Edit);
        auto* type = Child<QComboBox>(f.editor.get(), "PType");
        type->setCurrentIndex(type->findText("NDB"));
        Save(*f.editor);
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.field(ap, "Type").toString(), QString("NDB"));
    }

    // A save that fails half-way leaves nothing of itself: not the point's
    // row, not the routes' flags, not the runways.
    void failedSaveRollsBack()
    {
        // The airport has something of each kind to lose: a route that counts as calculated, a
        // runway and an MO point. The edit changes type, ID and position together, so a part left
        // behind by the failed save would show.
        PointsFixture f;
        const qint64 ap = f.addPoint("UUEE", "Airport", "N55*58.40", "E037*24.90");
        const qint64 route = f.addRoute("Route", {ap});
        f.addRunway(ap, "06L");
        db::Exec(f.db(), QStringLiteral("INSERT INTO GOPunkts (AP, ID, Lat, Lon) VALUES (%1, 'KM10', 'N55*59.00', 'E037*25.00')").arg(ap));
        // Makes the deletion of runways fail while the other statements still work, so the save
        // breaks off in the midst of its steps and not at the first.
        db::Exec(f.db(), "CREATE TRIGGER NoRunwayDelete BEFORE DELETE ON Runways BEGIN SELECT RAISE(ABORT, 'locked'); END");
        f.points->open();
        QVERIFY(f.points->locate(ap));
        f.showEditor(TF_PPM::Mode::Edit);
        Entry e;
        e.type = "NDB";
        e.id = "XXXX";
        e.lat = "55*59.40";
        e.lon = "037*24.90";
        Fill(*f.editor, e);
        Save(*f.editor);

        QCOMPARE(f.messages.errors(), QStringList{"Error of saving record [Punkts]"});
        QVERIFY(f.editor->isVisible());
        QCOMPARE(f.field(ap, "ID").toString(), QString("UUEE"));
        QCOMPARE(f.field(ap, "Type").toString(), QString("Airport"));
        QCOMPARE(f.field(ap, "LAT").toString(), QString("N55*58.40"));
        QVERIFY(f.calculated(route));
        QCOMPARE(f.count("SELECT COUNT(*) FROM Runways"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM GOPunkts"), 1);
        // The fields bound to the row show the stored point again; a retry
        // works on the same point once the obstacle is gone.
        QCOMPARE(Child<QLineEdit>(f.editor.get(), "PID")->text(), QString("UUEE"));
        // Nothing is filled in again before the retry. The ID has returned to UUEE, but the type
        // and the position are still the typed ones, which is why the second save stores NDB and
        // marks the route.
        db::Exec(f.db(), "DROP TRIGGER NoRunwayDelete");
        f.messages.clear();
        Save(*f.editor);
        // Looks at the errors only: the runway is still there, so the question about deleting it
        // may rightly appear again.
        QVERIFY(f.messages.errors().isEmpty());
        QCOMPARE(f.field(ap, "Type").toString(), QString("NDB"));
        QCOMPARE(f.count("SELECT COUNT(*) FROM Punkts"), 1);
        QVERIFY(!f.calculated(route));
    }

    void failedAddLeavesNoRow()
    {
        PointsFixture f;
        // Every insert of a point is refused by the database, which lets the save get past the
        // checks of the input and fail at the writing.
        db::Exec(f.db(), "CREATE TRIGGER NoInsert BEFORE INSERT ON Punkts BEGIN SELECT RAISE(ABORT, 'full'); END");
        f.points->open();
        f.showEditor(TF_PPM::Mode::Add);
        Fill(*f.editor, Entry{});
        Save(*f.editor);
        QCOMPARE(f.messages.errors(), QStringList{"Error of saving record [Punkts]"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM Punkts"), 0);
        QCOMPARE(f.points->rowCount(), 0);
        // The failed insert leaves the list in its insert state, with the editor open and the ID
        // empty. Closing the editor is what ends that state and discards the pending row.
        QCOMPARE(f.points->state(), PointsList::State::Insert);
        QVERIFY(Child<QLineEdit>(f.editor.get(), "PID")->text().isEmpty());
        f.editor->close();
        QCOMPARE(f.points->state(), PointsList::State::Browse);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Punkts"), 0);
    }

    void closingDiscards()
    {
        PointsFixture f;
        const qint64 p = f.addPoint("UKV", "VOR", "N54*30.00", "E037*00.00");
        f.points->open();
        // No locate() is needed: the table holds one point, and the opened list stands on it.
        f.showEditor(TF_PPM::Mode::Edit);
        Child<QLineEdit>(f.editor.get(), "PName")->setText("Changed");
        f.editor->close();  // the title bar's close box
        QCOMPARE(f.editor->result(), int(QDialog::Rejected));
        QCOMPARE(f.points->state(), PointsList::State::Browse);
        QCOMPARE(f.field(p, "Name").toString(), QString("UKV name"));
        QVERIFY(f.messages.messages.isEmpty());
    }

    void enterWalksTheFields()
    {
        PointsFixture f;
        f.points->open();
        f.showEditor(TF_PPM::Mode::Add);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("PType"));
        const char* order[] = {"PID", "PName", "PNS"};
        // The key goes to whichever widget has the focus, so each step starts where the last one
        // ended. One wrong hop fails at once and names the widget reached.
        for (const char* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(next));
        }
        // The walk is taken up again at the frequency, from where Return leads to the OK button.
        // Return in a dialog can also press the default button; the visible editor and the absence
        // of messages show that only the focus moved.
        Child<QLineEdit>(f.editor.get(), "PFreq")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("BOK"));
        QVERIFY(f.editor->isVisible());
        QVERIFY(f.messages.messages.isEmpty());
    }
};

// Supplies main() and the application object. The moc file is included below because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestPointEditor)
#include "tst_ppm.moc"
