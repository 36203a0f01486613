// The limit of `arvel-tool print-log`: a bare program that reads the same
// route rows through SQLite's C API and draws the flight log's rows with
// QPainter on a QPdfWriter, page after page, as directly as Qt allows: the
// same paper and margins, the title on the first page, the column headings on
// every page, per route point the same texts in the same fonts and the same
// cell frames, then the route's map on a page of its own, drawn straight onto
// the PDF by the program's map painter (its cost is the map's, the same on
// both sides). The airport boxes are left out: their cost falls on the
// program's side.
//
//   flightlog_limit DATABASE ROUTE_CODE OUT.pdf

#include "geo/coastlines.h"
#include "geo/maprender.h"
#include "geo/mapscene.h"
#include "geo/projection.h"
#include "nav/coords.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kUnits = 100;  // painting units per mm
constexpr int single = Qt::TextSingleLine, wrap = Qt::TextWordWrap;
// In mm: a row is two half lines of 4.2, and the heading's 8.3 is two of its 4.15 lines. kTitle is
// where the headings start on the first page.
constexpr double kRow = 8.4, kHalf = 4.2, kHeader = 8.3, kTitle = 14;

// Sized in pixels because the painter is scaled to painting units; a point size would bring in the
// device's resolution a second time.
QFont Font(double points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(qRound(points * 25.4 / 72.0 * kUnits));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QRectF Mm(double x, double y, double w, double h)
{
    return QRectF(x * kUnits, y * kUnits, w * kUnits, h * kUnits);
}

// Draws with whatever pen is set, so callers set cellPen first.
void Frame(QPainter& p, const QRectF& r)
{
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
}

// The zero test comes before rounding: 0 gives an empty text, but 0.04 still prints "0.0". SQLite
// reads a Null number as 0, so Null is blank too unless hideZero is false.
QString Tenths(double v, bool hideZero = true)
{
    return hideZero && v == 0 ? QString() : QString::number(v, 'f', 1);
}

// Pads to five characters, so 7.5 becomes "007.5"; exactly 0, which is also what Null reads as,
// gives an empty text.
QString Course(double v)
{
    return v == 0 ? QString() : QStringLiteral("%1").arg(v, 5, 'f', 1, QLatin1Char('0'));
}

struct Row
{
    QString number, id, name, type, freq, lat, lon, bid, bchannel, bfreq, bname;
    double ms = 0, ozmpuV = 0, ozmpuP = 0, s = 0, lur = 0, pv = 0, pp = 0, mpu = 0, ipu = 0, sm = 0, zm = 0, ukm = 0,
           am = 0, dm = 0, sp = 0;
    bool fhms = false;
};

// The text is fetched before its byte count, because fetching may convert the value and the count
// must be that of the UTF-8 form. The copy is needed as SQLite's pointer dies at the next step.
// Null gives an empty string, which the drawing skips.
QString Text(sqlite3_stmt* st, int c)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(st, c)) : QString();
}

}  // namespace

