// Fuzz target: the call header, call terminator and upload line recognisers, and the quick "UP"
// test that screens upload lines, over arbitrary lines, each checked against the
// column-by-column searches the activity-log format is defined by (windows tried one after
// another, as the BBS's own tools do).
//
// Input: lines separated by LF; each line is checked on its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "logs/call_header.h"
#include "logs/upload_line.h"

namespace {

using std::string_view;

// The first k characters; the whole text when it is shorter.
string_view First(string_view text, size_t k) { return text.substr(0, k); }
// The last k characters; the whole text when it is shorter.
string_view Last(string_view text, size_t k) {
  return k >= text.size() ? text : text.substr(text.size() - k);
}

[[noreturn]] void Mismatch(const char* what, string_view line) {
  std::fprintf(stderr, "%s disagrees with the column search for a line of %zu bytes\n", what,
               line.size());
  std::abort();
}

// A call header: "0", "1" or "2" first, ":" at column 3, "/" at column n-2, and a first "["
// from column 5 that leaves a full name of at least one character (column 9 or later).
std::optional<kestra::CallerNames> ModelCallHeader(string_view line) {
  const size_t n = line.size();
  if (n < 6 || line[0] < '0' || line[0] > '2') return std::nullopt;
  const string_view trimmed = First(Last(line, n - 2), n - 4);  // columns 3 to n-2
  if (trimmed.front() != ':' || trimmed.back() != '/') return std::nullopt;
  size_t column = 0;
  for (size_t i = 2; i < trimmed.size(); ++i) {  // from the trimmed header's 3rd character
    if (trimmed[i] == '[') {
      column = i + 3;
      break;
    }
  }
  if (column < 9) return std::nullopt;
  const string_view beforeBracket = First(trimmed, column - 4);  // columns 3 to c-2
  const string_view fullName = Last(beforeBracket, beforeBracket.size() - 4);
  size_t space = 0;
  while (space < fullName.size() && fullName[space] != ' ') ++space;
  return kestra::CallerNames{fullName, First(fullName, space)};
}

bool ModelUploadedWord(string_view line) {
  for (size_t k = 36; k >= 27; --k) {
    if (Last(First(line, k), 8) == "UPLOADED") return true;
  }
  return false;
}

string_view ModelAreaTag(string_view line) {
  for (size_t p = 27; p-- > 0;) {
    const string_view tail = Last(line, p);
    if (tail.empty() || tail.front() != '(') continue;
    for (size_t q = 8; q <= tail.size(); ++q) {
      if (First(tail, q).back() == ')') return First(tail, q);
    }
    return tail;
  }
  return {};
}

void CheckLine(string_view line) {
  const std::optional<kestra::CallerNames> header = ModelCallHeader(line);
  if (kestra::IsCallHeader(line) != header.has_value()) Mismatch("IsCallHeader", line);
  if (header) {
    const kestra::CallerNames names = kestra::CutCallerNames(line);
    if (names.fullName != header->fullName || names.firstName != header->firstName) {
      Mismatch("CutCallerNames", line);
    }
  }
  if (kestra::IsCallTerminator(line) != (line.size() >= 10 && Last(line, 10) == "remaining.")) {
    Mismatch("IsCallTerminator", line);
  }

  const bool uploaded = ModelUploadedWord(line);
  if (kestra::FindUploadedWord(line) != uploaded) Mismatch("FindUploadedWord", line);
  if (line.size() >= 36) {
    bool up = false;
    for (size_t column = 20; column <= 29; ++column) up |= line.substr(column - 1, 2) == "UP";
    if (kestra::MayHoldUploadedWord(line) != up) Mismatch("MayHoldUploadedWord", line);
  }
  const string_view tag = ModelAreaTag(line);
  if (kestra::CutAreaTag(line) != tag) Mismatch("CutAreaTag", line);

  const std::optional<kestra::UploadLineCuts> cuts = kestra::CutUploadLine(line);
  if (cuts.has_value() != (First(line, 12) == "      * File" && uploaded)) {
    Mismatch("CutUploadLine", line);
  }
  if (!cuts) return;
  if (cuts->areaTag != tag) Mismatch("CutUploadLine area tag", line);
  size_t bracket = 0;
  for (size_t k = 27; k >= 18 && bracket == 0; --k) {
    if (k <= line.size() && line[k - 1] == ']') bracket = k;
  }
  if (cuts->closingBracket != bracket) Mismatch("CutUploadLine bracket", line);
  const bool named = bracket != 0 && line[13] == '[';
  if (cuts->fileName.has_value() != named) Mismatch("CutUploadLine file name", line);
  if (named && *cuts->fileName != line.substr(14, bracket - 15)) {
    Mismatch("CutUploadLine file name", line);
  }

  kestra::ExclusionTable table;
  table[3] = std::string(tag);
  if (kestra::IsExcludedArea(tag, table) != !tag.empty()) Mismatch("IsExcludedArea", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  string_view rest(reinterpret_cast<const char*>(data), size);
  for (;;) {
    const size_t end = rest.find('\n');
    CheckLine(rest.substr(0, end));
    if (end == string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return 0;
}
