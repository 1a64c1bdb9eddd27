#include "logs/named_areas.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

TEST(NamedAreas, SpellingsOfOneAreaAreNearMisses) {
  static const struct {
    const char* entry;  // the AreaTag of an exclusion entry
    const char* named;  // an AreaTag in the logs
    bool nearMiss;
  } cases[] = {
      {"(Area 09)", "(Area 9)", true},
      {"(Area Area 9)", "(Area 9)", true},
      {"(Area area9)", "(Area 9)", true},
      {"(Area  9 )", "(Area 9)", true},
      {"(Area sysop)", "(Area SYSOP)", true},
      {"(Area 0)", "(Area 00)", true},
      {"(Area 12)", "(Area 0012)", true},
      {"(Area 9)", "(Area 9", true},    // a tag that the line ends before its ")"
      {"(Area 9)", "(Area 9)", false},  // the same area
      {"(Area 9)", "(Area 90)", false},
      {"(Area 9)", "(Area 19)", false},
      {"(Area 10)", "(Area 1)", false},  // a zero that is not leading
      {"(Area 9 14)", "(Area 914)", true},
      {"(Area Areas 9)", "(Area 9)", false},
      {"(Area SYSOP)", "(Area 9)", false},
      {"(Area Area)", "(Area )", false},  // nothing left to name an area by
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameAreaButForSpelling(c.entry, c.named), c.nearMiss) << c.entry << " " << c.named;
    EXPECT_EQ(SameAreaButForSpelling(c.named, c.entry), c.nearMiss) << c.named << " " << c.entry;
  }
}

TEST(NamedAreas, EachAreaIsHeldOnceUpToTheBound) {
  NamedAreas areas;
  for (int round = 0; round < 2; ++round) {
    for (int area = 1; area <= 300; ++area) areas.Note("(Area " + std::to_string(area) + ")");
  }
  ASSERT_EQ(areas.size(), NamedAreas::kCapacity);
  for (size_t i = 0; i < areas.size(); ++i) {
    EXPECT_EQ(areas[i], "(Area " + std::to_string(i + 1) + ")");
  }
  EXPECT_TRUE(areas.Holds("(Area 256)"));
  EXPECT_FALSE(areas.Holds("(Area 257)"));
  areas.Note(std::string(NamedAreas::kLongestTag + 1, 'x'));
  EXPECT_EQ(areas.size(), NamedAreas::kCapacity);
}

// Tags of every size that differ in one byte, wherever it is, or in their size alone, are as
// many areas; each is held once.
TEST(NamedAreas, TagsThatDifferInOneByteOrInSizeAreTwo) {
  // Tags of 8 to 16 bytes of one letter have the same first and last 8 bytes: beside 200 other
  // areas, the probes of some of them meet.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    NamedAreas sizes;
    for (int area = 1; area <= 200; ++area) sizes.Note("(Area " + std::to_string(area) + ")");
    for (size_t size = 1; size <= NamedAreas::kLongestTag; ++size) {
      sizes.Note(std::string(size, letter));
    }
    EXPECT_EQ(sizes.size(), 200 + NamedAreas::kLongestTag) << letter;
  }
  for (size_t size = 1; size <= NamedAreas::kLongestTag; ++size) {
    const std::string tag(size, 'a');
    for (size_t at = 0; at < size; ++at) {
      NamedAreas areas;
      std::string other = tag;
      other[at] = 'b';
      for (int round = 0; round < 2; ++round) {
        areas.Note(tag);
        areas.Note(other);
      }
      ASSERT_EQ(areas.size(), 2u) << "size " << size << ", byte " << at;
      EXPECT_TRUE(areas.Holds(tag));
      EXPECT_TRUE(areas.Holds(other));
    }
  }
}

TEST(NamedAreas, ShortAndLongTagsAreTold) {
  NamedAreas areas;
  for (const char* tag :
       {"(A)", "(B)", "", "(Area 1234567890123456789)", "(Area 12345678901234567)"}) {
    areas.Note(tag);
    areas.Note(tag);
  }
  EXPECT_EQ(areas.size(), 5u);
  EXPECT_EQ(areas.NamedOtherwise("(Area 01234567890123456789)"), "(Area 1234567890123456789)");
  EXPECT_EQ(areas.NamedOtherwise("(Area 1234567890123456789)"), std::nullopt);
}

}  // namespace
}  // namespace kestra
