#include "textio/dos_name.h"

#include <gtest/gtest.h>

#include "base/platform.h"
#include "support/scratch_directory.h"

namespace kestra {
namespace {

TEST(DosNameTest, MatchesIgnoringCaseComponentByComponent) {
  if (platform::kFileNamesIgnoreCase) {
    GTEST_SKIP() << "the file system matches names ignoring case itself; nothing is resolved";
  }
  testing::ScratchDirectory dir;
  dir.Write("Kestra.Dat", "");
  dir.Write("activity.001", "");
  dir.Write("ACTIVITY.001", "");  // exact name wins
  dir.Write("b.txt", "");
  dir.Write("B.TXT", "");  // first in byte order wins
  std::filesystem::create_directory(dir.path() / "Display");
  dir.Write("Display/newup.bbs", "");
  static const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"KESTRA.DAT", "Kestra.Dat"},
      {"ACTIVITY.001", "ACTIVITY.001"},
      {"Activity.001", "ACTIVITY.001"},
      {"b.TXT", "B.TXT"},
      {"DISPLAY\\NEWUP.BBS", "Display/newup.bbs"},
      {"display/NewUp.bbs", "Display/newup.bbs"},
      {"DISPLAY\\OTHER.BBS", "Display/OTHER.BBS"},
      {"NEW\\FILE.BBS", "NEW/FILE.BBS"},
      {".BBS", ".BBS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveDosName(dir.path(), c.name), dir.path() / c.expected) << c.name;
  }
  EXPECT_EQ(ResolveDosName(dir.path(), "\\tmp"), std::filesystem::path("/tmp"));
}

}  // namespace
}  // namespace kestra
