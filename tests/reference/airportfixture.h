#pragma once

// The points fixture with the airport windows over it: the airport window,
// the runway editor, the MO points windows, Calculating MO, and the pickers
// they use, wired as the program wires them.

#include "app/language.h"
#include "reference/airportdata.h"
#include "reference/tf_ap.h"
#include "reference/tf_goready.h"
#include "reference/tf_gop.h"
#include "reference/tf_gopunkts.h"
#include "reference/tf_vpp.h"
#include "app/widgets/tf_ppmsel.h"
#include "app/widgets/tf_rsbnsel.h"
#include "tests/reference/pointsfixture.h"
#include "tests/support/airportrows.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace arvel::test {

struct AirportFixture : PointsFixture, AirportRows
{
    RunwaysList runways;
    MOPointsList moPoints;
    std::unique_ptr<TF_VPP> runwayEditor;
    std::unique_ptr<TF_GOP> moEditor;
    std::unique_ptr<TF_PPMSel> pointPicker;
    std::unique_ptr<TF_RSBNSel> beaconPicker;
    std::unique_ptr<TF_GOPunkts> moWindow;
    std::unique_ptr<TF_AP> airportWindow;
    std::unique_ptr<TF_GOReady> moCalculation;

    AirportFixture()
    {
        runwayEditor = std::make_unique<TF_VPP>(runways);
        moEditor = std::make_unique<TF_GOP>(moPoints);
        pointPicker = std::make_unique<TF_PPMSel>();
        beaconPicker = std::make_unique<TF_RSBNSel>();
        moWindow = std::make_unique<TF_GOPunkts>(*points, moPoints, *moEditor, *pointPicker);
        airportWindow = std::make_unique<TF_AP>(*points, runways, *runwayEditor, *moWindow, *beaconPicker);
        moCalculation = std::make_unique<TF_GOReady>(*points, *airportWindow);
    }

    ~AirportFixture()
    {
        moCalculation.reset();
        airportWindow.reset();
        moWindow.reset();
        beaconPicker.reset();
        pointPicker.reset();
        moEditor.reset();
        runwayEditor.reset();
    }

    using AirportRows::count;
    using AirportRows::db;

    // Shows `w` without a modal loop and waits until it is active.
    static void show(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    // The points list open on `airport` and the airport window shown on it.
    void showAirport(qint64 airport)
    {
        points->open();
        QVERIFY(points->locate(airport));
        show(airportWindow.get());
    }

    template <class W = QLineEdit>
    static W* in(QWidget* window, const char* name)
    {
        return Child<W>(window, name);
    }

    static void click(QWidget* window, const char* button)
    {
        QTest::mouseClick(Child<QPushButton>(window, button), Qt::LeftButton);
    }

    // Replaces a field's text as the user would: select all, type.
    static void type(QWidget* window, const char* field, const QString& text)
    {
        auto* edit = Child<QLineEdit>(window, field);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    // With a language file named by ARVEL_SCREENSHOT_LANGUAGE, copies it into
    // the program folder and applies it to every window; returns the suffix
    // of the screenshots' file names ("" or "_ru").
    QString screenshotLanguage()
    {
        const QString language = qEnvironmentVariable("ARVEL_SCREENSHOT_LANGUAGE");
        if (language.isEmpty())
            return {};
        QFile file(language);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        folder.write("shot.lng", file.readAll());
        CurrentSettings().Language = "shot.lng";
        ApplyLanguageToAllWindows("shot.lng");
        return QStringLiteral("_") + QFileInfo(language).baseName();
    }
};

}  // namespace arvel::test
