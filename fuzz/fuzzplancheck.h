#pragma once

// What every reader of another program's plan promises of an accepted plan,
// checked by the fuzz targets: std::abort() on a broken promise.

#include "exchange/planformats.h"
#include "nav/coords.h"

#include <cmath>
#include <cstdlib>

namespace arvel::fuzz {

inline void CheckPlanReading(const exchange::PlanReading& r)
{
    if (!r.ok())
        return;
    if (r.plan.waypoints.size() < 2)
        std::abort();
    for (const exchange::FlightPlanWaypoint& w : r.plan.waypoints) {
        const bool noPosition = w.lat.isEmpty() && w.lon.isEmpty();
        if (!noPosition && (!nav::IsStoredLatitudeText(w.lat) || !nav::IsStoredLongitudeText(w.lon)))
            std::abort();
        if (!std::isfinite(w.elevation))
            std::abort();
        if (w.type != QLatin1String("Airport") && w.type != QLatin1String("NDB") && w.type != QLatin1String("VOR")
            && w.type != QLatin1String("Intersection"))
            std::abort();
        for (const QChar c : w.id) {
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                std::abort();
        }
    }
}

}  // namespace arvel::fuzz
