// The daily upload report, <ReportPath>.BBS: a display file of header, one line per upload
// (or the no-uploads block), total and title box, written as the logs are read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/local_time.h"
#include "logs/upload_entry.h"

namespace kestra {

class ChannelTable;
class LineWriter;
class ProgressScreen;

class ReportWriter final : public UploadSink {
 public:
  // Writes on the report channel of channels and turns the report phase's spinner on screen.
  ReportWriter(ChannelTable& channels, ProgressScreen& screen);

  // Starts a new version of reportPath + ".BBS" (ChannelTable::OpenForReplacement: an earlier
  // report stays as it was until FinishReport has written the whole new one), shows the report
  // phase and writes the header with the DateStamp of the clock's next reading. Throws
  // RunFailure on the report channel when that fails.
  void BeginReport(std::string_view reportPath, const LocalClock& clock);

  // Writes the upload's line, "@" in the caller's texts written as "(at)" and each control
  // byte (0 to 31, 127) as "?", and counts it.
  void WriteUploadLine(const UploadEntry& entry);
  void TakeUpload(const UploadEntry& entry) override { WriteUploadLine(entry); }

  // Writes the no-uploads block when no upload line was written, then the footer with the
  // total and clockStamp, and closes every channel: the new report replaces the earlier one.
  void FinishReport(std::string_view clockStamp);

  uint64_t uploadTotal() const { return uploadTotal_; }

 private:
  void Tick();
  void PrintLine(std::string_view text);
  // The part of an upload line after the file name, made once for each call.
  std::string_view CallerTail(const UploadEntry& entry);

  ChannelTable& channels_;
  ProgressScreen& screen_;
  LineWriter* report_ = nullptr;
  uint64_t uploadTotal_ = 0;
  std::string uploadLine_;  // an upload line too long for the report's buffer
  uint64_t tailCall_ = 0;
  std::string callerTail_;  // CallerTail of the uploads of call tailCall_
};

}  // namespace kestra
