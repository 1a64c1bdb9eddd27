/*
 * Runs tables of DOS names through ResolveDosName and IsReservedDeviceName and compares each
 * result with a fixed expectation. The resolving tests work on real directories, since the answer
 * depends on which entries exist and how they are spelled. Drives come from the process
 * environment, so a ScopedVariable must be alive before a drive name is resolved.
 */
#include "textio/dos_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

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
  // "Activity.001" equals neither spelling, so byte order decides: 'A' (65) comes before 'a' (97).
  dir.Write("ACTIVITY.001", "");  // exact name wins
  dir.Write("b.txt", "");
  dir.Write("B.TXT", "");  // first in byte order wins
  // The mixed case shows that directories are matched too: "DISPLAY\OTHER.BBS" takes the existing
  // "Display", while the missing file keeps its spelling.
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
  // A leading backslash makes the name absolute, so the directory passed in plays no part.
  EXPECT_EQ(ResolveDosName(dir.path(), "\\tmp"), std::filesystem::path("/tmp"));
}

// Sets or clears an environment variable for the length of a test.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::string& value) : name_(std::move(name)) {
#ifdef _WIN32
    _putenv_s(name_.c_str(), value.c_str());
#else
    // With an empty value the variable stays set but empty here, while _putenv_s removes it; a
    // drive counts as unmapped either way.
    setenv(name_.c_str(), value.c_str(), 1);
#endif
  }
  ~ScopedVariable() {
#ifdef _WIN32
    _putenv_s(name_.c_str(), "");
#else
    unsetenv(name_.c_str());
#endif
  }
  // A copy's destructor would clear the variable while the original still relies on it.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
};

TEST(DosNameTest, AMappedDriveResolvesInsideItsHostDirectory) {
  testing::ScratchDirectory dir;
  std::filesystem::create_directories(dir.path() / "drive-q" / "DISPLAY");
  const ScopedVariable drive("KESTRA_DRIVE_Q", (dir.path() / "drive-q").string());
  const std::filesystem::path root = dir.path() / "drive-q";
  static const struct {
    const char* name;
    std::filesystem::path expected;
  } cases[] = {
      {"Q:\\DISPLAY\\NEWUP.BBS", root / "DISPLAY" / "NEWUP.BBS"},
      {"q:\\DISPLAY\\NEWUP.BBS", root / "DISPLAY" / "NEWUP.BBS"},
      {"Q:NEWUP.BBS", root / "NEWUP.BBS"},
      // At the drive's root ".." stays there: no name leaves the drive's directory.
      {"Q:\\..\\NEWUP.BBS", root / "NEWUP.BBS"},
      {"Q:\\..\\..\\..\\DISPLAY\\NEWUP.BBS", root / "DISPLAY" / "NEWUP.BBS"},
      {"Q:..\\NEWUP.BBS", root / "NEWUP.BBS"},
      {"Q:\\DISPLAY\\..\\..\\NEWUP.BBS", root / "NEWUP.BBS"},
      {"Q:\\DISPLAY\\.\\..\\DISPLAY\\NEWUP.BBS", root / "DISPLAY" / "NEWUP.BBS"},
  };
  for (const auto& c : cases) {
    // Normalizing both sides compares places, not spellings. In "Q:\DISPLAY\..\..\NEWUP.BBS" the
    // first ".." undoes DISPLAY and the second stays at the root; a result that climbed out would
    // normalize to a path without "drive-q" and fail.
    EXPECT_EQ(ResolveDosName(dir.path(), c.name).lexically_normal(), c.expected.lexically_normal())
        << c.name;
  }
}

TEST(DosNameTest, ReservedDeviceNames) {
  // The whole part before the dot must match, with a single digit from 1 to 9: "NUL." is reserved,
  // "COM10.BBS" and "XCON.BBS" are not.
  static const struct {
    const char* name;
    bool reserved;
  } cases[] = {
      {"CON", true},      {"con.bbs", true},    {"NUL.BBS", true},    {"Aux", true},
      {"PRN.TXT", true},  {"COM1", true},       {"com9.bbs", true},   {"LPT1.BBS", true},
      {"lpt9", true},     {"COM0", false},      {"COM10.BBS", false}, {"LPT", false},
      {"CONSOLE", false}, {"NEWUP.BBS", false}, {"XCON.BBS", false},  {"", false},
      {"NUL.", true},     {"NULL.BBS", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsReservedDeviceName(c.name), c.reserved) << c.name;
}

TEST(DosNameTest, AnUnmappedDriveIsRefusedWhereDrivesAreNotTheSystems) {
  testing::ScratchDirectory dir;
  const ScopedVariable drive("KESTRA_DRIVE_Q", "");
  if (platform::kFileNamesIgnoreCase) {
    // On Windows a right-hand path with its own drive replaces the left one, so the expectation
    // there is the plain drive path.
    EXPECT_EQ(ResolveDosName(dir.path(), "Q:\\NEWUP.BBS"), dir.path() / "Q:\\NEWUP.BBS");
  } else {
    EXPECT_THROW(ResolveDosName(dir.path(), "Q:\\NEWUP.BBS"), UnmappedDrive);
  }
}

}  // namespace
}  // namespace kestra
