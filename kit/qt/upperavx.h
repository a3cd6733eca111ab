// Qt's raster engine returns from a figure with the upper halves of the AVX registers in use.
// Until they are cleared, each SSE instruction of the code that runs next (built for plain
// x86-64) waits on a merge with them: converting a polyline's points to pixels ran about seven
// times slower. Whoever draws with Qt clears them after each figure.
#pragma once
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kit::qt {

#if defined(__x86_64__)
__attribute__((target("avx"))) inline void zeroUpperAvx() { _mm256_zeroupper(); }
inline void clearUpperAvx() {
  static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
  if (avx) zeroUpperAvx();
}
#else
inline void clearUpperAvx() {}
#endif

// Clears them when a figure's function returns.
struct UpperAvxCleared {
  ~UpperAvxCleared() { clearUpperAvx(); }
};

}  // namespace kit::qt
