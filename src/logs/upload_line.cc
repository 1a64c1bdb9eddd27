// Recognising upload lines. Columns in comments count from 1.
#include "logs/upload_line.h"

#include <algorithm>
#include <bit>
#include <cstdint>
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

constexpr size_t kFirstStart = kWordEndLast - kUploadedWord.size();  // index 19

// For a line of 36 bytes or more: bit k set when "UP" starts at index 19 + k (k from 0 to 9),
// where a window that ends in columns 27 to 36 starts.
uint64_t UpStarts(std::string_view line) {
  const auto pairs = [&line](size_t at) {
    return ByteMatches(WordAt(line.data() + at), 'U') &
           ByteMatches(WordAt(line.data() + at + 1), 'P');
  };
  // The high bit of byte i to bit i: starts 19 to 26 from one word, 27 and 28 from the next.
  const auto gather = [](uint64_t highBits) {
    return ((highBits >> 7) * 0x0102040810204080) >> 56;
  };
  if constexpr (std::endian::native == std::endian::little) {
    return gather(pairs(kFirstStart)) | (gather(pairs(kFirstStart + 8)) & 0x3) << 8;
  } else {
    uint64_t starts = 0;
    for (size_t k = 0; k < 10; ++k) {
      if (line[kFirstStart + k] == 'U' && line[kFirstStart + k + 1] == 'P') starts |= 1u << k;
    }
    return starts;
  }
}

// FindUploadedWord, inlined into the examination of every upload candidate.
[[gnu::always_inline]] inline bool HasUploadedWord(std::string_view line) {
  // A window ending past the line's end is the line's last 8 bytes, so the ends that differ
  // run from min(n, 36) down to min(n, 27); a line shorter than the word has no such window.
  const size_t n = line.size();
  if (n < kUploadedWord.size()) return false;
  const uint64_t word = WordAt(kUploadedWord.data());
  if (n >= kWordEndFirst) {
    // Every window lies in the line: only where "UP" starts one (usually one place) is the
    // whole word compared.
    for (uint64_t starts = UpStarts(line); starts != 0; starts &= starts - 1) {
      const size_t start = kFirstStart + static_cast<size_t>(std::countr_zero(starts));
      if (WordAt(line.data() + start) == word) return true;
    }
    return false;
  }
  const size_t lastEnd = std::min(n, kWordEndLast);
  for (size_t end = std::min(n, kWordEndFirst); end >= lastEnd; --end) {
    if (WordAt(line.data() + end - kUploadedWord.size()) == word) return true;
  }
  return false;
}

// CutAreaTag, inlined as HasUploadedWord is.
[[gnu::always_inline]] inline std::string_view AreaTagOf(std::string_view line) {
  const size_t from = line.size() > kTagWindow ? line.size() - kTagWindow : 0;
  const size_t open = FindByteIn(line, from, line.size(), '(');
  if (open == std::string_view::npos) return {};
  const std::string_view rest = line.substr(open);
  if (rest.size() < kTagMinimum) return rest;
  const size_t close = FindByteIn(rest, kTagMinimum - 1, rest.size(), ')');
  return close == std::string_view::npos ? rest : rest.substr(0, close + 1);
}

// a == b for texts of the same size: tags of 8 to 16 bytes, the usual "(Area 12)", as two
// 8-byte words that overlap.
[[gnu::always_inline]] inline bool SameText(const char* a, const char* b, size_t size) {
  if (size >= 8 && size <= 16) {
    return WordAt(a) == WordAt(b) && WordAt(a + size - 8) == WordAt(b + size - 8);
  }
  return std::memcmp(a, b, size) == 0;
}

