/*
 * Drives the beacon editor through simulated clicks and key presses, then checks what reaches the
 * database, which messages appear, where the focus goes and which state the table is left in. An
 * Entry holds the input; Fill puts it into the controls of an editor that has been shown, and Save
 * clicks the OK button. The test slots then read the stored rows, the recorded messages and the
 * table state back through a BeaconsFixture, which each of them builds anew. Where a slot has a
 * partner ending in _data, Qt Test runs it once per row, so a row must hold both the input and the
 * expected outcome.
 */
#include "tests/reference/beaconsfixture.h"

#include "tests/support/widgettesting.h"
#include "app/language.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "nav/magdec.h"

#include <QDir>
#include <QFileInfo>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace arvel;
using test::BeaconsFixture;
using test::Child;

namespace {

// What the user types into the editor; a null text leaves the field as it is.
struct Entry
{
    // The defaults form a complete VOR-DME entry that is saved without a message, so a test
    // changes only the values it is about.
    bool rsbn = false;
    QString id = QStringLiteral("klg");
    QString name = QStringLiteral("Kaluga");
    QString ns = QStringLiteral("N");
    QString lat = QStringLiteral("54*30.00");
    QString ew = QStringLiteral("E");
    QString lon = QStringLiteral("036*15.00");
    QString freq = QStringLiteral("114.5");
    QString angle = QStringLiteral("7.5");
    QString channel = QStringLiteral("5");
    QString range = QStringLiteral("250");
};

// Null and empty differ here: an empty text still clears the field, which is how the rows of
// checkOrder get an unfilled one. The text goes in as key presses, so the field treats it as
// typing, whereas a plain setText would bypass a validator.
void SetText(TF_Beacon& editor, const char* field, const QString& text)
{
    if (text.isNull())
        return;
    auto* edit = Child<QLineEdit>(&editor, field);
    // Typing adds to what is there, so without this the 360 preset in a new beacon's range would
    // stay in front of the typed value.
    edit->clear();
    QTest::keyClicks(edit, text);
}

// A click on the type's round button, where the user clicks.
void ChooseType(TF_Beacon& editor, bool rsbn)
{
    // Qt clicks the centre of a widget by default, which on a button wider than its caption can
    // miss the part that reacts. Six pixels from the left edge, at half height, lands on the round
    // mark.
    auto* button = Child<QRadioButton>(&editor, rsbn ? "RType_1" : "RType_0");
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The type has to be chosen first: it decides which of the angle, channel and range fields are
// visible, and switching it later would replace what was typed into them.
void Fill(TF_Beacon& editor, const Entry& e)
{
    ChooseType(editor, e.rsbn);
    SetText(editor, "PID", e.id);
    SetText(editor, "PName", e.name);
    // A text other than "S" selects the first item, so N is the fallback; the box for east and
    // west works the same way with "W".
    Child<QComboBox>(&editor, "PNS")->setCurrentIndex(e.ns == QLatin1String("S") ? 1 : 0);
    Child<QComboBox>(&editor, "PEW")->setCurrentIndex(e.ew == QLatin1String("W") ? 1 : 0);
    // The coordinates are set in one go instead of key by key; the hemisphere is not part of this
    // text but comes from the two boxes above.
    if (!e.lat.isNull())
        Child<QLineEdit>(&editor, "PLAT")->setText(e.lat);
    if (!e.lon.isNull())
        Child<QLineEdit>(&editor, "PLON")->setText(e.lon);
    SetText(editor, "PFreq", e.freq);
    // Only the field belonging to the chosen type is filled. For an RSBN station the angle and
    // range of the Entry are ignored, so 250 in e.range never reaches the editor.
    SetText(editor, e.rsbn ? "PChannel" : "PAngle", e.rsbn ? e.channel : e.angle);
    if (!e.rsbn)
        SetText(editor, "PRange", e.range);
}

void Save(TF_Beacon& editor)
{
    QTest::mouseClick(Child<QPushButton>(&editor, "BOK"), Qt::LeftButton);
}

// "label+field" visibility of the angle, channel and range: e.g. "110".
QString TypeFields(TF_Beacon& editor)
{
    // Builds one character per pair, in the order angle, channel, range: a VOR-DME gives "101" and
    // an RSBN station "010". A label and field that disagree give "?", which matches no expected
    // text, so a caption left behind fails the test. The editor must be on screen, since isVisible
    // is false for children of a hidden window.
    QString shown;
    for (auto [label, field] : {std::pair{"LAngle", "PAngle"}, {"LChannel", "PChannel"}, {"LRange", "PRange"}}) {
        const bool l = Child<QLabel>(&editor, label)->isVisible();
        const bool f = Child<QLineEdit>(&editor, field)->isVisible();
        shown += l && f ? u'1' : (!l && !f ? u'0' : u'?');
    }
    return shown;
}

QString Text(TF_Beacon& editor, const char* field)
{
    return Child<QLineEdit>(&editor, field)->text();
}

}  // namespace

class TestBeaconEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionsFindTheirControls()
    {
        BeaconsFixture f;
        // An empty result alone would not prove that the texts arrived, so three captions are also
        // read back from their controls. The editor need not be shown for this.
        QVERIFY(ApplyWindowCaptions(f.editor.get(), "TF_Beacon", QString()).isEmpty());
        QCOMPARE(Child<QLabel>(f.editor.get(), "LRange")->text(), QString("Range, km"));
        QCOMPARE(Child<QRadioButton>(f.editor.get(), "RType_0")->text(), QString("VORDME"));
        QCOMPARE(Child<QRadioButton>(f.editor.get(), "RType_1")->text(), QString("RSBN"));
    }

