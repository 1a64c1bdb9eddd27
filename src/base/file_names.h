// The names of the files a run reads and writes, as the BBS and the sysop know them.
#pragma once

#include <string_view>

namespace kestra {

inline constexpr std::string_view kConfigurationFileName = "KESTRA.DAT";
inline constexpr std::string_view kExclusionFileName = "KESTRA.EXC";
inline constexpr std::string_view kErrorLogName = "KESTRA.ERR";
// An activity log is this prefix and a configured extension.
inline constexpr std::string_view kActivityLogPrefix = "ACTIVITY.";
// The report is the configured path and this extension.
inline constexpr std::string_view kReportExtension = ".BBS";

}  // namespace kestra
