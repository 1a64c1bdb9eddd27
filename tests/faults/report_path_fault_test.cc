// The report's path against another account, run as root with the account nobody, whatever the
// host's fs.protected_symlinks: links in the report's directories and chains of links held to
// the rule by the run and by --check alike, a name swapped back and forth while runs look at
// it, and the failures --check finds before a run would write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "faults/bbs_directory.h"
#include "faults/other_account.h"
#include "faults/small_file_system.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRefusedLink =
    "a symbolic link of another account in a sticky directory that others may write to, not "
    "followed";
const std::string kSecret = "root:x:0:0:root:/root:/bin/bash\n";

// Every name under the directory, links not followed: a link's text, a file's bytes.
std::map<std::string, std::string> Tree(const BbsDirectory& bbs) {
  std::map<std::string, std::string> names;
  for (auto entry = fs::recursive_directory_iterator(bbs.path());
       entry != fs::recursive_directory_iterator(); ++entry) {
    const std::string name = fs::relative(entry->path(), bbs.path()).string();
    const fs::file_status status = entry->symlink_status();
    if (fs::is_symlink(status)) {
      names[name] = "-> " + fs::read_symlink(entry->path()).string();
    } else if (fs::is_regular_file(status)) {
      names[name] = bbs.Read(name);
    } else {
      names[name] = fs::is_directory(status) ? "(directory)" : "(other)";
    }
  }
  return names;
}

// A directory only root may enter, holding a root-only file.
void MakePrivate(const BbsDirectory& bbs, const std::string& directory, const std::string& file) {
  fs::create_directory(bbs.path() / directory);
  ASSERT_EQ(chmod((bbs.path() / directory).c_str(), 0700), 0);
  bbs.Write(directory + "/" + file, kSecret);
  ASSERT_EQ(chmod((bbs.path() / directory / file).c_str(), 0600), 0);
}

// A sticky directory that everyone may write to, as /tmp is, of root's.
fs::path MakeShared(const BbsDirectory& bbs) {
  const fs::path shared = bbs.path() / "shared";
  fs::create_directory(shared);
  EXPECT_EQ(chmod(shared.c_str(), 01777), 0);
  return shared;
}

void LinkOf(const Account* owner, const fs::path& to, const fs::path& link) {
  fs::create_symlink(to, link);
  if (owner != nullptr) {
    ASSERT_EQ(lchown(link.c_str(), owner->uid, owner->gid), 0);
  }
}

