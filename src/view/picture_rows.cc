// The spooled rows of a picture. A row is held as its number of cells, then two bytes a cell:
// the code page 437 byte and the colours (foreground in the high four bits).
#include "view/picture_rows.h"

#include <string>

namespace kestra {
namespace {

constexpr std::size_t kCellBytes = 2;

}  // namespace

void PictureRows::Take(const std::vector<ScreenCell>& row) {
  std::string record;
  record.reserve(1 + row.size() * kCellBytes);
  record.push_back(static_cast<char>(row.size()));
  for (const ScreenCell& cell : row) {
    record.push_back(static_cast<char>(cell.byte));
    record.push_back(static_cast<char>(cell.colour.foreground << 4 | cell.colour.background));
  }
  spool_.Append(record);
  ++taken_;
  if (!row.empty()) drawn_ = taken_;
}

void PictureRows::TakeFinishedRows(ScreenGrid& grid) {
  if (grid.firstRow() != taken_) {
    spool_.Clear();
    taken_ = 0;
    drawn_ = 0;
  }
  const auto& rows = grid.rows();
  for (std::size_t r = 0; r + 1 < rows.size(); ++r) Take(rows[r]);
  grid.DropFinishedRows();
}

void PictureRows::TakeLastRows(ScreenGrid& grid) {
  TakeFinishedRows(grid);
  if (!grid.rows().back().empty()) Take(grid.rows().back());
}

void PictureRows::ReadBands(std::size_t mostRows,
                            const std::function<void(const ScreenGrid&)>& onBand) {
  ScreenGrid band;
  std::size_t bandRows = 0;
  std::size_t left = count();
  std::string record;  // the bytes of a row read so far, its count first
  spool_.ReadBack([&](std::string_view block) {
    for (const char byte : block) {
      if (left == 0) return;
      record.push_back(byte);
      const std::size_t cells = static_cast<unsigned char>(record[0]);
      if (record.size() < 1 + cells * kCellBytes) continue;
      for (std::size_t c = 0; c < cells; ++c) {
        const auto colours = static_cast<std::uint8_t>(record[2 + c * kCellBytes]);
        band.SetColour({static_cast<std::uint8_t>(colours >> 4),
                        static_cast<std::uint8_t>(colours & 0x0F)});
        band.Put(static_cast<unsigned char>(record[1 + c * kCellBytes]));
      }
      if (cells < ScreenGrid::kColumns) band.EndLine();
      record.clear();
      --left;
      if (++bandRows == mostRows) {
        onBand(band);
        band.Clear();
        bandRows = 0;
      }
    }
  });
  // The blank row of an empty display, which the spool does not hold.
  for (; left > 0; --left, ++bandRows) band.EndLine();
  if (bandRows > 0) onBand(band);
}

}  // namespace kestra
