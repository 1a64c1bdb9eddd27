// Finding the bytes that end or alter a line: NUL, LF, CR and Ctrl-Z. One search in plain C++,
// the model, and one for processors with AVX2; the scan's table of implementations
// (logs/scan_kernels.h) chooses between them.
#pragma once

namespace kestra {

// The first byte in [p, end) that is 0, 10, 13 or 26, or end when there is none. Reads only
// inside [p, end).
using LineByteSearch = const char* (*)(const char* p, const char* end);

const char* FindLineBytePlainly(const char* p, const char* end);
#if defined(__x86_64__)
// For a processor with AVX2 only.
const char* FindLineByteAvx2(const char* p, const char* end);
#endif

}  // namespace kestra
