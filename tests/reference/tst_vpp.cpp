// The runway editor: its checks in order, the threshold's declination from
// the table or typed, the threshold controls, and the runway saved with its
// beacon correction in one transaction.

#include "tests/reference/airportfixture.h"

#include "app/language.h"

#include <QCheckBox>
#include <QComboBox>

using namespace arvel;
using test::AirportFixture;
using test::Child;

namespace {

// What the user types; a null text leaves the field as it is.
struct Entry
{
    // The defaults make a complete runway that saves without a message as long as the declination
    // table can be read, so a test overrides just the fields it is about.
    QString runway = QStringLiteral("25");
    QString course = QStringLiteral("250");
    bool ft = true;
    QString lat = QStringLiteral("55*58.40");
    QString lon = QStringLiteral("037*24.90");
    bool hand = false;
    // Null by default and used only with hand set. Null and "" differ: null leaves PHMS untouched,
    // while "" empties it.
    QString ms;
};

// The pointer is borrowed from the fixture's smart pointer, so it must not be used after f is
// gone.
QWidget* VPP(AirportFixture& f)
{
    return f.runwayEditor.get();
}

// The airport window's pending row, as Add or Edit leaves it, and the editor on it.
void Open(AirportFixture& f, qint64 airport, qint64 editCode = 0)
{
    // The list must stand on the airport before a row is looked up or appended, and the row must
    // be pending before the editor is shown on it.
    f.runways.open(airport);
    if (editCode) {
        // A failing QVERIFY leaves only this helper, before the editor is shown; the calling test
        // itself runs on.
        QVERIFY(f.runways.rows().locateKey(editCode));
        QVERIFY(f.runways.edit());
    } else {
        f.runways.append();
    }
    f.show(VPP(f));
}

// Works from the top of the form down, because CFT governs the threshold fields and CHMS governs
// PHMS: each box has to be in its final state before the fields behind it are filled. The
// hemisphere boxes PNS and PEW are not touched, so a new row keeps N and E.
void Fill(AirportFixture& f, const Entry& e)
{
    if (!e.runway.isNull())
        f.type(VPP(f), "PRunway", e.runway);
    if (!e.course.isNull())
        f.type(VPP(f), "PCourse", e.course);
    auto* cft = Child<QCheckBox>(VPP(f), "CFT");
    // A click toggles the box, so it is sent only when the state differs. The point 6 pixels from
    // the left edge hits the box itself; the default centre of a wide widget may lie beyond its
    // label.
    if (cft->isChecked() != e.ft)
        QTest::mouseClick(cft, Qt::LeftButton, {}, QPoint(6, cft->height() / 2));
    // Without a threshold the fields below are disabled, so there is nothing more to fill.
    if (!e.ft)
        return;
    // Set in one piece with its separators, since the field holds "*." even when it is empty.
    if (!e.lat.isNull())
        f.in(VPP(f), "PLAT")->setText(e.lat);
    if (!e.lon.isNull())
        f.in(VPP(f), "PLON")->setText(e.lon);
    auto* chms = Child<QCheckBox>(VPP(f), "CHMS");
    if (chms->isChecked() != e.hand)
        QTest::mouseClick(chms, Qt::LeftButton, {}, QPoint(6, chms->height() / 2));
    // PHMS is visible only while CHMS is ticked, so the typing comes after the click.
    if (e.hand && !e.ms.isNull())
        f.type(VPP(f), "PHMS", e.ms);
}

QString Stored(qint64 runway)
{
    db::Query q(db::Connection(), QStringLiteral("SELECT Runway, TMCourse, FT, TLat, TLon, TMS, TFHMS FROM Runways "
                                                 "WHERE Code = %1").arg(runway));
    q.exec();
    if (!q.next())
        return "no row";
    QStringList out;
    // The bound has to match the number of columns selected above.
    for (int i = 0; i < 7; ++i)
        out << (q.value(i).isNull() ? QStringLiteral("Null") : q.value(i).toString());
    return out.join(u' ');
}

}  // namespace

