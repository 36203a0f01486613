#pragma once

// A program folder with a database, a declination table and the points list,
// the point editor and the points window over them, for the tests of the
// points windows.

#include "db/database.h"
#include "db/sql.h"
#include "foundation/settings.h"
#include "nav/magdec.h"
#include "app/widgets/pointsdata.h"
#include "reference/tf_ppm.h"
#include "reference/tf_punkts.h"
#include "tests/support/testsupport.h"
#include "tests/support/widgettesting.h"

#include <QApplication>
#include <QtTest>

#include <initializer_list>
#include <memory>

namespace arvel::test {

// Declination of the test table at a longitude column: column * 64 cells of
// 360/65536 degree, so E037 gives 13.0 and E038 13.4, east of Greenwich to
// E059; 0 elsewhere, so that the table stays near enough to the real field
// to be taken as a declination table.
inline qint16 TestDeclinationCell(int column, int)
{
    return qint16(column < 60 ? column * 64 : 0);
}

struct PointsFixture
{
    TempProgramFolder folder;
    RecordingMessages messages;
    std::unique_ptr<PointsList> points;
    std::unique_ptr<TF_PPM> editor;
    std::unique_ptr<TF_Punkts> window;

    PointsFixture()
    {
        folder.openDatabase();
        CurrentSettings().FSPath = folder.path() + QStringLiteral("fs\\");
        const QString table = nav::MagDecTablePath(CurrentSettings().FSPath);
        QDir().mkpath(QFileInfo(table).absolutePath());
        WriteMagDecTable(table, TestDeclinationCell);
        points = std::make_unique<PointsList>();
        editor = std::make_unique<TF_PPM>(*points);
        window = std::make_unique<TF_Punkts>(*points, *editor);
    }

    ~PointsFixture()
    {
        window.reset();
        editor.reset();
        points.reset();
    }

    static QSqlDatabase db() { return db::Connection(); }

    static qint64 addPoint(const QString& id, const QString& type, const QString& lat, const QString& lon,
                           double ms = 0, bool fhms = false, const QString& name = {})
    {
        PointRecord p;
        p.id = id;
        p.type = type;
        p.name = name.isEmpty() ? id + QStringLiteral(" name") : name;
        p.lat = lat;
        p.lon = lon;
        p.ms = ms;
        p.fhms = fhms;
        return InsertPoint(db(), p);
    }

    // A calculated route through the given points, in order.
    static qint64 addRoute(const QString& name, std::initializer_list<qint64> punkts, bool calculated = true)
    {
        db::Query r(db(), QStringLiteral("INSERT INTO Routes (Name, FCalc) VALUES (?, ?)"));
        r.bind(name).bind(calculated ? 1 : 0).exec();
        const qint64 route = r.lastInsertId();
        int number = 0;
        for (qint64 punkt : punkts) {
            db::Exec(db(), QStringLiteral("INSERT INTO Points (Route, Number, Punkt) VALUES (%1, %2, %3)")
                               .arg(route)
                               .arg(++number)
                               .arg(punkt));
        }
        return route;
    }

    static qint64 addRunway(qint64 airport, const QString& runway)
    {
        db::Query q(db(), QStringLiteral("INSERT INTO Runways (AP, Runway, FT, TFHMS) VALUES (?, ?, 0, 0)"));
        q.bind(airport).bind(runway).exec();
        return q.lastInsertId();
    }

    static qint64 count(const QString& sql) { return db::Scalar(db(), sql).toLongLong(); }

    static bool calculated(qint64 route)
    {
        return db::Scalar(db(), QStringLiteral("SELECT FCalc FROM Routes WHERE Code = %1").arg(route)).toLongLong()
            != 0;
    }

    static QVariant field(qint64 code, const QString& field)
    {
        return db::Scalar(db(), QStringLiteral("SELECT %1 FROM Punkts WHERE Code = %2").arg(field).arg(code));
    }

    void showWindow()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Opens the editor as the points window would, without a modal loop.
    void showEditor(TF_PPM::Mode mode)
    {
        editor->setMode(mode);
        editor->show();
        QApplication::setActiveWindow(editor.get());
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    }
};

}  // namespace arvel::test
