// The block classifiers: plain C++ for any processor, AVX2 and AVX-512 (BW) where the processor
// has them, compiled for their instruction sets function by function so that the library builds
// and runs on a processor without them.
#include "logs/line_classifier.h"

#include "logs/line_classifier_kernels.h"

namespace kestra {

using namespace classifier;

LineCarries ClassifyLinesPlainly(const char* data, size_t blocks, LineMasks* out,
                                 LineCarries carries) {
  for (size_t block = 0; block < blocks; ++block) {
    out[block] = LineMasksOf(MasksPortable(data + 64 * block), carries);
  }
  return carries;
}

#if defined(__x86_64__)
[[gnu::target(KESTRA_AVX2_TARGET)]] LineCarries ClassifyLinesAvx2(const char* data, size_t blocks,
                                                           LineMasks* out, LineCarries carries) {
  for (size_t block = 0; block < blocks; ++block) {
    out[block] = LineMasksOf(MasksAvx2(data + 64 * block), carries);
  }
  return carries;
}

[[gnu::target(KESTRA_AVX512_TARGET)]] LineCarries ClassifyLinesAvx512(const char* data, size_t blocks,
                                                               LineMasks* out,
                                                               LineCarries carries) {
  for (size_t block = 0; block < blocks; ++block) {
    out[block] = LineMasksOf(MasksAvx512(data + 64 * block), carries);
  }
  return carries;
}
#endif

}  // namespace kestra
