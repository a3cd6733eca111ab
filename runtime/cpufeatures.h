// The processor's features as the C library found them when it loaded the program (what the
// processor has and the system lets it use): CPU_FEATURE_ACTIVE(AVX2) and the like. Asking costs
// no probing of the processor, which in a virtual machine traps to its host.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
// The C library's header spells its results in C; clang's C++ does not know that spelling.
#if defined(__clang__) && defined(__cplusplus) && !defined(_Bool)
#define _Bool bool
#define RT_CPU_FEATURES_BOOL
#endif
#include <sys/platform/x86.h>
#if defined(RT_CPU_FEATURES_BOOL)
#undef _Bool
#undef RT_CPU_FEATURES_BOOL
#endif
#endif
