// The model of a run.
#include "fuzz/run_model.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
// The new report is written beside it first, named "<start>.kestra-<12 hex digits>.tmp", where
// <start> is the report's name cut to its first 32 bytes (never inside a UTF-8 character), so
// that only the report's own name can be too long.
constexpr std::string_view kTemporaryInfix = ".kestra-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr size_t kTemporaryToken = 12;
constexpr size_t kTemporaryStart = 32;

// Ends the model run with the exit's message.
struct ExitTaken {
  std::string message;
};

// Folds ASCII letters only, and other bytes must match exactly, so the result does not depend on a
// locale.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

bool IsTemporaryName(std::string_view name, std::string_view target) {
  size_t cut = std::min(target.size(), kTemporaryStart);
  while (cut > 0 && cut < target.size() && (static_cast<unsigned char>(target[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  const std::string_view report = target.substr(0, cut);
  if (name.size() !=
          report.size() + kTemporaryInfix.size() + kTemporaryToken + kTemporarySuffix.size() ||
      !name.starts_with(report) || !name.substr(report.size()).starts_with(kTemporaryInfix) ||
      !name.ends_with(kTemporarySuffix)) {
    return false;
  }
  for (char c : name.substr(report.size() + kTemporaryInfix.size(), kTemporaryToken)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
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
        // The first log is scanned even when its extension is empty; after it, an empty slot ends
        // the run. With slots "A", "", "B", only ACTIVITY.A is read.
        if (slot + 1 == slots_.size() || slots_[slot + 1].empty()) break;
      }
    } catch (const ExitTaken& exit) {
      // Whatever was gathered before the exit stays in the result, so leftovers count as removed
      // even when a log fails later.
      run_.message = exit.message;
    }
    return run_;
  }

 private:
  std::unique_ptr<FieldReader> Open(const std::string& name, const std::string& message) const {
    const fs::path path = ResolveDosName(directory_, name);
    // The model only records removals and the files are still on disk, so a log named like a
    // removed leftover has to be treated as missing here.
    for (const std::string& removed : run_.removed) {
      if (path.filename() == removed) throw ExitTaken{message};
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ExitTaken{message};
    return std::make_unique<FieldReader>(fd, name, 1);
  }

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
    std::unique_ptr<FieldReader> file = Open("KESTRA.EXC", message);
    file->AcceptEditorLineEnds();
    Armed(message, [&] {
      size_t stored = 0;
      for (;;) {
        const std::string field(file->ReadField());
        if (field.empty()) break;
        // Fields starting with "*" are skipped only until one has been stored: "*note", "7", "*9"
        // gives "(Area 7)" and "(Area *9)". The empty-field test above makes field[0] valid.
        if (stored > 0 || field[0] != '*') {
          exclusions_[stored++] = "(Area " + field + ")";
          // Stops at the 25th entry, before stored could index past the array; later fields are
          // left unread.
          if (stored == exclusions_.size()) break;
        }
        if (file->AtEnd()) break;
      }
    });
  }

  void ReadConfiguration() {
    std::unique_ptr<FieldReader> file = Open("KESTRA.DAT", "KESTRA.DAT not found");
    file->AcceptEditorLineEnds();
    const std::string noPath = "KESTRA.DAT is missing [path][filename]";
    Armed(noPath, [&] { run_.reportPath = file->ReadLine(); });
    // A path starting with "0" counts as missing, yet an empty one passes and yields the report
    // name ".BBS".
    if (!run_.reportPath.empty() && run_.reportPath[0] == '0') throw ExitTaken{noPath};
    Armed("KESTRA.DAT is missing ACTIVITY log extension(s)", [&] {
      for (std::string& slot : slots_) {
        slot = file->ReadField();
        // Slots not reached stay empty, and an empty field between two extensions keeps its place,
        // which Run and CreateReport both rely on.
        if (file->AtEnd()) break;
      }
    });
  }

  // The report is refused when it would be one of the run's files (by name, ignoring case: the
  // model's directory holds no links), or when its name is too long for the file system. Begun,
  // it removes the files named as its leftovers.
  void CreateReport() {
    const std::string name = run_.reportPath + ".BBS";
    const std::string refused = "KESTRA could not write " + name;
    std::vector<std::string> runFiles = {"KESTRA.DAT", "KESTRA.EXC", "KESTRA.ERR"};
    for (size_t slot = 0; slot < slots_.size(); ++slot) {
      if (slot == 0 || !slots_[slot].empty()) runFiles.push_back("ACTIVITY." + slots_[slot]);
    }
    for (const std::string& file : runFiles) {
      if (SameIgnoringCase(file, name)) throw ExitTaken{refused};
    }
    // No KESTRA_DRIVE_<letter> is set for the fuzzer, so every drive is unmapped.
    const bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
    if (name.size() >= 2 && letter && name[1] == ':') throw ExitTaken{refused};
    const std::string target = ResolveDosName(directory_, name).filename().string();
    if (target.size() > kNameMax) throw ExitTaken{refused};
    for (const auto& entry : fs::directory_iterator(directory_)) {
      const std::string entryName = entry.path().filename().string();
      if (IsTemporaryName(entryName, target)) run_.removed.push_back(entryName);
    }
  }

  void ScanLog(const std::string& extension) {
    // The message depends on how far the scan got: a read that fails before any line inside a call
    // has been examined still says "could not find", although the file opened.
    std::string armed = "KESTRA could not find ACTIVITY." + extension;
    std::unique_ptr<FieldReader> log = Open("ACTIVITY." + extension, armed);
    // Local to the log, so a call left open at the end of one log does not continue into the next;
    // the held names are members and do carry over.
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
          // firstName_ can stay, since the next header sets both names before an upload can use
          // them.
          fullName_.clear();
          heldFileName_.clear();
          inCall = false;
        } else {
          armed = "KESTRA could not read ACTIVITY." + extension;
          // A false result drops the rest of the call until the next header. Unlike a terminator
          // it does not clear heldFileName_, so that name can reach a later call.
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
      // Unused entries are empty, and so is the tag of a line without one; without the empty test
      // such a line would count as excluded. The check precedes the bracket test, so an excluded
      // line abandons the call even when it would not be reported.
      if (!entry.empty() && entry == cuts->areaTag) return false;
    }
    if (cuts->closingBracket == 0) return true;
    // A line with a closing bracket but no file name is still reported and counted, under the last
    // name held.
    if (cuts->fileName) heldFileName_ = *cuts->fileName;
    run_.body += testing::ReportUploadLine(testing::ReportUpload{
        testing::ShownCallerText(heldFileName_), testing::ShownCallerText(fullName_),
        testing::ShownCallerText(firstName_)});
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
