// Drawing the screen grid through libansilove.
#include "view/png_picture.h"

#include <ansilove.h>
#include <sys/mman.h>

#include "view/ansi_stream.h"
#include "view/view_error.h"

namespace kestra {
namespace {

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

  std::string Render(std::string& stream) {
    options_.font = ANSILOVE_FONT_CP437;
    options_.bits = kCellWidth;
    options_.columns = static_cast<std::int16_t>(ScreenGrid::kColumns);
    options_.icecolors = true;  // bright backgrounds, not blinking
    ctx_.buffer = reinterpret_cast<std::uint8_t*>(stream.data());
    ctx_.length = stream.size();
    if (ansilove_ansi(&ctx_, &options_) != 0) {
      throw ViewError(std::string("libansilove: ") + ansilove_error(&ctx_));
    }
    return std::string(reinterpret_cast<const char*>(ctx_.png.buffer),
                       static_cast<std::size_t>(ctx_.png.length));
  }

 private:
  ansilove_ctx ctx_{};
  ansilove_options options_{};
};

}  // namespace

std::size_t PictureRows(const ScreenGrid& grid) {
  const std::size_t rows = grid.rowCount() - (grid.rows().back().empty() ? 1 : 0);
  return rows == 0 ? 1 : rows;
}

std::string TooTallMessage(std::size_t rows) {
  return "the display is " + std::to_string(rows) + " rows long, and --png draws at most " +
         std::to_string(kMostPictureRows) +
         " (a picture 1,000,000 pixels high); show it with --html or on the terminal, or cut "
         "the file";
}

std::string PngPicture(const ScreenGrid& grid) {
  // Checked first: past the limit the picture library fails only once it has drawn it all.
  if (const std::size_t rows = PictureRows(grid); rows > kMostPictureRows) {
    throw ViewError(TooTallMessage(rows));
  }
  std::string stream = AnsiStream(grid);
  // libansilove refuses an empty stream; an empty display is one blank row.
  if (stream.empty()) stream.push_back(' ');
  AnsiloveContext context;
  return context.Render(stream);
}

}  // namespace kestra