// A link another account keeps in the report's directories, or at the end of a chain, is
// refused by --check and by the run with the same failure, before anything is written; the
// run's own links and the sticky directory owner's are followed by both.
TEST(ReportPath, EveryLinkOfThePathIsHeldToTheRuleByTheRunAndTheCheck) {
  if (const std::string why = WhyNoOtherAccount(); !why.empty()) GTEST_SKIP() << why;
  const Account nobody = *Nobody();
  static const struct {
    const char* name;
    const char* reportPath;
    // Plants the links; the files they lead to are private/NEWUP.BBS and private/passwd.
    std::function<void(const BbsDirectory&, const Account&)> plant;
    const char* refused;  // the link named in the failure; nullptr when the run writes
    const char* written;  // the file a run that is let through writes
  } cases[] = {
      {"another account's link to a directory", "SHARED\\SUB\\NEWUP",
       [](const BbsDirectory& bbs, const Account& other) {
         LinkOf(&other, bbs.path() / "private", MakeShared(bbs) / "sub");
       },
       "shared/sub", nullptr},
      {"another account's link at the last name", "SHARED\\NEWUP",
       [](const BbsDirectory& bbs, const Account& other) {
         LinkOf(&other, bbs.path() / "private" / "passwd", MakeShared(bbs) / "NEWUP.BBS");
       },
       "shared/NEWUP.BBS", nullptr},
      {"a chain of the run's own link, then another account's", "NEWUP",
       [](const BbsDirectory& bbs, const Account& other) {
         const fs::path shared = MakeShared(bbs);
         LinkOf(nullptr, "shared/today.bbs", bbs.path() / "NEWUP.BBS");
         LinkOf(&other, bbs.path() / "private" / "passwd", shared / "today.bbs");
       },
       "shared/today.bbs", nullptr},
      {"a chain of directory links, the second another account's", "DISPLAY\\NEWUP",
       [](const BbsDirectory& bbs, const Account& other) {
         const fs::path shared = MakeShared(bbs);
         LinkOf(nullptr, "shared/display", bbs.path() / "DISPLAY");
         LinkOf(&other, "../private", shared / "display");
       },
       "shared/display", nullptr},
      {"the run's own link to a directory", "SHARED\\SUB\\NEWUP",
       [](const BbsDirectory& bbs, const Account&) {
         LinkOf(nullptr, bbs.path() / "private", MakeShared(bbs) / "sub");
       },
       nullptr, "private/NEWUP.BBS"},
      {"the sticky directory owner's chain", "NEWUP",
       [](const BbsDirectory& bbs, const Account& other) {
         const fs::path shared = MakeShared(bbs);
         ASSERT_EQ(chown(shared.c_str(), other.uid, other.gid), 0);
         LinkOf(nullptr, "shared/today.bbs", bbs.path() / "NEWUP.BBS");
         LinkOf(&other, bbs.path() / "private" / "passwd", shared / "today.bbs");
       },
       nullptr, "private/passwd"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("KESTRA.DAT", std::string(c.reportPath) + "\r\n001\r\n");
    bbs.Write("ACTIVITY.001", kFirstLog);
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    MakePrivate(bbs, "private", "passwd");
    bbs.Write("private/NEWUP.BBS", kSecret);
    c.plant(bbs, nobody);
    const auto before = Tree(bbs);
    const ProcessResult check = bbs.Run(ErrorOutput::Captured, Invocation{{"--check"}, {}});
    EXPECT_EQ(Tree(bbs), before) << c.name;
    EXPECT_EQ(check.err, "") << c.name;
    const ProcessResult run = bbs.Run();
    if (c.refused == nullptr) {
      EXPECT_EQ(check.exitStatus, 0) << c.name << "\n" << check.out;
      EXPECT_TRUE(check.out.ends_with("\nA run would write the report.\n")) << c.name;
      EXPECT_EQ(run.exitStatus, 0) << c.name << "\n" << run.err;
      EXPECT_EQ(CheckFinishedReport(bbs.Read(c.written), kFirstLogReportLine, 1, bbs.clock()), "")
          << c.name;
      continue;
    }
    const std::string failure = "KESTRA could not write " + std::string(c.reportPath) +
                                ".BBS (cannot create '" + c.refused + "': " +
                                std::string(kRefusedLink) + ")";
    EXPECT_EQ(check.exitStatus, 1) << c.name;
    EXPECT_TRUE(check.out.ends_with("\nA run would fail: " + failure + "\n"))
        << c.name << "\n"
        << check.out;
    EXPECT_EQ(run.exitStatus, 1) << c.name;
    EXPECT_EQ(run.err, "kestra: " + failure + "\n") << c.name;
    EXPECT_EQ(bbs.Read("private/passwd"), kSecret) << c.name;
    EXPECT_EQ(bbs.Read("private/NEWUP.BBS"), kSecret) << c.name;
    EXPECT_EQ(bbs.Names("private"), (std::vector<std::string>{"NEWUP.BBS", "passwd"})) << c.name;
  }
}

// KESTRA.ERR is reached by the same walk: another account's link in a sticky BBS directory is
// refused, and the failure is told on standard error alone.
TEST(ReportPath, AnErrorLogLinkOfAnotherAccountIsNotFollowed) {
  if (const std::string why = WhyNoOtherAccount(); !why.empty()) GTEST_SKIP() << why;
  const Account nobody = *Nobody();
  BbsDirectory bbs;
  bbs.WriteConfiguration("009");  // and no ACTIVITY.009
  MakePrivate(bbs, "private", "passwd");
  LinkOf(&nobody, bbs.path() / "private" / "passwd", bbs.path() / "KESTRA.ERR");
  ASSERT_EQ(chmod(bbs.path().c_str(), 01777), 0);
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "kestra: KESTRA could not find ACTIVITY.009 (cannot open 'ACTIVITY.009': No such file "
            "or directory)\nkestra: cannot write the error log: 'KESTRA.ERR': " +
                std::string(kRefusedLink) + "\n");
  EXPECT_EQ(bbs.Read("private/passwd"), kSecret);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(bbs.path() / "KESTRA.ERR")));
}

