// The flight log: what the program hands to pp.fr3, the pages the shipped
// template gives, the PDF arvel-tool print-log writes, and its failures.

#include "foundation/displayformat.h"
#include "foundation/settings.h"
#include "nav/routereport.h"
#include "report/flightlog.h"
#include "report/reportpainter.h"
#include "tests/report/flightlogfixture.h"
#include "tests/report/reporttesting.h"

#include <QRegularExpression>
#include <QtTest>

using namespace arvel;
using namespace arvel::report;
using test::FlightLogFixture;
using test::RunTool;
using test::TextAtOrEmpty;
using test::ToolRun;

namespace {

// Where the shipped template puts things (mm from the paper's corner).
constexpr double kTableLeft = 15;
constexpr double kFirstRowTop = 7 + 14 + 8.3;
constexpr double kRowHeight = 8.4;

enum Line { Upper, Lower, Middle };

struct Cell
{
    double x;   // inside the column, from the table's left edge
    Line line;
};

// The cells of a route point row in the order Expected() lists their texts.
const QList<Cell> kCells = {
    {3, Middle},  {24, Upper},  {9, Lower},   {41, Upper},  {57, Lower},  {59, Upper},  {81, Lower},
    {87, Middle}, {95, Upper},  {112, Lower}, {120, Upper}, {126, Lower}, {128, Upper}, {142, Lower},
    {144, Upper}, {158, Lower}, {184, Upper}, {162, Lower}, {169, Lower}, {190, Lower}, {209, Upper},
    {223, Lower}, {229, Middle}, {236, Upper}, {250, Lower}, {253, Upper}, {267, Lower}, {272, Middle},
};

QString Num(const QVariant& v, const QString& format, bool hideZeros = true, const QString& separator = ".")
{
    if (v.isNull() || (hideZeros && v.toDouble() == 0))
        return {};
    return FormatNumber(v.toDouble(), format, separator);
}

// Every cell of route point `number` as the layout prints it, from the file.
QStringList Expected(const QSqlDatabase& db, qint64 route, int number, double totalDistance)
{
    db::Query q(db, QStringLiteral(
        "SELECT p.*, k.ID AS KID, k.Name AS KName, k.Type, k.Freq AS KFreq, k.LAT, k.LON, k.MS, "
        "b.ID AS BID, b.Name AS BName, b.FVOR, b.Freq AS BFreq, b.Channel "
        "FROM Points p JOIN Punkts k ON p.Punkt = k.Code LEFT JOIN RSBN b ON p.RSBN = b.Code "
        "WHERE p.Route = %1 AND p.Number = %2").arg(route).arg(number));
    q.exec();
    if (!q.next())
        return {};
    const auto v = [&](const char* f) { return q.value(QLatin1String(f)); };
    const QString freq = v("KFreq").toString();
    const bool vor = v("FVOR").toLongLong() != 0;
    return {
        QString::number(number),
        v("KID").toString(),
        v("KName").toString(),
        u' ' + v("Type").toString(),
        freq.isEmpty() ? QString() : Num(QString(freq).replace(u',', u'.').toDouble(), "%g", true, ","),
        u' ' + v("LAT").toString(),
        v("LON").toString(),
        Num(v("MS"), "#0.0", false),
        Num(v("OZMPU_V"), "#000.0"),
        Num(v("OZMPU_P"), "#000.0"),
        v("S").isNull() ? QString() : Num(std::abs(v("S").toDouble()), "#0.0"),
        Num(v("LUR"), "%g"),
        Num(v("P_V"), "#0.0"),
        Num(v("P_P"), "#0.0"),
        Num(v("MPU"), "#000.0"),
        Num(v("IPU"), "#000.0"),
        v("BID").toString(),
        v("BID").isNull() || vor ? QString() : Num(v("Channel"), "%g"),
        v("BID").isNull() || !vor ? QString() : Num(v("BFreq"), "%2.3f"),
        v("BName").toString(),
        Num(v("Sm"), "#0.0"),
        Num(v("Zm"), "#0.0"),
        Num(v("UKm"), "#000.0"),
        Num(v("Am"), "#0.0"),
        Num(v("Dm"), "#0.0"),
        Num(v("Sp"), "#0.0", false),
        v("Sp").isNull() ? QString() : Num(totalDistance - v("Sp").toDouble(), "#0.0", false),
        QString::number(number),
    };
}

QStringList Printed(const DocPage& page, int row)
{
    QStringList out;
    const double top = kFirstRowTop + row * kRowHeight;
    for (const Cell& c : kCells) {
        const double y = top + (c.line == Upper ? 2.1 : c.line == Lower ? 6.3 : 4.2);
        out << TextAtOrEmpty(page, kTableLeft + c.x, y);
    }
    return out;
}

// The text items inside the box of an airport (left: x 0..136, right: 140..276).
QStringList BoxTexts(const DocPage& page, bool right)
{
    QStringList out;
    const double x0 = kTableLeft + (right ? 140 : 0);
    for (const DocItem& item : page.items) {
        if (item.kind == DocItem::Kind::Text && item.rect.left() >= x0 && item.rect.right() <= x0 + 136.5
            && item.rect.top() > kFirstRowTop + 5 * kRowHeight)
            out << item.text;
    }
    return out;
}

// Every text of every page, sorted: what a layout prints, wherever it puts it.
QStringList AllTexts(const Document& doc)
{
    QStringList out;
    for (const DocPage& page : doc.pages)
        out << test::Texts(page);
    out.sort();
    return out;
}

// The fixture's route made 45 points long (KORD, then KU, DB, BUBIS in turn,
// ULLI) and calculated: three pages of flight log.
void LongRoute(FlightLogFixture& f)
{
    db::Exec(f.db, QStringLiteral("DELETE FROM Points WHERE Route = %1").arg(f.route));
    const QStringList order = {"KU", "DB", "BUBIS"};
    constexpr int kPoints = 45;
    for (int n = 1; n <= kPoints; ++n) {
        const QString id = n == 1 ? "KORD" : n == kPoints ? "ULLI" : order[n % 3];
        db::Exec(f.db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt) VALUES (%1, %2, %3)")
                           .arg(f.route).arg(n).arg(f.punkt[id]));
    }
    test::RecordingMessages messages;
    QVERIFY(nav::CalculateRoute(f.route));
}

