// Fuzz target: the field reader over arbitrary bytes, checked against a byte-at-a-time model of
// the reading rules. The bytes reach the reader through a socket that hands them over in
// chunks chosen by the input, so lines and fields straddle every kind of refill.
//
// Input: flags byte, op count byte, that many op bytes (ReadLine, ReadField, AtEnd, ReadOddLine,
// or a line taken from BufferedBytes where its contract allows it, else ReadLine), then the
// file's bytes. Flags: bits 0-1 pick the chunk size (1, 7, 512 or 32,768 bytes), bit 2 puts
// 32,760 "x" bytes before the file's bytes so that values reach the 32,767-byte limit.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "run/run_failure.h"
#include "textio/field_reader.h"

namespace {

constexpr int kEnd = -1;
constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kCtrlZ = 26;
constexpr size_t kPadLength = 32760;

// The reading rules one byte at a time, with no buffer to get wrong.
class ModelReader {
 public:
  explicit ModelReader(std::string_view bytes) : bytes_(bytes) {}

  // The value read, or nothing when the read fails.
  std::optional<std::string> ReadLine() {
    value_.clear();
    int byte = Take();
    if (byte == kEnd) return std::nullopt;
    for (;;) {
      if (byte == kEnd) return value_;
      if (byte == kCr) {
        EndLine();
        return value_;
      }
      if (byte == kLf) {
        do {
          if (!Append(kLf)) return std::nullopt;
          byte = Take();
        } while (byte == kLf);
        if (byte == kCr) {
          if (!Append(kCr)) return std::nullopt;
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
    if (byte == kEnd) return std::nullopt;
    if (byte == '"') {
      for (byte = Take(); byte != kEnd && byte != '"'; byte = Take()) {
        if (byte != 0 && !Append(static_cast<char>(byte))) return std::nullopt;
      }
      if (byte == '"') {
        byte = Take();
        while (byte == ' ') byte = Take();
        if (byte == kCr) {
          EndLine();
        } else if (byte != ',' && byte != kEnd) {
          --pos_;
        }
      }
      return value_;
    }
    bool afterLf = false;
    for (;; byte = Take()) {
      if (byte == kEnd || byte == ',') break;
      if (byte == kCr && !afterLf) {
        EndLine();
        break;
      }
      afterLf = byte == kLf;
      if (byte == kLf || byte == kCr || byte == 0) continue;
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
    if (Take() == kEnd) return true;
    --pos_;
    return false;
  }

 private:
  int Take() {
    if (atEnd_ || pos_ == bytes_.size() || bytes_[pos_] == kCtrlZ) {
      atEnd_ = true;
      return kEnd;
    }
    return static_cast<unsigned char>(bytes_[pos_++]);
  }

  // After a CR: an LF directly after it belongs to the same line end.
  void EndLine() {
    const int next = Take();
    if (next != kLf && next != kEnd) --pos_;
  }

  bool Append(char byte) {
    if (value_.size() == kestra::kMaxValueLength) return false;
    value_.push_back(byte);
    return true;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
  bool atEnd_ = false;
  std::string value_;
};

[[noreturn]] void Mismatch(const char* what, size_t step) {
  std::fprintf(stderr, "field reader disagrees with the model: %s at step %zu\n", what, step);
  std::abort();
}

// Sends bytes as packets of chunk bytes (the padding as one packet of its own), then closes.
void Feed(int fd, std::string_view bytes, size_t padding, size_t chunk) {
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t take = at == 0 && padding > 0 ? padding : std::min(chunk, bytes.size() - at);
    if (send(fd, bytes.data() + at, take, MSG_NOSIGNAL) < 0) break;
    at += take;
  }
  close(fd);
}

// A line taken in place from BufferedBytes where its contract allows; else ReadLine. Touches the
// bytes the contract says may be read around the view.
std::string TakeBufferedLine(kestra::FieldReader& reader) {
  const std::string_view view = reader.BufferedBytes();
  if (!view.empty()) {
    const volatile char* before = view.data() - kestra::kBufferedLookBehind;
    const volatile char* after = view.data() + view.size() + kestra::kBufferedLookAhead - 1;
    (void)*before;
    (void)*after;
  }
  const size_t end = view.find_first_of(std::string_view("\0\n\r\x1a", 4));
  if (end != std::string_view::npos && view[end] == kCr && end + 1 < view.size() &&
      end <= kestra::kMaxValueLength) {
    std::string line(view.substr(0, end));
    reader.SkipBuffered(end + 1 + (view[end + 1] == kLf));
    return line;
  }
  return std::string(reader.ReadLine());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const size_t opCount = std::min<size_t>(data[1], size - 2);
  const std::string_view ops(reinterpret_cast<const char*>(data) + 2, opCount);
  std::string bytes;
  const size_t padding = (flags & 4) != 0 ? kPadLength : 0;
  bytes.assign(padding, 'x');
  bytes.append(reinterpret_cast<const char*>(data) + 2 + opCount, size - 2 - opCount);
  // A packet must fit the socket's send buffer and the reader's block whole, or it is cut.
  static constexpr size_t kChunks[] = {1, 7, 512, 32768};
  const size_t chunk = kChunks[flags & 3];

  int fds[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return 0;
  std::thread feeder(Feed, fds[1], std::string_view(bytes), padding, chunk);

  ModelReader model(bytes);
  {
    kestra::FieldReader reader(fds[0], "fuzz input", 1);
    for (size_t step = 0; step < 4 * bytes.size() + 8; ++step) {
      const int op = ops.empty() ? static_cast<int>(step % 2)
                                 : static_cast<unsigned char>(ops[step % ops.size()]) % 5;
      if (op == 2) {
        if (reader.AtEnd() != model.AtEnd()) Mismatch("AtEnd", step);
        continue;
      }
      const std::optional<std::string> expected = op == 1 ? model.ReadField() : model.ReadLine();
      std::optional<std::string> got;
      try {
        if (op == 0) got = std::string(reader.ReadLine());
        if (op == 1) got = std::string(reader.ReadField());
        if (op == 3) got = std::string(reader.ReadOddLine());
        if (op == 4) got = TakeBufferedLine(reader);
      } catch (const kestra::RunFailure&) {
      }
      static const char* const kNames[] = {"ReadLine", "ReadField", "", "ReadOddLine",
                                           "a line taken from BufferedBytes"};
      if (got != expected) Mismatch(kNames[op], step);
      if (!got) break;
    }
  }
  feeder.join();
  return 0;
}
