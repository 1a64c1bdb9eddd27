#include "logs/upload_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace kestra {
namespace {

constexpr const char* kNoFileName = "<none>";

TEST(UploadLineTest, FixedColumnCuts) {
  static const struct {
    std::string line;
    bool upload;
    const char* areaTag;
    size_t closingBracket;
    const char* fileName;
  } cases[] = {
      {"      * File [GAMES12.ZIP] UPLOADED (Area 3)", true, "(Area 3)", 26, "GAMES12.ZIP"},
      {"      * File [ABCDEFGH.ZIP] UPLOADED (Area 12)", true, "(Area 12)", 27, "ABCDEFGH.ZIP"},
      {"      * File [A.B] UPLOADED (Area 7)", true, "(Area 7)", 18, "A.B"},
      {"      * File  [X.ZIP] UPLOADED (Area 1)", true, "(Area 1)", 21, kNoFileName},
      {"      * File [ABCDE(1).ZIP] UPLOADED (Area 3)", true, "(1).ZIP] UPLOADED (Area 3)", 27,
       "ABCDE(1).ZIP"},
      {"      * File [A]B].ZIP] UPLOADED (Area 3)", true, "(Area 3)", 23, "A]B].ZIP"},
      {"      * File [GAMES12.ZIP] UPLOADED (Area 3) (Area 4)", true, "(Area 3)", 26,
       "GAMES12.ZIP"},
      {"      * File [GAMES12.ZIP] UPLOADED (Area 3)xyz", true, "(Area 3)", 26, "GAMES12.ZIP"},
      // No "(" in the last 26 characters: an empty tag.
      {"      * File [GAMES12.ZIP] UPLOADED", true, "", 26, "GAMES12.ZIP"},
      // A tag without its ")" at the 8th position or later is the rest of the line.
      {"      * File [GAMES12.ZIP] UPLOADED (Area 3", true, "(Area 3", 26, "GAMES12.ZIP"},
      {"      * File [GAMES12.ZIP] UPLOADED (A)", true, "(A)", 26, "GAMES12.ZIP"},
      {"      * File [GAMES12.ZIP] UPLOADED (Ar", true, "(Ar", 26, "GAMES12.ZIP"},
      // Only "UPLOADED" ending in columns 27 to 36 counts.
      {"      * File [ABCDEFGHI.ZIP] UPLOADED (Area 12)", false, "", 0, kNoFileName},
      {"      * File [AB] UPLOADED (Area 12)", false, "", 0, kNoFileName},
      {"      * File [GAMES12.ZIP] uploaded (Area 3)", false, "", 0, kNoFileName},
      {"     * File [GAMES12.ZIP] UPLOADED (Area 3)", false, "", 0, kNoFileName},
      {"      * File [GAMES12.ZIP] DOWNLOADED (Area 3)", false, "", 0, kNoFileName},
      {"      * FileUPLOADED", true, "", 0, kNoFileName},  // short line ending in the word
      {"      * File", false, "", 0, kNoFileName},
      {"      * File [GAMES12.ZIP UPLOADED (Area 3)", true, "(Area 3)", 0, kNoFileName},
  };
  for (const auto& c : cases) {
    const std::optional<UploadLineCuts> cuts = CutUploadLine(c.line);
    ASSERT_EQ(cuts.has_value(), c.upload) << c.line;
    if (!cuts) continue;
    EXPECT_EQ(cuts->areaTag, std::string_view(c.areaTag)) << c.line;
    EXPECT_EQ(cuts->closingBracket, c.closingBracket) << c.line;
    EXPECT_EQ(cuts->fileName.value_or(kNoFileName), c.fileName) << c.line;
  }
}

TEST(UploadLineTest, ExclusionIsExactAndIgnoresEmptyEntries) {
  ExclusionTable table;
  table[0] = "(Area 3)";
  table[1] = "(Area *x)";
  static const struct {
    const char* tag;
    bool excluded;
  } cases[] = {
      {"(Area 3)", true},  {"(Area *x)", true},  {"(Area 03)", false},
      {"(area 3)", false}, {"(Area 3) ", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsExcludedArea(c.tag, table), c.excluded) << c.tag;
}

// The word and bracket rules a byte at a time, as the columns read.
bool PlainFindUploadedWord(std::string_view line) {
  const size_t n = line.size();
  if (n < 8) return false;
  for (size_t end = std::min<size_t>(n, 36); end >= std::min<size_t>(n, 27); --end) {
    if (line.substr(end - 8, 8) == "UPLOADED") return true;
  }
  return false;
}

size_t PlainClosingBracket(std::string_view line) {
  for (size_t k = 27; k >= 18; --k) {
    if (k <= line.size() && line[k - 1] == ']') return k;
  }
  return 0;
}

TEST(UploadLineTest, WordAndBracketAgreeWithTheColumnRules) {
  // Lines from the prefix on, of 12 to 60 bytes, drawn from the bytes the rules look at and
  // with "UPLOADED" written at many places, several times in some.
  std::mt19937 random(3);
  const std::string alphabet = "UUPPLOADED]]][ x";
  int words = 0;
  int brackets = 0;
  for (int round = 0; round < 40000; ++round) {
    std::string line(kUploadPrefix);
    line.resize(std::uniform_int_distribution<size_t>(12, 60)(random));
    for (size_t i = 12; i < line.size(); ++i) {
      line[i] = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    }
    for (int k = round % 3; k > 0 && line.size() > 20; --k) {
      line.replace(std::uniform_int_distribution<size_t>(12, line.size() - 8)(random), 8,
                   "UPLOADED");
    }
    const bool word = PlainFindUploadedWord(line);
    words += word;
    ASSERT_EQ(FindUploadedWord(line), word) << '"' << line << '"';
    const std::optional<UploadLineCuts> cuts = CutUploadLine(line);
    ASSERT_EQ(cuts.has_value(), word) << '"' << line << '"';
    if (cuts) {
      brackets += cuts->closingBracket != 0;
      ASSERT_EQ(cuts->closingBracket, PlainClosingBracket(line)) << '"' << line << '"';
    }
  }
  EXPECT_GT(words, 5000);  // both answers are reached
  EXPECT_GT(brackets, 2000);
}

TEST(UploadLineTest, ExcludedAreaDiffersFromAnEntryInAnyOneByte) {
  // Tags of every size up to 24 bytes against an entry of the same size that differs in one
  // byte, at every place: the compare looks at every byte, the overlapping words included.
  for (size_t size = 1; size <= 24; ++size) {
    std::string entry(size, 'A');
    for (size_t i = 0; i < size; ++i) entry[i] = static_cast<char>('a' + i);
    ExclusionTable table;
    table[kExclusionCount - 1] = entry;
    EXPECT_TRUE(IsExcludedArea(entry, table)) << entry;
    for (size_t place = 0; place < size; ++place) {
      std::string tag = entry;
      tag[place] = '#';
      EXPECT_FALSE(IsExcludedArea(tag, table)) << tag;
    }
  }
}

TEST(UploadLineTest, QuickWordTestPassesEveryLineWithTheWord) {
  // Every line of 36 bytes or more that holds "UPLOADED" at its columns must pass the quick
  // test: file names of every fitting length, with and without an area tag after them.
  for (size_t nameLength = 3; nameLength <= 12; ++nameLength) {
    for (const char* tail : {" (Area 3)", "", " (Area 12) and more text"}) {
      const std::string line =
          "      * File [" + std::string(nameLength, 'N') + "] UPLOADED" + tail;
      if (line.size() < 36) continue;
      EXPECT_TRUE(FindUploadedWord(line)) << line;
      EXPECT_TRUE(MayHoldUploadedWord(line)) << line;
    }
  }
  static const struct {
    const char* line;
    bool mayHold;
  } cases[] = {
      {"      * File [GAMES12.ZIP] DOWNLOADED (Area 4)", false},
      {"      * File [UPDATE12.ZIP] viewed (Area 4)", false},    // "UP" at column 15 only
      {"      * File [ABCD.ZIP] UP (Area 4)   and more", true},  // "UP" at column 25
      {"      * File [ABCDEFGH.ZI] xUPxxxxxx (Area 4)", true},   // "UP" at column 29
      {"      * File [ABCDEFGH.ZI] xxUPxxxxx (Area 4)", false},  // "UP" at column 30
      {"      * File [ABCDEUP.ZIP] viewed (Area 4)", true},      // "UP" at column 20
  };
  for (const auto& c : cases) EXPECT_EQ(MayHoldUploadedWord(c.line), c.mayHold) << c.line;
  // Lines made of the word's letters in any order: whenever the word is found, the quick test
  // lets the line through.
  uint32_t random = 7;
  const auto next = [&random] { return (random = random * 1103515245 + 12345) >> 16; };
  static const char kLetters[] = "UPLOADE ]x";
  for (int i = 0; i < 200000; ++i) {
    std::string line = "      * File [";
    const size_t length = 36 + next() % 20;
    while (line.size() < length) line += kLetters[next() % 10];
    if (next() % 4 == 0) line.replace(18 + next() % 11, 8, "UPLOADED");
    if (FindUploadedWord(line)) {
      ASSERT_TRUE(MayHoldUploadedWord(line)) << line;
    }
  }
}

}  // namespace
}  // namespace kestra
