/*
 * Shows a pannable, zoomable map and the pane of controls around it. MapView owns the route,
 * airport and database index, and hands the renderer a content record that points into them. Input
 * handlers turn mouse and keys into a new frame; zooming, panning and fitting end in setFrame,
 * which limits the scale and schedules a repaint. Clicks go through the renderer's hit test and
 * leave as signals. MapPane drives the view from its buttons, search field and layer menu, and
 * writes the view's signals to its info line. ReadMapDatabase supplies the point index a window
 * passes in.
 */
#include "app/widgets/mapview.h"

#include "db/database.h"
#include "db/sql.h"
#include "foundation/phrasebook.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace arvel {
namespace {

constexpr double kRad = std::numbers::pi / 180;
// From a whole globe on a small pane to a runway's width.
constexpr double kMinKmPerPixel = 0.002;
constexpr double kMaxKmPerPixel = 120;
// Scale factor of one wheel notch, one key press or one button click.
constexpr double kZoomStep = 1.5;

}  // namespace

MapView::MapView(QWidget* parent) : QWidget(parent), m_renderer(geo::ProgramAtlas())
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and the cursor position
    // would not follow a free mouse.
    setMouseTracking(true);
    setMinimumSize(200, 150);
    m_frame = {nav::Position{0, 0}, 40};
}

void MapView::setDatabase(std::shared_ptr<const geo::PointIndex> points)
{
    m_database = std::move(points);
    // The content holds a bare pointer, kept valid by the shared pointer in m_database; the two
    // must change together. Releasing the old index a line earlier is harmless to painting, since
    // update() only schedules it.
    m_content.database = m_database.get();
    update();
}

void MapView::setRoute(std::optional<geo::MapRoute> route)
{
    m_route = std::move(route);
    // Points into the optional's own storage, so it has to be set again after each assignment and
    // be null when there is no route.
    m_content.route = m_route ? &*m_route : nullptr;
    // A selection from a longer route may not exist in the new one: with 4 points, an index of 4
    // or more falls back to -1.
    if (!m_route || m_content.selectedLeg >= int(m_route->points.size()))
        m_content.selectedLeg = -1;
    update();
}

void MapView::setSelectedLeg(int index)
{
    m_content.selectedLeg = index;
    update();
}

void MapView::setAirport(std::optional<geo::MapAirport> airport)
{
    m_airport = std::move(airport);
    m_content.airport = m_airport ? &*m_airport : nullptr;
    update();
}

void MapView::setMarked(std::optional<size_t> databasePoint)
{
    m_content.marked = databasePoint;
    update();
}

void MapView::setNotes(const QStringList& notes)
{
    m_content.notes = notes;
    update();
}

void MapView::setLayers(const geo::MapLayers& layers)
{
    m_layers = layers;
    update();
}

void MapView::setFrame(const geo::MapFrame& frame)
{
    m_frame = frame;
    // The limit sits here so that fitted, zoomed and caller-given frames alike stay between the
    // two scales.
    m_frame.kmPerPixel = std::clamp(frame.kmPerPixel, kMinKmPerPixel, kMaxKmPerPixel);
    update();
}

geo::AzimuthalProjection MapView::projection() const
{
    // Built afresh from the current frame and widget size on each call, so a resize needs no
    // handling of its own.
    return geo::AzimuthalProjection(m_frame.centre, m_frame.kmPerPixel, QSizeF(size()));
}

void MapView::fitRoute()
{
    std::vector<nav::Position> pts;
    // Route points without a position are skipped; they still count in the route's indices, but
    // cannot be framed.
    if (m_route)
        for (const geo::MapRoutePoint& p : m_route->points)
            if (p.pos)
                pts.push_back(*p.pos);
    setFrame(geo::FitFrame(pts, QSizeF(size())));
}

void MapView::fitAirport()
{
    if (!m_airport)
        return;
    // Starting with the airport's own position keeps the list from being empty when it has no
    // runways or MO points.
    std::vector<nav::Position> pts{m_airport->airport.pos};
    for (const geo::MapRunway& r : m_airport->runways) {
        pts.push_back(r.threshold);
        if (r.end)
            pts.push_back(*r.end);
    }
    for (const geo::MapPoint& p : m_airport->moPoints)
        pts.push_back(p.pos);
    setFrame(geo::FitFrame(pts, QSizeF(size()), 40, 4));
}

void MapView::centreOn(nav::Position p, std::optional<double> kmPerPixel)
{
    setFrame({p, kmPerPixel.value_or(m_frame.kmPerPixel)});
}

