/*
 * Tests make_qr_image, which turns text into a BMP QR symbol. The symbol has one bit per pixel and
 * no margin, and it holds the first 120 GBK bytes of the text. A scanning program, zbarimg, reads
 * it back after the picture is enlarged and padded. Text that gives no symbol yields empty bytes.
 * clamp_qr_parameters is checked separately: it keeps version in 0..40, level in 0..4 and module
 * size in 0.02..0.26, with a small tolerance at the ends.
 */
#include "gbk.h"
#include "qr_image.h"
#include "run_directory.h"

#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace kasvel {
namespace {

namespace fs = std::filesystem;

class QrImage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs from sharing a folder.
    m_dir = fs::temp_directory_path() /
            ("kasvel_qr_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    fs::remove_all(m_dir);
  }

  // What a scanner reads from the picture. The picture has no margin of its
  // own, as a ticket prints it; the decoder needs a quiet zone around it.
  std::string decode(const QImage& symbol) const {
    // Each module becomes 4 pixels. 40 white pixels on every side then give the decoder a quiet
    // zone of 10 modules.
    const QImage big = symbol.convertToFormat(QImage::Format_RGB32)
                           .scaled(symbol.width() * 4, symbol.height() * 4);
    QImage padded(big.width() + 80, big.height() + 80, QImage::Format_RGB32);
    padded.fill(Qt::white);
    QPainter(&padded).drawImage(40, 40, big);
    const QString file = QString::fromStdString((m_dir / "decode.png").string());
    if (!padded.save(file, "PNG")) return "<not saved>";
    QProcess zbar;
    // --raw leaves out the symbology prefix, and -Sbinary returns the data bytes as they are, so
    // the GBK bytes can be compared directly.
    zbar.start("zbarimg", {"-q", "--raw", "--nodbus", "-Sbinary", file});
    if (!zbar.waitForFinished(20000)) return "<zbarimg did not finish>";
    return zbar.readAllStandardOutput().toStdString();
  }

  fs::path m_dir;
};

// Checks only the colour bits, so a black pixel counts as dark whatever its alpha.
bool dark(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0; }

TEST_F(QrImage, DecodesToTheFirst120GbkBytesOfTheText) {
  std::string long_text = "A";
  for (int i = 0; i < 99; ++i) long_text += "汉";
  // "A" is 1 byte, 99 of 汉 make 198 and "B" makes 1: 200 in all. 1 + 59 × 2 = 119, so byte 120 is
  // the first half of the 60th 汉, and the decoded bytes must end with that half.
  long_text += "B";  // 200 GBK bytes; the cut splits the 60th 汉
  struct Case {
    const char* name;
    std::string text;
  };
  const Case kCases[] = {
      {"order number", "订单号：2016811620301234"},
      {"120 bytes", std::string(60, '7') + "http://www.example.cn/m/?card=" +
                        std::string(30, 'x')},
      {"200 bytes", long_text},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string gbk = utf8_to_gbk(c.text).value();
    // Version 0, level 4 and a module size of 1.0. The size is clamped to 0.26 according to the
    // clamping test.
    const QByteArray bytes = make_qr_image(c.text, 0, 4, 1.0);

    QImage symbol;
    ASSERT_TRUE(symbol.loadFromData(bytes, "BMP"));
    ASSERT_EQ(symbol.width(), symbol.height());
    // 21 modules is the side of the smallest QR symbol, and these texts need a larger one.
    ASSERT_GT(symbol.width(), 21);
    EXPECT_EQ(symbol.depth(), 1);
    // No margin: the corners of the three finder patterns are the
    // picture's corners.
    EXPECT_TRUE(dark(symbol, 0, 0));
    EXPECT_TRUE(dark(symbol, symbol.width() - 1, 0));
    EXPECT_TRUE(dark(symbol, 0, symbol.height() - 1));

    std::string decoded = decode(symbol);
    // zbarimg ends its output with a newline, which is not part of the data.
    if (!decoded.empty() && decoded.back() == '\n') decoded.pop_back();
    EXPECT_EQ(decoded, gbk.substr(0, 120));
  }
}

TEST_F(QrImage, TextWithoutSymbolGivesAnEmptyPicture) {
  // Empty text, and text with a character GBK cannot encode, give no symbol.
  const char* const kTexts[] = {"", "订单😀"};
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(make_qr_image(text, 0, 4, 1.0).isEmpty());
  }
}

TEST(QrParameters, AreClampedIntoTheirRanges) {
  struct Case {
    int version, level;
    double module_size;
    int want_version, want_level;
    double want_module_size;
  };
  const Case kCases[] = {
      {0, 4, 1.0, 0, 4, 0.26},
      {-3, -1, 0.0, 0, 0, 0.02},
      {41, 5, 0.1, 40, 4, 0.1},
      {40, 3, 0.26 + 5e-8, 40, 3, 0.26 + 5e-8},  // within the tolerance
      {7, 2, 0.02 - 5e-8, 7, 2, 0.02 - 5e-8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.level << " " << c.module_size);
    const QrParameters p = clamp_qr_parameters(c.version, c.level, c.module_size);
    EXPECT_EQ(p.version, c.want_version);
    EXPECT_EQ(p.level, c.want_level);
    EXPECT_DOUBLE_EQ(p.module_size, c.want_module_size);
  }
}

}  // namespace
}  // namespace kasvel
