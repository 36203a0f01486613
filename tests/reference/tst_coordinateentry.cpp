/*
 * Drives a CoordinateEntry, made of two hemisphere boxes, two line edits and a button, with
 * simulated keys and checks the text it gives back. Each test builds its own Form, so no text or
 * focus carries over from one test to the next. Values go in through load() or by typing into the
 * widgets, and come out through the entry's own accessors. Where errors matter, a
 * RecordingMessages is created first and collects them. Focus is part of what is checked, so the
 * form is shown and activated before a key is sent.
 */
#include "foundation/phrasebook.h"
#include "app/widgets/coordinateentry.h"
#include "tests/support/testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace arvel;

namespace {

// A window holding the group as an editor's form does, with a button after it.
struct Form
{
    // Declared first because members are built in order: the widgets below take its address as
    // their parent, and it deletes them.
    QWidget window;
    QComboBox* pns = new QComboBox(&window);
    QLineEdit* plat = new QLineEdit(&window);
    QComboBox* pew = new QComboBox(&window);
    QLineEdit* plon = new QLineEdit(&window);
    QPushButton* bok = new QPushButton(QStringLiteral("Save"), &window);
    // Declared last, so it is built after the widgets it receives and destroyed before the window
    // deletes them.
    CoordinateEntry entry{pns, plat, pew, plon, &window, bok};

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        // The casts give the braced list one element type; without them the loop could not deduce
        // it from a mix of box, edit and button pointers.
        for (QWidget* w : {static_cast<QWidget*>(pns), static_cast<QWidget*>(plat), static_cast<QWidget*>(pew),
                           static_cast<QWidget*>(plon), static_cast<QWidget*>(bok)})
            layout->addWidget(w);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

}  // namespace

class TestCoordinateEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadAndSave()
    {
        Form f;
        f.entry.load("S33*56.57", "W151*10.39");
        QCOMPARE(f.pns->currentText(), QString("S"));
        QCOMPARE(f.pew->currentText(), QString("W"));
        QCOMPARE(f.entry.latitudeText(), QString("S33*56.57"));
        QCOMPARE(f.entry.longitudeText(), QString("W151*10.39"));
        // Loading over the first values has to switch both boxes back, S to N and W to E, and a
        // decimal comma reads back as a point.
        f.entry.load("N57*20,00", "E061*55,00", true);
        QCOMPARE(f.entry.latitudeText(), QString("N57*20.00"));
        QCOMPARE(f.entry.longitudeText(), QString("E061*55.00"));
    }

    void hemisphereKeys_data()
    {
        QTest::addColumn<bool>("latitude");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("selected");
        QTest::newRow("S") << true << "s" << "S";
        QTest::newRow("2") << true << "2" << "S";
        QTest::newRow("8") << true << "8" << "N";
        QTest::newRow("N") << true << "N" << "N";
        QTest::newRow("W") << false << "w" << "W";
        QTest::newRow("4") << false << "4" << "W";
        QTest::newRow("6") << false << "6" << "E";
        QTest::newRow("E") << false << "E" << "E";
    }
    void hemisphereKeys()
    {
        QFETCH(bool, latitude);
        QFETCH(QString, key);
        QFETCH(QString, selected);
        Form f;
        QComboBox* box = latitude ? f.pns : f.pew;
        box->setCurrentIndex(selected == "N" || selected == "E" ? 1 : 0);
        box->setFocus();
        QTest::keyClicks(box, key);
        QCOMPARE(box->currentText(), selected);
    }

    void enterWalksThroughTheGroup()
    {
        test::RecordingMessages messages;
        Form f;
        f.pns->setFocus();
        QTest::keyClick(f.pns, Qt::Key_Return);
        QVERIFY(f.plat->hasFocus());
        // Position 0 also drops any selection, so the digits fill the mask from the left: 5720
        // becomes 57 degrees and 20 minutes, with the decimals left blank for Enter to fill.
        f.plat->setCursorPosition(0);
        QTest::keyClicks(f.plat, "5720");
        QTest::keyClick(f.plat, Qt::Key_Return);
        // Blanks became zeros, and the focus moved on.
        QCOMPARE(f.entry.latitudeEditText(), QString("57*20.00"));
        QVERIFY(f.pew->hasFocus());
        QTest::keyClick(f.pew, Qt::Key_Return);
        QVERIFY(f.plon->hasFocus());
        f.plon->setCursorPosition(0);
        QTest::keyClicks(f.plon, "06155");
        // The keypad key arrives as Key_Enter, not Key_Return, and has to move the focus on as
        // well.
        QTest::keyClick(f.plon, Qt::Key_Enter);
        QVERIFY(f.bok->hasFocus());
        QCOMPARE(f.entry.longitudeText(), QString("E061*55.00"));
        QVERIFY(messages.messages.isEmpty());
    }

