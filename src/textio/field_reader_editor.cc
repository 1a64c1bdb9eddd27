// The line ends of files written with a text editor: CR, LF, CR LF and LF CR, and a UTF-8
// byte-order mark at the start. Only the sysop's own files are read this way; the activity
// logs take the CR rules of field_reader.cc.
#include "textio/field_reader.h"

namespace kestra {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kCr = '\r';
constexpr int kLf = '\n';

}  // namespace

bool LooksLikeUtf16(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  if (bytes.size() < 2) return false;
  // Text in UTF-16 holds a NUL beside each ASCII character: at the odd offsets (little-endian)
  // or at the even ones (big-endian).
  for (size_t first = 0; first < 2; ++first) {
    bool allNul = true;
    for (size_t i = first; i < bytes.size() && allNul; i += 2) allNul = bytes[i] == '\0';
    if (allNul) return true;
  }
  return false;
}

void FieldReader::AcceptEditorLineEnds() {
  editorLineEnds_ = true;
  // The mark counts only as the file's first bytes.
  byteOrderMarkPending_ = end_ == 0 && !atEnd_;
}

// The byte after a line end's first byte belongs to it when it is the other of CR and LF.
void FieldReader::SkipLineEnd(int first) {
  ++lineEndsRead_;
  const int second = first == kCr ? kLf : kCr;
  if (TakeByte() != second && !atEnd_) PushBack();
}

std::string_view FieldReader::ReadEditorLine() {
  int byte = TakeByte();
  if (byte == kEnd) FailPastEnd();
  value_.clear();
  for (; byte != kEnd; byte = TakeByte()) {
    if (EndsLine(byte)) {
      SkipLineEnd(byte);
      break;
    }
    if (byte != 0) Append(static_cast<char>(byte));
  }
  return value_;
}

// Called with the file's first block just read. A pipe may deliver the mark in pieces, so a
// block that holds only the start of it is read on until it cannot be the mark.
void FieldReader::SkipByteOrderMark() {
  byteOrderMarkPending_ = false;
  while (end_ < kByteOrderMark.size() &&
         kByteOrderMark.starts_with(std::string_view(buffer_, end_))) {
    const size_t got = ReadSome(OwnBuffer() + end_, kBlockSize - end_);
    if (got == 0) return;
    end_ += got;
  }
  if (std::string_view(buffer_, end_).starts_with(kByteOrderMark)) {
    pos_ = kByteOrderMark.size();
  }
}

}  // namespace kestra
