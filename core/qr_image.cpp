#include "qr_image.h"

#include "gbk.h"

#include <QBuffer>
#include <QImage>

#include <qrencode.h>

#include <algorithm>
#include <cstring>

namespace kasvel {
namespace {

constexpr std::size_t kMaxTextBytes = 120;
constexpr int kQrSide = 400;

// Index 0 is black: a dark module is a pixel of colour 0.
const QList<QRgb> kBlackOnWhite = {qRgb(0, 0, 0), qRgb(255, 255, 255)};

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

// The symbol of `data` drawn black on white, each module the largest whole
// number of pixels that would fit a 400 x 400 picture with a module of white
// around it, so that module edges stay sharp in print; no margin is kept:
// the finder patterns' corners are the picture's corners. libqrencode has
// no counterpart of the module size setting. A null picture when the data
// give no symbol. Drawn in memory, row by row: every new sale draws one.
QImage symbol_picture(const std::string& data, const QrParameters& parameters) {
  if (data.empty()) return {};
  QRcode* code = QRcode_encodeData(static_cast<int>(data.size()),
                                   reinterpret_cast<const unsigned char*>(data.data()),
                                   parameters.version, error_correction(parameters.level));
  if (!code) return {};
  const int modules = code->width;
  const int module_px = std::max(1, kQrSide / (modules + 2));
  const int side = modules * module_px;
  QImage picture(side, side, QImage::Format_Mono);
  picture.setColorTable(kBlackOnWhite);
  picture.fill(1);
  for (int row = 0; row < modules; ++row) {
    uchar* line = picture.scanLine(row * module_px);
    for (int column = 0; column < modules; ++column) {
      if (!(code->data[row * modules + column] & 1)) continue;
      // Colour 0 (black) is a cleared bit, the leftmost pixel the highest bit.
      for (int x = column * module_px; x < (column + 1) * module_px; ++x)
        line[x >> 3] &= static_cast<uchar>(~(0x80 >> (x & 7)));
    }
    for (int y = 1; y < module_px; ++y)
      std::memcpy(picture.scanLine(row * module_px + y), line,
                  static_cast<std::size_t>(picture.bytesPerLine()));
  }
  QRcode_free(code);
  return picture;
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

QByteArray make_qr_image(std::string_view text, int version, int level, double module_size) {
  const QrParameters parameters = clamp_qr_parameters(version, level, module_size);
  // A text with a character GBK cannot hold is not encoded at all: a symbol
  // with "?" in its place would carry a wrong order number or address.
  std::string data = utf8_to_gbk(text).value_or(std::string());
  // The cut may split a double-byte character; readers of the symbol get
  // the first 120 bytes as they are.
  if (data.size() > kMaxTextBytes) data.resize(kMaxTextBytes);

  const QImage symbol = symbol_picture(data, parameters);
  QByteArray bytes;
  if (!symbol.isNull()) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    symbol.save(&buffer, "BMP");
  }
  return bytes;
}

}  // namespace kasvel
