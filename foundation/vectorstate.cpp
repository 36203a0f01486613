#include "foundation/vectorstate.h"

// The one place with processor- and compiler-specific code: vzeroupper is an
// AVX instruction, so it runs only where the processor (and the system) has
// AVX; elsewhere there are no upper halves to clear.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__)) && !defined(_MSC_VER)
#include <cpuid.h>
#include <immintrin.h>
#define ARVEL_ZERO_UPPER_TARGET __attribute__((target("avx")))
#define ARVEL_HAS_ZERO_UPPER

namespace {
__attribute__((target("xsave"))) unsigned long long EnabledStateComponents()
{
    return _xgetbv(0);
}

// One cpuid, not __builtin_cpu_supports: that links in libgcc's start-up
// probe of every feature, a few dozen cpuid instructions before main(),
// and in a virtual machine each one is a trip to the hypervisor: the
// command-line tool started about half a millisecond sooner without it.
bool HasAvx()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool osUsesXsave = (c & bit_OSXSAVE) != 0;
    const bool avx = (c & bit_AVX) != 0;
    // The system must save the AVX registers too (XCR0 bits 1 and 2).
    return osUsesXsave && avx && (EnabledStateComponents() & 6) == 6;
}
}  // namespace

#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <immintrin.h>
#include <intrin.h>
// clang-cl, unlike MSVC, allows AVX intrinsics only in functions built for AVX.
#ifdef __clang__
#define ARVEL_ZERO_UPPER_TARGET __attribute__((target("avx")))
#else
#define ARVEL_ZERO_UPPER_TARGET
#endif
#define ARVEL_HAS_ZERO_UPPER

namespace {
bool HasAvx()
{
    int info[4] = {};
    __cpuid(info, 1);
    const bool osUsesXsave = (info[2] & (1 << 27)) != 0;
    const bool avx = (info[2] & (1 << 28)) != 0;
    // The system must save the AVX registers too (XCR0 bits 1 and 2).
    return osUsesXsave && avx && (_xgetbv(0) & 6) == 6;
}
}  // namespace
#endif

namespace arvel {

#ifdef ARVEL_HAS_ZERO_UPPER
namespace {

const bool kHasAvx = HasAvx();

ARVEL_ZERO_UPPER_TARGET void ZeroUpper()
{
    _mm256_zeroupper();
}

}  // namespace

void ClearUpperVectorState()
{
    if (kHasAvx)
        ZeroUpper();
}
#else
void ClearUpperVectorState() {}
#endif

}  // namespace arvel
