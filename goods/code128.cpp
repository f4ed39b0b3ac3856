#include "code128.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include <unistd.h>

namespace kasvel {
namespace {

// Bar and space widths in modules of each symbol value, bar first, as the
// Code 128 standard tabulates them; the last entry is the stop symbol.
constexpr const char* kPatterns[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",
    "132212", "221213", "221312", "231212", "112232", "122132", "122231", "113222",
    "123122", "123221", "223211", "221132", "221231", "213212", "223112", "312131",
    "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321",
    "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121",
    "313121", "211331", "231131", "213113", "213311", "213131", "311123", "311321",
    "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224",
    "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113",
    "114311", "411113", "411311", "113141", "114131", "311141", "411131", "211412",
    "211214", "211232", "2331112",
};
constexpr int kSymbolCount = static_cast<int>(std::size(kPatterns));
static_assert(kSymbolCount == 107);

constexpr int kCheckModulus = 103;

// The canvas font: SimSun where it is installed, otherwise the Chinese font
// every till has; bold, 32 pixels high, which is 24 points at 96 dots per
// inch. Without smoothing, so the picture stays two-coloured.
constexpr int kFontPixels = 32;
constexpr int kFontPoints = 24;

const QList<QRgb> kBlackOnWhite = {qRgb(0, 0, 0), qRgb(255, 255, 255)};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The space is set B's value 0. Leaving it out of the bars while printing it
// under them would make "AB 12" scan as "AB12", which finds other goods.
bool is_printable(char c) { return c >= ' ' && c <= '~'; }

// Marks the characters encoded in set C, pairs of digits. Runs of digits
// are taken from left to right:
// - 4 or more digits followed by another character: set C, an odd last
//   digit staying in set B;
// - 5 or more digits ending the text: set C; when odd, the first digit stays
//   in set B, or the last when the run is the whole text;
// - exactly 3 digits ending a text with something before them: the last two
//   in set C;
// everything else is set B.
std::vector<bool> set_c_marks(std::string_view text) {
  const std::size_t n = text.size();
  std::vector<bool> in_c(n, false);
  std::size_t start = 0;
  while (start < n) {
    if (!is_digit(text[start])) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < n && is_digit(text[end])) ++end;
    const std::size_t length = end - start;
    std::size_t from = start, to = start;  // the set-C characters [from, to)
    if (end < n) {
      if (length >= 4) to = start + (length & ~std::size_t{1});
    } else if (length >= 5) {
      to = end;
      if (length % 2 == 1) {
        if (start == 0) --to;
        else ++from;
      }
    } else if (length == 3 && start > 0) {
      from = start + 1;
      to = end;
    }
    for (std::size_t i = from; i < to; ++i) in_c[i] = true;
    start = end;
  }
  return in_c;
}

std::atomic<unsigned> g_temp_counter{0};

}  // namespace

std::vector<int> code128_pattern(int value) {
  std::vector<int> widths;
  if (value < 0 || value >= kSymbolCount) return widths;
  for (const char* p = kPatterns[value]; *p; ++p) widths.push_back(*p - '0');
  return widths;
}

std::optional<std::vector<int>> code128_symbols(std::string_view text) {
  for (char c : text)
    if (!is_printable(c)) return std::nullopt;

  const std::vector<bool> in_c = set_c_marks(text);
  std::vector<int> symbols;
  symbols.push_back(text.empty() || in_c[0] ? kCode128StartC : kCode128StartB);
  for (std::size_t i = 0; i < text.size();) {
    // A switch before every part but the first.
    if (i > 0 && in_c[i] != in_c[i - 1])
      symbols.push_back(in_c[i] ? kCode128CodeC : kCode128CodeB);
    if (in_c[i]) {
      symbols.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
      i += 2;
    } else {
      symbols.push_back(text[i] - ' ');
      ++i;
    }
  }
  long sum = symbols.front();
  for (std::size_t position = 1; position < symbols.size(); ++position)
    sum += static_cast<long>(position) * symbols[position];
  symbols.push_back(static_cast<int>(sum % kCheckModulus));
  symbols.push_back(kCode128Stop);
  return symbols;
}

void Code128Drawer::fill_code128_tables() {
  m_patterns.clear();
  for (int value = 0; value < kSymbolCount; ++value)
    m_patterns.push_back(code128_pattern(value));
  m_canvas_open = true;
}

void Code128Drawer::close_barcode_canvas() { m_canvas_open = false; }

