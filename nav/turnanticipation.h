#pragma once

#include <cstdlib>
#include <cmath>

// Plain C++ without Qt: the calculation's limit in bench/ uses it too.
namespace arvel::nav {

// Turn anticipation at the end of a leg from the stored (rounded) tracks: the
// departure-referred track of the leg ending at the turn and the
// destination-referred track of the leg starting there. The turn angle is
// rounded to whole degrees (halves to even) and folded into 0..180: up to 40
// gives 5, up to 70 gives 10, otherwise 15.
inline int TurnAnticipation(double ozmpuVOfLeg, double ozmpuPOfNextLeg)
{
    // The stored tracks are tenths: counting whole tenths keeps an exact half
    // (a turn of 40.5) a half, which the difference of two doubles need not be.
    const long long tenths = std::llabs(std::llround(ozmpuVOfLeg * 10.0) - std::llround(ozmpuPOfNextLeg * 10.0));
    long long h = tenths / 10;
    const long long rest = tenths % 10;
    if (rest > 5 || (rest == 5 && h % 2 != 0))
        ++h;
    if (h > 180)
        h = std::llabs(h - 360);
    if (h <= 40)
        return 5;
    if (h <= 70)
        return 10;
    return 15;
}

}  // namespace arvel::nav