    void refusedTextIsWrittenBackAndSelected()
    {
        test::RecordingMessages messages;
        Form f;
        // Set directly, the text bypasses the typing that closes a field, so blanks are filled in
        // place: "9 " becomes 90 and "3 " becomes 30. The resulting 90*30.00 lies beyond 90
        // degrees and is refused.
        f.plat->setText("9 *3 .  ");
        f.plat->setFocus();
        QTest::keyClick(f.plat, Qt::Key_Return);
        QCOMPARE(f.entry.latitudeEditText(), QString("90*30.00"));
        QCOMPARE(messages.errors(), QStringList{"Error of entering latitude"});
        QCOMPARE(messages.messages.first().owner, &f.window);
        QVERIFY(f.plat->hasFocus());
        QCOMPARE(f.plat->selectedText(), f.plat->text());

        // Without this the latitude error would still be in the list compared below.
        messages.clear();
        // The degrees alone would pass, but 61 minutes is over 59 and brings the total to 180
        // degrees 1 minute. Called directly, without a key, the check still moves the focus to the
        // refused field.
        f.plon->setText("179*61.00");
        QVERIFY(!f.entry.checkLongitude());
        QCOMPARE(messages.errors(), QStringList{"Error of entering longitude"});
        QVERIFY(f.plon->hasFocus());
    }

    void untouchedGroupIsZero()
    {
        test::RecordingMessages messages;
        Form f;
        // Blank fields pass the range checks, so a caller that needs a real position must also ask
        // whether the value is zero.
        QVERIFY(f.entry.checkLatitude());
        QVERIFY(f.entry.checkLongitude());
        QVERIFY(f.entry.latitudeIsZero());
        QVERIFY(f.entry.longitudeIsZero());
        // One hundredth of a minute, the smallest step the text can hold, is enough to count as
        // not zero.
        f.entry.load("N00*00.01", "E000*00.00");
        QVERIFY(!f.entry.latitudeIsZero());
    }

    // Regression: "5*30" left "5_" in the degrees (the mask refused the "*"),
    // the blank counted as zero and the point was saved at 50*30 without a
    // word. "*" and "." now close their field with the digits right-aligned.
    void separatorsCloseTheirField_data()
    {
        QTest::addColumn<bool>("latitude");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Degrees and minutes are padded on the left, decimals on the right: 5*3.5 gives 05, 03
        // and 50. Longitude degrees are padded to three digits, so 12 becomes 012.
        QTest::newRow("one-digit degrees") << true << "5*30" << "N05*30.00";
        QTest::newRow("one-digit degrees and minutes") << true << "5*3.5" << "N05*03.50";
        QTest::newRow("two-digit degrees, star skipped over") << true << "57*20.15" << "N57*20.15";
        QTest::newRow("all digits, no separators") << true << "572015" << "N57*20.15";
        QTest::newRow("longitude two digits") << false << "12*30.00" << "E012*30.00";
        QTest::newRow("longitude one digit, comma") << false << "7*5,5" << "E007*05.50";
        QTest::newRow("longitude three digits") << false << "123*4.25" << "E123*04.25";
    }
    void separatorsCloseTheirField()
    {
        QFETCH(bool, latitude);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        test::RecordingMessages messages;
        Form f;
        QLineEdit* edit = latitude ? f.plat : f.plon;
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(latitude ? f.entry.latitudeText() : f.entry.longitudeText(), stored);
        QVERIFY(messages.messages.isEmpty());
    }

    // Reached by Enter, the next field has its text selected: typing replaces it.
    void enterSelectsTheNextField()
    {
        test::RecordingMessages messages;
        Form f;
        f.entry.load("N57*20.00", "E061*55.00");
        f.pew->setFocus();
        QTest::keyClick(f.pew, Qt::Key_Return);
        QVERIFY(f.plon->hasFocus());
        QCOMPARE(f.plon->selectedText(), f.plon->text());
        // The caret is not moved first, unlike in the tests above: the selection alone has to make
        // the typed text replace 061*55.00.
        QTest::keyClicks(f.plon, "030*16.00");
        QTest::keyClick(f.plon, Qt::Key_Return);
        QCOMPARE(f.entry.longitudeText(), QString("E030*16.00"));
    }
};

QTEST_MAIN(TestCoordinateEntry)
#include "tst_coordinateentry.moc"
