#include "geo/maprender.h"

#include "foundation/phrasebook.h"
#include "foundation/vectorstate.h"
#include "nav/coords.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace arvel::geo {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRad = kPi / 180;

const QColor kRimColour{0xD8, 0xD8, 0xD8};
const QColor kCoastColour{0x7A, 0x8C, 0x99};
const QColor kBorderColour{0xB0, 0x70, 0xB0};
const QColor kGraticuleColour{0x80, 0x90, 0xA0};
const QColor kRouteColour{0xC0, 0x10, 0x10};
const QColor kSelectedColour{0xFF, 0x80, 0x00};
const QColor kBeaconColour{0x10, 0x60, 0x10};

// A raster picture at one logical pixel a pixel (a widget, an image): what
// may be drawn with screen shortcuts. Printers, PDF, SVG and a report page's
// scaled painter are not.
bool OnScreen(QPainter& p)
{
    return p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster && p.transform().isIdentity();
}

QFont MapFont(const QPainter& p, int pixels, bool bold = false)
{
    QFont f = p.font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace

// Label placement: a coarse grid of taken cells; a label goes where none of
// its cells is taken. Symbols use a finer grid to thin out crowded points.
class MapRenderer::Labels
{
public:
    // `widths` keeps the texts' widths from frame to frame: measuring a
    // label shapes its text, which a pan would otherwise repeat for every
    // label of every frame.
    Labels(QSizeF size, QHash<QString, double>& widths)
        : m_cols(int(size.width() / kCell) + 1), m_rows(int(size.height() / kCell) + 1),
          m_taken(size_t(m_cols * m_rows), false), m_widths(widths)
    {
        if (m_widths.size() > 200000)
            m_widths.clear();
    }

    bool place(const QRectF& text)
    {
        // A pixel of air round every label: two labels never touch.
        const QRectF r = text.adjusted(-1, -1, 1, 1);
        const int c0 = int(std::floor(r.left() / kCell)), c1 = int(std::floor(r.right() / kCell));
        const int r0 = int(std::floor(r.top() / kCell)), r1 = int(std::floor(r.bottom() / kCell));
        if (c0 < 0 || r0 < 0 || c1 >= m_cols || r1 >= m_rows)
            return false;
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                if (m_taken[size_t(y * m_cols + x)])
                    return false;
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                m_taken[size_t(y * m_cols + x)] = true;
        return true;
    }
    // Draws `text` to the right of (or, failing that, left of / above) `at` when it fits.
    bool draw(QPainter& p, const QFontMetricsF& fm, QPointF at, const QString& text, const QColor& colour)
    {
        QString key = text;
        key += QChar(ushort(fm.height() * 16));
        key += QChar(ushort(fm.averageCharWidth() * 16));
        auto known = m_widths.constFind(key);
        if (known == m_widths.constEnd())
            known = m_widths.insert(key, fm.horizontalAdvance(text));
        const double w = known.value(), h = fm.height();
        const QRectF candidates[] = {QRectF(at.x() + 5, at.y() - h / 2, w, h), QRectF(at.x() - 5 - w, at.y() - h / 2, w, h),
                                     QRectF(at.x() - w / 2, at.y() - 5 - h, w, h), QRectF(at.x() - w / 2, at.y() + 5, w, h)};
        for (const QRectF& r : candidates) {
            if (place(r)) {
                p.setPen(colour);
                p.drawText(QPointF(r.left(), r.top() + fm.ascent()), text);
                return true;
            }
        }
        return false;
    }

private:
    static constexpr double kCell = 4;
    int m_cols, m_rows;
    std::vector<bool> m_taken;
    QHash<QString, double>& m_widths;
};

MapRenderer::MapRenderer(std::shared_ptr<CoastlineAtlas> atlas) : m_atlas(std::move(atlas)) {}

void MapRenderer::paint(QPainter& p, const AzimuthalProjection& proj, const MapContent& content, const MapLayers& layers)
{
    ClearUpperVectorState();
    m_routePx.clear();
    m_legsPx.clear();
    m_pointsPx.clear();
    m_moPx.clear();
    m_notes.clear();
    p.save();
    const QRectF view = proj.viewRect();
    p.setClipRect(view);
    // The globe is a disc of radius pi R; beyond its rim there is nothing.
    p.fillRect(view, kRimColour);
    const double rim = kPi * kEarthRadiusKm / proj.kmPerPixel();
    const QPointF centrePx = proj.planeToScreen(QPointF(0, 0));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kWaterColour);
    if (rim < 4 * (view.width() + view.height()))
        p.drawEllipse(centrePx, rim, rim);
    else
        p.fillRect(view, kWaterColour);

    paintLand(p, proj, layers);
    Labels labels(proj.viewSize(), m_textWidths);
    if (layers.graticule)
        paintGraticule(p, proj, labels);
    // Route labels win over every other label: reserve them first by drawing the route last but placing... the
    // simplest fair order is route first into the label grid, then the rest.
    if (layers.route && content.route)
        paintRoute(p, proj, content, labels);
    if (content.airport)
        paintAirport(p, proj, *content.airport, labels);
    paintDatabase(p, proj, content, layers, labels);
    if (layers.route && content.route) {
        // Redraw the route's lines over the points they may hide.
        QPen pen(kRouteColour, 2);
        p.setBrush(Qt::NoBrush);
        for (size_t i = 0; i < m_legsPx.size(); ++i) {
            pen.setColor(int(i) == content.selectedLeg ? kSelectedColour : kRouteColour);
            pen.setWidthF(int(i) == content.selectedLeg ? 4 : 2);
            p.setPen(pen);
            p.drawPolyline(m_legsPx[i]);
        }
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        for (const auto& px : m_routePx)
            if (px)
                p.drawEllipse(*px, 4, 4);
    }

    if (m_atlas && layers.land && !m_atlas->problem().isEmpty())
        m_notes << m_atlas->problem();
    if (!m_atlas && layers.land)
        m_notes << Tr(phrase::MapNoCoastlines);
    QStringList leftOut;
    if (content.route)
        leftOut << content.route->unreadable();
    if (content.airport)
        leftOut << content.airport->unreadable;
    if (!leftOut.isEmpty())
        m_notes << Tr(phrase::MapPointsLeftOut) + leftOut.join(QStringLiteral(", "));
    m_notes << content.notes;
    paintCorner(p, proj);
    p.restore();
}