// The column (from 1) of the rightmost "]" in columns 18 to 27, or 0.
[[gnu::always_inline]] inline size_t ClosingBracketOf(std::string_view line) {
  if (std::endian::native == std::endian::little && line.size() >= kBracketFirst) {
    // Columns 20 to 27 as one word, then columns 18 and 19: the rightmost "]" is the highest
    // match.
    constexpr size_t kUpperWord = kBracketFirst - 8;  // index of column 20
    const uint64_t upper = ByteMatches(WordAt(line.data() + kUpperWord), ']');
    const uint64_t lower =
        ByteMatches(WordAt(line.data() + kBracketLast - 1), ']') & 0x8080;  // columns 18, 19
    if (upper != 0) return kUpperWord + 1 + static_cast<size_t>(63 - std::countl_zero(upper)) / 8;
    if (lower != 0) return kBracketLast + static_cast<size_t>(63 - std::countl_zero(lower)) / 8;
    return 0;
  }
  for (size_t k = kBracketFirst; k >= kBracketLast; --k) {
    if (k <= line.size() && line[k - 1] == ']') return k;
  }
  return 0;
}

// The file name of a line whose closing bracket is at column closingBracket (not 0), when
// column 14 is "[".
[[gnu::always_inline]] inline bool HasFileName(std::string_view line) {
  return line[kOpenBracketColumn - 1] == '[';
}
[[gnu::always_inline]] inline std::string_view FileNameOf(std::string_view line,
                                                          size_t closingBracket) {
  return line.substr(kOpenBracketColumn, closingBracket - kOpenBracketColumn - 1);
}

}  // namespace

bool FindUploadedWord(std::string_view line) { return HasUploadedWord(line); }

std::string_view CutAreaTag(std::string_view line) { return AreaTagOf(line); }

ExcludedAreas::ExcludedAreas(const ExclusionTable& table) {
  for (size_t entry = 0; entry < table.size(); ++entry) {
    if (table[entry].empty()) continue;
    tags_[count_] = table[entry];
    entries_[count_++] = static_cast<uint8_t>(entry);
  }
}

bool ExcludedAreas::Hold(std::string_view tag) const {
  for (size_t i = 0; i < count_; ++i) {
    const std::string_view entry = tags_[i];
    if (entry.size() == tag.size() && SameText(entry.data(), tag.data(), tag.size())) return true;
  }
  return false;
}

size_t ExcludedAreas::EntriesHolding(std::string_view tag,
                                     std::array<uint8_t, kExclusionCount>& entries) const {
  size_t found = 0;
  for (size_t i = 0; i < count_; ++i) {
    const std::string_view entry = tags_[i];
    if (entry.size() == tag.size() && SameText(entry.data(), tag.data(), tag.size())) {
      entries[found++] = entries_[i];
    }
  }
  return found;
}

bool IsExcludedArea(std::string_view tag, const ExclusionTable& table) {
  return ExcludedAreas(table).Hold(tag);
}

std::optional<UploadLineCuts> CutUploadLine(std::string_view line) {
  if (!line.starts_with(kUploadPrefix) || !HasUploadedWord(line)) return std::nullopt;
  UploadLineCuts cuts;
  cuts.areaTag = AreaTagOf(line);
  cuts.closingBracket = ClosingBracketOf(line);
  if (cuts.closingBracket != 0 && HasFileName(line)) {
    cuts.fileName = FileNameOf(line, cuts.closingBracket);
  }
  return cuts;
}

LineExamined RecordedUpload(std::string_view line, AreaTagPlace areaTag) {
  if (!HasFileName(line)) return {.verdict = LineVerdict::Recorded, .areaTag = areaTag};
  const std::string_view name = FileNameOf(line, ClosingBracketOf(line));
  return {name.data(), static_cast<uint32_t>(name.size()), LineVerdict::Recorded, areaTag};
}

LineExamined ExamineUploadCandidate(std::string_view line, const ExcludedAreas& exclusions) {
  if (!HasUploadedWord(line)) return {};
  const std::string_view tag = AreaTagOf(line);
  const AreaTagPlace place = AreaTagPlace::Of(line, tag);
  if (exclusions.Hold(tag)) return {.verdict = LineVerdict::AreaExcluded, .areaTag = place};
  const size_t closingBracket = ClosingBracketOf(line);
  if (closingBracket == 0) return {};
  if (!HasFileName(line)) return {.verdict = LineVerdict::Recorded, .areaTag = place};
  const std::string_view name = FileNameOf(line, closingBracket);
  return {name.data(), static_cast<uint32_t>(name.size()), LineVerdict::Recorded, place};
}

}  // namespace kestra