int main(int argc, char** argv)
{
    // Must precede the QGuiApplication, whose constructor picks the platform plugin; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application is built, since Qt removes its own options from argc and argv.
    if (argc != 4) {
        std::fprintf(stderr, "usage: flightlog_limit DATABASE ROUTE_CODE OUT.pdf\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    const qint64 route = QByteArray(argv[2]).toLongLong();
    sqlite3_stmt* st = nullptr;
    // Columns are read by position below, so a change to this list must be carried into those
    // numbers. The left join on p.RSBN keeps points without a beacon, whose b columns are then
    // Null.
    sqlite3_prepare_v2(db,
                       "SELECT p.Number, k.ID, k.Name, k.Type, k.Freq, k.LAT, k.LON, k.MS, k.FHMS, p.OZMPU_V, p.OZMPU_P, "
                       "p.S, p.LUR, p.P_V, p.P_P, p.MPU, p.IPU, b.ID, b.FVOR, b.Channel, b.Freq, b.Name, p.Sm, p.Zm, "
                       "p.UKm, p.Am, p.Dm, p.Sp, b.LAT, b.LON, b.Range FROM Points p JOIN Punkts k ON p.Punkt = k.Code "
                       "LEFT JOIN RSBN b ON p.RSBN = b.Code LEFT JOIN RSBN o ON k.RSBN = o.Code "
                       "WHERE p.Route = ? ORDER BY p.Number",
                       -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, route);
    std::vector<Row> rows;
    arvel::geo::MapRoute mapRoute;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row r;
        r.number = Text(st, 0);
        r.id = Text(st, 1);
        r.name = Text(st, 2);
        r.type = QLatin1Char(' ') + Text(st, 3);
        r.freq = Text(st, 4);
        r.lat = QLatin1Char(' ') + Text(st, 5);
        r.lon = Text(st, 6);
        r.ms = sqlite3_column_double(st, 7);
        r.fhms = sqlite3_column_int(st, 8) != 0;
        // Columns 9 to 16 in the order of the SELECT; both orders must change together.
        double* d[] = {&r.ozmpuV, &r.ozmpuP, &r.s, &r.lur, &r.pv, &r.pp, &r.mpu, &r.ipu};
        for (int i = 0; i < 8; ++i)
            *d[i] = sqlite3_column_double(st, 9 + i);
        r.bid = Text(st, 17);
        const bool vor = sqlite3_column_int(st, 18) != 0;
        // A beacon shows either its channel or, when FVOR is set, its frequency with three
        // decimals: 113.6 prints as "113.600".
        if (sqlite3_column_type(st, 17) != SQLITE_NULL) {
            r.bchannel = vor ? QString() : Text(st, 19);
            r.bfreq = vor ? QString::asprintf("%2.3f", sqlite3_column_double(st, 20)) : QString();
        }
        r.bname = Text(st, 21);
        // Columns 22 to 27, again in the order of the SELECT.
        double* e[] = {&r.sm, &r.zm, &r.ukm, &r.am, &r.dm, &r.sp};
        for (int i = 0; i < 6; ++i)
            *e[i] = sqlite3_column_double(st, 22 + i);
        arvel::geo::MapRoutePoint m;
        m.id = r.id;
        // mid(1) drops the space put before the latitude for display. A point whose position
        // cannot be read is still added, and is left out only when the map's frame is fitted.
        m.pos = arvel::nav::ReadStoredPosition(r.lat.mid(1), r.lon);
        if (sqlite3_column_type(st, 17) != SQLITE_NULL) {
            // An unreadable beacon position leaves the beacon off the map point, while the table
            // still prints its texts.
            if (const auto b = arvel::nav::ReadStoredPosition(Text(st, 28), Text(st, 29)))
                m.beacon = arvel::geo::MapBeacon{*b, r.bid, sqlite3_column_double(st, 30), vor};
        }
        mapRoute.points.push_back(std::move(m));
        rows.push_back(r);
    }
    // The statement goes first, as sqlite3_close refuses a connection with open statements.
    // Everything drawn later has been copied into rows and mapRoute.
    sqlite3_finalize(st);
    sqlite3_close(db);

    QFile file(QString::fromLocal8Bit(argv[3]));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    QPdfWriter writer(&file);
    // No page margins, so the painter's origin is the paper's corner and the translation below
    // makes the margins of 15 and 7 mm.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    // Device dots per painting unit: at 1200 dpi, 47.24 dots per mm and so 0.4724.
    const double scale = writer.logicalDpiX() / 25.4 / kUnits;
    // Scaling comes before translating, so that the offset is taken in painting units and not in
    // device dots.
    p.scale(scale, scale);
    p.translate(15 * kUnits, 7 * kUnits);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a point is about 17.6 units. Square caps run past the line ends by half the width,
    // which closes the corners of the separately drawn sides.
    const QPen cellPen(Qt::black, 0.5 * 25.4 / 72.0 * kUnits, Qt::SolidLine, Qt::SquareCap);
    const QFont f7 = Font(7), f8 = Font(8), f9b = Font(9, true), f10 = Font(10), f10b = Font(10, true),
                f8b = Font(8, true), f6b = Font(6, true);

    // Takes mm and pads both sides. It leaves its own font and pen on the painter, so cellPen must
    // be set again before any frame is drawn.
    const auto text = [&](const QFont& f, double x, double y, double w, double h, int align, const QString& s,
                          int flags = wrap, double pad = 0.5) {
        if (s.isEmpty())
            return;
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(Mm(x + pad, y, w - 2 * pad, h), align | flags, s);
    };
    const int left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter,
              centre = Qt::AlignCenter;
    // Draws the heading with its top at y mm. Entries 8.3 high span both lines; those of 4.15 take
    // the upper (yy 0) or lower (yy 4.15) one.
    const auto heading = [&](double y) {
        struct H { double x, yy, w, h; const char* s; };
        static const H hs[] = {{0, 0, 7, 8.3, "N"}, {8, 0, 32, 8.3, "Point"}, {40, 0, 18, 4.15, "Type"},
                               {40, 4.15, 18, 4.15, "Frequency"}, {58, 0, 24, 4.15, "Latitude"},
                               {58, 4.15, 24, 4.15, "Longitude"}, {82, 0, 11, 8.3, "MD"}, {94, 0, 19, 4.15, "OZMPUv"},
                               {94, 4.15, 19, 4.15, "OZMPUp"}, {113, 0, 14, 4.15, "S"}, {113, 4.15, 14, 4.15, "LPT"},
                               {127, 0, 16, 4.15, "Pv"}, {127, 4.15, 16, 4.15, "Pp"}, {143, 0, 16, 4.15, "MPU"},
                               {143, 4.15, 16, 4.15, "IPU"}, {160, 0, 48, 4.15, "VORDME/RSBN"},
                               {160, 4.15, 4, 4.15, "k"}, {164, 4.15, 10, 4.15, "MHz"}, {174, 4.15, 34, 4.15, ""},
                               {208, 0, 16, 4.15, "Sm"}, {208, 4.15, 16, 4.15, "Zm"}, {224, 0, 11, 8.3, "Map angle"},
                               {235, 0, 16, 4.15, "A targ"}, {235, 4.15, 16, 4.15, "D targ"},
                               {252, 0, 16, 4.15, "S pas"}, {252, 4.15, 16, 4.15, "S rem"}, {269, 0, 7, 8.3, "N"}};
        for (const H& h : hs) {
            const QRectF r = Mm(h.x, y + h.yy, h.w, h.h);
            // The fill goes first, or it would cover the text and the inner half of the frame.
            p.fillRect(r, QColor(228, 228, 228));
            text(f8b, h.x, y + h.yy, h.w, h.h, centre, QString::fromLatin1(h.s));
            p.setPen(cellPen);
            Frame(p, r);
        }
    };
    // Rows come ordered by Number, so the last one's Sp is the whole distance; an empty route
    // gives 0.
    double total = rows.empty() ? 0 : rows.back().sp;
    double y = 0;
    // Lowest row edge, 196 mm below the 7 mm top margin. The first page's rows start at 22.3 and
    // 20 fit; on later pages they start at 8.3 and 22 fit.
    const double foot = 210 - 14;
    // Title.
    text(f10, 0, 0, 18, 6, left, QStringLiteral("Route"));
    text(f10b, 19, 0, 258, 6, left, QStringLiteral("bench"));
    p.setPen(cellPen);
    // The zero-height rectangle only supplies the two ends of the line under the route's name.
    p.drawLine(Mm(19, 6, 258, 0).topLeft(), Mm(19, 6, 258, 0).topRight());
    text(Font(9), 0, 7, 34, 6, left, QStringLiteral("Distance, km."));
    text(f9b, 35, 7, 25, 6, left, Tenths(total, false));
    y = kTitle;
    heading(y);
    y += kHeader;
    for (const Row& r : rows) {
        // Tested before drawing, so a row is never split and a new page is begun only when a row
        // needs it.
        if (y + kRow > foot) {
            writer.newPage();
            y = 0;
            heading(y);
            y += kHeader;
        }
        text(f8, 0, y, 7, kRow, centre, r.number);
        text(f9b, 8, y, 32, kHalf, centre, r.id);
        text(f7, 8, y + kHalf, 32, kHalf, left, r.name, single);
        text(f7, 40, y, 18, kHalf, left, r.type, single);
        text(f8, 40, y + kHalf, 18, kHalf, right, r.freq);
        text(f8, 58, y, 24, kHalf, left, r.lat);
        text(f8, 58, y + kHalf, 24, kHalf, right, r.lon);
        text(f8, 82, y, 11, kRow, centre, Tenths(r.ms, false));
        // A 3 mm strip at the top right of the same cell, so the star sits beside the centred
        // number.
        text(f6b, 82, y, 11, 3, Qt::AlignRight | Qt::AlignTop, r.fhms ? QStringLiteral("*") : QString(), wrap, 0.3);
        text(f8, 94, y, 19, kHalf, left, Course(r.ozmpuV));
        text(f8, 94, y + kHalf, 19, kHalf, right, Course(r.ozmpuP));
        // The sign is dropped: the calculation in limits.h stores a leg's S as a negative number.
        text(f8, 113, y, 14, kHalf, centre, Tenths(std::fabs(r.s)));
        text(f8, 113, y + kHalf, 14, kHalf, Qt::AlignRight | Qt::AlignBottom, r.lur == 0 ? QString() : QString::number(r.lur));
        text(f8, 127, y, 16, kHalf, left, Tenths(r.pv));
        text(f8, 127, y + kHalf, 16, kHalf, right, Tenths(r.pp));
        text(f8, 143, y, 16, kHalf, left, Course(r.mpu));
        text(f8, 143, y + kHalf, 16, kHalf, right, Course(r.ipu));
        text(f9b, 160, y, 48, kHalf, centre, r.bid);
        // No padding here: the default would take 1 mm of the 4 mm cell.
        text(f8, 160, y + kHalf, 4, kHalf, centre, r.bchannel, wrap, 0);
        text(f7, 164, y + kHalf, 10, kHalf, centre, r.bfreq, wrap, 0);
        text(f7, 174, y + kHalf, 34, kHalf, left, r.bname, single);
        text(f8, 208, y, 16, kHalf, left, Tenths(r.sm));
        text(f8, 208, y + kHalf, 16, kHalf, right, Tenths(r.zm));
        text(f8, 224, y, 11, kRow, centre, Course(r.ukm));
        text(f8, 235, y, 16, kHalf, left, Tenths(r.am));
        text(f8, 235, y + kHalf, 16, kHalf, right, Tenths(r.dm));
        text(f8, 252, y, 16, kHalf, left, Tenths(r.sp, false));
        // Distance still to go: with a total of 250.0 and 100.0 flown it prints 150.0, and the
        // last point prints 0.0.
        text(f8, 252, y + kHalf, 16, kHalf, right, Tenths(total - r.sp, false));
        text(f8, 269, y, 7, kRow, centre, r.number);
        p.setPen(cellPen);
        // Left edge and width in mm. Moving a column means changing this table, the heading's and
        // the text calls together.
        static const double cells[][2] = {{0, 7},    {8, 32},   {40, 18},  {58, 24},  {82, 11},  {94, 19},
                                          {113, 14}, {127, 16}, {143, 16}, {160, 48}, {160, 4},  {164, 10},
                                          {174, 34}, {208, 16}, {224, 11}, {235, 16}, {252, 16}, {269, 7}};
        for (const auto& c : cells)
            Frame(p, Mm(c[0], y, c[1], c[0] == 160 && c[1] != 48 ? kHalf : kRow).translated(0, c[1] != 48 && c[0] >= 160 && c[0] < 208 ? kHalf * kUnits : 0));
        p.setPen(QPen(Qt::black, 0.25 * 25.4 / 72.0 * kUnits));
        // A diagonal from the cell's bottom left to its top right, parting the upper left OZMPUv
        // value from the lower right OZMPUp one.
        p.drawLine(Mm(94, y, 0, 0).topLeft() + QPointF(0, kRow * kUnits), Mm(113, y, 0, 0).topLeft());
        y += kRow;
    }
    // The map page: the route's name above the framed map.
    writer.newPage();
    text(f10b, 0, 0, 277, 6, left, QStringLiteral("bench"));
    {
        const QRectF r = Mm(0, 7, 277, 182);
        // Four map pixels per mm, 1108 by 728. The proportions match those of r, so both scale
        // factors below come to 25 and the map is not stretched.
        const QSizeF size(277 * 4, 182 * 4);
        std::vector<arvel::nav::Position> pts;
        for (const auto& m : mapRoute.points)
            if (m.pos)
                pts.push_back(*m.pos);
        // The clip and the map's transform must be undone before the frame is drawn: it is in page
        // units, and the clip would cut off the outer half of its lines.
        p.save();
        p.setClipRect(r);
        p.translate(r.topLeft());
        p.scale(r.width() / size.width(), r.height() / size.height());
        const arvel::geo::MapFrame frame = arvel::geo::FitFrame(pts, size, 30);
        arvel::geo::MapRenderer renderer(arvel::geo::ProgramAtlas());
        arvel::geo::MapContent content;
        // Only a pointer is handed over, so mapRoute must stay alive and unchanged while the map
        // is painted.
        content.route = &mapRoute;
        // The projection gets the same size the frame was fitted to; a different one would break
        // the fit.
        renderer.paint(p, arvel::geo::AzimuthalProjection(frame.centre, frame.kmPerPixel, size), content,
                       arvel::geo::MapLayers());
        p.restore();
        p.setPen(cellPen);
        Frame(p, r);
    }
    // Ending the painter completes the PDF while the writer and its file still exist.
    p.end();
    return 0;
}