double RouteDistance(const QSqlDatabase& db, qint64 route)
{
    return db::Scalar(db, QStringLiteral("SELECT S FROM Routes WHERE Code = %1").arg(route)).toDouble();
}

}  // namespace

class TestFlightLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void datasetsAndVariables()
    {
        FlightLogFixture f;
        const std::optional<nav::RouteReport> route = nav::ReadRouteReport(f.db, f.route);
        QVERIFY(route);
        const ReportData data = FlightLogData(f.db, *route);
        QCOMPARE(data.variable("Name").toString(), QStringLiteral("KORD - ULLI"));
        QCOMPARE(data.variable("FL").toLongLong(), 10100);
        QCOMPARE(data.variable("SO").toDouble(), RouteDistance(f.db, f.route));
        QCOMPARE(data.variable("VName").toString(), QStringLiteral("KORD  Chicago O'Hare"));
        QCOMPARE(data.variable("VH").toDouble(), 622.0);
        QCOMPARE(data.variable("VFLPer").toLongLong(), 1800);
        QCOMPARE(data.variable("VRSBN").toString(), QStringLiteral("MOS Moskva 114.5"));
        // Nothing stored: 0, and an airport without a beacon gives two blanks.
        QCOMPARE(data.variable("PName").toString(), QStringLiteral("ULLI  Pulkovo"));
        QCOMPARE(data.variable("PH").toDouble(), 0.0);
        QCOMPARE(data.variable("PATIS").toDouble(), 0.0);
        QCOMPARE(data.variable("PHPer").toLongLong(), 0);
        QCOMPARE(data.variable("PRSBN").toString(), QStringLiteral("  "));
        QCOMPARE(data.variable("LLUR").toString(), QStringLiteral("LPT"));
        QCOMPARE(data.variable("InchHg").toString(), QStringLiteral("\" Hg"));
        for (const FlightLogLabel& label : FlightLogLabels())
            QVERIFY2(data.hasVariable(QLatin1String(label.variable)), label.variable);

        const Dataset* points = data.dataset("FRDB1");
        QCOMPARE(points->rowCount(), 5);
        QCOMPARE(points->value(1, points->fieldIndex("Punkts.Freq")), QVariant(449.0));
        QCOMPARE(points->value(2, points->fieldIndex("Punkts.Freq")), QVariant(375.5));
        QCOMPARE(points->value(0, points->fieldIndex("RSBN.ID")).toString(), QStringLiteral("SPB"));
        QCOMPARE(points->value(1, points->fieldIndex("Channel")).toLongLong(), 12);
        QVERIFY(points->value(2, points->fieldIndex("RSBN.FVOR")).isNull());
        QCOMPARE(points->value(0, points->fieldIndex("FBeacon")).toBool(), true);
        QCOMPARE(points->value(2, points->fieldIndex("FBeacon")).toBool(), false);
        // Runways by key, as the airport window lists them.
        const Dataset* dep = data.dataset("FRDB2");
        QCOMPARE(dep->rowCount(), 2);
        QCOMPARE(dep->value(0, dep->fieldIndex("Runway")).toString(), QStringLiteral("24"));
        QCOMPARE(dep->value(1, dep->fieldIndex("Runway")).toString(), QStringLiteral("06"));
        QCOMPARE(data.dataset("FRDB3")->rowCount(), 1);
    }

    // Every cell of every route point row as the layout says.
    void routePointRows()
    {
        FlightLogFixture f;
        const FlightLogPrinting printing = PrepareFlightLog(f.db, f.route, FlightLogTemplatePath());
        QVERIFY2(printing.report, qPrintable(printing.message + u' ' + printing.reason));
        const Document& doc = printing.report->document;
        // The log, then the route map page: the map as a picture of its own.
        QCOMPARE(doc.pages.size(), std::size_t(2));
        QVERIFY(std::any_of(doc.pages[1].items.begin(), doc.pages[1].items.end(),
                            [](const DocItem& i) { return i.kind == DocItem::Kind::Picture && i.painting; }));
        QCOMPARE(doc.page.paperSize(), QSizeF(297, 210));
        const double total = RouteDistance(f.db, f.route);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(Printed(doc.pages[0], row), Expected(f.db, f.route, row + 1, total));

        const DocPage& page = doc.pages[0];
        // Heading: name, distance, fork and flight level ("%g" with ",").
        QCOMPARE(TextAtOrEmpty(page, kTableLeft + 20, 10), QStringLiteral("KORD - ULLI (KORD - ULLI)"));
        QCOMPARE(TextAtOrEmpty(page, kTableLeft + 36, 17), FormatNumber(total, "#0.0", "."));
        QCOMPARE(TextAtOrEmpty(page, kTableLeft + 141, 17), QStringLiteral("10100"));
        // Hand-entered declination: a star in the corner of the first point's MD cell only.
        int stars = 0;
        for (const DocItem& item : page.items)
            stars += item.kind == DocItem::Kind::Text && item.text == QLatin1String("*");
        QCOMPARE(stars, 1);
        QVERIFY(test::TextAt(page, kTableLeft + 92.5, kFirstRowTop + 1));
        // A zero stored value is hidden (the first point's Pv), the distance flown shown.
        QCOMPARE(db::Scalar(f.db, QStringLiteral("SELECT P_V FROM Points WHERE Route = %1 AND Number = 1").arg(f.route)).toDouble(), 0.0);
        QCOMPARE(TextAtOrEmpty(page, kTableLeft + 128, kFirstRowTop + 2.1), QString());
        QCOMPARE(TextAtOrEmpty(page, kTableLeft + 253, kFirstRowTop + 2.1), QStringLiteral("0.0"));
        // The stored length is negative; its magnitude is printed.
        QVERIFY(db::Scalar(f.db, QStringLiteral("SELECT S FROM Points WHERE Route = %1 AND Number = 1").arg(f.route)).toDouble() < 0);
    }

    void airportBlocks()
    {
        FlightLogFixture f;
        const FlightLogPrinting printing = PrepareFlightLog(f.db, f.route, FlightLogTemplatePath());
        QVERIFY(printing.report);
        const DocPage& page = printing.report->document.pages[0];
        QCOMPARE(BoxTexts(page, false),
                 (QStringList{"Dep. airport", "KORD  Chicago O'Hare", "H a/p", "189.6", "m", "16.1", "mm Hg",
                              "Transition FL", "1800", "622.0", "ft", "21.5", "mBar", "Transition H", "900", "ATIS",
                              "128.30", "MHz", "VORDME/RSBN", "MOS Moskva 114.5",
                              "Runway", "Frequency", "DPRM", "BPRM", "Mag. course", "ILS", "VORDME/RSBN correction",
                              "IZPU", "Zm", "Sm",
                              "24", "385,5", "190", "243", "109.10", "12.3", "-4.5",
                              "06", "63"}));
        // Nothing stored for the destination: blanks, its two-blank beacon text, one runway.
        QCOMPARE(BoxTexts(page, true),
                 (QStringList{"Dest. airport", "ULLI  Pulkovo", "H a/p", "m", "mm Hg", "Transition FL", "ft", "mBar",
                              "Transition H", "ATIS", "MHz", "VORDME/RSBN", "  ",
                              "Runway", "Frequency", "DPRM", "BPRM", "Mag. course", "ILS", "VORDME/RSBN correction",
                              "IZPU", "Zm", "Sm",
                              "10L", "94"}));
        const std::optional<DocItem> name = test::TextAt(page, kTableLeft + 40, kFirstRowTop + 5 * kRowHeight + 5);
        QVERIFY(name && name->font.bold() && name->font.underline());
    }

    // The labels come from section REPORT of the language file, as they are.
    void languageFile()
    {
        FlightLogFixture f;
        f.folder.write("ru.lng", QStringLiteral("[REPORT]\r\nRoute=Маршрут\r\nDepAirport=Аэродром вылета\r\n"
                                                "Point=L'point\r\n").toUtf8());
        CurrentSettings().Language = QStringLiteral("ru.lng");
        const FlightLogPrinting printing = PrepareFlightLog(f.db, f.route, FlightLogTemplatePath());
        QVERIFY(printing.report);
        const QStringList texts = test::Texts(printing.report->document.pages[0]);
        QVERIFY(texts.contains(QStringLiteral("Маршрут")));
        QVERIFY(texts.contains(QStringLiteral("Аэродром вылета")));
        QVERIFY(texts.contains(QStringLiteral("L'point")));
        QVERIFY(texts.contains(QStringLiteral("Dest. airport")));
    }

    // arvel-tool print-log: the PDF holds every printed value, on A4
    // landscape with the left and top margins of the layout.
    void printLogPdf()
    {
        if (!test::HavePoppler())
            QSKIP("pdftotext / pdfinfo (poppler-utils) not installed");
        FlightLogFixture f;
        const FlightLogPrinting printing = PrepareFlightLog(f.db, f.route, FlightLogTemplatePath());
        QVERIFY(printing.report);
        QStringList printed;
        for (const DocItem& item : printing.report->document.pages[0].items) {
            if (item.kind == DocItem::Kind::Text && !item.text.trimmed().isEmpty())
                printed << item.text.trimmed();
        }
        const double total = RouteDistance(f.db, f.route);
        QStringList expected;
        for (int n = 1; n <= 5; ++n)
            expected << Expected(f.db, f.route, n, total);
        for (const QString& value : std::as_const(expected))
            QVERIFY2(value.isEmpty() || printed.contains(value.trimmed()), qPrintable(value));
        QStringList ids;
        db::Query q(f.db, QStringLiteral("SELECT Punkts.ID FROM Points INNER JOIN Punkts ON Points.Punkt = Punkts.Code "
                                         "WHERE Route = ? ORDER BY Number"));
        q.bind(f.route).exec();
        while (q.next())
            ids << q.text("ID");
        const auto& mapItems = printing.report->document.pages[1].items;
        const auto band = std::find_if(mapItems.begin(), mapItems.end(),
                                       [](const DocItem& i) { return i.kind == DocItem::Kind::Picture; });
        QVERIFY(band != mapItems.end());
        const QRectF bandPt(band->rect.x() / 25.4 * 72, band->rect.y() / 25.4 * 72, band->rect.width() / 25.4 * 72,
                            band->rect.height() / 25.4 * 72);
        f.db = QSqlDatabase();
        db::CloseConnection();

        const QString pdf = f.folder.file("log.pdf");
        const ToolRun r = RunTool({"--dir", f.folder.path(), "print-log", QString::number(f.route), pdf});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("written %1 (2 pages)\n").arg(pdf));
        QVERIFY(!r.err.contains(QLatin1String("error")));
        QCOMPARE(test::PdfPageSize(pdf), QStringLiteral("842 x 595 pts (A4)"));
        // Wrapped headings come back with a line break between their words.
        const QString text = test::PdfText(pdf).simplified();
        for (const QString& value : std::as_const(printed))
            QVERIFY2(text.contains(value.simplified()), qPrintable(value));
        // The first word stands at the left and top margins (15 and 7 mm, in points).
        const QString boxes = test::RunPoppler("pdftotext", {"-bbox", pdf, "-"});
        const QRegularExpressionMatch m = QRegularExpression(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>Route</word>").match(boxes);
        QVERIFY(m.hasMatch());
        QVERIFY2(std::abs(m.captured(1).toDouble() - 15.5 / 25.4 * 72) < 1.5, qPrintable(m.captured(1)));
        QVERIFY2(m.captured(2).toDouble() > 7 / 25.4 * 72 && m.captured(2).toDouble() < 13 / 25.4 * 72,
                 qPrintable(m.captured(2)));
        // The route map page: every point's ID is real text of a label's
        // size, drawn inside the map's band.
        const QString mapBoxes = test::RunPoppler("pdftotext", {"-bbox", "-f", "2", "-l", "2", pdf, "-"});
        for (const QString& id : std::as_const(ids)) {
            bool onTheMap = false;
            QRegularExpressionMatchIterator words = QRegularExpression(
                QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">%1</word>")
                    .arg(QRegularExpression::escape(id))).globalMatch(mapBoxes);
            while (words.hasNext()) {
                const QRegularExpressionMatch w = words.next();
                const QRectF box(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                 QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()));
                onTheMap = onTheMap || (bandPt.contains(box) && box.height() < 4 / 25.4 * 72);
            }
            QVERIFY2(onTheMap, qPrintable(id));
        }
    }

    // A template edited by hand: a column moved, a font changed.
    void editedTemplate()
    {
        FlightLogFixture f;
        QString t = f.templateText();
        // The MD column to x 60, the point identifiers in a serif font of 12 points.
        const QString md = QStringLiteral("<text x=\"82\" y=\"0\" width=\"11\" height=\"8.4\" style=\"cell\"");
        QVERIFY(t.contains(md));
        t.replace(md, QStringLiteral("<text x=\"60\" y=\"0\" width=\"11\" height=\"8.4\" style=\"cell\""));
        const QString id = QStringLiteral("size=\"9\" bold=\"true\" align=\"center\">[FRDB1.Punkts.ID]");
        QVERIFY(t.contains(id));
        t.replace(id, QStringLiteral("font=\"DejaVu Serif\" size=\"12\" bold=\"true\" align=\"center\">[FRDB1.Punkts.ID]"));
        f.setTemplateText(t);
        const FlightLogPrinting printing = PrepareFlightLog(f.db, f.route, FlightLogTemplatePath());
        QVERIFY(printing.report);
        const DocPage& page = printing.report->document.pages[0];
        QList<double> msAt;  // the first point's declination
        for (const DocItem& item : page.items) {
            if (item.kind == DocItem::Kind::Text && item.text == QLatin1String("10.0") && item.rect.top() < kFirstRowTop + 1)
                msAt << item.rect.left();
        }
        QCOMPARE(msAt, QList<double>{kTableLeft + 60 + 0.5});
        const std::optional<DocItem> ident = test::TextAt(page, kTableLeft + 24, kFirstRowTop + 2.1);
        QVERIFY(ident);
        QCOMPARE(ident->text, QStringLiteral("KORD"));
        QCOMPARE(ident->font.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(ident->font.pixelSize(), qRound(12 * 25.4 / 72 * kUnitsPerMm));

        if (QStandardPaths::findExecutable("pdffonts").isEmpty())
            return;
        const QString pdf = f.folder.file("edited.pdf");
        WritePdf(printing.report->document, pdf);
        QVERIFY(test::RunPoppler("pdffonts", {pdf}).contains(QLatin1String("Serif")));
    }

    // On a portrait page the whole log is reduced to the page's width: every
    // text printed in landscape is printed, and nothing reaches past the right
    // margin, on the pages and in the PDF.
    void portraitPage()
    {
        FlightLogFixture f;
        FlightLogPrinting printing = PrepareFlightLog(f.db, f.route, FlightLogTemplatePath());
        QVERIFY(printing.report);
        PreparedReport& r = *printing.report;
        QCOMPARE(r.document.scale, 1.0);
        const QStringList landscape = AllTexts(r.document);
        r.reportTemplate.page.orientation = QPageLayout::Portrait;
        r.document = PrepareReport(r.reportTemplate, r.data);
        // 190 mm between the margins for the 277 mm the template fills.
        QVERIFY2(std::abs(r.document.scale - 190.0 / 277) < 1e-9, qPrintable(QString::number(r.document.scale)));
        QCOMPARE(AllTexts(r.document), landscape);
        constexpr double kRightMargin = 210 - 5;
        for (const DocPage& page : r.document.pages) {
            for (const DocItem& item : page.items) {
                const double right = item.kind == DocItem::Kind::Line ? std::max(item.line.x1(), item.line.x2())
                                                                      : item.rect.right();
                QVERIFY2(right <= kRightMargin + 1e-6, qPrintable(item.text + u' ' + QString::number(right)));
            }
        }
        if (!test::HavePoppler())
            QSKIP("pdftotext / pdfinfo (poppler-utils) not installed");
        const QString pdf = f.folder.file("portrait.pdf");
        WritePdf(r.document, pdf);
        QCOMPARE(test::PdfPageSize(pdf), QStringLiteral("595 x 842 pts (A4)"));
        const QString boxes = test::RunPoppler("pdftotext", {"-bbox", pdf, "-"});
        const QRegularExpression word("<word xMin=\"[\\d.]+\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>");
        QStringList words;
        for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
            words << m.captured(2);
            QVERIFY2(m.captured(1).toDouble() <= kRightMargin / 25.4 * 72 + 0.5, qPrintable(m.captured(2)));
        }
        // The columns right of MPU / IPU: the leg beacon, its Sm / Zm, the distances and the last N.
        for (const char* w : {"IPU", "Sankt-Peterburg", "Sm", "Zm", "rem", "Pulkovo"})
            QVERIFY2(words.contains(QLatin1String(w)), w);
    }

    // The column headings stand at the top of every page the route points
    // continue on: below the title on the first page, at the top margin on
    // the others.
    void headingsOnEveryPage()
    {
        FlightLogFixture f(false);
        LongRoute(f);
        const FlightLogPrinting printing = PrepareFlightLog(f.db, f.route, FlightLogTemplatePath());
        QVERIFY(printing.report);
        const Document& doc = printing.report->document;
        // The last page is the route map's own.
        QVERIFY(doc.pages.size() >= 4);
        for (std::size_t p = 0; p + 1 < doc.pages.size(); ++p) {
            const double top = p == 0 ? 7 + 14 : 7;
            QCOMPARE(TextAtOrEmpty(doc.pages[p], kTableLeft + 24, top + 4), QStringLiteral("Point"));
            QCOMPARE(TextAtOrEmpty(doc.pages[p], kTableLeft + 150, top + 2), QStringLiteral("MPU"));
            QCOMPARE(TextAtOrEmpty(doc.pages[p], kTableLeft + 150, top + 6), QStringLiteral("IPU"));
        }
        // The first row of page 2 stands right below its headings.
        QCOMPARE(TextAtOrEmpty(doc.pages[1], kTableLeft + 3, 7 + 8.3 + 4.2), QStringLiteral("21"));
    }

    // Not a check: with ARVEL_SCREENSHOT_DIR set, writes the flight log of a
    // long route on A4 landscape and portrait, in English and with the
    // shipped Russian file, for a look by eye (pdftoppm makes pictures).
    void pdfsForALook()
    {
        const QString shots = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("ARVEL_SCREENSHOT_DIR is not set");
        for (const QString& language : {QString(), QStringLiteral("ru.lng")}) {
            FlightLogFixture f(false);
            QFile shipped(QStringLiteral(ARVEL_RESOURCES_DIR "/ru.lng"));
            QVERIFY(shipped.open(QIODevice::ReadOnly));
            f.folder.write("ru.lng", shipped.readAll());
            CurrentSettings().Language = language;
            LongRoute(f);
            FlightLogPrinting printing = PrepareFlightLog(f.db, f.route, FlightLogTemplatePath());
            QVERIFY(printing.report);
            PreparedReport& r = *printing.report;
            const QString suffix = language.isEmpty() ? QString() : QStringLiteral("_ru");
            WritePdf(r.document, shots + QStringLiteral("/flightlog_landscape%1.pdf").arg(suffix));
            r.reportTemplate.page.orientation = QPageLayout::Portrait;
            WritePdf(PrepareReport(r.reportTemplate, r.data), shots + QStringLiteral("/flightlog_portrait%1.pdf").arg(suffix));
            CurrentSettings().Language.clear();
        }
    }

    void failures_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        QTest::newRow("not calculated") << "uncalculate" << "error: Route no calculate\n";
        QTest::newRow("no template") << "remove" << "error: Error of report opening pp.fr3: %Fpp.fr3 does not exist\n";
        QTest::newRow("old template") << "old" << "error: Error of report opening pp.fr3: the file is a template of the "
                                                  "report engine of earlier versions";
        QTest::newRow("unknown field") << "field" << "error: Error of report opening pp.fr3: line %L: dataset "
                                                     "'FRDB1' has no field 'Punkts.Ident'\n";
        QTest::newRow("unwritable file") << "output" << "error: Error of saving to file: %Fmissing/log.pdf cannot be written";
        QTest::newRow("no route") << "route" << "error: no route with code 999 in";
    }

    void failures()
    {
        QFETCH(QString, change);
        QFETCH(QString, error);
        FlightLogFixture f;
        QString code = QString::number(f.route);
        QString out = f.folder.file("log.pdf");
        QString t = f.templateText();
        const int idLine = t.left(t.indexOf("[FRDB1.Punkts.ID]")).count(u'\n') + 1;
        if (change == "uncalculate") {
            db::Exec(f.db, "UPDATE Routes SET FCalc = FALSE");
            QFile::remove(f.folder.file("pp.fr3"));  // refused before the template is looked at
        } else if (change == "remove") {
            QFile::remove(f.folder.file("pp.fr3"));
        } else if (change == "old") {
            f.setTemplateText("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.9\"/>");
        } else if (change == "field") {
            f.setTemplateText(t.replace("[FRDB1.Punkts.ID]", "[FRDB1.Punkts.Ident]"));
        } else if (change == "output") {
            out = f.folder.file("missing/log.pdf");
        } else if (change == "route") {
            code = "999";
        }
        f.db = QSqlDatabase();
        db::CloseConnection();
        const ToolRun r = RunTool({"--dir", f.folder.path(), "print-log", code, out});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        const QString expected = QString(error).replace("%F", f.folder.path()).replace("%L", QString::number(idLine));
        QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_MAIN(TestFlightLog)
#include "tst_flightlog.moc"
