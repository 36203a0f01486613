/*
 * Tests the beacon picker together with the search that feeds it. nav::FindBeaconsInRange fills
 * the RSBNSelect table with the beacons in range of a position, and the picker lists that table
 * when it opens, so search() has to run before exec(). The picker is modal: a WhenShown callback
 * registered beforehand acts on the open window and must close it, otherwise exec() never returns.
 * The choice is then read from resultCode(), which holds a beacon's Code or 0 for none.
 * SelectBeaconInRange is tested last as the whole chain in one call.
 */
#include "app/language.h"
#include "app/widgets/datagrid.h"
#include "foundation/phrasebook.h"
#include "nav/beaconsearch.h"
#include "nav/coords.h"
#include "app/widgets/tf_rsbnsel.h"
#include "tests/routes/routesfixture.h"

#include <QPushButton>
#include <QtTest>

using namespace arvel;
using arvel::test::RecordingMessages;
using arvel::test::RoutesFixture;
using arvel::test::WhenShown;

class TestRSBNSel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RoutesFixture> f;
    std::unique_ptr<TF_RSBNSel> picker;
    // Codes of the inserted beacons by ID. value() gives 0 for an ID that was never inserted, and
    // the choosing table relies on this for "no preselection" and "no result".
    QHash<QString, qint64> code;

    DataGrid* grid() { return picker->findChild<DataGrid*>("GM"); }

    // The longitude is fixed, so distance from the search position depends on latitude alone: one
    // minute is about 1.852 km, and 10 minutes give 18.5. The vor flag decides the type word,
    // VORDME when true and RSBN when false.
    qint64 beacon(const QString& id, const QString& lat, bool vor)
    {
        db::Query q(f->db, "INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Range) VALUES (?, ?, ?, 'E037*00.00', ?, 360)");
        q.bind(id).bind(id + " name").bind(lat).bind(vor).exec();
        return q.lastInsertId();
    }

    // The candidates around N55*00.00 E037*00.00: NEAR 18.5 km, MID 37.0,
    // TWIN 37.0 (south, a later Code), FAR 111.1; OUT is beyond its range.
    void search()
    {
        // Stored coordinates are text, while the search works in radians.
        const nav::Position here{nav::StoredCoordToRadians("N55*00.00"), nav::StoredCoordToRadians("E037*00.00")};
        // Checking the count here means that a wrong candidate list fails at the search and not
        // later in the picker.
        QCOMPARE(nav::FindBeaconsInRange(here).candidates, 4);
    }

    QString currentID() { return picker->QM().text("ID"); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<RoutesFixture>();
        // FAR is inserted first and so gets a lower Code than NEAR; a list sorted by Code instead
        // of distance would be noticed.
        code["FAR"] = beacon("FAR", "N56*00.00", false);
        code["MID"] = beacon("MID", "N55*20.00", true);
        code["NEAR"] = beacon("NEAR", "N55*10.00", false);
        code["TWIN"] = beacon("TWIN", "N54*40.00", true);
        // Seven degrees north of the search position, about 778 km, against a range of 360.
        code["OUT"] = beacon("OUT", "N62*00.00", true);
        picker = std::make_unique<TF_RSBNSel>();
    }

    void cleanup()
    {
        // The picker reads the fixture's database, so it is destroyed first.
        picker.reset();
        f.reset();
    }

    void captionsColumnsAndNoCloseBox()
    {
        // Without the window's own hooks only its two drawn words find no control.
        QCOMPARE(ApplyWindowCaptions(picker.get(), "TF_RSBNSel", QString()), (QStringList{"VORDME", "RSBN"}));
        QCOMPARE(picker->windowTitle(), QString("Select beacon"));
        QVERIFY(!(picker->windowFlags() & Qt::WindowCloseButtonHint));
        RowSetModel* model = grid()->gridModel();
        const QStringList titles{"ID", "Name", "Type", "Distance"};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[c]);
    }

    // Nearest first, a tie by Code; drawn with its type word in its colour.
    void listsTheCandidatesNearestFirst()
    {
        search();
        QStringList rows;
        QList<CellStyle> types;
        WhenShown(*picker, [&] {
            RowSetModel* model = grid()->gridModel();
            for (int r = 0; r < model->rowCount(); ++r) {
                // Column 2 is left out because its word is drawn from the cell style and not taken
                // from the model's text; it is collected through styleOf below.
                rows << model->displayText(r, 0) + u' ' + model->displayText(r, 1) + u' ' + model->displayText(r, 3);
                CellContext c;
                c.row = r;
                c.column = 2;
                // Set by hand, as the grid would do when painting, because the selected row uses
                // another text colour.
                c.selected = r == picker->QM().currentRow();
                types << grid()->styleOf(c);
            }
            picker->BCancelClick();
        });
        picker->exec();
        QCOMPARE(rows, (QStringList{"NEAR NEAR name 18.5", "MID MID name 37.0", "TWIN TWIN name 37.0",
                                    "FAR FAR name 111.1"}));
        QCOMPARE(types.size(), 4);
        QCOMPARE(types[0].mark, QString("RSBN"));
        QCOMPARE(types[0].markColor, grid()->palette().color(QPalette::HighlightedText));  // the current row's colour
        QCOMPARE(types[1].mark, QString("VORDME"));
        QCOMPARE(types[1].markColor, QColor(0, 0, 255));
        // FAR is used for the colour of the RSBN word because NEAR, the other beacon of that type,
        // is on the selected row and drawn in the highlight colour.
        QCOMPARE(types[3].markColor, QColor(128, 128, 0));
        // The list must be closed once the picker is, so that the table is not held between
        // openings.
        QVERIFY(!picker->QM().isOpen());
    }

    void typeWordsFollowTheLanguage()
    {
        // The keys are the two drawn words themselves; no control carries them, so the picker has
        // to take them from the language file on its own.
        f->folder.write("test.lng", "[LANGUAGE]\nVORDME=Radiomayak\nRSBN=Stantsiya\n");
        picker->ApplyLanguage("test.lng");
        search();
        QString shown;
        WhenShown(*picker, [&] {
            CellContext c;
            // Row 1 is MID, a VORDME beacon, and row 0 is NEAR, an RSBN one, so both words are
            // covered.
            c.row = 1;
            c.column = 2;
            shown = grid()->styleOf(c).mark;
            c.row = 0;
            shown += u'/' + grid()->styleOf(c).mark;
            picker->BCancelClick();
        });
        picker->exec();
        QCOMPARE(shown, QString("Radiomayak/Stantsiya"));
    }

    // Where the list opens, and what each way out returns.
    void choosing_data()
    {
        QTest::addColumn<QString>("preselected");
        QTest::addColumn<QString>("opensOn");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("result");
        QTest::newRow("no preselection, OK") << "" << "NEAR" << "OK" << "NEAR";
        QTest::newRow("preselected, OK") << "TWIN" << "TWIN" << "OK" << "TWIN";
        // OUT exists in RSBN but is not among the candidates, so the list falls back to its first
        // row, the nearest beacon.
        QTest::newRow("preselection not in range") << "OUT" << "NEAR" << "OK" << "NEAR";
        // The double click lands on MID while FAR is preselected, which shows that the clicked row
        // wins over the one the list opened on.
        QTest::newRow("double click") << "FAR" << "FAR" << "double click" << "MID";
        QTest::newRow("Enter in the grid") << "MID" << "MID" << "Enter" << "MID";
        QTest::newRow("Cancel") << "MID" << "MID" << "Cancel" << "";
        QTest::newRow("Esc") << "MID" << "MID" << "Esc" << "";
    }
    void choosing()
    {
        QFETCH(QString, preselected);
        QFETCH(QString, opensOn);
        QFETCH(QString, action);
        QFETCH(QString, result);
        search();
        // Has to be set before exec(), since the picker uses it when the list opens.
        picker->setPreselection(code.value(preselected));
        QString openedOn;
        WhenShown(*picker, [&] {
            openedOn = currentID();
            if (action == "OK") {
                QTest::mouseClick(picker->findChild<QPushButton*>("BOK"), Qt::LeftButton);
            } else if (action == "double click") {
                // Row 1 is MID. visualRect is in viewport coordinates, so the click goes to the
                // viewport and not to the grid.
                const QRect cell = grid()->visualRect(grid()->model()->index(1, 1));
                QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
            } else if (action == "Enter") {
                QTest::keyClick(grid(), Qt::Key_Return);
            } else if (action == "Cancel") {
                QTest::mouseClick(picker->findChild<QPushButton*>("BCancel"), Qt::LeftButton);
            } else {
                QTest::keyClick(grid(), Qt::Key_Escape);
            }
        });
        picker->exec();
        QCOMPARE(openedOn, opensOn);
        // Cancel and Esc must give 0 even though MID was preselected, so a caller can tell them
        // from a choice.
        QCOMPARE(picker->resultCode(), code.value(result));
        QVERIFY(!picker->isVisible());

        // The next opening forgets the result until something is chosen.
        WhenShown(*picker, [&] {
            // Checked while the picker is open: the old result is dropped at opening, so a caller
            // must read it before the next exec().
            QCOMPARE(picker->resultCode(), 0);
            picker->BCancelClick();
        });
        picker->exec();
    }

    void listThatCannotOpenIsReported()
    {
        search();
        // Renamed after the search, so that the search succeeds and the failure comes from opening
        // the list.
        db::Exec(f->db, "ALTER TABLE RSBNSelect RENAME TO Gone");
        RecordingMessages messages;
        WhenShown(*picker, [&] { picker->BOKClick(); });
        picker->exec();
        QCOMPARE(messages.errors(), QStringList{"Error of query opening [RSBNSel]"});
        QCOMPARE(messages.messages.front().owner, picker.get());
        QCOMPARE(picker->resultCode(), 0);
    }

    // The whole step a caller runs: search, "not found", picker.
    void selectBeaconInRange_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<bool>("breakSearch");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<bool>("pickerShown");
        QTest::newRow("candidates") << "N55*00.00" << false << "" << true;
        // The latitude is far south of each beacon, so the search succeeds with no candidates.
        // That is reported with the phrase the caller passes in, and the picker is not opened.
        QTest::newRow("none in range") << "S80*00.00" << false << "RSBN is not found within range" << false;
        QTest::newRow("search fails") << "N55*00.00" << true << "Error of clearing [RSBNSelect]" << false;
    }
    void selectBeaconInRange()
    {
        QFETCH(QString, lat);
        QFETCH(bool, breakSearch);
        QFETCH(QString, messages);
        QFETCH(bool, pickerShown);
        if (breakSearch) {
            search();  // a trigger on deletes speaks only when there are rows
            // Has to follow the search above, which itself clears the table before filling it.
            db::Exec(f->db, "CREATE TRIGGER NoClear BEFORE DELETE ON RSBNSelect BEGIN SELECT RAISE(ABORT, 'x'); END");
        }
        RecordingMessages recorded;
        QWidget owner;
        bool shown = false;
        WhenShown(*picker, [&] {
            shown = true;
            picker->BOKClick();
        });
        // MID is passed as the preselection. It is not the nearest beacon, so getting it back
        // after a plain OK proves that the preselection reached the picker.
        const qint64 chosen = SelectBeaconInRange(&owner, *picker, lat, "E037*00.00", code["MID"],
                                                  phrase::RSBNIsNotFoundWithinRange);
        QCOMPARE(recorded.errors().join('|'), messages);
        // front() needs at least one message, so the owner is checked only in the rows that expect
        // one.
        if (!messages.isEmpty())
            QCOMPARE(recorded.messages.front().owner, &owner);
        QCOMPARE(shown, pickerShown);
        QCOMPARE(chosen, pickerShown ? code["MID"] : 0);
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, saves the picker for a look
    // by eye, in the language file named by ARVEL_SCREENSHOT_LANGUAGE when set.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        const QString language = qEnvironmentVariable("ARVEL_SCREENSHOT_LANGUAGE");
        // Keeps pictures in different languages apart: a file named ru.lng gives rsbnsel_ru.png.
        const QString suffix = language.isEmpty() ? QString() : QStringLiteral("_") + QFileInfo(language).baseName();
        if (!language.isEmpty()) {
            QFile file(language);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Copied into the fixture's folder because ApplyLanguage is given a bare file name, as
            // in typeWordsFollowTheLanguage.
            f->folder.write("shot.lng", file.readAll());
            picker->ApplyLanguage("shot.lng");
        }
        db::Exec(f->db, "UPDATE RSBN SET Name = 'Moscow Sheremetyevo beacon' WHERE ID = 'MID'");
        search();
        picker->setPreselection(code["MID"]);
        WhenShown(*picker, [&] {
            QTest::qWait(50);
            QVERIFY(picker->grab().save(dir + "/rsbnsel" + suffix + ".png"));
            picker->BCancelClick();
        });
        picker->exec();
    }
};

QTEST_MAIN(TestRSBNSel)
#include "tst_rsbnsel.moc"