    void addsBeaconsOfBothTypes_data()
    {
        QTest::addColumn<bool>("rsbn");
        QTest::addColumn<QString>("stored");  // FVOR Freq Channel Angle Range
        // The dash stands for a Null channel: a VOR-DME stores none, which is different from
        // storing 0.
        QTest::newRow("VOR-DME") << false << "1 114.5 - 7.5 250";
        // Angle 0 and range 360 are not the Entry's 7.5 and 250; they are the fixed values an RSBN
        // station is saved with.
        QTest::newRow("RSBN") << true << "0 114.5 5 0 360";
    }
    void addsBeaconsOfBothTypes()
    {
        QFETCH(bool, rsbn);
        QFETCH(QString, stored);
        BeaconsFixture f;
        f.showEditor(TF_Beacon::Mode::Add);
        QCOMPARE(f.editor->windowTitle(), QString("Add VORDME/RSBN"));
        // The state of a fresh editor is checked before Fill changes it: VOR-DME chosen, the focus
        // on the type, range 360 and an empty ID.
        QVERIFY(Child<QRadioButton>(f.editor.get(), "RType_0")->isChecked());
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("RType_0"));
        QCOMPARE(Text(*f.editor, "PRange"), QString("360"));
        QVERIFY(Text(*f.editor, "PID").isEmpty());
        QCOMPARE(TypeFields(*f.editor), QString("101"));

