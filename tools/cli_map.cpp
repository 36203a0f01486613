// arvel-tool map: a route's map as a picture or a document.

#include "db/database.h"
#include "db/sql.h"
#include "geo/maprender.h"
#include "tools/clicommands.h"
#include "tools/clisupport.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>

namespace arvel::cli {

int Map(const QStringList& args)
{
    QStringList rest = args;
    QSize size(1200, 900);
    // The option is looked for anywhere, so it may stand before, between or after ROUTE and OUT;
    // it is cut out with its value before those two are counted.
    const qsizetype sizeAt = rest.indexOf(QStringLiteral("--size"));
    if (sizeAt >= 0) {
        // With nothing after --size, value() yields an empty text, which fails the pattern instead
        // of reading past the list. At most five digits always fit an int; 20001x900 matches the
        // pattern but is stopped by the limit.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$")).match(rest.value(sizeAt + 1));
        if (!m.hasMatch() || m.captured(1).toInt() > 20000 || m.captured(2).toInt() > 20000)
            return Fail(QStringLiteral("--size takes WxH in pixels, such as 1200x900"));
        size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        rest.remove(sizeAt, 2);
    }
    if (rest.size() != 2)
        return Fail(QStringLiteral("map takes ROUTE OUT [--size WxH]"));
    const QString out = rest[1];
    // Only the part after the last dot counts, in any case: "route.v2.PNG" is written as png.
    const QString ext = QFileInfo(out).suffix().toLower();
    if (ext != QLatin1String("png") && ext != QLatin1String("svg") && ext != QLatin1String("pdf"))
        return Fail(QStringLiteral("map writes .png, .svg or .pdf"));
    return RunOnRoute(rest[0], [&](qint64 code) {
        const geo::MapRoute route = geo::ReadMapRoute(db::Connection(), code);
        std::vector<nav::Position> pts;
        // Points without a position are left out of the fitting only; the renderer still gets the
        // whole route.
        for (const geo::MapRoutePoint& p : route.points)
            if (p.pos)
                pts.push_back(*p.pos);
        const geo::MapFrame frame = geo::FitFrame(pts, QSizeF(size), 40);
        // Must be given the same size as the frame above, or the scale chosen to fit the route
        // would not suit the picture.
        const geo::AzimuthalProjection proj(frame.centre, frame.kmPerPixel, QSizeF(size));
        geo::MapRenderer renderer(geo::ProgramAtlas());
        geo::MapContent content;
        // Only a pointer is kept, so the route has to live until painting is done.
        content.route = &route;
        const geo::MapLayers layers;
        bool written = false;
        if (ext == QLatin1String("png")) {
            QImage image(size, QImage::Format_RGB32);
            // A new QImage holds undefined pixels, so the background has to be filled before
            // anything is drawn.
            image.fill(Qt::white);
            {
                // The block ends the painter before the image is saved.
                QPainter p(&image);
                renderer.paint(p, proj, content, layers);
            }
            written = image.save(out, "PNG");
        } else if (ext == QLatin1String("svg")) {
            QSvgGenerator svg;
            svg.setFileName(out);
            svg.setSize(size);
            // Makes one drawing unit one pixel of the given size, so the projection's coordinates
            // fit unchanged.
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle(QStringLiteral("Route %1").arg(code));
            QPainter p;
            // begin() fails when the file cannot be opened; painting is then skipped and the
            // common test below reports it.
            written = p.begin(&svg);
            if (written) {
                renderer.paint(p, proj, content, layers);
                written = p.end();
            }
        } else {
            // One page of the picture's size at 96 pixels an inch; text stays text.
            QPdfWriter pdf(out);
            // At this resolution one painter unit is one pixel of the requested size, so the same
            // projection serves all three formats.
            pdf.setResolution(96);
            // Points are 72 to the inch: 1200x900 pixels become 900x675 points. ExactMatch keeps
            // Qt from swapping in a standard paper size close to it.
            pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point, QString(), QPageSize::ExactMatch));
            // With margins the drawing would start inside the page and its far edges would be
            // lost. Page settings have to be made before the painter begins.
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            pdf.setTitle(QStringLiteral("Route %1").arg(code));
            QPainter p;
            written = p.begin(&pdf);
            if (written) {
                renderer.paint(p, proj, content, layers);
                written = p.end();
            }
        }
        if (!written || !QFileInfo(out).isFile())
            return Fail(QStringLiteral("cannot write %1").arg(out));
        // Asked for after painting, as the renderer has seen the route only then.
        for (const QString& note : renderer.cornerNotes())
            Print(QStringLiteral("note: ") + note);
        Print(QStringLiteral("written %1").arg(out));
        return 0;
    });
}

}  // namespace arvel::cli
