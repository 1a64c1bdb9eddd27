#include "view/png_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "support/report_fixture.h"
#include "view/display_renderer.h"
#include "view/picture_rows.h"

namespace kestra {
namespace {

// A PNG read back as RGB pixels with libpng.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Picture ReadPng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    ADD_FAILURE() << "not a PNG: " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << "PNG unreadable: " << image.message;
  }
  return picture;
}

// The PNG file of a grid that holds every row of its display.
std::string PngPicture(ScreenGrid grid) {
  PictureRows rows;
  rows.TakeLastRows(grid);
  std::string bytes;
  DrawPngPicture(rows, [&](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

// The colours found in the 8 x 16 pixels of one cell, each once, in order of first finding.
std::vector<Rgb> CellColours(const Picture& picture, int row, int column) {
  std::vector<Rgb> colours;
  for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y) {
    for (int x = column * kCellWidth; x < (column + 1) * kCellWidth; ++x) {
      const Rgb pixel = picture.At(x, y);
      if (std::find(colours.begin(), colours.end(), pixel) == colours.end()) {
        colours.push_back(pixel);
      }
    }
  }
  return colours;
}

std::string Name(const std::vector<Rgb>& colours) {
  std::string text;
  for (const Rgb& c : colours) {
    text.append(1, '(').append(std::to_string(c.red)).append(1, ',');
    text.append(std::to_string(c.green)).append(1, ',').append(std::to_string(c.blue));
    text.append(1, ')');
  }
  return text;
}

constexpr Rgb kBlack = kPalette[0];
constexpr Rgb kBlue = kPalette[1];
constexpr Rgb kLightRed = kPalette[12];
constexpr Rgb kWhite = kPalette[15];
constexpr Rgb kLightGreen = kPalette[10];

// Rows of the sample report once drawn: 0 is the space of the first line, 1 the top frame,
// 4 to 7 the uploads (the third takes two rows), 11 the title row, 13 the last space.
constexpr int kTopFrameRow = 1;
constexpr int kTitleRow = 11;
constexpr int kDrawnRows = 14;

class SampleReportPicture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    picture_ = new Picture(ReadPng(PngPicture(RenderDisplayFile(SampleReport(), "your BBS"))));
  }
  static void TearDownTestSuite() { delete picture_; }
  static const Picture* picture_;
};
const Picture* SampleReportPicture::picture_ = nullptr;

TEST_F(SampleReportPicture, Is80ColumnsWide) {
  EXPECT_EQ(picture_->width, 640);
  EXPECT_EQ(picture_->height, kDrawnRows * kCellHeight);
}

TEST_F(SampleReportPicture, KnownCells) {
  static const struct {
    const char* name;
    int row;
    int column;
    std::vector<Rgb> colours;  // background first when the glyph does not touch the top left
  } cases[] = {
      {"top frame: light red double line on black", kTopFrameRow, 0, {kBlack, kLightRed}},
      {"top frame's last column", kTopFrameRow, 78, {kBlack, kLightRed}},
      {"column 80 is left empty", kTopFrameRow, 79, {kBlack}},
      {"title row's left edge: light red on black", kTitleRow, 0, {kBlack, kLightRed}},
      {"title row's blue background", kTitleRow, 1, {kBlue}},
      {"title text: white on blue", kTitleRow, 4, {kBlue, kWhite}},
      {"credit field: blue background", kTitleRow, 44, {kBlue}},
      {"title row's right edge", kTitleRow, 78, {kBlack, kLightRed}},
      {"file name: light green", 4, 1, {kBlack, kLightGreen}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Name(CellColours(*picture_, c.row, c.column)), Name(c.colours)) << c.name;
  }
}

TEST(PngPicture, EmptyDisplayIsOneBlackRow) {
  const Picture picture = ReadPng(PngPicture(RenderDisplayFile("", "x")));
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, kCellHeight);
  EXPECT_EQ(Name(CellColours(picture, 0, 0)), Name({kBlack}));
}

