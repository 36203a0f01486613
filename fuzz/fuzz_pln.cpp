// libFuzzer target: the flight plan reader on any bytes. Besides crashes and
// what the sanitizers see, it stops on an accepted plan the import could not
// store as it stands: every waypoint must have a stored-form position, one of
// the four point types and a finite elevation.

#include "exchange/flightplan.h"
#include "nav/coords.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace arvel;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const exchange::FlightPlanReading r = exchange::ReadFlightPlan(bytes);
    if (r.problem != exchange::FlightPlanProblem::None)
        return 0;
    if (r.plan.waypoints.size() < 2)
        std::abort();
    for (const exchange::FlightPlanWaypoint& w : r.plan.waypoints) {
        if (!nav::IsStoredLatitudeText(w.lat) || !nav::IsStoredLongitudeText(w.lon) || !std::isfinite(w.elevation))
            std::abort();
        if (w.type != QLatin1String("Airport") && w.type != QLatin1String("NDB") && w.type != QLatin1String("VOR")
            && w.type != QLatin1String("Intersection"))
            std::abort();
    }
    return 0;
}
