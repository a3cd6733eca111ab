/*
 * On x86 builds, issues VZEROUPPER only when the processor has AVX, tested once; other builds get
 * an empty function.
 */
#include "common/cpustate.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#include "runtime/cpufeatures.h"
#endif

namespace common {

#if defined(__x86_64__) || defined(__i386__)
namespace {
// The target attribute lets the AVX instruction compile without building the whole file for AVX.
__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }
}  // namespace

void ClearVectorUpperState() {
  static const bool avx = CPU_FEATURE_ACTIVE(AVX);
  if (avx) zeroUpper();
}
#else
void ClearVectorUpperState() {}
#endif

}  // namespace common
