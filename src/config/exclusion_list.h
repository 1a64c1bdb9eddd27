// KESTRA.EXC: the file areas whose uploads are left out of the report.
#pragma once

#include <string_view>

namespace kestra {

struct Run;

inline constexpr std::string_view kExclusionFileName = "KESTRA.EXC";

// Reads KESTRA.EXC into exclusionTable as "(Area " + area + ")" entries: "*" comments before
// the first area are skipped, an empty field ends the list, at most 25 entries are kept, and
// the last field of the file counts like any other. Throws RunFailure (exit ExcNotFound armed)
// when the file cannot be opened or a field cannot be read.
void ReadExclusionList(Run& run);

}  // namespace kestra
