// Coordinate texts from anywhere (database rows, flight plans, typed edits):
// every reader either answers or refuses with its own error, never crashes
// and never returns a non-finite value.

#include "nav/coords.h"
#include "nav/magdec.h"

#include <QString>
#include <QVariant>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace arvel::nav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    try {
        const double r = StoredCoordToRadians(text);
        if (std::isnan(r))
            std::abort();
    } catch (const CoordinateError&) {
    }
    const CoordinateCheck lat = CheckLatitudeText(text);
    const CoordinateCheck lon = CheckLongitudeText(text);
    // A text that passes the strict stored-form check converts to a position within the limits.
    if (IsStoredLatitudeText(text)) {
        const double r = StoredCoordToRadians(CommaToDot(text));
        if (!(std::fabs(r) <= 90 * kDegToRad + 1e-12))
            std::abort();
    }
    if (IsStoredLongitudeText(text)) {
        const double r = StoredCoordToRadians(CommaToDot(text));
        if (!(std::fabs(r) <= 180 * kDegToRad + 1e-12))
            std::abort();
    }
    (void)lat;
    (void)lon;
    if (!text.trimmed().isEmpty()) {
        NormalizeLatitudeText(text);
        NormalizeLongitudeText(text);
    }
    if (const std::optional<double> n = ReadStoredNumber(QVariant(text)); n && !std::isfinite(*n))
        std::abort();
    const qsizetype half = text.size() / 2;
    try {
        const MagDecCell cell = MagDecCellOf(text.left(half), text.mid(half));
        (void)cell;
    } catch (const CoordinateError&) {
    }
    return 0;
}