void MapRenderer::paintLand(QPainter& p, const AzimuthalProjection& proj, const MapLayers& layers)
{
    if (!m_atlas || !(layers.land || layers.borders))
        return;
    const AtlasLevel* level = m_atlas->level(CoastlineAtlas::ResolutionFor(proj.kmPerPixel()));
    if (!level)
        return;
    const QRectF view = proj.viewRect();
    const QRectF clip = view.adjusted(-4, -4, 4, 4);
    const double radius = proj.viewRadius();
    QPainterPath land;
    land.setFillRule(Qt::OddEvenFill);
    std::vector<QPolygonF> coast, borders;
    std::vector<QPointF> ring;
    // A polyline projected, kept when it reaches the view.
    auto addLine = [&](const std::vector<UnitVector>& l, std::vector<QPolygonF>& into) {
        QPolygonF line;
        line.reserve(qsizetype(l.size()));
        for (const UnitVector& g : l)
            line << proj.toScreen(g);
        if (line.boundingRect().intersects(clip))
            into.push_back(std::move(line));
    };
    // The view's cap as a latitude band and, away from the poles, a longitude
    // range: most bins are dropped on these before any projection.
    const nav::Position c0 = proj.centre();
    const double capLatMin = (c0.lat - radius) / kRad - 1, capLatMax = (c0.lat + radius) / kRad + 1;
    double capLonHalf = 360;
    if (capLatMax < 89 && capLatMin > -89 && radius < kPi / 2)
        capLonHalf = std::asin(std::min(1.0, std::sin(radius) / std::cos(c0.lat))) / kRad + 1;
    const double cosRim = std::cos(kPi * 0.985);
    for (const AtlasBin& bin : level->bins) {
        if (bin.south > capLatMax || bin.south + bin.size < capLatMin)
            continue;
        if (capLonHalf < 180) {
            // Distance of the bin's middle longitude from the centre's, the short way round.
            const double mid = bin.west + bin.size / 2;
            if (std::abs(std::remainder(mid - c0.lon / kRad, 360.0)) > capLonHalf + bin.size / 2)
                continue;
        }
        // Cull: the bin's corners, side middles and centre; a bin touching the
        // rim (the antipode) is left out, as it would be torn across the disc.
        QRectF box;
        double cosNearest = -1, cosFarthest = 1;
        for (const UnitVector& g : bin.samples) {
            const double cosA = proj.cosAngleFromCentre(g);
            cosNearest = std::max(cosNearest, cosA);
            cosFarthest = std::min(cosFarthest, cosA);
            const QPointF s = proj.toScreen(g);
            box = box.isNull() ? QRectF(s, QSizeF(0.001, 0.001)) : box.united(QRectF(s, QSizeF(0.001, 0.001)));
        }
        if (cosFarthest < cosRim)
            continue;
        const double diagonal = bin.size * kRad * kEarthRadiusKm / proj.kmPerPixel();
        if (std::acos(std::clamp(cosNearest, -1.0, 1.0)) > radius + bin.size * kRad)
            continue;
        if (!box.adjusted(-diagonal / 4, -diagonal / 4, diagonal / 4, diagonal / 4).intersects(view))
            continue;
        if (layers.land) {
            for (const std::vector<UnitVector>& r : bin.land) {
                ring.clear();
                ring.reserve(r.size());
                for (const UnitVector& g : r)
                    ring.push_back(proj.toScreen(g));
                const std::vector<QPointF> cut = ClipRingToRect(ring, clip);
                if (cut.size() >= 3)
                    land.addPolygon(QPolygonF(QList<QPointF>(cut.begin(), cut.end())));
            }
            for (const std::vector<UnitVector>& l : bin.coast)
                addLine(l, coast);
        }
        if (layers.borders)
            for (const std::vector<UnitVector>& l : bin.borders)
                addLine(l, borders);
    }
    // Without antialiasing the bins' shared edges meet exactly: no seams.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(land, kLandColour);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    // On screen the shores and borders are one-pixel cosmetic lines, which
    // the raster engine draws without stroking them into outlines first:
    // half the cost of a frame at world scale. Paper keeps its fine widths.
    const bool screen = OnScreen(p);
    QPen coastPen(kCoastColour, screen ? 1 : 0.8);
    coastPen.setCosmetic(screen);
    p.setPen(coastPen);
    for (const QPolygonF& l : coast)
        p.drawPolyline(l);
    QPen borderPen(kBorderColour, 1, Qt::DashLine);
    borderPen.setCosmetic(screen);
    p.setPen(borderPen);
    for (const QPolygonF& l : borders)
        p.drawPolyline(l);
}

