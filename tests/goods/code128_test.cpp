/*
 * Tests the Code 128 encoder and picture drawer, the picture scaling helpers, the file name check
 * and the picture file writer. Symbol values and bar patterns are checked directly, while whole
 * pictures are written as BMP files and read back with the external zbarimg decoder. The fixture
 * gives each test its own temporary folder and a drawer with its tables filled, which a drawer
 * needs before it can make any picture.
 */
#include "code128.h"

#include <QBuffer>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace kasvel {
namespace {

namespace fs = std::filesystem;

// A pixel counts as dark when its red, green and blue are all zero; alpha is masked off.
bool dark(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0; }

class Code128Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel or overlapping runs from sharing a folder.
    m_dir = fs::temp_directory_path() /
            ("kasvel_code128_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left behind by an earlier run with the same name.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // Without this call a drawer returns null pictures, as the unfilled drawer below shows.
    m_drawer.fill_code128_tables();
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // What a scanner reads from each picture, one entry per picture, in one
  // run of the decoder. The pictures are handed over as the BMP bytes the
  // program writes.
  std::vector<std::string> decode(const std::vector<QImage>& pictures) const {
    QStringList files;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      // One file per picture, in order, so the decoder's output lines follow the order of the
      // pictures.
      const fs::path file = m_dir / ("p" + std::to_string(i) + ".bmp");
      const QByteArray bytes = picture_bytes(pictures[i]);
      std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
      files << QString::fromStdString(file.string());
    }
    QProcess zbar;
    zbar.start("zbarimg", QStringList{"-q", "--raw", "--nodbus"} + files);
    if (!zbar.waitForFinished(60000)) return {"<zbarimg did not finish>"};
    std::vector<std::string> lines;
    for (const QByteArray& line : zbar.readAllStandardOutput().split('\n'))
      if (!line.isEmpty()) lines.push_back(line.toStdString());
    return lines;
  }

  fs::path m_dir;
  Code128Drawer m_drawer;
};

