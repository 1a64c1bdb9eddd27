// Drawing the screen through libansilove, band by band: each band's ANSI stream is drawn as a
// picture of its own, read back as pixels and written on into the one picture.
#include "view/png_picture.h"

#include <ansilove.h>
#include <png.h>
#include <sys/mman.h>

#include <algorithm>
#include <string>
#include <vector>

#include "view/ansi_stream.h"
#include "view/png_writer.h"
#include "view/view_error.h"

namespace kestra {
namespace {

constexpr std::uint32_t kPictureWidth = ScreenGrid::kColumns * kCellWidth;
constexpr std::size_t kRowBytes = std::size_t{kPictureWidth} * 3;

// Owns one libansilove context. The library reads its input from ctx.buffer and unmaps that
// buffer on cleaning unless it is MAP_FAILED, so a buffer lent to it is taken back first.
class AnsiloveContext {
 public:
  AnsiloveContext() { ansilove_init(&ctx_, &options_); }
  ~AnsiloveContext() {
    ctx_.buffer = static_cast<std::uint8_t*>(MAP_FAILED);
    ctx_.length = 0;
    ansilove_clean(&ctx_);
  }
  AnsiloveContext(const AnsiloveContext&) = delete;
  AnsiloveContext& operator=(const AnsiloveContext&) = delete;

  // The PNG file libansilove draws of stream, which it keeps until the context is cleaned.
  std::string_view Render(std::string& stream) {
    options_.font = ANSILOVE_FONT_CP437;
    options_.bits = kCellWidth;
    options_.columns = static_cast<std::int16_t>(ScreenGrid::kColumns);
    options_.icecolors = true;  // bright backgrounds, not blinking
    ctx_.buffer = reinterpret_cast<std::uint8_t*>(stream.data());
    ctx_.length = stream.size();
    if (ansilove_ansi(&ctx_, &options_) != 0) {
      throw ViewError(std::string("libansilove: ") + ansilove_error(&ctx_));
    }
    return {reinterpret_cast<const char*>(ctx_.png.buffer),
            static_cast<std::size_t>(ctx_.png.length)};
  }

 private:
  ansilove_ctx ctx_{};
  ansilove_options options_{};
};

// The pixels of a band of rows, pixelRows rows of kRowBytes each. Rows the picture of the
// band stops short of (blank rows at its end) are black, as are the cells of a blank band.
void DrawBand(const ScreenGrid& band, std::size_t pixelRows, std::vector<std::uint8_t>& pixels) {
  pixels.assign(pixelRows * kRowBytes, 0);
  std::string stream = AnsiStream(band);
  // A band of blank rows is black; libansilove refuses a stream of no glyph.
  if (stream.find_first_not_of("\r\n") == std::string::npos) return;
  AnsiloveContext context;
  const std::string_view picture = context.Render(stream);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, picture.data(), picture.size()) == 0) {
    throw ViewError(std::string("libpng: ") + image.message);
  }
  image.format = PNG_FORMAT_RGB;
  if (image.width != kPictureWidth) {
    png_image_free(&image);
    throw ViewError("libansilove drew a picture " + std::to_string(image.width) +
                    " pixels wide, not " + std::to_string(kPictureWidth));
  }
  // Read straight into pixels; what is drawn past the band's rows is cut off again.
  const std::size_t wanted = pixels.size();
  pixels.resize(std::max<std::size_t>(wanted, PNG_IMAGE_SIZE(image)), 0);
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    throw ViewError(std::string("libpng: ") + image.message);
  }
  pixels.resize(wanted);
}

}  // namespace

void DrawPngPicture(PictureRows& rows, const std::function<void(std::string_view)>& out) {
  const std::size_t pixelRows = rows.count() * kCellHeight;
  if (pixelRows > 0x7FFFFFFF) {
    throw ViewError("the picture would be " + std::to_string(pixelRows) +
                    " pixels high, more than a PNG file holds (2,147,483,647)");
  }
  PngWriter writer(kPictureWidth, static_cast<std::uint32_t>(pixelRows), out);
  std::vector<std::uint8_t> pixels;
  rows.ReadBands(kBandRows, [&](const ScreenGrid& band) {
    const std::size_t bandPixelRows = (band.rowCount() - 1) * kCellHeight;
    DrawBand(band, bandPixelRows, pixels);
    for (std::size_t y = 0; y < bandPixelRows; ++y) writer.WriteRow(&pixels[y * kRowBytes]);
  });
  writer.Finish();
}

}  // namespace kestra
