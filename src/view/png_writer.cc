// Writing a PNG file row by row. libpng reports a failure by a long jump to the last setjmp,
// so each call into it is made from a function of its own that holds no C++ object.
#include "view/png_writer.h"

#include <png.h>

#include <csetjmp>

#include "view/view_error.h"

namespace kestra {
namespace {

// The PNG format's own limit on either side; libpng stops at 1,000,000 unless told.
constexpr std::uint32_t kMostPixels = 0x7FFFFFFF;
// Bytes made are sent on once this many are pending.
constexpr std::size_t kSendAt = std::size_t{64} * 1024;

bool Start(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMostPixels, kMostPixels);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  return true;
}

bool Row(png_structp png, const std::uint8_t* rgb) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, rgb);
  return true;
}

bool End(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

}  // namespace

void PngWriter::Error(png_struct_def* png, const char* message) {
  static_cast<PngWriter*>(png_get_error_ptr(png))->error_ = message;
  png_longjmp(png, 1);
}

void PngWriter::Write(png_struct_def* png, std::uint8_t* bytes, std::size_t size) {
  static_cast<PngWriter*>(png_get_io_ptr(png))
      ->pending_.append(reinterpret_cast<const char*>(bytes), size);
}

PngWriter::PngWriter(std::uint32_t width, std::uint32_t height,
                     std::function<void(std::string_view)> out)
    : out_(std::move(out)) {
  png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngWriter::Error,
                                 [](png_structp, png_const_charp) {});
  if (png_ != nullptr) info_ = png_create_info_struct(png_);
  if (info_ == nullptr) {
    png_destroy_write_struct(&png_, nullptr);
    throw ViewError("libpng: out of memory");
  }
  png_set_write_fn(png_, this, &PngWriter::Write, [](png_structp) {});
  Check(Start(png_, info_, width, height));
  SendOn();
}

PngWriter::~PngWriter() { png_destroy_write_struct(&png_, &info_); }

void PngWriter::WriteRow(const std::uint8_t* rgb) {
  Check(Row(png_, rgb));
  if (pending_.size() >= kSendAt) SendOn();
}

void PngWriter::Finish() {
  Check(End(png_, info_));
  SendOn();
}

void PngWriter::Check(bool done) {
  if (!done) throw ViewError("libpng: " + error_);
}

void PngWriter::SendOn() {
  out_(pending_);
  pending_.clear();
}

}  // namespace kestra
