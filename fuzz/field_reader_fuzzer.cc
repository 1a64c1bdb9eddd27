// Fuzz target: the field reader over arbitrary bytes, checked against a byte-at-a-time model of
// the reading rules. The bytes reach the reader through a socket that hands them over in
// chunks chosen by the input, so lines and fields straddle every kind of refill.
//
// Input: flags byte, op count byte, that many op bytes (ReadLine, ReadField, AtEnd, or a line
// taken from BufferedBytes where its contract allows it, else ReadLine), then the
// file's bytes. Flags: bits 0-1 pick the chunk size (1, 7, 512 or 32,768 bytes), bit 2 puts
// 32,760 "x" bytes before the file's bytes so that values reach the 32,767-byte limit, bit 3
// reads by an editor's line ends (AcceptEditorLineEnds, as for KESTRA.DAT and KESTRA.EXC),
// where a line taken from BufferedBytes is read by ReadLine instead.
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/run_failure.h"
#include "support/field_reader_model.h"
#include "textio/field_reader.h"

namespace {

constexpr size_t kPadLength = 32760;

// The errno of a send that failed, so that a disagreement caused by a cut input says so.
std::atomic<int> feedError{0};

[[noreturn]] void Mismatch(const char* what, size_t step) {
  std::fprintf(stderr, "field reader disagrees with the model: %s at step %zu (feed error %d)\n",
               what, step, feedError.load());
  std::abort();
}

// Sends bytes as packets of chunk bytes (the padding as one packet of its own), then closes.
// A send that was interrupted (libFuzzer's timers send signals) is made again, so the reader is
// given every byte; a send that fails otherwise (the reader has gone) ends the feed.
//
// The close waits until the reader has taken every packet (or has gone, which frees them too):
// a read without waiting of a SOCK_SEQPACKET socket that finds its queue empty and then its
// peer closed says end of file, and a packet queued and the socket closed in between is never
// read. So a reader that had caught up with the feed as its last packets came could lose them
// and disagree with the model, most of all with 1-byte packets, where it catches up most
// often; one_byte_chunks_step_410 in the corpus is such an input.
void Feed(int fd, std::string_view bytes, size_t padding, size_t chunk) {
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t take = at == 0 && padding > 0 ? padding : std::min(chunk, bytes.size() - at);
    ssize_t sent = 0;
    do {
      sent = send(fd, bytes.data() + at, take, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
      feedError = errno;
      break;
    }
    at += take;
  }
  for (int queued = 0; ioctl(fd, SIOCOUTQ, &queued) == 0 && queued > 0;) {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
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
  if (end != std::string_view::npos && view[end] == '\r' && end + 1 < view.size() &&
      end <= kestra::kMaxValueLength) {
    std::string line(view.substr(0, end));
    reader.SkipBuffered(end + 1 + (view[end + 1] == '\n'));
    return line;
  }
  return std::string(reader.ReadLine());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  feedError = 0;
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

  const bool editor = (flags & 8) != 0;
  kestra::testing::FieldReaderModel model(
      bytes, editor ? kestra::testing::ModelLineEnds::Editor : kestra::testing::ModelLineEnds::Dos);
  {
    kestra::FieldReader reader(fds[0], "fuzz input", 1);
    if (editor) reader.AcceptEditorLineEnds();
    for (size_t step = 0; step < 4 * bytes.size() + 8; ++step) {
      int op = ops.empty() ? static_cast<int>(step % 2)
                           : static_cast<unsigned char>(ops[step % ops.size()]) % 4;
      if (editor && op == 3) op = 0;
      if (op == 2) {
        if (reader.AtEnd() != model.AtEnd()) Mismatch("AtEnd", step);
        continue;
      }
      const std::optional<std::string> expected = op == 1 ? model.ReadField() : model.ReadLine();
      std::optional<std::string> got;
      try {
        if (op == 0) got = std::string(reader.ReadLine());
        if (op == 1) got = std::string(reader.ReadField());
        if (op == 3) got = TakeBufferedLine(reader);
      } catch (const kestra::RunFailure&) {
      }
      static const char* const kNames[] = {"ReadLine", "ReadField", "",
                                           "a line taken from BufferedBytes"};
      if (got != expected) Mismatch(kNames[op], step);
      if (!got) break;
    }
  }
  feeder.join();
  return 0;
}