// Where a run would fail before writing, --check prints that failure, exits 1 and changes
// nothing; the run then fails as it said.
TEST(ReportPath, CheckFindsWhatARunWouldMeetBeforeWriting) {
  const std::string longName(296, 'N');
  static const struct {
    const char* name;
    std::string reportPath;
    std::function<bool(const BbsDirectory&)> make;  // false: cannot be made here
    std::string cause;
  } cases[] = {
      {"a directory where the report should be", "NEWUP",
       [](const BbsDirectory& bbs) { return fs::create_directory(bbs.path() / "NEWUP.BBS"); },
       "cannot create 'NEWUP.BBS': Is a directory"},
      {"a name longer than the file system takes", "DISPLAY\\" + longName,
       [](const BbsDirectory& bbs) { return fs::create_directory(bbs.path() / "DISPLAY"); },
       "cannot create 'DISPLAY/" + longName + ".BBS': File name too long"},
      {"a directory that takes no new file", "RO\\NEWUP",
       [](const BbsDirectory& bbs) {
         fs::create_directory(bbs.path() / "RO");
         return mount("tmpfs", (bbs.path() / "RO").c_str(), "tmpfs", MS_RDONLY, "size=16k") == 0;
       },
       "cannot create a file in 'RO': Read-only file system"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("KESTRA.DAT", c.reportPath + "\r\n001\r\n");
    bbs.Write("ACTIVITY.001", kFirstLog);
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    if (!c.make(bbs)) {
      std::cout << "skipped, as it cannot be made here: " << c.name << "\n";
      continue;
    }
    const auto before = Tree(bbs);
    const ProcessResult check = bbs.Run(ErrorOutput::Captured, Invocation{{"--check"}, {}});
    const ProcessResult run = bbs.Run();
    umount2((bbs.path() / "RO").c_str(), MNT_DETACH);
    const std::string failure = "KESTRA could not write " + c.reportPath + ".BBS (" + c.cause + ")";
    EXPECT_EQ(check.exitStatus, 1) << c.name;
    EXPECT_EQ(check.err, "") << c.name;
    EXPECT_NE(check.out.find(" cannot be written\nLog 1: ACTIVITY.001, "), std::string::npos)
        << c.name << "\n"
        << check.out;
    EXPECT_TRUE(check.out.ends_with("\nA run would fail: " + failure + "\n"))
        << c.name << "\n"
        << check.out;
    EXPECT_EQ(run.exitStatus, 1) << c.name;
    EXPECT_EQ(run.err, "kestra: " + failure + "\n") << c.name;
    // Only the run's KESTRA.ERR entry is new.
    auto after = Tree(bbs);
    after.erase("KESTRA.ERR");
    auto kept = before;
    kept.erase("KESTRA.ERR");
    EXPECT_EQ(after, kept) << c.name;
  }
}

// --check only looks at a report that is a pipe: with no reader, a run would wait for one, and
// the check neither waits nor opens it for writing.
TEST(ReportPath, CheckOnlyLooksAtAPipe) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", kFirstLog);
  ASSERT_EQ(mkfifo((bbs.path() / "NEWUP.BBS").c_str(), 0644), 0);
  KestraProcess check(bbs.path(), ErrorOutput::Captured, Invocation{{"--check"}, {}});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!check.Ended() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(check.Ended()) << "--check waits on the pipe";
  const ProcessResult result = check.Wait();
  EXPECT_EQ(result.exitStatus, 0) << result.out;
  EXPECT_NE(result.out.find("Report: NEWUP.BBS\nLog 1: ACTIVITY.001, " +
                            std::to_string(kFirstLog.size()) +
                            " bytes, calls from 12/23/26 to 12/23/26\nUploads: 1 to list"),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(result.out.ends_with("\nA run would write the report.\n")) << result.out;
}

// Another account keeps renaming its own pipe, then its own link to a root-only file, over the
// report in a sticky directory while root runs again and again: each run writes into the pipe
// or refuses the link, and the root-only file is never written.
TEST(ReportPath, ANameSwappedWhileTheRunLooksIsNeverFollowed) {
  if (const std::string why = WhyNoOtherAccount(); !why.empty()) GTEST_SKIP() << why;
  const Account nobody = *Nobody();
  BbsDirectory bbs;
  ASSERT_EQ(chmod(bbs.path().c_str(), 0755), 0);
  bbs.WriteConfiguration("001");
  bbs.Write("KESTRA.DAT", "SHARED\\NEWUP\r\n001\r\n");
  bbs.Write("ACTIVITY.001", kFirstLog);
  MakePrivate(bbs, "private", "passwd");
  const fs::path shared = MakeShared(bbs);
  const fs::path secret = bbs.path() / "private" / "passwd";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t racer = fork();
  ASSERT_GE(racer, 0);
  if (racer == 0) {
    // nobody's: one pipe, held open for reading so that a run's write never waits, hard-linked
    // in turn with a link over the report's name, which thus never goes missing.
    if (setgid(nobody.gid) != 0 || setuid(nobody.uid) != 0 || chdir(shared.c_str()) != 0) _exit(2);
    if (mkfifo("pipe", 0666) != 0) _exit(3);
    const int reader = open("pipe", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0 || link("pipe", "NEWUP.BBS") != 0) _exit(4);
    if (write(ready[1], "r", 1) != 1) _exit(5);
    char drained[65536];
    // Both names made first, so that the report's name is the pipe as long as it is the link.
    for (;;) {
      // A name left by a round that the run's rename beat is there already.
      if (symlink(secret.c_str(), "l") != 0 && errno != EEXIST) _exit(6);
      if (link("pipe", "p") != 0 && errno != EEXIST) _exit(7);
      rename("l", "NEWUP.BBS");
      while (read(reader, drained, sizeof drained) > 0) {
      }
      rename("p", "NEWUP.BBS");
      while (read(reader, drained, sizeof drained) > 0) {
      }
    }
  }
  close(ready[1]);
  char signal = 0;
  const bool started = read(ready[0], &signal, 1) == 1;
  close(ready[0]);
  int intoPipe = 0;
  int refused = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int run = 0; started && run < 300 && std::chrono::steady_clock::now() < deadline; ++run) {
    const ProcessResult result = bbs.Run();
    if (result.exitStatus == 0 && result.err.empty()) {
      ++intoPipe;
    } else if (result.exitStatus == 1 &&
               result.err == "kestra: KESTRA could not write SHARED\\NEWUP.BBS (cannot create "
                             "'shared/NEWUP.BBS': " +
                                 std::string(kRefusedLink) + ")\n") {
      ++refused;
    } else {
      ADD_FAILURE() << "run " << run << ": exit status " << result.exitStatus << ": "
                    << result.err;
    }
    if (bbs.Read("private/passwd") != kSecret) {
      ADD_FAILURE() << "run " << run << " wrote the root-only file";
      break;
    }
    // Neither the pipe nor the link is replaced: what is in the directory stays nobody's.
    struct stat status = {};
    if (lstat((shared / "NEWUP.BBS").c_str(), &status) != 0 || status.st_uid != nobody.uid ||
        std::distance(fs::directory_iterator(shared), fs::directory_iterator()) > 4) {
      ADD_FAILURE() << "run " << run << " put a file of its own in the shared directory";
      break;
    }
  }
  kill(racer, SIGKILL);
  waitpid(racer, nullptr, 0);
  ASSERT_TRUE(started) << "the other account's process did not start";
  std::cout << intoPipe << " runs wrote into the pipe, " << refused << " refused the link\n";
  EXPECT_GT(intoPipe, 0);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(bbs.Read("private/passwd"), kSecret);
  EXPECT_EQ(bbs.Names("private"), std::vector<std::string>{"passwd"});
}

}  // namespace
}  // namespace kestra::faults