TEST(PngPicture, FullRowWrapsAsOnScreen) {
  // 80 columns and a line end leave an empty row; the B is drawn on the third row.
  const Picture picture =
      ReadPng(PngPicture(RenderDisplayFile("@0F@" + std::string(80, '\xDB') + "\r\nB", "x")));
  EXPECT_EQ(picture.height, 3 * kCellHeight);
  EXPECT_EQ(Name(CellColours(picture, 0, 79)), Name({kWhite})) << "full block in column 80";
  EXPECT_EQ(Name(CellColours(picture, 1, 0)), Name({kBlack})) << "empty second row";
  EXPECT_EQ(Name(CellColours(picture, 2, 0)), Name({kBlack, kWhite})) << "B";
}

TEST(PngPicture, BrightBackgroundIsNotBlinking) {
  const Picture picture = ReadPng(PngPicture(RenderDisplayFile("@E0@ ", "x")));
  EXPECT_EQ(Name(CellColours(picture, 0, 0)), Name({kPalette[14]}));
}

// Row r of a long display: blank where r is a multiple of 7, else a block in column 0 in
// colour r % 15 + 1 on black, so every row can be told from its neighbours.
std::string LongDisplay(int rows) {
  std::string file;
  for (int r = 0; r < rows; ++r) {
    if (r % 7 != 0) {
      const char code[] = {'@', '0', "123456789ABCDEF"[r % 15], '@', '\xDB', '\0'};
      file += code;
    }
    file += "\r\n";
  }
  return file;
}

// Several bands, the last one short, with blank rows at band edges (row 511 of band 2 among
// them): each row's cell as it should be, and the picture no taller than the display.
TEST(PngPicture, RowsDrawnInBandsKeepTheirPlaces) {
  constexpr int kRows = static_cast<int>(kBandRows) * 2 + 90;
  const Picture picture = ReadPng(PngPicture(RenderDisplayFile(LongDisplay(kRows), "x")));
  EXPECT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, kRows * kCellHeight);
  for (const int r : {0, 1, 254, 255, 256, 257, 510, 511, 512, 513, kRows - 2, kRows - 1}) {
    const std::vector<Rgb> expected =
        r % 7 == 0 ? std::vector<Rgb>{kBlack} : std::vector<Rgb>{kPalette[r % 15 + 1]};
    EXPECT_EQ(Name(CellColours(picture, r, 0)), Name(expected)) << "row " << r;
    EXPECT_EQ(Name(CellColours(picture, r, 1)), Name({kBlack})) << "row " << r;
  }
}

// Rows spooled block by block are dropped from the grid, and a clear in a later block starts
// the picture over.
TEST(PictureRows, ClearInALaterBlockStartsOver) {
  DisplayRenderer renderer("x");
  PictureRows rows;
  renderer.Feed(LongDisplay(295));
  rows.TakeFinishedRows(renderer.grid());
  EXPECT_EQ(rows.count(), 294u) << "the last row, 294, is blank";
  EXPECT_EQ(renderer.grid().rows().size(), 1u);
  renderer.Feed("@CLS@@0C@\xDB\r\n@0A@");
  rows.TakeFinishedRows(renderer.grid());
  renderer.Feed("\xDB");
  renderer.Finish();
  rows.TakeLastRows(renderer.grid());
  ASSERT_EQ(rows.count(), 2u);
  std::string bytes;
  DrawPngPicture(rows, [&](std::string_view piece) { bytes.append(piece); });
  const Picture picture = ReadPng(bytes);
  ASSERT_EQ(picture.height, 2 * kCellHeight);
  EXPECT_EQ(Name(CellColours(picture, 0, 0)), Name({kLightRed}));
  EXPECT_EQ(Name(CellColours(picture, 1, 0)), Name({kLightGreen}));
}

}  // namespace
}  // namespace kestra
