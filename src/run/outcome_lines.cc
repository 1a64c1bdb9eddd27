// The lines that tell how a run ended.
#include "run/outcome_lines.h"

#include "base/platform.h"

namespace kestra {

namespace {

bool IsControlByte(unsigned char byte) {
  if (byte < 32 || byte == 127) return true;
  // These bytes are controls only where the console does not show them as letters, so the answer
  // for 128 to 159 depends on the platform.
  return byte >= 128 && byte < 160 && !platform::kConsoleShowsBytes128To159;
}

}  // namespace

std::string EscapeControlBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a byte such as 0x9B would be negative and its shifted value no valid
    // index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (IsControlByte(byte)) {
      // The high half gives the first digit and the low half the second: 0x1B becomes 1 and 11,
      // written "\x1B".
      escaped.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 15]);
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

std::string ErrorLines(const RunOutcome& outcome) {
  std::string lines;
  if (outcome.failed || outcome.stopSignal != 0) {
    std::string line = "kestra: ";
    line.append(outcome.message);
    if (!outcome.cause.empty()) {
      // The brackets set the cause off from a message. RunProgram leaves the message empty when no
      // exit was armed, and the cause then stands alone after "kestra: ".
      if (!outcome.message.empty()) line.append(" (");
      line.append(outcome.cause);
      if (!outcome.message.empty()) line.append(")");
    }
    // Escaping comes before the newline is added; the other way round the line's own end would be
    // written as \x0A.
    lines.append(EscapeControlBytes(line)).append("\n");
  }
  if (!outcome.diagnostic.empty())
    lines.append(EscapeControlBytes(outcome.diagnostic)).append("\n");
  return lines;
}

std::string FailureCause(const Warnings& warnings, std::string_view cause) {
  for (const Warning& warning : warnings) {
    // The first warning marked as UTF-16 settles the answer, and later ones are not told. Without
    // one, cause is returned unchanged.
    if (!warning.fileIsUtf16) continue;
    std::string told = "'";
    told.append(warning.file).append("' is UTF-16 and must be saved as plain text; ");
    return told.append(cause);
  }
  return std::string(cause);
}

std::string WarningLines(const Warnings& warnings) {
  std::string lines;
  for (const Warning& warning : warnings) {
    std::string line = "kestra: warning: ";
    line.append(warning.file);
    if (warning.line == 0) {
      line.append(" ").append(warning.text);
    } else {
      line.append(" line ").append(std::to_string(warning.line)).append(": ").append(warning.text);
    }
    lines.append(EscapeControlBytes(line)).append("\n");
  }
  return lines;
}

std::string SummaryLine(const RunOutcome& outcome) {
  std::string line = "kestra: " + std::to_string(outcome.uploadTotal);
  // Only exactly 1 takes the singular, so 0 reads "0 uploads".
  line.append(outcome.uploadTotal == 1 ? " upload" : " uploads");
  line.append(" listed in ").append(outcome.reportName);
  return EscapeControlBytes(line) + "\n";
}

int ExitStatus(const RunOutcome& outcome) { return outcome.failed ? 1 : 0; }

}  // namespace kestra
