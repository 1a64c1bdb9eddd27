/*
 * Pins the exact wording of the failure and stop messages, then writes one entry into a scratch
 * directory's KESTRA.ERR and compares the whole file byte for byte. A change to any text, column
 * or line end in the entry shows up here.
 */
#include "report/error_log.h"

#include <gtest/gtest.h>

#include <string>

#include "base/platform.h"
#include "support/scratch_directory.h"
#include "textio/channel_table.h"

namespace kestra {
namespace {

TEST(ErrorLogTest, Messages) {
  EXPECT_EQ(FailureMessage(FailureExit::LogNotFound, "001", "X"),
            "KESTRA could not find ACTIVITY.001");
  EXPECT_EQ(FailureMessage(FailureExit::Quiet, "BBS", "X"), "KESTRA could not read ACTIVITY.BBS");
  // The path is passed without an extension, and the message adds ".BBS" itself.
  EXPECT_EQ(FailureMessage(FailureExit::ReportNotWritten, "001", "D:\\NEWUP"),
            "KESTRA could not write D:\\NEWUP.BBS");
}

TEST(ErrorLogTest, StopMessages) {
  EXPECT_EQ(StopMessage(platform::kStopInterrupt), "KESTRA was stopped by SIGINT");
  EXPECT_EQ(StopMessage(platform::kStopHangUp), "KESTRA was stopped by SIGHUP");
  EXPECT_EQ(StopMessage(platform::kStopTerminate), "KESTRA was stopped by SIGTERM");
}

TEST(ErrorLogTest, EntryIsDatedAndAppendedAtTheTextsEnd) {
  testing::ScratchDirectory dir;
  // The old text ends in two 0x1A bytes. The expected file has neither, so the new entry must
  // start where they stood and not after them.
  dir.Write("KESTRA.ERR", "old entry\r\n\x1a\x1a");
  ChannelTable channels(dir.path());
  AppendErrorLogEntry(
      channels, [] { return LocalTime{2026, 12, 24, 0, 0, 3, 0}; }, "11:59pm",
      "KESTRA.DAT not found");
  EXPECT_FALSE(channels.IsOpen(kErrorLogChannel));
  EXPECT_EQ(dir.Read("KESTRA.ERR"),
            "old entry\r\n12-24-26      11:59pm       KESTRA.DAT not found\r\n" +
                std::string(79, '-') + "\r\n");
}

}  // namespace
}  // namespace kestra
