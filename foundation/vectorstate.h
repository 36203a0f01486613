#pragma once

namespace arvel {

// Marks the upper halves of the processor's AVX registers unused (vzeroupper)
// where the processor has them; does nothing elsewhere.
//
// Why: a library that runs 256-bit AVX instructions and returns without
// vzeroupper leaves those halves "dirty" (Qt 6.4's string hashing behind
// every QHash<QString, ...> does so on processors with VAES). From then on
// every plain SSE instruction, i.e. all the floating-point arithmetic of code
// built for the baseline x86-64 and parts of the maths library, waits on
// the dirty halves: the spherical functions ran 15 times slower once the
// database driver was loaded. Code that does much floating-point work calls
// this on entry; it costs about a cycle.
void ClearUpperVectorState();

}  // namespace arvel