void MapRenderer::paintGraticule(QPainter& p, const AzimuthalProjection& proj, Labels& labels)
{
    // Spacing: about a fifth of the view's shorter side, from a fixed ladder;
    // meridians converge, so away from the equator their steps are wider.
    const double viewKm = std::min(proj.viewSize().width(), proj.viewSize().height()) * proj.kmPerPixel();
    const double targetDeg = viewKm / 5 / (kEarthRadiusKm * kRad);
    const double ladder[] = {1.0 / 60, 2.0 / 60, 5.0 / 60, 10.0 / 60, 0.5, 1, 2, 5, 10, 15, 30};
    auto stepFor = [&ladder](double target) {
        for (double s : ladder)
            if (s >= target)
                return s;
        return 30.0;
    };
    const nav::Position c = proj.centre();
    const double latStep = stepFor(targetDeg);
    const double lonStep = stepFor(targetDeg / std::max(0.2, std::cos(c.lat)));
    const double radius = proj.viewRadius();
    double latMin = (c.lat - radius) / kRad, latMax = (c.lat + radius) / kRad;
    double lonMin = -180, lonMax = 180;
    if (latMax < 89 && latMin > -89 && radius < kPi / 2) {
        const double dLon = std::asin(std::min(1.0, std::sin(radius) / std::cos(c.lat))) / kRad;
        lonMin = c.lon / kRad - dLon;
        lonMax = c.lon / kRad + dLon;
    }
    latMin = std::max(-90.0, std::floor(latMin / latStep) * latStep);
    latMax = std::min(90.0, std::ceil(latMax / latStep) * latStep);
    lonMin = std::floor(lonMin / lonStep) * lonStep;
    lonMax = std::ceil(lonMax / lonStep) * lonStep;
    // Lines are sampled finely enough to bend smoothly and to reach the
    // view's edges, a few hundred points each at most.
    const double latSample = std::max((latMax - latMin) / 240, std::min(latStep / 4, 1.0));
    const double lonSample = std::max((lonMax - lonMin) / 240, std::min(lonStep / 4, 1.0));
    const QRectF view = proj.viewRect();
    const QRectF inset = view.adjusted(8, 8, -8, -8);
    p.setBrush(Qt::NoBrush);
    p.setFont(MapFont(p, 10));
    const QFontMetricsF fm(p.font());
    const bool screen = OnScreen(p);
    QPen pen(kGraticuleColour, screen ? 1 : 0.6);
    pen.setCosmetic(screen);
    // Meridians are labelled along the bottom of the view, parallels along its left side.
    auto label = [&](const QPolygonF& line, const QString& text, bool meridian) {
        std::optional<QPointF> at;
        for (const QPointF& pt : line)
            if (inset.contains(pt) && (!at || (meridian ? pt.y() > at->y() : pt.x() < at->x())))
                at = pt;
        if (at)
            labels.draw(p, fm, *at, text, kGraticuleColour);
    };
    auto degreesText = [](double v, double step, QChar pos, QChar neg) {
        const double a = std::abs(v);
        const int deg = int(std::floor(a + 1e-9));
        const int min = int(std::round((a - deg) * 60));
        QString t = QString::number(deg) + QChar(0x00B0);
        if (step < 1 || min != 0)
            t += QStringLiteral("%1'").arg(min, 2, 10, QLatin1Char('0'));
        return t + (v < 0 ? neg : pos);
    };
    p.setPen(pen);
    for (int i = 0;; ++i) {
        const double lon = lonMin + i * lonStep;
        if (lon > lonMax + 1e-9 || lon >= lonMin + 360 - 1e-9)
            break;
        QPolygonF line;
        for (int k = 0;; ++k) {
            const double lat = std::min(latMin + k * latSample, latMax);
            line << proj.toScreen(nav::Position{lat * kRad, lon * kRad});
            if (lat >= latMax)
                break;
        }
        p.setPen(pen);
        p.drawPolyline(line);
        label(line, degreesText(std::remainder(lon, 360.0), lonStep, QLatin1Char('E'), QLatin1Char('W')), true);
    }
    for (int i = 0;; ++i) {
        const double lat = latMin + i * latStep;
        if (lat > latMax + 1e-9)
            break;
        if (std::abs(lat) >= 90 - 1e-9)
            continue;
        QPolygonF line;
        for (int k = 0;; ++k) {
            const double lon = std::min(lonMin + k * lonSample, lonMax);
            line << proj.toScreen(nav::Position{lat * kRad, lon * kRad});
            if (lon >= lonMax)
                break;
        }
        p.setPen(pen);
        p.drawPolyline(line);
        label(line, degreesText(lat, latStep, QLatin1Char('N'), QLatin1Char('S')), false);
    }
}

