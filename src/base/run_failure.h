// The run's failure exception: a failed step throws it and the run takes the armed exit.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kestra {

// What was being done to a file when it failed, for the cause told to the sysop.
enum class FileAction {
  Use,  // none in particular: the cause names only the file
  Open,
  Create,
  CreateIn,  // the file is a directory in which a new file could not be made
  Read,
  Write,
  Close,
};

class RunFailure : public std::runtime_error {
 public:
  // channel: the channel whose file failed (0 when no channel is involved). file: the file as
  // the run names it; reason: what went wrong, often the platform's words. what() is
  // "'file': reason".
  RunFailure(int channel, std::string_view file, std::string_view reason,
             FileAction action = FileAction::Use)
      : RunFailure(channel, file, reason, action, file) {}
  // hostFile: the name the file was opened by on the host, when it differs from file.
  RunFailure(int channel, std::string_view file, std::string_view reason, FileAction action,
             std::string_view hostFile)
      : std::runtime_error(Quoted("", file, reason)),
        channel_(channel),
        cause_(Quoted(Verb(action), hostFile, reason)) {}

  int channel() const { return channel_; }

  // The failure as the sysop is told it, for example
  // "cannot create 'DISPLAY/NEWUP.BBS': No such file or directory".
  const std::string& cause() const { return cause_; }

 private:
  static std::string_view Verb(FileAction action) {
    switch (action) {
      case FileAction::Use:
        return "";
      case FileAction::Open:
        return "cannot open ";
      case FileAction::Create:
        return "cannot create ";
      case FileAction::CreateIn:
        return "cannot create a file in ";
      case FileAction::Read:
        return "cannot read ";
      case FileAction::Write:
        return "cannot write ";
      case FileAction::Close:
        return "cannot close ";
    }
    return "";
  }

  // lead 'file': reason. Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about
  // operator+ on a string literal and a temporary string.
  static std::string Quoted(std::string_view lead, std::string_view file, std::string_view reason) {
    std::string text;
    text.reserve(lead.size() + file.size() + reason.size() + 4);
    text.append(lead).append(1, '\'').append(file).append("': ").append(reason);
    return text;
  }

  int channel_;
  std::string cause_;
};

}  // namespace kestra