TEST(Code128Symbols, SwitchBetweenLettersAndDigitPairsByTheRunsOfDigits) {
  struct Case {
    const char* text;
    std::vector<int> data;  // between the start and the check symbol
    int start;
    int check;  // -1: not given here (the decoder checks it)
  };
  // The check values follow Code 128's weighted sum, for example (105 + 1·12 + 2·34 + 3·56 + 4·78)
  // mod 103 = 47 for "12345678" with Start C worth 105, and (104 + 17 + 2·18 + 3·19 + 4·20) mod
  // 103 = 88 for "1234".
  const Case kCases[] = {
      {"12345678", {12, 34, 56, 78}, kCode128StartC, 47},
      {"1234", {17, 18, 19, 20}, kCode128StartB, 88},
      {"", {}, kCode128StartC, 2},
      {"12345", {12, 34, kCode128CodeB, 21}, kCode128StartC, -1},
      {"6939219123456", {69, 39, 21, 91, 23, 45, kCode128CodeB, 22}, kCode128StartC, -1},
      {"AB 12", {33, 34, 0, 17, 18}, kCode128StartB, -1},
      {"A123", {33, 17, kCode128CodeC, 23}, kCode128StartB, -1},
      {"AB12345", {33, 34, 17, kCode128CodeC, 23, 45}, kCode128StartB, -1},
      {"AB123456", {33, 34, kCode128CodeC, 12, 34, 56}, kCode128StartB, -1},
      {"AB1234", {33, 34, 17, 18, 19, 20}, kCode128StartB, -1},
      {"12345A", {12, 34, kCode128CodeB, 21, 33}, kCode128StartC, -1},
      {"X1234Y", {56, kCode128CodeC, 12, 34, kCode128CodeB, 57}, kCode128StartB, -1},
      {"A123B", {33, 17, 18, 19, 34}, kCode128StartB, -1},
      {"123", {17, 18, 19}, kCode128StartB, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::vector<int>> symbols = code128_symbols(c.text);
    ASSERT_TRUE(symbols);
    ASSERT_GE(symbols->size(), 3u);
    EXPECT_EQ(symbols->front(), c.start);
    EXPECT_EQ(symbols->back(), kCode128Stop);
    // The data is everything after the start symbol and before the check and stop symbols.
    EXPECT_EQ(std::vector<int>(symbols->begin() + 1, symbols->end() - 2), c.data);
    if (c.check >= 0) {
      EXPECT_EQ((*symbols)[symbols->size() - 2], c.check);
    }
  }
}

TEST(Code128Symbols, EveryPatternIsElevenModulesAndDistinct) {
  std::set<std::vector<int>> seen;
  // Walks every value from 0 up to and including the stop symbol; values outside that range must
  // give an empty pattern.
  for (int value = 0; value <= kCode128Stop; ++value) {
    SCOPED_TRACE(value);
    const std::vector<int> widths = code128_pattern(value);
    int modules = 0;
    for (int w : widths) modules += w;
    // The stop pattern has one extra bar, so 7 widths over 13 modules; every other value has 6
    // widths over 11.
    EXPECT_EQ(widths.size(), value == kCode128Stop ? 7u : 6u);
    EXPECT_EQ(modules, value == kCode128Stop ? 13 : 11);
    // insert reports false for a repeat, so any two values sharing a pattern fail here.
    EXPECT_TRUE(seen.insert(widths).second);
  }
  EXPECT_EQ(code128_pattern(kCode128Stop), (std::vector<int>{2, 3, 3, 1, 1, 1, 2}));
  EXPECT_TRUE(code128_pattern(107).empty());
  EXPECT_TRUE(code128_pattern(-1).empty());
}

TEST_F(Code128Test, PicturesScanAsTheirText) {
  const std::string kTexts[] = {
      "12345678",       "6939219123456", "1234",    "12345",     "0",
      "ABCXYZ",         "hello",         "AB12345", "AB123456",  "A123",
      "X1234Y",         "12345A",        "A12345B", "1234567",   "12A3456789",
      "AB 12",          " 7 ",           "a b c",   "1 2 3 4 5", "!\"#$%&'()*+,-./",
      ":;<=>?@[\\]^_`", "{|}~",          "0000",    "00000",     "99 99999",
  };
  std::vector<QImage> pictures;
  for (const std::string& text : kTexts) pictures.push_back(m_drawer.make_barcode_picture(text));
  const std::vector<std::string> decoded = decode(pictures);
  // Checked first so the indexed comparison below cannot run past the decoded lines.
  ASSERT_EQ(decoded.size(), std::size(kTexts));
  for (std::size_t i = 0; i < decoded.size(); ++i) EXPECT_EQ(decoded[i], kTexts[i]);
}

// Any of the values 0 to 102 can be a check symbol; codes are searched whose
// check symbol takes each value in turn, so every pattern that can appear in
// a picture is read back by the scanner.
TEST_F(Code128Test, EveryCheckSymbolValueScans) {
  std::vector<std::string> texts(103);
  std::vector<bool> found(103, false);
  int left = 103;
  // Tries "K0", "K1" and so on, keeping the first text found for each check value, until all 103
  // values are covered or 100000 texts have been tried.
  for (int i = 0; left > 0 && i < 100000; ++i) {
    const std::string text = "K" + std::to_string(i);
    const std::vector<int> symbols = *code128_symbols(text);
    const int check = symbols[symbols.size() - 2];
    if (!found[check]) {
      found[check] = true;
      texts[check] = text;
      --left;
    }
  }
  ASSERT_EQ(left, 0);
  std::vector<QImage> pictures;
  for (const std::string& text : texts) pictures.push_back(m_drawer.make_barcode_picture(text));
  EXPECT_EQ(decode(pictures), texts);
}

TEST_F(Code128Test, PictureHasTheQuietZonesBarRowsAndTextBelow) {
  struct Case {
    const char* text;
    int width;
  };
  // 339 = 3 × 79 + 102: "12345678" has start, 4 data, check and stop symbols, 6 × 11 + 13 modules
  // at 3 pixels each, plus 50 quiet columns on the left and 52 on the right.
  const Case kCases[] = {{"12345678", 339}, {"6939219123456", 471}, {"", 3 * 35 + 102}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const QImage picture = m_drawer.make_barcode_picture(c.text);
    ASSERT_EQ(picture.width(), c.width);
    ASSERT_EQ(picture.height(), 150);
    EXPECT_EQ(picture.depth(), 1);
    const int right = picture.width() - 52;  // first column of the right zone
    for (int x = 0; x < picture.width(); ++x) {
      EXPECT_FALSE(dark(picture, x, 0)) << x;
      // Rows 111 to 113 stay blank between the bars and the text.
      for (int y = 111; y < 114; ++y) EXPECT_FALSE(dark(picture, x, y)) << x << "," << y;
      // Every bar runs from row 1 to row 110.
      for (int y = 2; y <= 110; ++y) ASSERT_EQ(dark(picture, x, y), dark(picture, x, 1)) << x;
      if (x < 50 || x >= right) {
        EXPECT_FALSE(dark(picture, x, 1)) << x;
      }
    }
    // The start symbol begins with a bar, the stop symbol ends with one.
    EXPECT_TRUE(dark(picture, 50, 1));
    EXPECT_TRUE(dark(picture, right - 1, 1));
  }
}

TEST_F(Code128Test, TextUnderTheBarsIsCentredAndOnlyWhileTheCanvasIsOpen) {
  // Returns the first and last dark column below the bars, or {width, -1} when there is none.
  auto text_columns = [](const QImage& picture) {
    std::pair<int, int> span{picture.width(), -1};
    for (int y = 111; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (dark(picture, x, y)) {
          span.first = std::min(span.first, x);
          span.second = std::max(span.second, x);
        }
    return span;
  };
  const QImage with_text = m_drawer.make_barcode_picture("6939219123456");
  const auto [first, last] = text_columns(with_text);
  // Left edge at W / 2 - 8 per character: 235.5 - 104, truncated.
  EXPECT_GE(first, 131);
  EXPECT_LE(first, 131 + 8);
  EXPECT_GT(last, 235);
  EXPECT_LT(last, 471 - 52);

  // Once the canvas is closed, later pictures are drawn without the text.
  m_drawer.close_barcode_canvas();
  const QImage bars_only = m_drawer.make_barcode_picture("6939219123456");
  EXPECT_EQ(text_columns(bars_only).second, -1);
  // The bars are the same either way.
  EXPECT_EQ(bars_only.copy(0, 0, 471, 111), with_text.copy(0, 0, 471, 111));
}

TEST_F(Code128Test, TextsOutsideThePrintableRangeGiveNoPicture) {
  // Tab, newline, an embedded NUL, DEL, non-ASCII characters and an escape sequence all lie
  // outside the printable range.
  const std::string kTexts[] = {"AB\t12", "12\n", std::string("12\0" "3", 4), "A\x7f",
                                "条码123", "\x1b[2J"};
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_FALSE(code128_symbols(text));
    EXPECT_TRUE(m_drawer.make_barcode_picture(text).isNull());
  }
  Code128Drawer unfilled;
  EXPECT_TRUE(unfilled.make_barcode_picture("123").isNull());
}

TEST(ScalePicture, TakesTheNearestSourcePixelFromTheFirstRowAndColumnOn) {
  // Every source pixel has a colour of its own, so each target pixel tells
  // which source pixel it came from.
  QImage source(4, 2, QImage::Format_Indexed8);
  // Eight distinct colours, one per source pixel, so the source of each target pixel can be
  // identified.
  source.setColorTable({qRgb(0, 0, 0), qRgb(80, 0, 0), qRgb(160, 0, 0), qRgb(240, 0, 0),
                        qRgb(0, 0, 80), qRgb(80, 0, 80), qRgb(160, 0, 80), qRgb(240, 0, 80)});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) source.setPixel(x, y, static_cast<uint>(y * 4 + x));

  struct Case {
    int width, height;
    std::vector<int> columns, rows;  // source column / row of each target one
  };
  const Case kCases[] = {
      {8, 4, {0, 0, 0, 1, 1, 2, 2, 3}, {0, 0, 0, 1}},
      {4, 2, {0, 1, 2, 3}, {0, 1}},
      {2, 1, {1, 3}, {1}},
      {3, 3, {0, 1, 3}, {0, 0, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const QImage target = scale_picture(source, c.width, c.height);
    ASSERT_EQ(target.size(), QSize(c.width, c.height));
    // The target keeps the source's format, here Format_Indexed8.
    EXPECT_EQ(target.format(), source.format());
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(target.pixel(x, y), source.pixel(c.columns[x], c.rows[y])) << x << "," << y;
  }
}

TEST_F(Code128Test, ScaledPictureBytesKeepTheDepthForThePictureBox) {
  const QImage picture = m_drawer.make_barcode_picture("6939219123456");
  // The byte form takes the source's width and height, 471x150, alongside the target's 320x104.
  const QByteArray scaled = scale_picture(picture_bytes(picture), 471, 150, 320, 104);
  ASSERT_TRUE(scaled.startsWith("BM"));
  QImage read;
  ASSERT_TRUE(read.loadFromData(scaled, "BMP"));
  EXPECT_EQ(read.size(), QSize(320, 104));
  EXPECT_EQ(read.depth(), 1);
  // The top-left pixel lies in the quiet zone, so it stays light after scaling.
  EXPECT_FALSE(dark(read, 0, 0));
  // Sizes that do not belong to the picture, garbage and empty targets.
  EXPECT_TRUE(scale_picture(picture_bytes(picture), 470, 150, 320, 104).isEmpty());
  EXPECT_TRUE(scale_picture(QByteArray("BM not a picture"), 10, 10, 5, 5).isEmpty());
  EXPECT_TRUE(scale_picture(picture_bytes(picture), 471, 150, 0, 104).isEmpty());
}

TEST(SafeFileName, RefusesNamesThatLeaveTheFolderOrBreakOtherSystems) {
  struct Case {
    std::string name;
    bool safe;
  };
  const Case kCases[] = {
      {"1_6939219123456.jpg", true},
      {"3_AB 12.jpg", true},
      {".jpg", true},
      {"2_.jpg", true},
      {"", false},
      {".", false},
      {"..", false},
      {"1_...jpg", false},
      {"1_a..b.jpg", false},
      {"1_../../x.jpg", false},
      {"1_A/B.jpg", false},
      {"1_A\\B.jpg", false},
      {std::string("1_A\0B.jpg", 9), false},
      {"1_A\tB.jpg", false},
      {"1_A\nB.jpg", false},
      {"1_A\x7f.jpg", false},
      {"1_A:B.jpg", false},
      {"1_A*.jpg", false},
      {"1_A?.jpg", false},
      {"1_\"A\".jpg", false},
      {"1_<A>.jpg", false},
      {"1_A|B.jpg", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(is_safe_file_name(c.name), c.safe);
  }
}

TEST_F(Code128Test, PictureFilesReplaceAndStayInTheirFolder) {
  const fs::path folder = m_dir / "tiaomatel";
  fs::create_directories(folder);
  // Writing to an existing name replaces its contents.
  EXPECT_TRUE(write_picture_file(folder, "1_111.jpg", "first"));
  EXPECT_TRUE(write_picture_file(folder, "1_111.jpg", "BM second"));
  std::ifstream in(folder / "1_111.jpg", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "BM second");

  EXPECT_FALSE(write_picture_file(folder, "../escaped.jpg", "x"));
  // An empty picture is refused.
  EXPECT_FALSE(write_picture_file(folder, "2_.jpg", QByteArray()));
  // A missing folder is not created.
  EXPECT_FALSE(write_picture_file(m_dir / "missing", "1_1.jpg", "x"));
  EXPECT_FALSE(fs::exists(m_dir / "missing"));
  EXPECT_FALSE(fs::exists(m_dir / "escaped.jpg"));
  // Nothing but the one file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kasvel