        Entry e;
        e.rsbn = rsbn;
        Fill(*f.editor, e);
        Save(*f.editor);

        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        QCOMPARE(f.editor->result(), int(QDialog::Accepted));
        // The editor hands out the key of the row it wrote; the checks below look the beacon up by
        // it.
        const qint64 code = f.editor->savedCode();
        QVERIFY(code > 0);
        // Typed as "klg": the identifier is stored in capitals, while the name keeps its case.
        QCOMPARE(f.field(code, "ID").toString(), QString("KLG"));
        QCOMPARE(f.field(code, "Name").toString(), QString("Kaluga"));
        // The hemisphere letter and the field text are stored as one value: "N" and "54*30.00"
        // become "N54*30.00".
        QCOMPARE(f.field(code, "LAT").toString(), QString("N54*30.00"));
        QCOMPARE(f.field(code, "LON").toString(), QString("E036*15.00"));
        QStringList values;
        for (const char* name : {"FVOR", "Freq", "Channel", "Angle", "Range"}) {
            const QVariant v = f.field(code, name);
            values << (v.isNull() ? QString("-") : v.toString());
        }
        QCOMPARE(values.join(' '), stored);
        // The channel is a whole number in the file, so exports read it as one.
        if (rsbn)
            QCOMPARE(f.count(QStringLiteral("SELECT typeof(Channel) = 'integer' FROM RSBN WHERE Code = %1").arg(code)), 1);
        QCOMPARE(f.table->state(), BeaconTable::State::Browse);
    }

    // A new VOR-DME is a point to fly to as well: its VOR point comes with it
    // (ID, name, position, frequency, the declination of the simulator's
    // table). An RSBN station, a VOR-DME whose VOR point is there already,
    // and one added without a readable table bring none.
    void newVorDmeBringsItsVorPoint()
    {
        BeaconsFixture f;
        const auto vorPoints = [&f] { return f.count(QStringLiteral("SELECT count(*) FROM Punkts WHERE Type = 'VOR'")); };
        // A failed check in here returns from the lambda only; the test counts as failed but its
        // remaining lines still run.
        const auto add = [&f](const Entry& e) {
            f.showEditor(TF_Beacon::Mode::Add);
            Fill(*f.editor, e);
            Save(*f.editor);
            QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
            QCOMPARE(f.editor->result(), int(QDialog::Accepted));
        };
        // No simulator folder yet: the beacon alone.
        add(Entry{});
        QCOMPARE(vorPoints(), 0);

        CurrentSettings().FSPath = f.folder.path() + QStringLiteral("fs\\");
        const QString table = nav::MagDecTablePath(CurrentSettings().FSPath);
        // The table's folder does not exist yet in the fixture's folder, so it is made before the
        // table is written.
        QDir().mkpath(QFileInfo(table).absolutePath());
        // Plausible beside the model: zero but for the columns around the beacon.
        test::WriteMagDecTable(table, [](int column, int) { return qint16(column >= 30 && column <= 45 ? column * 64 : 0); });
        Entry vor;
        vor.id = QStringLiteral("MR");
        vor.name = QStringLiteral("Sheremetyevo");
        vor.lat = QStringLiteral("55*58.80");
        vor.lon = QStringLiteral("037*24.00");
        vor.freq = QStringLiteral("117.5");
        add(vor);
        QCOMPARE(vorPoints(), 1);
        db::Query q(f.db(), QStringLiteral("SELECT ID, Name, LAT, LON, Freq, MS, FHMS FROM Punkts WHERE Type = 'VOR'"));
        q.exec();
        QVERIFY(q.next());
        QStringList row;
        // The first five columns are compared as text; MS and FHMS, at index 5 and 6, are compared
        // as numbers below.
        for (int c = 0; c < 5; ++c)
            row << q.value(c).toString();
        // The frequency typed as 117.5 is kept with two decimals in the point, as "117.50".
        QCOMPARE(row.join(u'|'), QString("MR|Sheremetyevo|N55*58.80|E037*24.00|117.50"));
        // The expected declination is computed from the same table and position and then rounded
        // to a tenth, so the test holds no number that depends on the model.
        const auto ms = nav::MagneticDeclination(QStringLiteral("N55*58.80"), QStringLiteral("E037*24.00"),
                                                 CurrentSettings().FSPath);
        QVERIFY(ms);
        QCOMPARE(q.value(5).toDouble(), nav::RoundTenth(*ms));
        QCOMPARE(q.value(6).toLongLong(), 0);

        // An RSBN station is no VOR.
        Entry rsbn = vor;
        // Everything but the type and the ID is kept from the VOR-DME. No VOR point is called R1,
        // so only the type can explain why the count stays at 1.
        rsbn.rsbn = true;
        rsbn.id = QStringLiteral("R1");
        add(rsbn);
        QCOMPARE(vorPoints(), 1);
        // A VOR point of its own already there: none more.
        db::Exec(f.db(), QStringLiteral("INSERT INTO Punkts (ID, Type, LAT, LON, MS, FHMS) "
                                        "VALUES ('SPB', 'VOR', 'N59*48.00', 'E030*16.00', 10, TRUE)"));
        Entry spb = vor;
        spb.id = QStringLiteral("SPB");
        spb.lat = QStringLiteral("59*48.00");
        spb.lon = QStringLiteral("030*16.00");
        add(spb);
        // The two are MR's point and the SPB row inserted by hand; a third would mean that SPB had
        // been doubled.
        QCOMPARE(vorPoints(), 2);
    }

    // An RSBN station is saved with angle 0, range 360 and FVOR false,
    // whatever the VOR-DME fields showed before the type was switched.
    void switchingTypeShowsTheTypesFields()
    {
        BeaconsFixture f;
        const qint64 vor = f.addVor("TVR", "N56*50.00", "E035*54.00", 9.25, 300);
        // The two records are of different types, so opening one after the other also shows that
        // nothing of the first lingers in the reused editor.
        const qint64 rsbn = f.addRsbn("MR", "N55*00.00", "E037*00.00", 7);

        f.showEditor(TF_Beacon::Mode::Edit, rsbn);
        QCOMPARE(f.editor->windowTitle(), QString("Edit VORDME/RSBN"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("PID"));
        QVERIFY(Child<QRadioButton>(f.editor.get(), "RType_1")->isChecked());
        QCOMPARE(TypeFields(*f.editor), QString("010"));
        // Channel 7 is shown with two digits.
        QCOMPARE(Text(*f.editor, "PChannel"), QString("07"));
        QVERIFY(Text(*f.editor, "PAngle").isEmpty());
        QVERIFY(Text(*f.editor, "PFreq").isEmpty());
        QCOMPARE(Child<QComboBox>(f.editor.get(), "PNS")->currentText(), QString("N"));
        QCOMPARE(Text(*f.editor, "PLAT"), QString("55*00.00"));
        // Ends the edit without saving, so that the same editor can be opened on the other record.
        f.editor->reject();

        f.showEditor(TF_Beacon::Mode::Edit, vor);
        QCOMPARE(TypeFields(*f.editor), QString("101"));
        // The stored angle in full: saved untouched, it rounds as it did.
        QCOMPARE(Text(*f.editor, "PAngle"), QString("9.25"));
        QCOMPARE(Text(*f.editor, "PFreq"), QString("114.500"));
        QCOMPARE(Text(*f.editor, "PRange"), QString("300"));
        ChooseType(*f.editor, true);
        QCOMPARE(TypeFields(*f.editor), QString("010"));
        QVERIFY(Text(*f.editor, "PChannel").isEmpty());  // the record's Null channel
        // This value is typed only to be lost: the next switch of type has to drop it.
        SetText(*f.editor, "PChannel", "12");
        // Switching loads the record's values again instead of keeping what was typed: the angle
        // is back at 9.25 and the channel 12 is gone.
        ChooseType(*f.editor, false);
        QCOMPARE(TypeFields(*f.editor), QString("101"));
        QCOMPARE(Text(*f.editor, "PAngle"), QString("9.25"));
        QVERIFY(Text(*f.editor, "PChannel").isEmpty());
        ChooseType(*f.editor, true);
        // The channel has to be typed again, because the switch above emptied it.
        SetText(*f.editor, "PChannel", "12");
        Save(*f.editor);
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        QCOMPARE(f.field(vor, "FVOR").toInt(), 0);
        QCOMPARE(f.field(vor, "Angle").toDouble(), 0.0);
        QCOMPARE(f.field(vor, "Range").toDouble(), 360.0);
        QCOMPARE(f.field(vor, "Channel").toInt(), 12);
        // The frequency belongs to both types, so changing the type leaves it alone.
        QCOMPARE(f.field(vor, "Freq").toDouble(), 114.5);
    }

    // The save checks in their order: each case also breaks every later
    // check, so only the first failing one may speak.
    void checkOrder_data()
    {
        QTest::addColumn<bool>("rsbn");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("freq");
        QTest::addColumn<QString>("valueField");  // the channel (RSBN) or the angle
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Latitude exceeds its limit by the smallest step, 0.01 minute over 90 degrees. The
        // longitude is wrong too, yet only the latitude may be reported.
        QTest::newRow("latitude first") << false << "90*00.01" << "181*00.00" << "" << "" << "" << ""
                                        << "Error of entering latitude" << "PLAT";
        QTest::newRow("longitude") << false << "00*00.00" << "180*00.01" << "" << "" << "" << ""
                                   << "Error of entering longitude" << "PLON";
        // Zero latitude and longitude pass the range checks but are refused later as coordinates,
        // so this row proves that the ID is checked in between.
        QTest::newRow("empty ID") << false << "00*00.00" << "000*00.00" << "" << "" << "" << ""
                                  << "Field not filled [ID]" << "PID";
        // One zero coordinate is enough to be refused, even when the other is a proper value; the
        // next row shows the same for the longitude.
        QTest::newRow("equator") << false << "00*00.00" << "037*00.00" << "X" << "" << "" << ""
                                 << "Error of entering coordinates" << "PNS";
        QTest::newRow("zero meridian") << true << "55*00.00" << "000*00.00" << "X" << "" << "" << ""
                                       << "Error of entering coordinates" << "PNS";
        QTest::newRow("VOR-DME without frequency") << false << "55*00.00" << "037*00.00" << "X" << "" << "" << ""
                                                   << "Field not filled [Freq]" << "PFreq";
        // An RSBN station may go without a frequency, as the next row shows, but one that is given
        // must be in range.
        QTest::newRow("frequency below 1") << true << "55*00.00" << "037*00.00" << "X" << "0.5" << "" << ""
                                           << "Frequency: enter a number from 1 to 999.999" << "PFreq";
        QTest::newRow("RSBN without channel") << true << "55*00.00" << "037*00.00" << "X" << "" << "" << ""
                                              << "Field not filled [Channel]" << "PChannel";
        QTest::newRow("VOR-DME without range") << false << "55*00.00" << "037*00.00" << "X" << "114" << "" << ""
                                               << "Field not filled [Range, km]" << "PRange";
        // A range of 0 is treated like an empty one and gets the same message.
        QTest::newRow("range 0") << false << "55*00.00" << "037*00.00" << "X" << "114" << "" << "0"
                                 << "Field not filled [Range, km]" << "PRange";
        // Just above the limit of 359.9; the range is filled with 1 so that the check before this
        // one passes.
        QTest::newRow("angle out of range") << false << "55*00.00" << "037*00.00" << "X" << "114" << "360"
                                            << "1" << "Angle: enter a number from -359.9 to 359.9" << "PAngle";
    }
    void checkOrder()
    {
        QFETCH(bool, rsbn);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(QString, id);
        QFETCH(QString, freq);
        QFETCH(QString, valueField);
        QFETCH(QString, range);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        BeaconsFixture f;
        f.showEditor(TF_Beacon::Mode::Add);
        Entry e;
        e.rsbn = rsbn;
        e.id = id;
        e.lat = lat;
        e.lon = lon;
        e.freq = freq;
        // The value goes into both members because Fill reads just the one that suits the type.
        e.angle = valueField;
        e.channel = valueField;
        e.range = range;
        Fill(*f.editor, e);
        Save(*f.editor);

        // Exactly one message is expected; a second one would mean that the checks went on after
        // the first failure.
        QCOMPARE(f.messages.errors(), QStringList{message});
        QCOMPARE(f.messages.messages.front().owner, f.editor.get());
        QVERIFY(f.editor->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(f.count("SELECT COUNT(*) FROM RSBN"), 0);
        // The refused record is still being inserted, so the user can correct the field and save
        // again.
        QCOMPARE(f.table->state(), BeaconTable::State::Insert);
    }

    // Identifier (any case), type and position together make a beacon.
    void sameBeaconRules_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("rsbn");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<bool>("accepted");
        // The rows give only what varies; longitude, hemispheres and the rest come from Entry's
        // defaults, which match the beacon stored by the test.
        QTest::newRow("same, other case") << "klg" << false << "54*30.00" << false;
        QTest::newRow("other position") << "KLG" << false << "54*30.01" << true;
        QTest::newRow("other type") << "KLG" << true << "54*30.00" << true;
        QTest::newRow("other ID") << "KLG2" << false << "54*30.00" << true;
        // An ID with a quote would break a lookup that pasted it into the SQL text unescaped.
        QTest::newRow("quote in the ID") << "K'LG" << false << "54*30.00" << true;
    }
    void sameBeaconRules()
    {
        QFETCH(QString, id);
        QFETCH(bool, rsbn);
        QFETCH(QString, lat);
        QFETCH(bool, accepted);
        BeaconsFixture f;
        f.addVor("KLG", "N54*30.00", "E036*15.00");
        f.showEditor(TF_Beacon::Mode::Add);
        Entry e;
        e.id = id;
        e.rsbn = rsbn;
        e.lat = lat;
        Fill(*f.editor, e);
        Save(*f.editor);
        QCOMPARE(f.messages.errors(), accepted ? QStringList{} : QStringList{"Point already exists"});
        // One row is there from the start, so an accepted beacon makes two and a refused one
        // leaves one.
        QCOMPARE(f.count("SELECT COUNT(*) FROM RSBN"), accepted ? 2 : 1);
        QCOMPARE(f.editor->isVisible(), !accepted);
        if (!accepted)
            QCOMPARE(QApplication::focusWidget()->objectName(), QString("PNS"));
        else
            QCOMPARE(f.field(f.editor->savedCode(), "ID").toString(), id.toUpper());
    }

    // The search for an equal beacon has to skip the record being edited, or a plain rename would
    // be refused. It must still find another row with the same ID, type and position.
    void editingMeetsItselfNotItsTwin()
    {
        BeaconsFixture f;
        const qint64 a = f.addVor("KLG", "N54*30.00", "E036*15.00");
        f.showEditor(TF_Beacon::Mode::Edit, a);
        SetText(*f.editor, "PName", "Renamed");
        Save(*f.editor);
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.field(a, "Name").toString(), QString("Renamed"));

        // The twin is put in by the fixture, not through the editor. From then on saving the first
        // beacon is refused, although only its name is changed.
        f.addVor("klg", "N54*30.00", "E036*15.00");
        f.showEditor(TF_Beacon::Mode::Edit, a);
        SetText(*f.editor, "PName", "Again");
        Save(*f.editor);
        QCOMPARE(f.messages.errors(), QStringList{"Point already exists"});
        QCOMPARE(f.field(a, "Name").toString(), QString("Renamed"));
        f.editor->reject();
    }

    // Which edits clear what was computed from the beacon: exactly its own
    // users, in the same transaction; the routes stay calculated. The user is
    // told first what is unlinked and cleared; No leaves everything.
    void changedBeaconClearsItsUsers_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("answer");
        // Where no question is expected, the answer is never used; true then just says that the
        // save goes through.
        QTest::newRow("name only") << "name" << false << true;
        QTest::newRow("frequency and range") << "freq" << false << true;
        // Nothing is typed, yet the stored latitude has a comma and the angle 9.04 will be written
        // as 9.0. Neither difference may count as a change, or opening and saving an old row would
        // clear its users.
        QTest::newRow("saved untouched") << "nothing" << false << true;
        QTest::newRow("moved by 0.01 minute north") << "lat" << true << true;
        QTest::newRow("moved by 0.01 minute east") << "lon" << true << true;
        QTest::newRow("angle by 0.1 degree") << "angle" << true << true;
        QTest::newRow("angle, answered No") << "angle" << true << false;
        QTest::newRow("type") << "type" << true << true;
    }
    void changedBeaconClearsItsUsers()
    {
        QFETCH(QString, edit);
        QFETCH(bool, asked);
        QFETCH(bool, answer);
        // The users are cleared only if the question was put and answered with Yes.
        const bool cleared = asked && answer;
        BeaconsFixture f;
        // Stored with a decimal comma, as older rows may be, and an angle of
        // more than one decimal: both read as they round.
        const qint64 beacon = f.addVor("TVR", "N56*50,00", "E035*54.00", 9.04, 300);
        // A second beacon with its own route and airport serves as a control: its users must stay
        // untouched in every row.
        const qint64 other = f.addVor("KLG", "N54*30.00", "E036*15.00", 3.0);
        const qint64 route = f.addRoute("Route", beacon);
        const qint64 otherRoute = f.addRoute("Other route", other);
        const qint64 airport = f.addAirport("UUEE", beacon);
        const qint64 otherAirport = f.addAirport("UUWW", other);

        f.showEditor(TF_Beacon::Mode::Edit, beacon);
        QCOMPARE(Text(*f.editor, "PLAT"), QString("56*50.00"));
        if (edit == "name")
            SetText(*f.editor, "PName", "Renamed");
        else if (edit == "freq")
            SetText(*f.editor, "PFreq", "115.1"), SetText(*f.editor, "PRange", "400");
        else if (edit == "lat")
            Child<QLineEdit>(f.editor.get(), "PLAT")->setText("56*50.01");
        else if (edit == "lon")
            Child<QLineEdit>(f.editor.get(), "PLON")->setText("035*54.01");
        else if (edit == "angle")
            SetText(*f.editor, "PAngle", "9.1");
        else if (edit == "type")
            ChooseType(*f.editor, true),
                SetText(*f.editor, "PChannel", "3");
        // The answer must be ready before Save, because the question comes up while the click is
        // being handled.
        f.messages.answers = {answer};
        Save(*f.editor);

        QCOMPARE(f.messages.texts(),
                 asked ? QStringList{"The type, angle or position of beacon TVR has changed, so what was computed with it "
                                     "no longer holds. Saving:\n"
                                     "- takes the beacon off route points: 1 (Route)\n"
                                     "- takes the beacon off airports: 1 (UUEE)\n"
                                     "- clears runway corrections: 1\n"
                                     "Save?"}
                       : QStringList{});
        // After No the editor stays open with the edit pending; in all other rows it closes.
        QCOMPARE(f.editor->isVisible(), !answer);
        QCOMPARE(f.usersOf(route, airport), cleared ? f.clearedUsers() : f.untouchedUsers(beacon));
        QCOMPARE(f.usersOf(otherRoute, otherAirport), f.untouchedUsers(other));
        // The angle is written as it rounds.
        const double angle = !answer ? 9.04 : edit == "angle" ? 9.1 : edit == "type" ? 0.0 : 9.0;
        // After No the old 9.04 is still there; a typed 9.1 is stored as it is; the switch to RSBN
        // gives 0; the other edits store 9.04 rounded to 9.0.
        QCOMPARE(f.field(beacon, "Angle").toDouble(), angle);
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves the question of a
    // changed beacon as the user sees it, in English and in Russian.
    void questionScreenshots()
    {
        const QString shots = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        // The empty name stands for the built-in English texts, and each language gets a fixture
        // of its own.
        for (const QString& language : {QString(), QStringLiteral("ru.lng")}) {
            BeaconsFixture f;
            test::ShownBoxes shown(f.folder, language);
            const qint64 beacon = f.addVor("TVR", "N56*50.00", "E035*54.00", 9.0, 300);
            f.addRoute("UUEE - ULLI", beacon);
            f.addRoute("UUDD - URSS", beacon);
            f.addAirport("UUEE", beacon);
            f.addAirport("UUWW", beacon);
            f.showEditor(TF_Beacon::Mode::Edit, beacon);
            SetText(*f.editor, "PAngle", "9.1");
            // This has to be arranged before Save, since the box appears during that click.
            test::GrabNextMessageBox(shots + (language.isEmpty() ? "/question_beacon.png" : "/question_beacon_ru.png"));
            Save(*f.editor);
            // A completed save would have closed the editor, so this shows that the question did
            // not lead to one.
            QVERIFY(f.editor->isVisible());
        }
    }

    // A save that fails half-way leaves nothing of itself: not the beacon,
    // not the cleared users.
    void failedSaveRollsBack()
    {
        BeaconsFixture f;
        const qint64 beacon = f.addVor("TVR", "N56*50.00", "E035*54.00", 9.0, 300);
        const qint64 route = f.addRoute("Route", beacon);
        const qint64 airport = f.addAirport("UUEE", beacon);
        // The trigger makes each update of Points fail. Moving the beacon has to update the route
        // point that uses it, so the save breaks on that step.
        db::Exec(f.db(), "CREATE TRIGGER NoPointsUpdate BEFORE UPDATE ON Points BEGIN SELECT RAISE(ABORT, 'locked'); END");
        f.showEditor(TF_Beacon::Mode::Edit, beacon);
        SetText(*f.editor, "PName", "Moved");
        Child<QLineEdit>(f.editor.get(), "PLAT")->setText("56*51.00");
        Save(*f.editor);

        // Only errors are compared here, because the move also raises the question about the
        // beacon's users.
        QCOMPARE(f.messages.errors(), QStringList{"Error of saving record [RSBN]"});
        QVERIFY(f.editor->isVisible());
        QCOMPARE(f.field(beacon, "LAT").toString(), QString("N56*50.00"));
        QCOMPARE(f.field(beacon, "Name").toString(), QString("TVR name"));
        QCOMPARE(f.usersOf(route, airport), f.untouchedUsers(beacon));
        // The fields bound to the record show the stored beacon again; a
        // retry works once the obstacle is gone.
        QCOMPARE(Text(*f.editor, "PName"), QString("TVR name"));
        // The table is still editing the same record, which is what allows a second Save without
        // opening the editor again.
        QCOMPARE(f.table->state(), BeaconTable::State::Edit);
        db::Exec(f.db(), "DROP TRIGGER NoPointsUpdate");
        f.messages.clear();
        Save(*f.editor);
        QVERIFY(f.messages.errors().isEmpty());
        // The latitude was not entered again, so the field kept 56*51.00 through the failed save,
        // unlike the name, which went back to the stored one.
        QCOMPARE(f.field(beacon, "LAT").toString(), QString("N56*51.00"));
        QCOMPARE(f.usersOf(route, airport), f.clearedUsers());
    }

    // Both ways out must behave alike: the result is Rejected, the table leaves its edit state and
    // the changed name is dropped without a question.
    void closingDiscards_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("title bar") << true;
        QTest::newRow("Cancel") << false;
    }
    void closingDiscards()
    {
        QFETCH(bool, titleBar);
        BeaconsFixture f;
        const qint64 b = f.addVor("TVR", "N56*50.00", "E035*54.00");
        f.showEditor(TF_Beacon::Mode::Edit, b);
        SetText(*f.editor, "PName", "Changed");
        if (titleBar)
            f.editor->close();
        else
            QTest::mouseClick(Child<QPushButton>(f.editor.get(), "BCancel"), Qt::LeftButton);
        QCOMPARE(f.editor->result(), int(QDialog::Rejected));
        QCOMPARE(f.table->state(), BeaconTable::State::Browse);
        QCOMPARE(f.field(b, "Name").toString(), QString("TVR name"));
        QVERIFY(f.messages.messages.isEmpty());
    }

    // Return must move the focus on instead of pressing the dialog's OK button; the editor still
    // being visible at the end proves that nothing was saved on the way.
    void enterWalksTheFields()
    {
        BeaconsFixture f;
        f.showEditor(TF_Beacon::Mode::Add);
        Child<QLineEdit>(f.editor.get(), "PID")->setFocus();
        // Takes the expected stops in order and sends each Return to whatever has the focus at
        // that moment, so one wrong stop also shifts the ones after it.
        const auto walk = [&](const QStringList& order) {
            for (const QString& next : order) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget()->objectName(), next);
            }
        };
        // Valid coordinates let the entry group move on.
        Child<QLineEdit>(f.editor.get(), "PLAT")->setText("55*00.00");
        Child<QLineEdit>(f.editor.get(), "PLON")->setText("037*00.00");
        // The walk ends on the OK button and sends it no Return, since that could set off a save.
        walk({"PName", "PNS", "PLAT", "PEW", "PLON", "PFreq", "BOK"});
        // The walk above does not pass the angle, so the focus is placed there by hand; from the
        // range it returns to the ID.
        Child<QLineEdit>(f.editor.get(), "PAngle")->setFocus();
        walk({"PRange", "PID"});
        ChooseType(*f.editor, true);
        Child<QLineEdit>(f.editor.get(), "PChannel")->setFocus();
        walk({"PID"});  // an RSBN station has no range to go to
        QVERIFY(f.editor->isVisible());
        QVERIFY(f.messages.messages.isEmpty());
        f.editor->reject();
    }
};

// Provides main with a QApplication and runs the slots. The class with Q_OBJECT is declared in
// this source, so its moc output has to be included here, after the class.
QTEST_MAIN(TestBeaconEditor)
#include "tst_beacon.moc"
