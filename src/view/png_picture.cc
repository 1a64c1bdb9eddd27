// Drawing the screen through libansilove, band by band: each band's ANSI stream is drawn as a
// picture of its own, read back as pixels and written on into the one picture.
#include "view/png_picture.h"

#include <ansilove.h>
#include <png.h>
#include <sys/mman.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/text_colour.h"
#include "view/ansi_stream.h"
#include "view/png_writer.h"
#include "view/view_error.h"

namespace kestra {
namespace {

constexpr std::uint32_t kPictureWidth = ScreenGrid::kColumns * kCellWidth;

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

// The palette index of every colour of a picture's colour map; throws ViewError for a colour
// the PC's palette lacks.
std::vector<std::uint8_t> PaletteIndexes(const png_color* map, std::size_t colours) {
  std::vector<std::uint8_t> indexes(colours);
  for (std::size_t c = 0; c < colours; ++c) {
    const Rgb colour{map[c].red, map[c].green, map[c].blue};
    const auto* found = std::find(std::begin(kPalette), std::end(kPalette), colour);
    if (found == std::end(kPalette)) {
      throw ViewError("libansilove drew a colour that is not one of the PC's 16");
    }
    indexes[c] = static_cast<std::uint8_t>(found - std::begin(kPalette));
  }
  return indexes;
}

// The pixels of a band of rows, pixelRows rows of kPictureWidth palette indexes each. Rows the
// picture of the band stops short of (blank rows at its end) are black, as are the cells of a
// blank band.
void DrawBand(const ScreenGrid& band, std::size_t pixelRows, std::vector<std::uint8_t>& pixels) {
  const std::size_t wanted = pixelRows * kPictureWidth;
  pixels.assign(wanted, 0);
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
  image.format = PNG_FORMAT_RGB_COLORMAP;
  if (image.width != kPictureWidth) {
    png_image_free(&image);
    throw ViewError("libansilove drew a picture " + std::to_string(image.width) +
                    " pixels wide, not " + std::to_string(kPictureWidth));
  }
  // Read straight into pixels, as indexes into the picture's own colour map, which are then
  // turned into the palette's; what is drawn past the band's rows is cut off again.
  std::vector<png_color> map(PNG_IMAGE_COLORMAP_SIZE(image) / 3);
  pixels.resize(std::max<std::size_t>(wanted, PNG_IMAGE_SIZE(image)), 0);
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, map.data()) == 0) {
    throw ViewError(std::string("libpng: ") + image.message);
  }
  const std::vector<std::uint8_t> indexes = PaletteIndexes(map.data(), image.colormap_entries);
  pixels.resize(wanted);
  for (std::uint8_t& pixel : pixels) pixel = indexes[pixel];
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
    for (std::size_t y = 0; y < bandPixelRows; ++y) writer.WriteRow(&pixels[y * kPictureWidth]);
  });
  writer.Finish();
}

}  // namespace kestra
