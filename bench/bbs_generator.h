// A synthetic but realistic Wildcat! BBS directory for benchmarks and scale checks:
// KESTRA.EXC with a few areas, KESTRA.DAT with one to several extensions, and ACTIVITY.<ext>
// logs of callers' calls with CR LF line ends. The same options give the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace kestra::bench {

// The kind of calls written. Usual: 4 to 56 ordinary lines a call, 40 % of calls with one to four
// uploads. Short: 1 to 10 lines a call (calls of 3 to 12 lines), few "* File" lines, about 3 %
// of the lines uploads. Unkind: usual calls whose ordinary lines often end in "." (some in
// "r running."), end in "/" and two digits, hold "UPLOADED" in their text, or now and then run
// to 2,000 to 8,000 bytes, none of which is a header, terminator or upload line. Uploads: calls
// of 4 to 16 ordinary lines with few downloads, four in five with 2 to 10 uploads (about a
// quarter of the lines uploads, most "* File" lines uploads), the busy upload day of a file BBS.
enum class CallShape { Usual, Short, Unkind, Uploads };

struct BbsOptions {
  std::string dir;
  uint64_t size = uint64_t{10} << 20;  // bytes of all logs together
  uint64_t uploads = 0;                // when not 0: upload-heavy logs with this many uploads
  unsigned logs = 1;                   // ACTIVITY.1 to ACTIVITY.<logs>, 1 to 25
  uint64_t seed = 1;
  CallShape shape = CallShape::Usual;
};

// What was written.
struct BbsTotals {
  uint64_t bytes = 0;  // of all logs
  uint64_t lines = 0;
  uint64_t calls = 0;
  uint64_t reported = 0;         // uploads the report lists
  uint64_t excludedUploads = 0;  // uploads in excluded areas
  uint64_t downloads = 0;
  uint64_t decoys = 0;  // ordinary lines that hold "UPLOADED" (unkind shape)
};

// Writes KESTRA.EXC, KESTRA.DAT, the logs and an empty DISPLAY folder for the report in
// options.dir, which is created if needed. Each log stops at the first call boundary past its
// share of options.size, or with options.uploads set, past its share of those uploads. Throws
// std::runtime_error naming the file when one cannot be written.
BbsTotals GenerateBbs(const BbsOptions& options);

}  // namespace kestra::bench