namespace {

void DrawSymbol(QPainter& p, MapPointKind kind, QPointF at)
{
    switch (kind) {
    case MapPointKind::Airport:
        p.setPen(QPen(QColor(0x20, 0x40, 0xA0), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, 3.5, 3.5);
        break;
    case MapPointKind::Ndb:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x90, 0x30, 0x60));
        p.drawEllipse(at, 2.5, 2.5);
        break;
    case MapPointKind::Vor: {
        p.setPen(QPen(QColor(0x10, 0x50, 0x90), 1.2));
        p.setBrush(Qt::NoBrush);
        const QPointF hex[] = {at + QPointF(-4, 0), at + QPointF(-2, -3.5), at + QPointF(2, -3.5),
                               at + QPointF(4, 0),  at + QPointF(2, 3.5),   at + QPointF(-2, 3.5)};
        p.drawPolygon(hex, 6);
        break;
    }
    case MapPointKind::Intersection: {
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        p.setBrush(Qt::NoBrush);
        const QPointF tri[] = {at + QPointF(0, -3.5), at + QPointF(3.2, 2.5), at + QPointF(-3.2, 2.5)};
        p.drawPolygon(tri, 3);
        break;
    }
    case MapPointKind::VorDme:
        p.setPen(QPen(kBeaconColour, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(at.x() - 4, at.y() - 4, 8, 8));
        p.drawPoint(at);
        break;
    case MapPointKind::Rsbn:
        p.setPen(QPen(kBeaconColour, 1.4));
        p.setBrush(QColor(0xA0, 0xE0, 0xA0));
        p.drawRect(QRectF(at.x() - 4, at.y() - 4, 8, 8));
        break;
    case MapPointKind::MOPoint:
        p.setPen(QPen(QColor(0x80, 0x20, 0x80), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawLine(at + QPointF(-4, -4), at + QPointF(4, 4));
        p.drawLine(at + QPointF(-4, 4), at + QPointF(4, -4));
        break;
    }
}

bool LayerShows(const MapLayers& l, MapPointKind k)
{
    switch (k) {
    case MapPointKind::Airport: return l.airports;
    case MapPointKind::Ndb: return l.ndb;
    case MapPointKind::Vor: return l.vor;
    case MapPointKind::Intersection: return l.intersections;
    case MapPointKind::VorDme: return l.vorDme;
    case MapPointKind::Rsbn: return l.rsbn;
    case MapPointKind::MOPoint: return true;
    }
    return true;
}

// Beacons first, then the navaids, airports, intersections: where symbols
// crowd, the later kinds give way.
int Priority(MapPointKind k)
{
    switch (k) {
    case MapPointKind::VorDme:
    case MapPointKind::Rsbn: return 0;
    case MapPointKind::Vor: return 1;
    case MapPointKind::Ndb: return 2;
    case MapPointKind::Airport: return 3;
    case MapPointKind::Intersection: return 4;
    case MapPointKind::MOPoint: return 0;
    }
    return 5;
}

}  // namespace

const std::array<QImage, MapRenderer::kKinds>* MapRenderer::spritesFor(QPainter& p)
{
    // Symbols on a raster device are stamped from small pictures drawn once:
    // thousands of antialiased outlines a frame cost more than all the rest of
    // the map. Printers, PDF and SVG get real vector symbols.
    if (!OnScreen(p))
        return nullptr;
    const qreal ratio = p.device()->devicePixelRatioF();
    if (m_spriteRatio != ratio) {
        m_spriteRatio = ratio;
        const int side = int(std::ceil(2 * kSpriteHalf * ratio));
        for (int k = 0; k < kKinds; ++k) {
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter sp(&image);
            sp.setRenderHint(QPainter::Antialiasing, true);
            DrawSymbol(sp, MapPointKind(k), QPointF(kSpriteHalf, kSpriteHalf));
            m_sprites[size_t(k)] = std::move(image);
        }
    }
    return &m_sprites;
}

void MapRenderer::paintDatabase(QPainter& p, const AzimuthalProjection& proj, const MapContent& c, const MapLayers& layers,
                                Labels& labels)
{
    if (!c.database || c.database->empty())
        return;
    const bool any = layers.airports || layers.ndb || layers.vor || layers.intersections || layers.vorDme || layers.rsbn;
    if (!any && !c.marked)
        return;
    const QRectF view = proj.viewRect();
    const std::vector<MapPoint>& all = c.database->points();
    // Symbols thin out on a grid: one symbol a cell, the cells coarser when
    // the whole world is in view (a continent of symbols side by side reads
    // as nothing).
    const double kCell = proj.kmPerPixel() > 8 ? 11 : 7;
    const int cols = int(view.width() / kCell) + 1, rows = int(view.height() / kCell) + 1;
    std::vector<bool> taken(size_t(cols * rows), false);
    // A route point's cell is the route's: the database's own symbol and
    // label of the same point (or a neighbour crowding it) would double it.
    std::vector<QPointF> reserved;
    for (const std::optional<QPointF>& r : m_routePx)
        if (r)
            reserved.push_back(*r);
    // So is a search's find, ringed and named in bold below.
    if (c.marked && *c.marked < all.size())
        reserved.push_back(proj.toScreen(all[*c.marked].pos));
    for (const QPointF& r : reserved)
        if (view.contains(r))
            taken[size_t(int(r.y() / kCell) * cols + int(r.x() / kCell))] = true;
    std::vector<std::pair<size_t, QPointF>> byPriority[6];
    if (any) {
        const double radius = proj.viewRadius();
        // Beyond the view's cap nothing is on screen; near the rim (only a
        // view reaching it shows any) points are crushed together.
        const double cosLimit = std::cos(std::min(radius, kPi * 0.99));
        // Symbol cells wider than a degree show no more than the coarse set holds.
        const bool coarse = kCell * proj.kmPerPixel() > 1.2 * kEarthRadiusKm * kRad;
        for (const std::span<const PointIndex::Located> run : c.database->candidateRuns(proj.centre(), radius, coarse))
            for (const PointIndex::Located& pt : run) {
                if (!LayerShows(layers, pt.kind) || proj.cosAngleFromCentre(pt.vec) < cosLimit)
                    continue;
                const QPointF s = proj.toScreen(pt.vec);
                if (!view.contains(s))
                    continue;
                byPriority[Priority(pt.kind)].emplace_back(pt.index, s);
            }
    }
    const std::array<QImage, kKinds>* sprites = spritesFor(p);
    p.setFont(MapFont(p, 10));
    const QFontMetricsF fm(p.font());
    // Labels only where points are few enough to read them.
    int labelBudget = 400;
    for (auto& group : byPriority) {
        for (const auto& [i, s] : group) {
            const size_t cell = size_t(int(s.y() / kCell) * cols + int(s.x() / kCell));
            if (cell >= taken.size() || taken[cell])
                continue;
            taken[cell] = true;
            if (sprites)
                p.drawImage(s - QPointF(kSpriteHalf, kSpriteHalf), sprites->at(size_t(all[i].kind)));
            else
                DrawSymbol(p, all[i].kind, s);
            m_pointsPx.emplace_back(i, s);
        }
    }
    if (c.marked && *c.marked < all.size()) {
        // The find first: its bold name takes its place before any other label.
        const QPointF s = proj.toScreen(all[*c.marked].pos);
        p.setPen(QPen(kSelectedColour, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(s, 10, 10);
        p.setFont(MapFont(p, 11, true));
        const QFontMetricsF bold(p.font());
        const QString& id = all[*c.marked].id;
        const QPointF at = s + QPointF(12, -12);
        labels.place(QRectF(at.x(), at.y() - bold.ascent(), bold.horizontalAdvance(id), bold.height()));
        p.setPen(Qt::black);
        p.drawText(at, id);
        p.setFont(MapFont(p, 10));
    }
    for (const auto& [i, s] : m_pointsPx) {
        if (labelBudget-- <= 0)
            break;
        labels.draw(p, fm, s, all[i].id, QColor(0x20, 0x20, 0x20));
    }
    if (c.marked && *c.marked < all.size())
        m_pointsPx.emplace_back(*c.marked, proj.toScreen(all[*c.marked].pos));
}

void MapRenderer::paintBeacon(QPainter& p, const AzimuthalProjection& proj, const MapBeacon& b, Labels& labels)
{
    // The range circle: a small circle of the sphere, every 5 degrees of bearing.
    if (b.rangeKm > 0) {
        QPolygonF circle;
        for (int az = 0; az <= 360; az += 3)
            circle << proj.toScreen(Destination(b.pos, az, b.rangeKm));
        p.setPen(QPen(kBeaconColour, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(circle);
    }
    const QPointF s = proj.toScreen(b.pos);
    DrawSymbol(p, b.vorDme ? MapPointKind::VorDme : MapPointKind::Rsbn, s);
    p.setFont(MapFont(p, 11, true));
    labels.draw(p, QFontMetricsF(p.font()), s, b.id, kBeaconColour);
}

void MapRenderer::paintRoute(QPainter& p, const AzimuthalProjection& proj, const MapContent& c, Labels& labels)
{
    const MapRoute& route = *c.route;
    const QRectF view = proj.viewRect();
    m_routePx.assign(route.points.size(), std::nullopt);
    // Legs join the readable points in order; an unreadable point is skipped,
    // its neighbours joined (it is named in the corner).
    m_legsPx.assign(route.points.size() > 0 ? route.points.size() - 1 : 0, QPolygonF());
    std::optional<size_t> previous;
    for (size_t i = 0; i < route.points.size(); ++i) {
        if (!route.points[i].pos)
            continue;
        m_routePx[i] = proj.toScreen(*route.points[i].pos);
        if (previous) {
            QPolygonF line;
            for (const nav::Position& g : DensifyGreatCircle(*route.points[*previous].pos, *route.points[i].pos, proj))
                line << proj.toScreen(g);
            m_legsPx[*previous] = line;
        }
        previous = i;
    }
    // Beacons: joined to the nearest point of their leg, with the range
    // circle; a beacon serving several legs is drawn once.
    std::vector<QString> drawnBeacons;
    for (size_t i = 0; i < route.points.size(); ++i) {
        const auto& b = route.points[i].beacon;
        if (!b)
            continue;
        const QString key = b->id + QString::number(b->pos.lat) + QString::number(b->pos.lon);
        if (std::find(drawnBeacons.begin(), drawnBeacons.end(), key) == drawnBeacons.end()) {
            drawnBeacons.push_back(key);
            paintBeacon(p, proj, *b, labels);
        }
        const QPointF bs = proj.toScreen(b->pos);
        if (i < m_legsPx.size() && m_legsPx[i].size() >= 2) {
            QPointF best = m_legsPx[i].front();
            double bestD = 1e300;
            for (qsizetype k = 0; k + 1 < m_legsPx[i].size(); ++k) {
                const QPointF a = m_legsPx[i][k], d = m_legsPx[i][k + 1] - a;
                const double len2 = QPointF::dotProduct(d, d);
                const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(bs - a, d) / len2, 0.0, 1.0) : 0;
                const QPointF q = a + t * d;
                const double dist = QPointF::dotProduct(q - bs, q - bs);
                if (dist < bestD) {
                    bestD = dist;
                    best = q;
                }
            }
            p.setPen(QPen(kBeaconColour, 1.2, Qt::DotLine));
            p.drawLine(bs, best);
        }
    }
    // Lines here; drawn again over the points at the end of paint().
    p.setBrush(Qt::NoBrush);
    for (size_t i = 0; i < m_legsPx.size(); ++i) {
        p.setPen(QPen(int(i) == c.selectedLeg ? kSelectedColour : kRouteColour, int(i) == c.selectedLeg ? 4 : 2));
        p.drawPolyline(m_legsPx[i]);
    }
    p.setFont(MapFont(p, 12, true));
    const QFontMetricsF fm(p.font());
    for (size_t i = 0; i < route.points.size(); ++i) {
        if (!m_routePx[i] || !view.contains(*m_routePx[i]))
            continue;
        if (!labels.draw(p, fm, *m_routePx[i], route.points[i].id, Qt::black)) {
            // A route point's ID is never dropped: drawn over whatever is there.
            p.setPen(Qt::black);
            p.drawText(*m_routePx[i] + QPointF(6, -6), route.points[i].id);
        }
    }
}

void MapRenderer::paintAirport(QPainter& p, const AzimuthalProjection& proj, const MapAirport& a, Labels& labels)
{
    const double width = std::max(3.0, 0.045 / proj.kmPerPixel());
    p.setFont(MapFont(p, 11, true));
    const QFontMetricsF fm(p.font());
    for (const MapRunway& r : a.runways) {
        const QPointF t = proj.toScreen(r.threshold);
        const QPointF e = proj.toScreen(r.end ? *r.end : Destination(r.threshold, r.trueCourse, 1.0));
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(t, e);
        // The designator just before the threshold, on the approach side.
        const QPointF d = e - t;
        const double len = std::max(1.0, std::hypot(d.x(), d.y()));
        labels.draw(p, fm, t - d / len * 10, r.name, Qt::black);
    }
    if (a.beacon)
        paintBeacon(p, proj, *a.beacon, labels);
    for (size_t i = 0; i < a.moPoints.size(); ++i) {
        const QPointF s = proj.toScreen(a.moPoints[i].pos);
        DrawSymbol(p, MapPointKind::MOPoint, s);
        m_moPx.emplace_back(i, s);
        labels.draw(p, fm, s, a.moPoints[i].id, QColor(0x80, 0x20, 0x80));
    }
}

void MapRenderer::paintCorner(QPainter& p, const AzimuthalProjection& proj)
{
    if (m_notes.isEmpty())
        return;
    p.setFont(MapFont(p, 11));
    const QFontMetricsF fm(p.font());
    double w = 0;
    for (const QString& n : m_notes)
        w = std::max(w, fm.horizontalAdvance(n));
    const double h = fm.height() * m_notes.size();
    const QRectF box(6, proj.viewSize().height() - h - 10, w + 8, h + 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(box);
    p.setPen(QColor(0x80, 0, 0));
    for (int i = 0; i < m_notes.size(); ++i)
        p.drawText(QPointF(box.left() + 4, box.top() + 2 + fm.ascent() + i * fm.height()), m_notes[i]);
}

MapHit MapRenderer::hitTest(QPointF px) const
{
    auto near = [px](QPointF s, double r) { return std::hypot(s.x() - px.x(), s.y() - px.y()) <= r; };
    for (size_t i = 0; i < m_routePx.size(); ++i)
        if (m_routePx[i] && near(*m_routePx[i], 7))
            return {MapHit::Kind::RoutePoint, i};
    for (size_t i = 0; i < m_legsPx.size(); ++i) {
        const QPolygonF& l = m_legsPx[i];
        for (qsizetype k = 0; k + 1 < l.size(); ++k) {
            const QPointF a = l[k], d = l[k + 1] - a;
            const double len2 = QPointF::dotProduct(d, d);
            const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(px - a, d) / len2, 0.0, 1.0) : 0;
            if (near(a + t * d, 5))
                return {MapHit::Kind::RouteLeg, i};
        }
    }
    for (const auto& [i, s] : m_moPx)
        if (near(s, 6))
            return {MapHit::Kind::MOPoint, i};
    for (const auto& [i, s] : m_pointsPx)
        if (near(s, 6))
            return {MapHit::Kind::DatabasePoint, i};
    return {};
}

std::optional<QPointF> MapRenderer::routePointPosition(size_t i) const
{
    return i < m_routePx.size() ? m_routePx[i] : std::nullopt;
}

QString CursorPositionText(nav::Position p)
{
    return nav::StoredLatitude(p.lat / kRad) + QLatin1Char(' ') + nav::StoredLongitude(std::remainder(p.lon / kRad, 360.0));
}

}  // namespace arvel::geo
