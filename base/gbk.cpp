#include "gbk.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace kasvel {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU converters are not thread-safe; each thread keeps its own pair.
UConverter* open_converter(const char* name, bool strict) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(name, &status);
  if (U_FAILURE(status)) return nullptr;
  if (strict) {
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                          nullptr, &status);
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr,
                        nullptr, &status);
  }
  return conv;
}

UConverter* gbk_converter() {
  thread_local ConverterPtr conv(open_converter("GBK", true));
  return conv.get();
}

UConverter* gbk_lenient_converter() {
  thread_local ConverterPtr conv(open_converter("GBK", false));
  return conv.get();
}

UConverter* utf8_strict_converter() {
  thread_local ConverterPtr conv(open_converter("UTF-8", true));
  return conv.get();
}

UConverter* utf8_lenient_converter() {
  thread_local ConverterPtr conv(open_converter("UTF-8", false));
  return conv.get();
}

// Converts `in` from one converter's charset to the other's through ICU's
// pivot buffer, straight into `out` (whose room is kept for the next text).
// Returns false when a strict converter stopped on a character.
bool convert(UConverter* to, UConverter* from, std::string_view in,
             std::string& out) {
  out.clear();
  if (in.empty()) return true;
  ucnv_reset(to);
  ucnv_reset(from);
  out.resize(in.size() * 4 + 16);
  UErrorCode status = U_ZERO_ERROR;
  char* target = out.data();
  const char* source = in.data();
  ucnv_convertEx(to, from, &target, out.data() + out.size(), &source,
                 in.data() + in.size(), nullptr, nullptr, nullptr, nullptr,
                 true, true, &status);
  if (U_FAILURE(status)) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(target - out.data()));
  return true;
}

// A text of ASCII characters only is the same bytes in GBK and in UTF-8
// (a GBK character's second byte may be below 0x80, but never its first).
// Most stored values are such texts (codes, phones, amounts, ids): they are
// copied without the converters.
bool ascii_only(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Whether the bytes are GBK as the database server takes it: ASCII, or a
// lead byte 0x81-0xFE followed by a trail byte 0x40-0x7E or 0x80-0xFE.
// The converter also writes the single bytes 0x80 (the euro sign of code
// page 936) and 0xFF, which the server refuses.
bool server_gbk(std::string_view gbk) {
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    if (lead < 0x80) continue;
    if (lead == 0x80 || lead == 0xFF || i + 1 == gbk.size()) return false;
    const auto trail = static_cast<unsigned char>(gbk[++i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> utf8_to_gbk(std::string_view utf8) {
  if (ascii_only(utf8)) return std::string(utf8);
  std::string out;
  if (!convert(gbk_converter(), utf8_strict_converter(), utf8, out) || !server_gbk(out))
    return std::nullopt;
  return out;
}

std::string gbk_to_utf8(std::string_view gbk) {
  // GBK keeps ASCII as it is: most fields (numbers, codes, times) need no
  // converter, which matters when thousands of rows are read.
  bool ascii = true;
  for (const char c : gbk) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(gbk);
  std::string out;
  gbk_to_utf8(gbk, out);
  return out;
}

void gbk_to_utf8(std::string_view gbk, std::string& out) {
  if (ascii_only(gbk)) {
    out.assign(gbk);
    return;
  }
  convert(utf8_lenient_converter(), gbk_lenient_converter(), gbk, out);
}


}  // namespace kasvel
