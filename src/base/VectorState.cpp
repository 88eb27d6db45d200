#include "base/VectorState.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bramel {

#if defined(__x86_64__)
namespace {
// Compiled for AVX, called only where the processor has it.
__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }
}  // namespace

void clearUpperVectorState() {
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx) zeroUpper();
}
#else
void clearUpperVectorState() {}
#endif

}  // namespace bramel
