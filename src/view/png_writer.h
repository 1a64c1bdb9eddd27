// A PNG file written one pixel row at a time with libpng, its pixels indexes into the 16
// colours of the PC's palette (4 bits a pixel), so a picture of any height takes the memory of
// a row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct png_struct_def;
struct png_info_def;

namespace kestra {

class PngWriter {
 public:
  // Starts a picture width x height pixels; out is given the file's bytes in pieces as they are
  // made. Throws ViewError naming libpng's reason (a picture too large for a PNG file).
  PngWriter(std::uint32_t width, std::uint32_t height,
            std::function<void(std::string_view)> out);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Writes the next row: width pixels, one byte each, the index into kPalette.
  void WriteRow(const std::uint8_t* indexes);
  // Ends the file after the last row.
  void Finish();

  // libpng's callbacks, which reach the writer through its pointers.
  static void Error(png_struct_def* png, const char* message);
  static void Write(png_struct_def* png, std::uint8_t* bytes, std::size_t size);

 private:
  void Check(bool done);
  void SendOn();

  png_struct_def* png_ = nullptr;
  png_info_def* info_ = nullptr;
  std::function<void(std::string_view)> out_;
  std::string pending_;  // bytes libpng made, not yet sent on
  std::string error_;    // libpng's reason for the last failure
};

}  // namespace kestra