void MapView::zoomAt(double factor, QPointF anchor)
{
    const geo::AzimuthalProjection before = projection();
    const auto under = before.fromScreen(anchor);
    // Clamped before use, although setFrame clamps again: the anchor's offset below must be worked
    // out at the scale the frame will really get, or the map would slide at the zoom limits.
    const double kmpp = std::clamp(m_frame.kmPerPixel / factor, kMinKmPerPixel, kMaxKmPerPixel);
    // An anchor off the globe has no position to hold in place, so the zoom keeps the present
    // centre.
    if (!under) {
        setFrame({m_frame.centre, kmpp});
        return;
    }
    // Keep the anchor's position under the cursor: centre on it at the new
    // scale, then step back by the cursor's offset from the middle.
    const geo::AzimuthalProjection atAnchor(*under, kmpp, QSizeF(size()));
    // In a 400 by 300 pane with the anchor at (300, 150) the offset is (100, 0). The new centre is
    // then what atAnchor shows at (100, 150), which puts the anchor's position back at x = 300.
    const QPointF offset = anchor - QPointF(width() / 2.0, height() / 2.0);
    const auto centre = atAnchor.fromScreen(QPointF(width() / 2.0, height() / 2.0) - offset);
    // Stepping back can land off the globe; the anchor's position then becomes the centre itself.
    setFrame({centre.value_or(*under), kmpp});
}

void MapView::panBy(QPointF pixels)
{
    // The map moves with `pixels`: for 10 to the right, the position now 10 left of the middle
    // becomes the centre. A pan that would put the centre off the globe is dropped.
    const auto centre = projection().fromScreen(QPointF(width() / 2.0, height() / 2.0) - pixels);
    if (centre)
        setFrame({*centre, m_frame.kmPerPixel});
}

void MapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_renderer.paint(p, projection(), m_content, m_layers);
}

void MapView::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 units per ordinary wheel notch, so one notch zooms by 1.5, two by 2.25, and a
    // fine-grained device's 60 by about 1.22.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomAt(std::pow(kZoomStep, steps), event->position());
    // Accepted even without a vertical step, so a scrolling parent does not move along with the
    // map.
    event->accept();
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressAt = event->position();
        m_dragged = false;
    }
    QWidget::mousePressEvent(event);
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    const auto geo = projection().fromScreen(event->position());
    Q_EMIT cursorPositionChanged(geo ? geo::CursorPositionText(*geo) : QString());
    if (m_pressAt && (event->buttons() & Qt::LeftButton)) {
        const QPointF d = event->position() - *m_pressAt;
        // Up to 3 pixels of jitter still count as a click: (2, 2) is about 2.8 and does nothing,
        // (3, 1) is about 3.2 and starts a drag. Once begun, even the smallest moves pan.
        if (m_dragged || std::hypot(d.x(), d.y()) > 3) {
            m_dragged = true;
            panBy(d);
            // The next move is measured from here; keeping the first press point would add the
            // whole distance again on each event.
            m_pressAt = event->position();
        }
    }
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is reported on release, when it is known that no drag came of the press.
    if (event->button() == Qt::LeftButton && m_pressAt && !m_dragged) {
        const geo::MapHit hit = m_renderer.hitTest(event->position());
        switch (hit.kind) {
        case geo::MapHit::Kind::RoutePoint: Q_EMIT routePointClicked(int(hit.index)); break;
        case geo::MapHit::Kind::RouteLeg: Q_EMIT legClicked(int(hit.index)); break;
        case geo::MapHit::Kind::DatabasePoint: Q_EMIT databasePointClicked(hit.index); break;
        case geo::MapHit::Kind::MOPoint:
        case geo::MapHit::Kind::None: break;
        }
    }
    m_pressAt.reset();
    m_dragged = false;
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // This handler leaves m_pressAt unset, so the release ending a double click reports no second
    // click; the first click has already been reported.
    if (const auto geo = projection().fromScreen(event->position()))
        centreOn(*geo);
}

