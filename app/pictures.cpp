#include "app/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <initializer_list>

namespace arvel {
namespace {

// A surface symmetric about the fuselage, from the outline of its left half:
// root leading edge, out to the tip and back to the root trailing edge. The
// right half is the mirror, walked backwards, so the outline is one loop.
QPainterPath MirroredSurface(std::initializer_list<QPointF> leftHalf)
{
    const QList<QPointF> left(leftHalf);
    QPainterPath surface;
    surface.moveTo(left.front());
    for (qsizetype k = 1; k < left.size(); ++k)
        surface.lineTo(left[k]);
    for (qsizetype k = left.size() - 1; k >= 0; --k)
        surface.lineTo(-left[k].x(), left[k].y());
    surface.closeSubpath();
    return surface;
}

// A three-engined airliner seen from above, nose up, in a 100 x 100 box
// centred on the origin.
QPainterPath AirlinerPath()
{
    QPainterPath p;
    // Fuselage.
    p.addRoundedRect(QRectF(-4.5, -46, 9, 90), 4.5, 6);
    // Swept wings.
    p.addPath(MirroredSurface({{-3, -8}, {-44, 14}, {-44, 19}, {-3, 8}}));
    // Tailplane.
    p.addPath(MirroredSurface({{-2, 30}, {-17, 42}, {-17, 45}, {-2, 40}}));
    // Engines by the tail.
    p.addRoundedRect(QRectF(-9, 24, 4, 13), 2, 2);
    p.addRoundedRect(QRectF(5, 24, 4, 13), 2, 2);
    return p.simplified();
}

void DrawWaypoint(QPainter& p, const QPointF& at, const QColor& color)
{
    p.save();
    p.setPen(QPen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, 5, 5);
    p.drawLine(at + QPointF(-8, 0), at + QPointF(8, 0));
    p.drawLine(at + QPointF(0, -8), at + QPointF(0, 8));
    p.restore();
}

}  // namespace

QPixmap SplashPicture(const QSize& size)
{
    QPixmap pixmap(size);
    const double w = size.width();
    const double h = size.height();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // Dusk sky.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(12, 24, 64));
    sky.setColorAt(0.55, QColor(40, 70, 130));
    sky.setColorAt(0.85, QColor(222, 140, 80));
    sky.setColorAt(1.0, QColor(250, 200, 120));
    p.fillRect(QRectF(0, 0, w, h), sky);

    // A few stars high up.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 230, 200));
    for (int i = 0; i < 40; ++i) {
        const double x = std::fmod(i * 97.3, w);
        const double y = std::fmod(i * 53.7, h * 0.4);
        p.drawEllipse(QPointF(x, y), 0.9, 0.9);
    }

    // The graticule of a map, bent like meridians converging to the north.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(Qt::NoBrush);
    for (int k = -4; k <= 4; ++k) {
        QPainterPath meridian;
        meridian.moveTo(w / 2 + k * w * 0.06, -h * 0.1);
        meridian.quadTo(w / 2 + k * w * 0.12, h * 0.5, w / 2 + k * w * 0.22, h * 1.1);
        p.drawPath(meridian);
    }
    for (int k = 1; k <= 4; ++k)
        p.drawArc(QRectF(-w * 0.5, h * (0.15 * k - 0.2), w * 2, h * 1.6), 40 * 16, 100 * 16);

    // The route: a great circle through three waypoints.
    const QPointF a(w * 0.10, h * 0.80);
    const QPointF b(w * 0.42, h * 0.46);
    const QPointF c(w * 0.90, h * 0.30);
    QPainterPath route;
    route.moveTo(a);
    route.quadTo(QPointF(w * 0.22, h * 0.55), b);
    route.quadTo(QPointF(w * 0.64, h * 0.30), c);
    QPen dashed(QColor(255, 230, 140), 2.2, Qt::DashLine);
    p.setPen(dashed);
    p.drawPath(route);
    DrawWaypoint(p, a, QColor(255, 230, 140));
    DrawWaypoint(p, b, QColor(255, 230, 140));
    DrawWaypoint(p, c, QColor(255, 230, 140));

    // The aircraft on the route, heading north-east.
    p.save();
    p.translate(w * 0.66, h * 0.40);
    p.rotate(62);
    p.scale(w / 400.0 * 1.1, w / 400.0 * 1.1);
    p.setPen(QPen(QColor(20, 30, 50), 1.2));
    QLinearGradient metal(-40, 0, 40, 0);
    metal.setColorAt(0, QColor(200, 205, 215));
    metal.setColorAt(0.5, QColor(250, 250, 252));
    metal.setColorAt(1, QColor(170, 178, 190));
    p.setBrush(metal);
    p.drawPath(AirlinerPath());
    p.restore();

    // Name and version.
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(int(h * 0.14));
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRectF(3, h * 0.05 + 3, w, h * 0.2), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Arvel"));
    p.setPen(QColor(245, 245, 255));
    p.drawText(QRectF(0, h * 0.05, w, h * 0.2), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Arvel"));
    QFont sub = title;
    sub.setPixelSize(int(h * 0.045));
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(210, 220, 245));
    p.drawText(QRectF(0, h * 0.21, w, h * 0.08), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("NVU navigational calculator  4.0b"));
    p.end();
    return pixmap;
}

QPixmap AboutPicture(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    const double s = std::min(size.width(), size.height());
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.scale(s / 200.0, s / 200.0);

    // Instrument bezel and face.
    QRadialGradient bezel(0, 0, 100);
    bezel.setColorAt(0.88, QColor(60, 64, 72));
    bezel.setColorAt(1.0, QColor(20, 22, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(bezel);
    p.drawEllipse(QPointF(0, 0), 99, 99);
    QRadialGradient face(0, -20, 110);
    face.setColorAt(0, QColor(30, 40, 60));
    face.setColorAt(1, QColor(8, 12, 22));
    p.setBrush(face);
    p.drawEllipse(QPointF(0, 0), 86, 86);

    // Compass card: a tick every 5 degrees, longer every 30, letters at the cardinal points.
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    for (int deg = 0; deg < 360; deg += 5) {
        p.save();
        p.rotate(deg);
        const bool major = deg % 30 == 0;
        p.setPen(QPen(QColor(230, 230, 230), major ? 2.0 : 1.0));
        p.drawLine(QPointF(0, -84), QPointF(0, major ? -72 : -78));
        if (deg % 90 == 0) {
            static const char* letters = "NESW";
            p.setPen(deg == 0 ? QColor(255, 120, 80) : QColor(240, 240, 240));
            p.drawText(QRectF(-10, -70, 20, 16), Qt::AlignCenter, QString(QLatin1Char(letters[deg / 90])));
        } else if (major) {
            QFont small = f;
            small.setPixelSize(10);
            small.setBold(false);
            p.setFont(small);
            p.setPen(QColor(200, 200, 200));
            p.drawText(QRectF(-10, -70, 20, 14), Qt::AlignCenter, QString::number(deg / 10));
            p.setFont(f);
        }
        p.restore();
    }

    // The route arc across the card.
    p.setPen(QPen(QColor(255, 220, 120), 2.0, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(-52, 40);
    arc.quadTo(-10, -30, 50, -34);
    p.drawPath(arc);
    p.setPen(QPen(QColor(255, 220, 120), 1.6));
    p.drawEllipse(QPointF(-52, 40), 4, 4);
    p.drawEllipse(QPointF(50, -34), 4, 4);

    // The aircraft symbol in the middle.
    p.save();
    p.rotate(-35);
    p.scale(0.55, 0.55);
    p.setPen(QPen(QColor(20, 20, 20), 1.5));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(AirlinerPath());
    p.restore();

    // Lubber line.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 120, 80));
    QPainterPath lubber;
    lubber.moveTo(0, -88);
    lubber.lineTo(-6, -97);
    lubber.lineTo(6, -97);
    lubber.closeSubpath();
    p.drawPath(lubber);
    p.end();
    return pixmap;
}

}  // namespace arvel
