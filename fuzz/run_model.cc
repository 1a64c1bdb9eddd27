// The model of a run.
#include "fuzz/run_model.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "base/run_failure.h"
#include "logs/call_header.h"
#include "logs/upload_line.h"
#include "support/report_oracle.h"
#include "textio/dos_name.h"
#include "textio/field_reader.h"

namespace kestra::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr size_t kNameMax = 255;

// Ends the model run with the exit's message.
struct ExitTaken {
  std::string message;
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::unique_ptr<FieldReader> Open(const fs::path& directory, const std::string& name,
                                  const std::string& message) {
  const int fd = open(ResolveDosName(directory, name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ExitTaken{message};
  return std::make_unique<FieldReader>(fd, name, 1);
}

std::string CallerText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '@') {
      out += "(at)";
    } else {
      out += c;
    }
  }
  return out;
}

class Model {
 public:
  explicit Model(fs::path directory) : directory_(std::move(directory)) {}

  ModelRun Run() {
    try {
      ReadExclusionList();
      ReadConfiguration();
      CreateReport();
      for (size_t slot = 0; slot < slots_.size(); ++slot) {
        ScanLog(slots_[slot]);
        if (slot + 1 == slots_.size() || slots_[slot + 1].empty()) break;
      }
    } catch (const ExitTaken& exit) {
      run_.message = exit.message;
    }
    return run_;
  }

 private:
  // Runs step, turning a failed read into the exit armed.
  template <typename Step>
  void Armed(const std::string& message, Step step) {
    try {
      step();
    } catch (const RunFailure&) {
      throw ExitTaken{message};
    }
  }

  void ReadExclusionList() {
    const std::string message = "KESTRA.EXC not found";
    std::unique_ptr<FieldReader> file = Open(directory_, "KESTRA.EXC", message);
    file->AcceptEditorLineEnds();
    Armed(message, [&] {
      size_t stored = 0;
      for (;;) {
        const std::string field(file->ReadField());
        if (field.empty()) break;
        if (stored > 0 || field[0] != '*') {
          exclusions_[stored++] = "(Area " + field + ")";
          if (stored == exclusions_.size()) break;
        }
        if (file->AtEnd()) break;
      }
    });
  }

  void ReadConfiguration() {
    std::unique_ptr<FieldReader> file = Open(directory_, "KESTRA.DAT", "KESTRA.DAT not found");
    file->AcceptEditorLineEnds();
    const std::string noPath = "KESTRA.DAT is missing [path][filename]";
    Armed(noPath, [&] { run_.reportPath = file->ReadLine(); });
    if (!run_.reportPath.empty() && run_.reportPath[0] == '0') throw ExitTaken{noPath};
    Armed("KESTRA.DAT is missing ACTIVITY log extension(s)", [&] {
      for (std::string& slot : slots_) {
        slot = file->ReadField();
        if (file->AtEnd()) break;
      }
    });
  }

  void CreateReport() {
    const std::string name = run_.reportPath + ".BBS";
    if (name.size() > kNameMax) throw ExitTaken{"KESTRA could not write " + name};
    // No KESTRA_DRIVE_<letter> is set for the fuzzer, so every drive is unmapped.
    const bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
    if (name.size() >= 2 && letter && name[1] == ':') {
      throw ExitTaken{"KESTRA could not write " + name};
    }
    run_.reportCreated = true;
    for (const std::string& slot : slots_) {
      if (SameIgnoringCase("ACTIVITY." + slot, name)) run_.unsure = true;
    }
  }

  void ScanLog(const std::string& extension) {
    std::string armed = "KESTRA could not find ACTIVITY." + extension;
    std::unique_ptr<FieldReader> log = Open(directory_, "ACTIVITY." + extension, armed);
    bool inCall = false;
    try {
      do {
        const std::string_view line = log->ReadLine();
        if (!inCall) {
          if (IsCallHeader(line)) {
            const CallerNames names = CutCallerNames(line);
            fullName_ = names.fullName;
            firstName_ = names.firstName;
            inCall = true;
          }
        } else if (IsCallTerminator(line)) {
          fullName_.clear();
          heldFileName_.clear();
          inCall = false;
        } else {
          armed = "KESTRA could not read ACTIVITY." + extension;
          inCall = Examine(line);
        }
      } while (!log->AtEnd());
    } catch (const RunFailure&) {
      throw ExitTaken{armed};
    }
  }

  // Examines a line inside a call; false when its area is excluded and the call abandoned.
  bool Examine(std::string_view line) {
    const std::optional<UploadLineCuts> cuts = CutUploadLine(line);
    if (!cuts) return true;
    for (const std::string& entry : exclusions_) {
      if (!entry.empty() && entry == cuts->areaTag) return false;
    }
    if (cuts->closingBracket == 0) return true;
    if (cuts->fileName) heldFileName_ = *cuts->fileName;
    run_.body += testing::ReportUploadLine(testing::ReportUpload{
        CallerText(heldFileName_), CallerText(fullName_), CallerText(firstName_)});
    ++run_.total;
    return true;
  }

  fs::path directory_;
  ModelRun run_;
  std::array<std::string, 25> exclusions_;
  std::array<std::string, 25> slots_;
  std::string fullName_;
  std::string firstName_;
  std::string heldFileName_;
};

}  // namespace

ModelRun ModelTheRun(const fs::path& directory) { return Model(directory).Run(); }

}  // namespace kestra::fuzz