void MapView::keyPressEvent(QKeyEvent* event)
{
    const QPointF middle(width() / 2.0, height() / 2.0);
    // A quarter of the shorter side: 75 pixels in a 400 by 300 pane.
    const double step = std::min(width(), height()) / 4.0;
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so zooming in works without Shift.
    case Qt::Key_Equal: zoomAt(kZoomStep, middle); break;
    case Qt::Key_Minus: zoomAt(1 / kZoomStep, middle); break;
    // The sign is that of the map, not of the view: moving the map right reveals what lies to the
    // left.
    case Qt::Key_Left: panBy(QPointF(step, 0)); break;
    case Qt::Key_Right: panBy(QPointF(-step, 0)); break;
    case Qt::Key_Up: panBy(QPointF(0, step)); break;
    case Qt::Key_Down: panBy(QPointF(0, -step)); break;
    // Returns before accept(), so keys the map does not use can travel on to the parent.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// ---- The pane ---------------------------------------------------------------------------

MapPane::MapPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MapPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    // Adds each button to the row as it is made, so the order of the calls is the order on screen;
    // this is why the find button is created after the search field.
    auto button = [this, tools](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        tools->addWidget(b);
        return b;
    };
    m_zoomIn = button("MapZoomIn");
    m_zoomOut = button("MapZoomOut");
    m_fit = button("MapFitRoute");
    m_layersButton = button("MapLayers");
    m_layersButton->setPopupMode(QToolButton::InstantPopup);
    m_findLabel = new QLabel(this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("MapFind"));
    m_find->setMaximumWidth(120);
    tools->addSpacing(8);
    tools->addWidget(m_findLabel);
    tools->addWidget(m_find);
    m_findButton = button("MapFindButton");
    tools->addStretch(1);
    layout->addLayout(tools);
    m_view = new MapView(this);
    m_view->setObjectName(QStringLiteral("MapView"));
    layout->addWidget(m_view, 1);
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("MapInfo"));
    m_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_info);

    auto* menu = new QMenu(this);
    // The position of an action in m_layerActions is its identity: the flags array below, the
    // names in applyLanguage and the stored switch text all use this order. A new layer has to be
    // added to each in the same place.
    for (int i = 0; i < 10; ++i) {
        QAction* a = menu->addAction(QString());
        a->setCheckable(true);
        a->setChecked(true);
        m_layerActions.push_back(a);
        // Any toggle rebuilds the complete set of layers from all the switches, so the view needs
        // no record of which one changed.
        connect(a, &QAction::toggled, this, [this] {
            geo::MapLayers l;
            bool* flags[] = {&l.land, &l.borders, &l.graticule, &l.airports, &l.ndb, &l.vor, &l.intersections, &l.vorDme, &l.rsbn, &l.route};
            for (size_t k = 0; k < m_layerActions.size(); ++k)
                *flags[k] = m_layerActions[k]->isChecked();
            m_view->setLayers(l);
        });
    }
    m_layersButton->setMenu(menu);

    // A button gives no cursor position on the map, so the zoom is about the middle of the view.
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { m_view->zoomAt(kZoomStep, QPointF(m_view->width() / 2.0, m_view->height() / 2.0)); });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { m_view->zoomAt(1 / kZoomStep, QPointF(m_view->width() / 2.0, m_view->height() / 2.0)); });
    connect(m_fit, &QToolButton::clicked, this, [this] {
        if (m_subject == Subject::Airport)
            m_view->fitAirport();
        else
            m_view->fitRoute();  // the whole globe when there is no route
    });
    connect(m_view, &MapView::cursorPositionChanged, m_info, &QLabel::setText);
    // Shared by Enter and the find button. A blank field does nothing; an ID that is not found is
    // named in the info line, and the map stays where it was.
    auto find = [this] {
        if (!m_find->text().trimmed().isEmpty() && !findId(m_find->text().trimmed()))
            showInfo(Tr(phrase::MapIDNotFound) + m_find->text().trimmed());
    };
    connect(m_find, &QLineEdit::returnPressed, this, find);
    connect(m_findButton, &QToolButton::clicked, this, find);
    connect(m_view, &MapView::databasePointClicked, this, [this](size_t i) {
        // The index is checked against the database held now before it is used to look up the
        // point.
        if (m_view->database() && i < m_view->database()->points().size())
            showInfo(MapPointInfo(m_view->database()->points()[i]));
    });
    setSearchVisible(false);
    // Has to follow the creation of the widgets and layer actions, since it writes to them.
    applyLanguage();
}

void MapPane::setSubject(Subject subject)
{
    m_subject = subject;
    applyLanguage();
}

