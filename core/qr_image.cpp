#include "qr_image.h"

#include "gbk.h"
#include "run_directory.h"

#include <QBuffer>
#include <QFile>

#include <qrencode.h>

#include <algorithm>

namespace kasvel {
namespace {

constexpr std::size_t kMaxTextBytes = 120;
constexpr int kPictureSide = 400;
constexpr std::string_view kTempFileName = "二维码图片.bmp";

// Index 0 is black, so a pixel's colour value 0 is a dark module.
const QList<QRgb> kBlackOnWhite = {qRgb(0, 0, 0), qRgb(255, 255, 255)};

bool is_dark(const QImage& image, int x, int y) {
  return (image.pixel(x, y) & 0xFFFFFF) == 0;
}

// Levels 0 to 3 are the four error-correction levels from the lowest up;
// 4, what every caller passes, asks for the strongest the symbol has, H: a
// receipt's QR picture is printed small on thermal paper and gets smudged.
QRecLevel error_correction(int level) {
  switch (level) {
    case 0: return QR_ECLEVEL_L;
    case 1: return QR_ECLEVEL_M;
    case 2: return QR_ECLEVEL_Q;
    default: return QR_ECLEVEL_H;
  }
}

QImage blank_picture(int side) {
  QImage picture(side, side, QImage::Format_Mono);
  picture.setColorTable(kBlackOnWhite);
  picture.fill(1);
  return picture;
}

// Draws the symbol into a 400 x 400 picture with a white margin around it,
// each module the largest whole number of pixels that fits, so that module
// edges stay sharp in print. libqrencode has no counterpart of the module
// size setting; the symbol is always drawn as large as the picture allows.
// Writes nothing when the text gives no symbol.
void write_symbol_picture(const std::string& data, const QrParameters& parameters,
                          const QString& file) {
  if (data.empty()) return;
  QRcode* code = QRcode_encodeData(static_cast<int>(data.size()),
                                   reinterpret_cast<const unsigned char*>(data.data()),
                                   parameters.version, error_correction(parameters.level));
  if (!code) return;
  const int modules = code->width;
  // At least one module of margin, so the symbol's edge is found by its
  // first dark pixel.
  const int module_px = std::max(1, kPictureSide / (modules + 2));
  const int offset = (kPictureSide - modules * module_px) / 2;
  QImage picture = blank_picture(kPictureSide);
  for (int row = 0; row < modules; ++row)
    for (int column = 0; column < modules; ++column) {
      if (!(code->data[row * modules + column] & 1)) continue;
      for (int y = 0; y < module_px; ++y)
        for (int x = 0; x < module_px; ++x)
          picture.setPixel(offset + column * module_px + x, offset + row * module_px + y, 0);
    }
  QRcode_free(code);
  picture.save(file, "BMP");
}

// The side of the symbol whose top-left corner is `corner`: the farthest
// distance at which both the top row and the left column are dark. The top
// row ends with the top-right finder pattern and the left column with the
// bottom-left one, at the same distance.
int symbol_side(const QImage& picture, QPoint corner) {
  const int last_x = picture.width() - 1;
  const int last_y = picture.height() - 1;
  int side = 0;
  for (int i = 1; corner.x() + i - 1 <= last_x && corner.y() + i - 1 <= last_y; ++i) {
    const int x = corner.x() + i - 1;
    const int y = corner.y() + i - 1;
    if (is_dark(picture, x, corner.y()) && is_dark(picture, corner.x(), y)) side = i;
  }
  return side;
}

}  // namespace

QrParameters clamp_qr_parameters(int version, int level, double module_size) {
  constexpr double kTolerance = 1e-7;
  QrParameters p;
  p.version = std::clamp(version, 0, 40);
  p.level = std::clamp(level, 0, 4);
  p.module_size = module_size;
  if (module_size < 0.02 - kTolerance) p.module_size = 0.02;
  if (module_size > 0.26 + kTolerance) p.module_size = 0.26;
  return p;
}

QPoint find_first_dark_pixel(const QImage& image) {
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (is_dark(image, x, y)) return {x, y};
  return {0, 0};
}

QByteArray make_qr_image(std::string_view text, int version, int level, double module_size) {
  const QrParameters parameters = clamp_qr_parameters(version, level, module_size);
  // A text with a character GBK cannot hold is not encoded at all: a symbol
  // with "?" in its place would carry a wrong order number or address.
  std::string data = utf8_to_gbk(text).value_or(std::string());
  // The cut may split a double-byte character; readers of the symbol get
  // the first 120 bytes as they are.
  if (data.size() > kMaxTextBytes) data.resize(kMaxTextBytes);

  const QString file = QString::fromStdString(run_file(kTempFileName).string());
  // A picture left by an interrupted call must not be taken for this one's.
  QFile::remove(file);
  write_symbol_picture(data, parameters, file);

  QImage working(file, "BMP");
  working = working.isNull()
                ? blank_picture(kPictureSide)
                : working.convertToFormat(QImage::Format_Mono, kBlackOnWhite, Qt::ThresholdDither);
  const QPoint corner = find_first_dark_pixel(working);
  const int side = symbol_side(working, corner);

  QByteArray bytes;
  if (side > 0) {
    const QImage symbol = working.copy(corner.x(), corner.y(), side, side);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    symbol.save(&buffer, "BMP");
  }
  QFile::remove(file);
  return bytes;
}

}  // namespace kasvel