// Each test builds its own fixture, so no rows or messages carry over between tests. A saving test
// runs Open, Fill and a click on BOK, then compares the messages and the stored row, which it
// finds by the editor's savedCode().
class TestRunwayEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The checks with a threshold, in order; the first failing one speaks
    // and takes the focus, and nothing is written.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("runway");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<QString>("course");
        QTest::addColumn<bool>("hand");
        QTest::addColumn<QString>("ms");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("focus");
        // Each row leaves later fields wrong as well, which is what proves the order. Here the
        // latitude, the longitude, the course and the declination are all bad too, yet only the
        // designator may be reported.
        QTest::newRow("no designator") << "" << "95*00.00" << "000*00.00" << "" << true << ""
                                       << "Field not filled [Runway]" << "PRunway";
        QTest::newRow("latitude over 90") << "25" << "95*00.00" << "000*00.00" << "" << true << ""
                                          << "Error of entering latitude" << "PLAT";
        QTest::newRow("longitude over 180") << "25" << "55*00.00" << "190*00.00" << "" << true << ""
                                            << "Error of entering longitude" << "PLON";
        // A zero in either coordinate is refused with the same message, and the focus goes to PLAT
        // even when the longitude is the zero one.
        QTest::newRow("zero latitude") << "25" << "00*00.00" << "037*00.00" << "" << true << ""
                                       << "Error of entering coordinates" << "PLAT";
        QTest::newRow("zero longitude") << "25" << "55*00.00" << "000*00.00" << "" << true << ""
                                        << "Error of entering coordinates" << "PLAT";
        QTest::newRow("no course") << "25" << "55*00.00" << "037*00.00" << "" << true << ""
                                   << "Field not filled [Magnetic course]" << "PCourse";
        // The declination is empty here too, so the range of the course is shown to be checked
        // before the declination.
        QTest::newRow("course 400") << "25" << "55*00.00" << "037*00.00" << "400" << true << ""
                                    << "Magnetic course: enter a number from 0 to 360" << "PCourse";
        QTest::newRow("hand declination empty") << "25" << "55*00.00" << "037*00.00" << "250" << true << ""
                                                << "Field not filled [Magnetic declination]" << "PHMS";
        // A lone minus sign counts as not filled, not as a number out of range.
        QTest::newRow("hand declination no number") << "25" << "55*00.00" << "037*00.00" << "250" << true << "-"
                                                    << "Field not filled [Magnetic declination]" << "PHMS";
        QTest::newRow("hand declination 400") << "25" << "55*00.00" << "037*00.00" << "250" << true << "400"
                                              << "Magnetic declination: enter a number from -359.9 to 359.9" << "PHMS";
    }
    void checksInOrder()
    {
        QFETCH(QString, runway);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(QString, course);
        QFETCH(bool, hand);
        QFETCH(QString, ms);
        QFETCH(QString, error);
        QFETCH(QString, focus);
        AirportFixture f;
        const qint64 ap = f.airport("UUEE");
        Open(f, ap);
        Entry e;
        e.runway = runway;
        e.lat = lat;
        e.lon = lon;
        e.course = course;
        e.hand = hand;
        e.ms = ms;
        Fill(f, e);
        f.click(VPP(f), "BOK");
        // Compares the whole list, so a second message after the first failing check would fail
        // the test.
        QCOMPARE(f.messages.errors(), QStringList{error});
        QVERIFY(VPP(f)->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Runways"), 0);
        // The window can be put right or closed.
        f.click(VPP(f), "BCancel");
        QVERIFY(!VPP(f)->isVisible());
    }

    // Without a threshold nothing is needed: the threshold fields are stored
    // empty and the correction cleared.
    void withoutThreshold()
    {
        AirportFixture f;
        const qint64 beacon = f.beacon("N56*00.00", "E037*30.00", 9.0);
        const qint64 ap = f.airport("UUEE", "N55*58.40", "E037*24.90", beacon);
        const qint64 rw = f.runway(ap, "25", 250.0, "N55*58.40", "E037*24.90", 10.0, true);
        // Gives the correction values to lose; without them, the nulls expected below would also
        // fit a save that never touched these columns.
        db::Exec(f.db(), "UPDATE Runways SET IZPU_P = 1, Sm_P = 2, Zm_P = 3");
        Open(f, ap, rw);
        Entry e;
        // Empty but not null, so Fill clears the stored 250 instead of leaving it.
        e.course = "";
        e.ft = false;
        Fill(f, e);
        f.click(VPP(f), "BOK");
        QVERIFY(f.messages.messages.isEmpty());
        QVERIFY(!VPP(f)->isVisible());
        // The course and the threshold values become Null, while the two flags FT and TFHMS become
        // 0.
        QCOMPARE(Stored(rw), QString("25 Null 0 Null Null Null 0"));
        QCOMPARE(f.correction(rw), QString("Null Null Null"));
        // Editing keeps the row's key.
        QCOMPARE(f.runwayEditor->savedCode(), rw);
    }

    // The declination at the threshold: the simulator's table (E037 gives
    // 13.0 in the test table) or the typed one, marked as typed.
    void declination_data()
    {
        QTest::addColumn<bool>("hand");
        QTest::addColumn<QString>("stored");
        QTest::newRow("from the table") << false << "25 250 1 N55*58.40 E037*24.90 13 0";
        QTest::newRow("typed") << true << "25 250 1 N55*58.40 E037*24.90 -3.5 1";
    }
    void declination()
    {
        QFETCH(bool, hand);
        QFETCH(QString, stored);
        AirportFixture f;
        const qint64 ap = f.airport("UUEE");
        Open(f, ap);
        Entry e;
        e.hand = hand;
        // Set for both rows, but Fill types it only when hand is true; the table row must end with
        // 13 and not with -3.5.
        e.ms = "-3.5";
        Fill(f, e);
        f.click(VPP(f), "BOK");
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        const qint64 rw = f.runwayEditor->savedCode();
        QCOMPARE(Stored(rw), stored);
        // No beacon at the airport: nothing to correct against.
        QCOMPARE(f.correction(rw), QString("Null Null Null"));
    }

    // A threshold saved where it is keeps the declination it took from an
    // older table; a moved one reads the present table.
    void savingInPlaceKeepsTheTableDeclination_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("stored");
        // The first row keeps the latitude and so the 9.9 written by the test; the second moves it
        // by a tenth of a minute and gets 13 from the table. TFHMS stays 0 in both, as nothing was
        // typed.
        QTest::newRow("designator only") << "55*58.40" << "07L 250 1 N55*58.40 E037*24.90 9.9 0";
        QTest::newRow("moved") << "55*58.50" << "07L 250 1 N55*58.50 E037*24.90 13 0";
    }
    void savingInPlaceKeepsTheTableDeclination()
    {
        QFETCH(QString, lat);
        QFETCH(QString, stored);
        AirportFixture f;
        const qint64 ap = f.airport("UUEE");
        Open(f, ap);
        Fill(f, Entry{});
        f.click(VPP(f), "BOK");
        const qint64 rw = f.runwayEditor->savedCode();
        // 9.9 plays the older table's value. It differs from the 13 of the present table, so the
        // stored row shows which one was used.
        db::Exec(db::Connection(), QStringLiteral("UPDATE Runways SET TMS = 9.9 WHERE Code = %1").arg(rw));
        Open(f, ap, rw);
        // Fill sets the longitude and the course again with the same values; setting an unchanged
        // coordinate does not count as moving the threshold.
        Entry e;
        e.runway = "07L";
        e.lat = lat;
        Fill(f, e);
        f.click(VPP(f), "BOK");
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        QCOMPARE(Stored(rw), stored);
    }

    // An unreadable table is not a declination of 0: the user is asked to
    // type one, and nothing is stored until he does.
    void unreadableTableAsksForTheDeclination()
    {
        AirportFixture f;
        // Removed before the editor opens, so no earlier reading of the table can supply a value.
        QFile::remove(nav::MagDecTablePath(CurrentSettings().FSPath));
        const qint64 ap = f.airport("UUEE");
        Open(f, ap);
        Fill(f, Entry{});
        f.click(VPP(f), "BOK");
        QCOMPARE(f.messages.errors(), QStringList{Tr(phrase::MagDecNotRead)});
        QVERIFY(VPP(f)->isVisible());
        // Fill left CHMS unticked; the editor ticks it by itself and puts the focus in PHMS, ready
        // for typing.
        QVERIFY(Child<QCheckBox>(VPP(f), "CHMS")->isChecked());
        QVERIFY(f.in(VPP(f), "PHMS")->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("PHMS"));
        QCOMPARE(f.count("SELECT COUNT(*) FROM Runways"), 0);
        // Cleared so that the check after the second save sees only that save's messages.
        f.messages.clear();
        f.type(VPP(f), "PHMS", "0");
        f.click(VPP(f), "BOK");
        QVERIFY(f.messages.messages.isEmpty());
        // A typed 0 is a valid declination: it is stored as 0 with the flag 1, unlike a missing
        // value.
        QCOMPARE(Stored(f.runwayEditor->savedCode()), QString("25 250 1 N55*58.40 E037*24.90 0 1"));
    }

    // The worked example through the window: the airport's beacon gives the
    // runway its correction with the save.
    void savesWithCorrection()
    {
        AirportFixture f;
        const qint64 beacon = f.beacon("N56*00.00", "E037*30.00", 9.0);
        const qint64 ap = f.airport("UUEE", "N55*58.40", "E037*24.90", beacon);
        Open(f, ap);
        Entry e;
        // Typed, so that the expected correction does not depend on the table's 13.
        e.hand = true;
        e.ms = "10";
        Fill(f, e);
        f.click(VPP(f), "BOK");
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.correction(f.runwayEditor->savedCode()), QString("260 -5.3 2.9"));
    }

    // A correction that cannot be written takes the runway's row with it;
    // the dialog stays open with what was typed and a second try saves.
    void failedSaveRollsBack()
    {
        AirportFixture f;
        const qint64 beacon = f.beacon("N56*00.00", "E037*30.00", 9.0);
        const qint64 ap = f.airport("UUEE", "N55*58.40", "E037*24.90", beacon);
        // The trigger fires on an update of Sm_P, not on an insert. The runway's row therefore
        // gets in first and the correction fails after it, so the count of 0 below shows a
        // rollback and not a row that was never inserted.
        db::Exec(f.db(), "CREATE TRIGGER Locked BEFORE UPDATE OF Sm_P ON Runways BEGIN SELECT RAISE(ABORT, 'locked'); END");
        Open(f, ap);
        Entry e;
        // Not the default 25, so the check of PRunway after the failure proves that the typed text
        // stayed.
        e.runway = "33R";
        e.hand = true;
        e.ms = "10";
        Fill(f, e);
        f.click(VPP(f), "BOK");
        QCOMPARE(f.messages.errors(), QStringList{"Error of saving record [QAP]"});
        QVERIFY(VPP(f)->isVisible());
        QCOMPARE(f.count("SELECT COUNT(*) FROM Runways"), 0);
        QCOMPARE(f.in(VPP(f), "PRunway")->text(), QString("33R"));
        QCOMPARE(f.in(VPP(f), "PHMS")->text(), QString("10"));
        db::Exec(f.db(), "DROP TRIGGER Locked");
        f.messages.clear();
        // The same open window is used again without refilling it; one row afterwards means the
        // failed try left nothing behind.
        f.click(VPP(f), "BOK");
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.count("SELECT COUNT(*) FROM Runways"), 1);
        QCOMPARE(f.correction(f.runwayEditor->savedCode()), QString("260 -5.3 2.9"));
    }

    // Unticking "Runway butt end" empties and disables the threshold; ticking
    // it again brings back the stored one.
    void thresholdControls()
    {
        AirportFixture f;
        const qint64 ap = f.airport("UUEE");
        // South, west and a typed declination, so that the fall back to N, E and an unticked CHMS
        // can be seen.
        const qint64 rw = f.runway(ap, "25", 250.0, "S12*30.00", "W045*15.50", 7.5, true);
        Open(f, ap, rw);
        auto* cft = Child<QCheckBox>(VPP(f), "CFT");
        auto* pns = Child<QComboBox>(VPP(f), "PNS");
        auto* pew = Child<QComboBox>(VPP(f), "PEW");
        QVERIFY(cft->isChecked());
        QCOMPARE(pns->currentText() + f.in(VPP(f), "PLAT")->text(), QString("S12*30.00"));
        QCOMPARE(pew->currentText() + f.in(VPP(f), "PLON")->text(), QString("W045*15.50"));
        QCOMPARE(f.in(VPP(f), "PHMS")->text(), QString("7.5"));
        QCOMPARE(f.in(VPP(f), "PCourse")->text(), QString("250.0"));
        QTest::mouseClick(cft, Qt::LeftButton, {}, QPoint(6, cft->height() / 2));
        QCOMPARE(pns->currentText() + pew->currentText(), QString("NE"));
        // Only the separators remain when the field is empty.
        QCOMPARE(f.in(VPP(f), "PLAT")->text(), QString("*."));
        QVERIFY(!pns->isEnabled() && !f.in(VPP(f), "PLON")->isEnabled());
        QVERIFY(!Child<QCheckBox>(VPP(f), "CHMS")->isChecked());
        QVERIFY(!f.in(VPP(f), "PHMS")->isVisible());
        QTest::mouseClick(cft, Qt::LeftButton, {}, QPoint(6, cft->height() / 2));
        QCOMPARE(pns->currentText() + f.in(VPP(f), "PLAT")->text(), QString("S12*30.00"));
        QVERIFY(f.in(VPP(f), "PHMS")->isVisible());
        // The box was unticked and ticked again, but Cancel ends the edit: the list returns to
        // browsing and the row is as it was.
        f.click(VPP(f), "BCancel");
        QCOMPARE(f.runways.state(), RunwaysList::State::Browse);
        QCOMPARE(Stored(rw), QString("25 250 1 S12*30.00 W045*15.50 7.5 1"));
    }

    // Leaving the course field empties a zero, judged by its value and not its text: "0" and "0.0"
    // both go, while 0.1 and 360 stay.
    void courseOfZeroIsEmpty_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::newRow("0") << "0" << "";
        QTest::newRow("0.0") << "0.0" << "";
        QTest::newRow("360") << "360" << "360";
        QTest::newRow("0.1") << "0.1" << "0.1";
    }
    void courseOfZeroIsEmpty()
    {
        QFETCH(QString, typed);
        QFETCH(QString, left);
        AirportFixture f;
        Open(f, f.airport("UUEE"));
        f.type(VPP(f), "PCourse", typed);
        // Moving the focus away is what makes the editor look at the typed course.
        f.in(VPP(f), "PRunway")->setFocus();
        QCOMPARE(f.in(VPP(f), "PCourse")->text(), left);
    }

    // Each path lists where the focus lands after each Return, starting from PRunway. Without a
    // threshold PNS is disabled, so the step after CFT goes to BOK.
    void enterMovesTheFocus_data()
    {
        QTest::addColumn<bool>("ft");
        QTest::addColumn<QStringList>("path");
        QTest::newRow("threshold") << true << QStringList{"PDPRM", "PBPRM", "PILSF", "PCourse", "CFT", "PNS"};
        QTest::newRow("none") << false << QStringList{"PDPRM", "PBPRM", "PILSF", "PCourse", "CFT", "BOK"};
    }
    void enterMovesTheFocus()
    {
        QFETCH(bool, ft);
        QFETCH(QStringList, path);
        AirportFixture f;
        Open(f, f.airport("UUEE"));
        // setChecked does not emit clicked, so the click handler is called directly to bring the
        // threshold fields in line.
        Child<QCheckBox>(VPP(f), "CFT")->setChecked(ft);
        f.runwayEditor->CFTClick();
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("PRunway"));
        QStringList went;
        for (int i = 0; i < path.size(); ++i) {
            // The key goes to whichever field holds the focus, so one wrong step shows in the rest
            // of the path.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            went << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(went, path);
        // Arriving at BOK must not press it.
        QVERIFY(VPP(f)->isVisible());
        QVERIFY(ApplyWindowCaptions(VPP(f), "TF_VPP", QString()).isEmpty());
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves the editor for a look
    // by eye, in the language file named by ARVEL_SCREENSHOT_LANGUAGE when set.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        AirportFixture f;
        const QString suffix = f.screenshotLanguage();
        const qint64 ap = f.airport("UUEE");
        const qint64 rw = f.runway(ap, "25", 250.0, "N55*58.40", "E037*24.90", 10.0, true);
        // Fills the beacon and ILS fields, which would otherwise be empty in the picture.
        db::Exec(f.db(), "UPDATE Runways SET DPRM = 338.5, BPRM = 845.0, ILSFreq = 110.1");
        f.runwayEditor->setWindowTitle(Tr(language::EditRunway));
        Open(f, ap, rw);
        QVERIFY(VPP(f)->grab().save(dir + "/runway" + suffix + ".png"));
    }
};

// QTEST_MAIN supplies the QApplication the widgets need, and the moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRunwayEditor)
#include "tst_vpp.moc"