QString MapPane::layerSwitches() const
{
    QStringList flags;
    for (const QAction* a : m_layerActions)
        flags << (a->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return flags.join(u',');
}

void MapPane::setLayerSwitches(const QString& text)
{
    const QStringList flags = text.split(u',');
    if (flags.size() != qsizetype(m_layerActions.size()))
        return;
    // Only "0" switches a layer off; other text counts as on. Each switch that changes fires
    // toggled, which passes the layers to the view, so no separate call is needed.
    for (size_t k = 0; k < m_layerActions.size(); ++k)
        m_layerActions[k]->setChecked(flags[qsizetype(k)].trimmed() != QLatin1String("0"));
}

void MapPane::setSearchVisible(bool visible)
{
    m_findLabel->setVisible(visible);
    m_find->setVisible(visible);
    m_findButton->setVisible(visible);
}

void MapPane::focusSearch()
{
    m_find->setFocus();
    m_find->selectAll();
}

bool MapPane::findId(const QString& id)
{
    if (!m_view->database())
        return false;
    const auto found = m_view->database()->findId(id);
    if (!found)
        return false;
    const geo::MapPoint& p = m_view->database()->points()[*found];
    m_view->setMarked(found);
    // Zooms in to 0.5 km per pixel when the map is further out, but does not zoom out: 40 becomes
    // 0.5, while 0.1 stays.
    m_view->centreOn(p.pos, std::min(m_view->frame().kmPerPixel, 0.5));
    showInfo(MapPointInfo(p));
    return true;
}

void MapPane::showInfo(const QString& text)
{
    m_info->setText(text);
}

void MapPane::applyLanguage()
{
    m_zoomIn->setText(QStringLiteral("+"));
    m_zoomIn->setToolTip(Tr(phrase::MapZoomIn));
    m_zoomOut->setText(QStringLiteral("\u2212"));
    m_zoomOut->setToolTip(Tr(phrase::MapZoomOut));
    const Phrase& fit = m_subject == Subject::Airport ? phrase::MapFitAirport
                        : m_subject == Subject::World  ? phrase::MapFitWorld
                                                       : phrase::MapFitRoute;
    m_fit->setText(Tr(fit));
    m_layersButton->setText(Tr(phrase::MapLayers));
    m_findLabel->setText(Tr(phrase::MapFindID));
    m_findButton->setText(Tr(phrase::MapFind));
    // The style sizes a tool button to its text exactly (and the menu arrow
    // eats into it): a little air on both sides, as the window's buttons have.
    for (QToolButton* b : {m_fit, m_layersButton, m_findButton}) {
        b->setMinimumWidth(0);
        b->setMinimumWidth(b->sizeHint().width() + b->fontMetrics().averageCharWidth()
                           + (b->menu() ? b->fontMetrics().averageCharWidth() : 0));
    }
    const Phrase* names[] = {&phrase::MapLayerLand,    &phrase::MapLayerBorders, &phrase::MapLayerGraticule,
                             &phrase::MapLayerAirports, &phrase::MapLayerNDB,    &phrase::MapLayerVOR,
                             &phrase::MapLayerIntersections, &phrase::MapLayerVORDME, &phrase::MapLayerRSBN,
                             &phrase::MapLayerRoute};
    for (size_t k = 0; k < m_layerActions.size(); ++k)
        m_layerActions[k]->setText(Tr(*names[k]));
}

MapDatabase ReadMapDatabase()
{
    MapDatabase out;
    try {
        geo::DatabasePoints points = geo::ReadDatabasePoints(db::Connection());
        // Names at most ten rows: twelve give the first ten and " ...", exactly ten give no dots.
        if (!points.unreadable.isEmpty())
            out.notes << Tr(phrase::MapPointsLeftOut) + points.unreadable.mid(0, 10).join(QStringLiteral(", "))
                             + (points.unreadable.size() > 10 ? QStringLiteral(" ...") : QString());
        out.index->assign(std::move(points.points));
    } catch (const db::SqlError&) {
        // The index was created with the struct, so after a database error the caller still gets a
        // valid, empty one. Other exceptions pass through.
        out.failed = true;
    }
    return out;
}

QString MapPointInfo(const geo::MapPoint& point)
{
    // Indexed by the point's kind, so the order must match that enumeration. The table holds
    // phrases rather than translated text, which lets Tr follow a language change.
    static const Phrase* const kKinds[] = {&phrase::MapKindAirport, &phrase::MapKindNDB,    &phrase::MapKindVOR,
                                           &phrase::MapKindIntersection, &phrase::MapKindVORDME, &phrase::MapKindRSBN,
                                           &phrase::MapKindMO};
    QString text = point.id + QLatin1Char(' ') + Tr(*kKinds[int(point.kind)]) + QLatin1Char(' ')
                   + geo::CursorPositionText(point.pos);
    // Left out when the point has none, so a stored 0 still shows as "0.0".
    if (point.declination)
        text += QLatin1Char(' ') + Tr(phrase::MapDeclination) + QLatin1Char(' ') + QString::number(*point.declination, 'f', 1);
    return text;
}

}  // namespace arvel
