#include "nav/wmm.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cmath>

namespace arvel::nav {
namespace {

// WGS84 ellipsoid and the model's reference sphere, km.
constexpr double kSemiMajorAxis = 6378.137;
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kReferenceRadius = 6371.2;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The highest degree accepted from a file: far above the published 12, low
// enough that a corrupt line cannot make us allocate a huge table.
constexpr int kMaxDegree = 100;

// A latitude this close to a pole is moved off it: the east component divides
// by the cosine of the latitude, and moving along the meridian by 1e-9 degree
// changes nothing that can be seen in the result.
constexpr double kPoleMargin = 1e-9;

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

struct Coefficient
{
    int n, m;
    double g, h, dg, dh;
};

}  // namespace

std::optional<MagneticModel> MagneticModel::parse(const QByteArray& text, QString* error)
{
    const QList<QByteArray> lines = text.split('\n');
    bool haveEpoch = false;
    double epoch = 0;
    std::vector<Coefficient> coefficients;
    int lineNumber = 0;
    for (const QByteArray& raw : lines) {
        ++lineNumber;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith("9999"))
            break;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (!haveEpoch) {
            // "    2025.0            WMM-2025     11/13/2024"
            bool ok = false;
            epoch = fields.first().toDouble(&ok);
            if (!ok) {
                Fail(error, QStringLiteral("line %1: no model epoch").arg(lineNumber));
                return std::nullopt;
            }
            haveEpoch = true;
            continue;
        }
        if (fields.size() < 6) {
            Fail(error, QStringLiteral("line %1: expected n m g h dg dh").arg(lineNumber));
            return std::nullopt;
        }
        Coefficient c{};
        bool ok[6];
        c.n = fields[0].toInt(&ok[0]);
        c.m = fields[1].toInt(&ok[1]);
        c.g = fields[2].toDouble(&ok[2]);
        c.h = fields[3].toDouble(&ok[3]);
        c.dg = fields[4].toDouble(&ok[4]);
        c.dh = fields[5].toDouble(&ok[5]);
        if (std::find(std::begin(ok), std::end(ok), false) != std::end(ok)) {
            Fail(error, QStringLiteral("line %1: not a number").arg(lineNumber));
            return std::nullopt;
        }
        if (c.n < 1 || c.n > kMaxDegree || c.m < 0 || c.m > c.n) {
            Fail(error, QStringLiteral("line %1: degree %2 order %3 out of range").arg(lineNumber).arg(c.n).arg(c.m));
            return std::nullopt;
        }
        coefficients.push_back(c);
    }
    if (!haveEpoch || coefficients.empty()) {
        Fail(error, QStringLiteral("no coefficients"));
        return std::nullopt;
    }

    MagneticModel model;
    model.m_epoch = epoch;
    for (const Coefficient& c : coefficients)
        model.m_degree = std::max(model.m_degree, c.n);
    const std::size_t size = std::size_t(model.index(model.m_degree, model.m_degree)) + 1;
    model.m_g.assign(size, 0.0);
    model.m_h.assign(size, 0.0);
    model.m_dg.assign(size, 0.0);
    model.m_dh.assign(size, 0.0);
    for (const Coefficient& c : coefficients) {
        const int i = model.index(c.n, c.m);
        model.m_g[i] = c.g;
        model.m_h[i] = c.h;
        model.m_dg[i] = c.dg;
        model.m_dh[i] = c.dh;
    }
    return model;
}

std::optional<MagneticModel> MagneticModel::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QString parseError;
    auto model = parse(file.readAll(), &parseError);
    if (!model)
        Fail(error, QStringLiteral("%1: %2").arg(path, parseError));
    return model;
}