QImage Code128Drawer::make_barcode_picture(std::string_view text) const {
  if (m_patterns.empty()) return {};
  const std::optional<std::vector<int>> symbols = code128_symbols(text);
  if (!symbols) return {};

  std::vector<int> widths;
  for (int value : *symbols) {
    const std::vector<int>& pattern = m_patterns[value];
    widths.insert(widths.end(), pattern.begin(), pattern.end());
  }
  int modules = 0;
  for (int w : widths) modules += w;

  const int width = kBarcodeModulePixels * modules + kBarcodeLeftMargin + kBarcodeRightMargin;
  QImage canvas(width, kBarcodePictureHeight, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    int x = kBarcodeLeftMargin;
    bool bar = true;
    for (int w : widths) {
      if (bar)
        painter.fillRect(x, kBarcodeBarTop, kBarcodeModulePixels * w,
                         kBarcodeBarBottom - kBarcodeBarTop + 1, Qt::black);
      x += kBarcodeModulePixels * w;
      bar = !bar;
    }

    if (m_canvas_open) {
      QFont font;
      font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                        QStringLiteral("WenQuanYi Micro Hei")});
      font.setPixelSize(kFontPixels);
      font.setBold(true);
      font.setStyleStrategy(QFont::NoAntialias);
      painter.setFont(font);
      painter.setPen(Qt::black);
      // Centred by a fixed estimate of the glyph width (0.7 of the point
      // size per character), not by measuring: the text sits where tills
      // have always put it. A long text may run past the edges; the bars
      // are never narrowed for it.
      const int length = static_cast<int>(text.size());
      const int left = static_cast<int>(
          std::trunc(width / 2.0 - length * std::trunc(0.7 * kFontPoints) / 2.0));
      const int top = static_cast<int>(std::trunc(kBarcodePictureHeight - 1.5 * kFontPoints));
      painter.drawText(QRect(left, top, 4 * kFontPixels * (length + 1), kFontPixels + 8),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                       QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
  }
  return canvas.convertToFormat(QImage::Format_Mono, kBlackOnWhite, Qt::ThresholdDither);
}

QByteArray picture_bytes(const QImage& picture) {
  QByteArray bytes;
  if (picture.isNull()) return bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "BMP")) bytes.clear();
  return bytes;
}

QImage scale_picture(const QImage& picture, int target_width, int target_height) {
  if (picture.isNull() || target_width <= 0 || target_height <= 0) return {};
  QImage target(target_width, target_height, picture.format());
  if (target.isNull()) return {};
  const bool indexed = picture.depth() <= 8;
  if (indexed) target.setColorTable(picture.colorTable());

  const float rx = static_cast<float>(target_width) / static_cast<float>(picture.width());
  const float ry = static_cast<float>(target_height) / static_cast<float>(picture.height());
  auto source_index = [](int i, float ratio, int limit) {
    const int s = static_cast<int>(std::trunc((static_cast<float>(i) + 1.0f) / ratio - 1.0f));
    return std::clamp(s, 0, limit - 1);
  };
  std::vector<int> source_x(target_width);
  for (int x = 0; x < target_width; ++x) source_x[x] = source_index(x, rx, picture.width());
  for (int y = 0; y < target_height; ++y) {
    const int sy = source_index(y, ry, picture.height());
    for (int x = 0; x < target_width; ++x) {
      if (indexed) target.setPixel(x, y, static_cast<uint>(picture.pixelIndex(source_x[x], sy)));
      else target.setPixel(x, y, picture.pixel(source_x[x], sy));
    }
  }
  return target;
}

QByteArray scale_picture(const QByteArray& bytes, int source_width, int source_height,
                         int target_width, int target_height) {
  QImage picture;
  if (!picture.loadFromData(bytes)) return {};
  // The size the caller took from the picture is the size of the picture;
  // a caller that disagrees has the wrong picture, and guessing would only
  // stretch it wrongly.
  if (picture.width() != source_width || picture.height() != source_height) return {};
  return picture_bytes(scale_picture(picture, target_width, target_height));
}

bool is_safe_file_name(std::string_view name) {
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

bool write_picture_file(const std::filesystem::path& folder, std::string_view name,
                        const QByteArray& bytes) {
  if (!is_safe_file_name(name) || bytes.isEmpty()) return false;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return false;
  const std::filesystem::path file = folder / std::filesystem::path(std::string(name));
  // A temporary file beside the target, renamed over it: without a flush to
  // the disk for every file, which would make an export of thousands of
  // goods crawl.
  std::filesystem::path temp = file;
  temp += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(g_temp_counter.fetch_add(1));
  QFile out(QString::fromStdString(temp.string()));
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  const bool written = out.write(bytes) == bytes.size();
  out.close();
  if (!written || out.error() != QFileDevice::NoError) {
    std::filesystem::remove(temp, error);
    return false;
  }
  std::filesystem::rename(temp, file, error);
  if (error) {
    std::filesystem::remove(temp, error);
    return false;
  }
  return true;
}

}  // namespace kasvel
