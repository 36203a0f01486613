// libFuzzer target: the route text words and the position forms of other
// programs' plans on any text. A word kept as a point is never empty, never
// a skipped word and holds no blank or control character; every position
// read is within range.

#include "exchange/planpositions.h"
#include "exchange/routeimport.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckPosition(const std::optional<arvel::exchange::PlanPosition>& p)
{
    if (p && (!std::isfinite(p->lat) || !std::isfinite(p->lon) || std::fabs(p->lat) > 90 || std::fabs(p->lon) > 180))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace arvel::exchange;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const RouteTextReading r = ParseRouteText(text);
    for (const RouteWord& w : r.points) {
        if (w.text.isEmpty() || w.text == u"DCT")
            std::abort();
        for (const QChar c : w.text) {
            if (c.isSpace() || c.category() == QChar::Other_Control)
                std::abort();
        }
        CheckPosition(w.position);
    }
    CheckPosition(ReadWorldPosition(text));
    CheckPosition(ReadRouteCoordinate(text));
    CheckPosition(ReadLatLonName(text));
    return 0;
}
