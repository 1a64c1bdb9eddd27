// Recognising upload lines. Columns in comments count from 1.
#include "logs/upload_line.h"

#include <algorithm>
#include <cstring>

#include "logs/byte_search.h"

namespace kestra {

namespace {

constexpr std::string_view kUploadedWord = "UPLOADED";
constexpr size_t kWordEndFirst = 36;  // "UPLOADED" may end in columns 36 down to 27
constexpr size_t kWordEndLast = 27;
constexpr size_t kBracketFirst = 27;  // "]" is looked for in columns 27 down to 18
constexpr size_t kBracketLast = 18;
constexpr size_t kOpenBracketColumn = 14;
constexpr size_t kTagWindow = 26;  // the AreaTag's "(" stands in the last 26 characters
constexpr size_t kTagMinimum = 8;  // its ")" is the 8th character or later

}  // namespace

bool FindUploadedWord(std::string_view line) {
  // A window ending past the line's end is the line's last 8 bytes, so the ends that differ
  // run from min(n, 36) down to min(n, 27); a line shorter than the word has no such window.
  const size_t n = line.size();
  if (n < kUploadedWord.size()) return false;
  uint64_t word;
  std::memcpy(&word, kUploadedWord.data(), sizeof word);
  const size_t lastEnd = std::min(n, kWordEndLast);
  for (size_t end = std::min(n, kWordEndFirst); end >= lastEnd; --end) {
    uint64_t bytes;
    std::memcpy(&bytes, line.data() + end - kUploadedWord.size(), sizeof bytes);
    if (bytes == word) return true;
  }
  return false;
}

std::string_view CutAreaTag(std::string_view line) {
  const size_t from = line.size() > kTagWindow ? line.size() - kTagWindow : 0;
  const size_t open = FindByteIn(line, from, line.size(), '(');
  if (open == std::string_view::npos) return {};
  const std::string_view rest = line.substr(open);
  if (rest.size() < kTagMinimum) return rest;
  const size_t close = FindByteIn(rest, kTagMinimum - 1, rest.size(), ')');
  return close == std::string_view::npos ? rest : rest.substr(0, close + 1);
}

namespace {

uint64_t Word(const char* p) {
  uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

// a == b for texts of the same size: tags of 8 to 16 bytes, the usual "(Area 12)", as two
// 8-byte words that overlap.
bool SameText(const char* a, const char* b, size_t size) {
  if (size >= 8 && size <= 16) {
    return Word(a) == Word(b) && Word(a + size - 8) == Word(b + size - 8);
  }
  return std::memcmp(a, b, size) == 0;
}

}  // namespace

bool IsExcludedArea(std::string_view tag, const ExclusionTable& table) {
  if (tag.empty()) return false;
  for (const std::string& entry : table) {
    if (entry.size() == tag.size() && SameText(entry.data(), tag.data(), tag.size())) return true;
  }
  return false;
}

namespace {

// The cuts of a line that passed the prefix and "UPLOADED" tests.
UploadLineCuts CutUploadFields(std::string_view line) {
  UploadLineCuts cuts;
  cuts.areaTag = CutAreaTag(line);
  for (size_t k = kBracketFirst; k >= kBracketLast; --k) {
    if (k <= line.size() && line[k - 1] == ']') {
      cuts.closingBracket = k;
      break;
    }
  }
  if (cuts.closingBracket != 0 && line[kOpenBracketColumn - 1] == '[') {
    cuts.fileName = line.substr(kOpenBracketColumn, cuts.closingBracket - kOpenBracketColumn - 1);
  }
  return cuts;
}

}  // namespace

std::optional<UploadLineCuts> CutUploadLine(std::string_view line) {
  if (!line.starts_with(kUploadPrefix) || !FindUploadedWord(line)) return std::nullopt;
  return CutUploadFields(line);
}

LineVerdict ExamineUploadCandidate(std::string_view line, const ExclusionTable& exclusions,
                                   std::string_view& heldFileName) {
  if (!FindUploadedWord(line)) return LineVerdict::NotAnUpload;
  const UploadLineCuts cuts = CutUploadFields(line);
  if (IsExcludedArea(cuts.areaTag, exclusions)) return LineVerdict::AreaExcluded;
  if (cuts.closingBracket == 0) return LineVerdict::NotAnUpload;
  if (cuts.fileName) heldFileName = *cuts.fileName;
  return LineVerdict::Recorded;
}

LineVerdict ExamineUploadCandidate(std::string_view line, const ExclusionTable& exclusions,
                                   std::string& heldFileName) {
  std::string_view held;
  const LineVerdict verdict = ExamineUploadCandidate(line, exclusions, held);
  if (held.data() != nullptr) heldFileName = held;
  return verdict;
}

}  // namespace kestra