MagneticField MagneticModel::field(double latitude, double longitude, double heightKm, double year) const
{
    latitude = std::clamp(latitude, -90.0 + kPoleMargin, 90.0 - kPoleMargin);
    const double phi = latitude * kDegree;
    const double lambda = longitude * kDegree;

    // Geodetic to geocentric: the point's distance r from the Earth's centre
    // and its geocentric latitude phiC, on the WGS84 ellipsoid.
    const double e2 = kFlattening * (2.0 - kFlattening);
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double rc = kSemiMajorAxis / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    const double p = (rc + heightKm) * cosPhi;
    const double zc = (rc * (1.0 - e2) + heightKm) * sinPhi;
    const double r = std::hypot(p, zc);
    const double phiC = std::atan2(zc, p);

    // Schmidt semi-normalised associated Legendre functions P(n, m) of
    // sin(phiC) and their derivatives with respect to the colatitude theta,
    // by the standard recursions in n: the sectoral terms P(n, n) from
    // P(n-1, n-1), the others from the two preceding degrees of the same order.
    // cosTheta = sin(phiC), sinTheta = cos(phiC) > 0 away from the poles.
    const double cosTheta = std::sin(phiC);
    const double sinTheta = std::cos(phiC);
    const int size = index(m_degree, m_degree) + 1;
    std::vector<double> P(size, 0.0), dP(size, 0.0);
    P[0] = 1.0;
    for (int n = 1; n <= m_degree; ++n) {
        for (int m = 0; m <= n; ++m) {
            const int i = index(n, m);
            if (n == m) {
                const int prev = index(n - 1, n - 1);
                // The factor differs at n = 1 because the m = 0 functions carry no sqrt(2).
                const double k = n == 1 ? 1.0 : std::sqrt((2.0 * n - 1.0) / (2.0 * n));
                P[i] = k * sinTheta * P[prev];
                dP[i] = k * (sinTheta * dP[prev] + cosTheta * P[prev]);
            } else {
                const int prev = index(n - 1, m);
                const double a = (2.0 * n - 1.0);
                const double b = n - 2 >= m ? std::sqrt(double((n - 1) * (n - 1) - m * m)) : 0.0;
                const double before = n - 2 >= m ? P[index(n - 2, m)] : 0.0;
                const double dBefore = n - 2 >= m ? dP[index(n - 2, m)] : 0.0;
                const double c = std::sqrt(double(n * n - m * m));
                P[i] = (a * cosTheta * P[prev] - b * before) / c;
                dP[i] = (a * (cosTheta * dP[prev] - sinTheta * P[prev]) - b * dBefore) / c;
            }
        }
    }

    // The field is minus the gradient of the potential
    //   V = a * sum_n (a/r)^(n+1) sum_m (g cos m*lambda + h sin m*lambda) P(n, m),
    // with the coefficients brought to `year` along their secular variation.
    // North (x'), east (y') and down (z') components in the geocentric frame.
    const double dt = year - m_epoch;
    double xc = 0, yc = 0, zcDown = 0;
    double ratio = kReferenceRadius / r;
    double power = ratio * ratio;  // (a/r)^(n+2) for n = 0
    for (int n = 1; n <= m_degree; ++n) {
        power *= ratio;
        for (int m = 0; m <= n; ++m) {
            const int i = index(n, m);
            const double g = m_g[i] + dt * m_dg[i];
            const double h = m_h[i] + dt * m_dh[i];
            const double cosM = std::cos(m * lambda);
            const double sinM = std::sin(m * lambda);
            const double gh = g * cosM + h * sinM;
            // d/dphiC = -d/dtheta, so x' = -(1/r) dV/dphiC = +sum ... dP/dtheta.
            xc += power * gh * dP[i];
            yc += power * m * (g * sinM - h * cosM) * P[i] / sinTheta;
            zcDown -= power * (n + 1) * gh * P[i];
        }
    }

    // Back to the geodetic frame: rotate north and down by the difference of
    // the geocentric and the geodetic latitude.
    const double psi = phiC - phi;
    MagneticField f;
    f.x = xc * std::cos(psi) - zcDown * std::sin(psi);
    f.y = yc;
    f.z = xc * std::sin(psi) + zcDown * std::cos(psi);
    f.horizontal = std::hypot(f.x, f.y);
    f.total = std::hypot(f.horizontal, f.z);
    f.declination = std::atan2(f.y, f.x) / kDegree;
    f.inclination = std::atan2(f.z, f.horizontal) / kDegree;
    return f;
}

extern const char kBuiltInWmmText[];

const MagneticModel& BuiltInMagneticModel()
{
    // The text is the build's copy of a file the model's own tests read; a
    // failure here is a broken build, not a user's problem.
    static const MagneticModel model = [] {
        QString error;
        auto m = MagneticModel::parse(QByteArray(kBuiltInWmmText), &error);
        if (!m)
            qFatal("built-in magnetic model: %s", qPrintable(error));
        return std::move(*m);
    }();
    return model;
}

}  // namespace arvel::nav
