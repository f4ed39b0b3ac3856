#pragma once
// Code 128 pictures of goods codes: the bars of the code with the code
// printed under them, kept as BMP picture bytes in picture boxes, files and
// print jobs.

#include <QByteArray>
#include <QImage>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

// Symbol values with a meaning of their own.
inline constexpr int kCode128CodeC = 99;
inline constexpr int kCode128CodeB = 100;
inline constexpr int kCode128StartB = 104;
inline constexpr int kCode128StartC = 105;
inline constexpr int kCode128Stop = 106;

// Geometry of a barcode picture.
inline constexpr int kBarcodeModulePixels = 3;
inline constexpr int kBarcodeLeftMargin = 50;
inline constexpr int kBarcodeRightMargin = 52;
inline constexpr int kBarcodePictureHeight = 150;
inline constexpr int kBarcodeBarTop = 1;      // row 0 stays white
inline constexpr int kBarcodeBarBottom = 110;  // last row of the bars

// The symbol values of `text`, start to stop, check symbol included; nothing
// when the text holds a character outside " " to "~". A code that the
// scanner cannot read back exactly must not be drawn at all: a goods code
// with a character left out would ring up other goods, or none.
std::optional<std::vector<int>> code128_symbols(std::string_view text);

// The bar and space widths, in modules, of a symbol value 0..106: six for a
// value up to 105, seven for the stop symbol; empty for any other value.
std::vector<int> code128_pattern(int value);

// Draws Code 128 pictures. Use: create, fill_code128_tables, any number of
// make_barcode_picture, close_barcode_canvas (or let the drawer go).
class Code128Drawer {
 public:
  Code128Drawer() = default;

  // Takes the symbol tables into the drawer and opens the canvas that writes
  // the text under the bars.
  void fill_code128_tables();

  // The picture of the UTF-8 `text`: 3 pixels per module, white quiet zones
  // of 50 pixels on the left and 52 on the right, bars in rows 1 to 110 of
  // 150, the text under the bars while the canvas is open. Two colours
  // (black bars on white), so that printers and PDF files get sharp edges.
  // A null picture when the text holds a character outside " " to "~", or
  // before the tables were filled.
  QImage make_barcode_picture(std::string_view text) const;

  // Closes the canvas: later pictures have bars only.
  void close_barcode_canvas();

  bool canvas_open() const { return m_canvas_open; }

 private:
  std::vector<std::vector<int>> m_patterns;
  bool m_canvas_open = false;
};

// The bytes of a BMP file of the picture; empty for a null picture.
QByteArray picture_bytes(const QImage& picture);

// Nearest-neighbour rescaling keeping the source's colour depth: target
// pixel (x, y) takes source pixel (trunc((x + 1) / rx - 1),
// trunc((y + 1) / ry - 1)), rx and ry being the single-precision ratios of
// target to source size, so the first row and column come from the source's
// first row and column. Null (or empty bytes) for a picture that cannot be
// read or a size that is not positive.
QImage scale_picture(const QImage& picture, int target_width, int target_height);
QByteArray scale_picture(const QByteArray& bytes, int source_width, int source_height,
                         int target_width, int target_height);

// True when `name` may be used as the name of a file inside a folder of the
// run directory: not empty, no path separator (/ or \), no "..", no NUL or
// other control character, and none of : * ? " < > |, which other systems'
// file names do not allow (the folders are copied to other machines and
// memory sticks). Names built from goods codes pass here before any file is
// written: a code is data anyone could have typed.
bool is_safe_file_name(std::string_view name);

// Writes picture bytes as the file `name` in `folder`, replacing a file of
// that name; readers see the old or the new file, never half of one. The
// folder is not created. False when the name is refused, there are no bytes,
// or the file could not be written.
bool write_picture_file(const std::filesystem::path& folder, std::string_view name,
                        const QByteArray& bytes);

}  // namespace kasvel
