#include "receipt.h"

#include "gbk.h"
#include "numbers.h"
#include "shop_settings.h"
#include "ticket_layout.h"

#include <algorithm>

namespace kasvel {
namespace {

constexpr std::string_view kBreak = "\r\n";
// The goods-name column of the ticket and a remark line, in GBK bytes.
constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kRemarkWidth = 16;

// One character of a UTF-8 text and its width in GBK bytes.
struct Character {
  std::string_view utf8;
  std::size_t gbk_bytes;
};

std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;  // a stray byte stands for itself
}

std::vector<Character> characters(std::string_view text) {
  std::vector<Character> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = std::min(utf8_length(static_cast<unsigned char>(text[i])),
                                   text.size() - i);
    const std::string_view c = text.substr(i, n);
    std::size_t bytes = 1;
    if (n > 1) {
      // A character GBK cannot hold (an emoji typed into the remark) still
      // prints, as wide as a Chinese character.
      const auto gbk = utf8_to_gbk(c);
      bytes = gbk && !gbk->empty() ? gbk->size() : 2;
    }
    out.push_back({c, bytes});
    i += n;
  }
  return out;
}

std::size_t gbk_length(std::string_view text) {
  std::size_t bytes = 0;
  for (const Character& c : characters(text)) bytes += c.gbk_bytes;
  return bytes;
}

// The last four characters of the buyer's phone (a shorter one whole).
std::string phone_tail(std::string_view phone) {
  const std::vector<Character> chars = characters(phone);
  const std::size_t from = chars.size() > 4 ? chars.size() - 4 : 0;
  std::string tail;
  for (std::size_t i = from; i < chars.size(); ++i) tail += chars[i].utf8;
  return tail;
}

}  // namespace

std::vector<std::string> receipt_lines(const ReceiptData& r) {
  std::vector<std::string> t;
  t.push_back("   " + r.shop_name + "-" + r.payment_kind + "付款");
  add_ticket_head(t, r.cashier, r.order_number, r.time);
  t.push_back(kTicketSeparator);
  t.push_back("产品名        单价  数量  小计");
  for (const CartLine& row : r.lines) {
    t.push_back(wrap_receipt_item_name_text(row.name));
    t.push_back("              " + row.base_price.text() + "   " + row.quantity.text() + "   " +
                row.subtotal.text());
  }
  t.push_back(kTicketSeparator);
  t.push_back("原价：" + r.original_total + "     总数：" + r.item_count);
  t.push_back("现价：" + r.total_text + "  支付：" + r.due);
  t.push_back("实收：" + r.received + "     找零：" + r.change);
  t.push_back(kTicketSeparator);
  t.push_back(std::string(15, ' '));
  // Printed also without a member: the ordinary customer's labels.
  for (std::string& line : ticket_member_lines(r.member)) t.push_back(std::move(line));
  t.push_back(kTicketSeparator);
  t.push_back(std::string(6, ' '));
  t.insert(t.end(), r.shop_footer.begin(), r.shop_footer.end());
  t.push_back(std::string(17, ' '));
  for (const std::string& piece : receipt_remark_pieces(r.remark)) t.push_back(piece);
  if (!r.customs_phone.empty())
    t.push_back("手机尾号：" + phone_tail(r.customs_phone) + "报关已记录");
  return t;
}

std::string wrap_receipt_item_name_text(std::string_view text) {
  // Pieces between CR LF breaks; a break at the end closes the last piece
  // instead of opening an empty one, and an empty text has no piece.
  std::size_t pieces = 0;
  for (std::size_t at = 0; at < text.size(); ++pieces) {
    const std::size_t next = text.find(kBreak, at);
    if (next == std::string_view::npos) {
      ++pieces;
      break;
    }
    at = next + kBreak.size();
  }
  // The breaks between pieces are not part of the name; a trailing one is,
  // so a wrapped name is two bytes past the multiple and stays as it is.
  const long count = static_cast<long>(gbk_length(text)) - 2 * (static_cast<long>(pieces) - 1);
  std::string out(text);
  if (count % static_cast<long>(kNameWidth) == 0) out += kBreak;
  return out;
}

std::vector<std::string> receipt_remark_pieces(std::string_view remark) {
  const std::vector<Character> chars = characters(remark);
  const std::size_t bytes = gbk_length(remark);
  const std::size_t count =
      static_cast<std::size_t>(round_half_away(static_cast<double>(bytes) / kRemarkWidth)) + 1;
  std::vector<std::string> pieces;
  std::size_t next = 0;
  // Cuts that keep a two-byte character whole can leave a piece one byte
  // short; the remark then gets another piece rather than losing its end.
  while (pieces.size() < count || next < chars.size()) {
    std::string piece;
    std::size_t width = 0;
    while (next < chars.size() && width + chars[next].gbk_bytes <= kRemarkWidth) {
      piece += chars[next].utf8;
      width += chars[next].gbk_bytes;
      ++next;
    }
    pieces.push_back(piece + std::string(kBreak));
  }
  return pieces;
}

bool print_receipt(PrintUnit& unit, const ShopSettings& settings, const ReceiptData& receipt, const QByteArray& shop_qr,
                   const QByteArray& order_qr) {
  // Each ticket starts on its own: when the receipt could not start, the
  // order ticket still gets its chance (and asks for a printer again).
  const bool printed = start_small_ticket_job(unit, settings);
  if (printed) {
    print_ticket_head(unit, shop_qr);
    for (const std::string& text : receipt_lines(receipt)) print_lines(unit, text);
    end_print_job(unit);
  }

  start_small_ticket_job(unit, settings);
  print_lines(unit, "销售单号快速扫描区—快速查单");
  print_picture(unit, order_qr, 96, 100, 300, 300);
  end_print_job(unit);
  return printed;
}

}  // namespace kasvel
