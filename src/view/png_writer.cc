// Writing a PNG file row by row. libpng reports a failure by a long jump to the last setjmp,
// so each call into it is made from a function of its own that holds no C++ object.
#include "view/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <iterator>

#include "base/text_colour.h"

#include "view/view_error.h"

namespace kestra {
namespace {

// The PNG format's own limit on either side; libpng stops at 1,000,000 unless told.
constexpr std::uint32_t kMostPixels = 0x7FFFFFFF;
// Bytes made are sent on once this many are pending.
constexpr std::size_t kSendAt = std::size_t{64} * 1024;

bool Start(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height,
           const png_color* palette, int colours) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMostPixels, kMostPixels);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, colours);
  png_write_info(png, info);
  png_set_packing(png);  // rows are given a byte a pixel
  return true;
}

bool Row(png_structp png, const std::uint8_t* indexes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, indexes);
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
  png_color palette[std::size(kPalette)];
  for (std::size_t i = 0; i < std::size(kPalette); ++i) {
    palette[i] = {kPalette[i].red, kPalette[i].green, kPalette[i].blue};
  }
  // A constructor that throws runs no destructor: the structs are let go here.
  try {
    Check(Start(png_, info_, width, height, palette, static_cast<int>(std::size(kPalette))));
    SendOn();
  } catch (...) {
    png_destroy_write_struct(&png_, &info_);
    throw;
  }
}

PngWriter::~PngWriter() { png_destroy_write_struct(&png_, &info_); }

void PngWriter::WriteRow(const std::uint8_t* indexes) {
  Check(Row(png_, indexes));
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
