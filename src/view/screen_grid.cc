// The caller's screen grid.
#include "view/screen_grid.h"

namespace kestra {
namespace {

constexpr std::size_t kTabWidth = 8;

}  // namespace

ScreenGrid::ScreenGrid() : rows_(1) {}

void ScreenGrid::Put(unsigned char byte) {
  rows_.back().push_back({byte, colour_});
  if (rows_.back().size() == kColumns) {
    rows_.emplace_back();
  }
}

void ScreenGrid::EndLine() { rows_.emplace_back(); }

void ScreenGrid::Tab() {
  // Writes at least one space: from column 8 it goes to 16. From column 72 the last space wraps
  // the row, and the new row's size of 0 ends the loop.
  do {
    Put(' ');
  } while (rows_.back().size() % kTabWidth != 0);
}

void ScreenGrid::Clear() {
  rows_.clear();
  rows_.emplace_back();
  firstRow_ = 0;
}

void ScreenGrid::DropFinishedRows() {
  if (rows_.size() == 1) return;
  firstRow_ += rows_.size() - 1;
  rows_.erase(rows_.begin(), rows_.end() - 1);
}

}  // namespace kestra
