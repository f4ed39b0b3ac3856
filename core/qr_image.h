#pragma once
// QR-code pictures of short texts (order numbers, goods codes, card numbers,
// addresses) for picture boxes and tickets.

#include <QByteArray>

#include <string_view>

namespace kasvel {

struct QrParameters {
  int version = 0;  // 0 lets the encoder choose the smallest that fits
  int level = 0;    // 0..4, see make_qr_image
  double module_size = 0.02;
};

// Brings the parameters into their ranges: version 0..40, level 0..4,
// module size 0.02..0.26.
QrParameters clamp_qr_parameters(int version, int level, double module_size);

// The QR symbol of the UTF-8 `text` in GBK, its first 120 bytes only, as the
// bytes of a two-colour BMP picture of the bare symbol: square, no white
// margin, black modules on white. A text that gives no symbol (empty, or with
// a character GBK cannot hold) gives an empty picture, that is no bytes.
QByteArray make_qr_image(std::string_view text, int version = 0, int level = 0,
                         double module_size = 0.02);

}  // namespace kasvel
