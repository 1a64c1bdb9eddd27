// The scan's table of implementations: for each scan path, the search for the bytes that end a
// line, the classifier and the examination of a block's candidates, chosen together for the
// path (base/scan_path.h detects the processor's features once and chooses the path). Line is
// plain C++ throughout and examines no block: it reads every line by the byte rules.
#pragma once

#include "base/scan_path.h"
#include "logs/classified_log.h"
#include "logs/line_classifier.h"
#include "textio/line_byte.h"

namespace kestra {

struct ScanKernels {
  LineByteSearch findLineByte = FindLineBytePlainly;
  LineClassifyFunction classify = nullptr;  // nullptr for Line
  BlockExamineFunction examine = nullptr;   // nullptr for Line
};

// The implementations of path, which the processor must run.
inline ScanKernels ScanKernelsFor(ScanPath path) {
  switch (path) {
    case ScanPath::Line:
      return {FindLineBytePlainly, nullptr, nullptr};
    case ScanPath::Portable:
      return {FindLineBytePlainly, ClassifyLinesPlainly, ExamineBlockPlainly};
#if defined(__x86_64__)
    case ScanPath::Avx2:
      return {FindLineByteAvx2, ClassifyLinesAvx2, ExamineBlockWithBitInstructions};
    case ScanPath::Avx512:
      return {FindLineByteAvx2, ClassifyLinesAvx512, ExamineBlockWithBitInstructions};
#else
    case ScanPath::Avx2:
    case ScanPath::Avx512:
      break;
#endif
  }
  return {};
}

}  // namespace kestra
