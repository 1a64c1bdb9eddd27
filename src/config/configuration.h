// KESTRA.DAT: the report's path and base name, then up to 25 activity-log extensions.
#pragma once

#include <string_view>

namespace kestra {

struct Run;

inline constexpr std::string_view kConfigurationFileName = "KESTRA.DAT";

// Reads line 1 into reportPath and up to 25 fields into logSlots; the field whose reading
// reaches the end of the file is kept. Throws RunFailure under DatNotFound (cannot open),
// DatMissingPath (no first line, or one beginning with "0") or DatMissingExtensions (no
// extension field can be read), and leaves DatMissingExtensions armed on return.
void ReadConfiguration(Run& run);

}  // namespace kestra
