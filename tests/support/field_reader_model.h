// Test support: the field reader's byte rules one byte at a time, with no buffer to get wrong,
// for the reader's tests and its fuzzer to compare against.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "textio/field_reader.h"

namespace kestra::testing {

inline constexpr int kModelEnd = -1;

// Which line ends a model reads: the logs' CR rules, or those of a file saved by a text editor
// (FieldReader::AcceptEditorLineEnds).
enum class ModelLineEnds { Dos, Editor };

// The reading rules one byte at a time, with no buffer to get wrong.
class FieldReaderModel {
 public:
  explicit FieldReaderModel(std::string_view bytes, ModelLineEnds lineEnds = ModelLineEnds::Dos)
      : bytes_(bytes), editor_(lineEnds == ModelLineEnds::Editor) {
    // An editor's UTF-8 byte-order mark, as the file's first three bytes, is no text.
    if (editor_ && bytes_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  }

  // The value read, or nothing when the read fails.
  std::optional<std::string> ReadLine() {
    value_.clear();
    int byte = Take();
    if (byte == kModelEnd) return std::nullopt;
    for (;;) {
      if (byte == kModelEnd) return value_;
      if (EndsLine(byte)) {
        EndLine(byte);
        return value_;
      }
      if (byte == '\n') {
        do {
          if (!Append('\n')) return std::nullopt;
          byte = Take();
        } while (byte == '\n');
        if (byte == '\r') {
          if (!Append('\r')) return std::nullopt;
          byte = Take();
        }
        continue;
      }
      if (byte != 0 && !Append(static_cast<char>(byte))) return std::nullopt;
      byte = Take();
    }
  }

  std::optional<std::string> ReadField() {
    value_.clear();
    int byte = Take();
    while (byte == ' ') byte = Take();
    if (byte == kModelEnd) return std::nullopt;
    if (byte == '"') {
      for (byte = Take(); byte != kModelEnd && byte != '"'; byte = Take()) {
        if (byte != 0 && !Append(static_cast<char>(byte))) return std::nullopt;
      }
      if (byte == '"') {
        byte = Take();
        while (byte == ' ') byte = Take();
        if (EndsLine(byte)) {
          EndLine(byte);
        } else if (byte != ',' && byte != kModelEnd) {
          --pos_;
        }
      }
      return value_;
    }
    bool afterLf = false;
    for (;; byte = Take()) {
      if (byte == kModelEnd || byte == ',') break;
      if ((byte == '\r' && !afterLf) || (byte == '\n' && editor_)) {
        EndLine(byte);
        break;
      }
      afterLf = byte == '\n';
      if (byte == '\n' || byte == '\r' || byte == 0) continue;
      if (!Append(static_cast<char>(byte))) return std::nullopt;
    }
    std::string text = value_;
    text.erase(0, std::min(text.find_first_not_of(" \t"), text.size()));
    if (!text.empty() && text[0] == '"') {
      text.erase(0, 1);
      return text.substr(0, text.find('"'));
    }
    const size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
  }

  bool AtEnd() {
    if (Take() == kModelEnd) return true;
    --pos_;
    return false;
  }

 private:
  int Take() {
    if (atEnd_ || pos_ == bytes_.size() || bytes_[pos_] == '\x1a') {
      atEnd_ = true;
      return kModelEnd;
    }
    return static_cast<unsigned char>(bytes_[pos_++]);
  }

  bool EndsLine(int byte) const { return byte == '\r' || (byte == '\n' && editor_); }

  // After a CR: an LF directly after it belongs to the same line end; after an editor's LF, a
  // CR does.
  void EndLine(int first) {
    const int next = Take();
    if (next != (first == '\r' ? '\n' : '\r') && next != kModelEnd) --pos_;
  }

  bool Append(char byte) {
    if (value_.size() == kMaxValueLength) return false;
    value_.push_back(byte);
    return true;
  }

  std::string_view bytes_;
  bool editor_;
  size_t pos_ = 0;
  bool atEnd_ = false;
  std::string value_;
};

}  // namespace kestra::testing
