#include "receipt.h"

#include "cart.h"
#include "cashier_window.h"
#include "clock.h"
#include "customs_data.h"
#include "gbk.h"
#include "login_window.h"
#include "numbers.h"
#include "settings.h"
#include "text_box.h"
#include "ticket_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace kasvel {
namespace {

constexpr std::string_view kBreak = "\r\n";
// The goods-name column of the ticket and a remark line, in GBK bytes.
constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kRemarkWidth = 16;

std::string g_original_total;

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

// The text of a named label or edit box below `root`, "" when there is none.
// The cashier window's controls are looked up inside their own areas: the
// payment window has controls of the same names ("编辑框3", "透明标签3").
std::string text_of(const QWidget* root, const char* name) {
  if (!root) return {};
  const QString object_name = QString::fromUtf8(name);
  if (auto* label = root->findChild<QLabel*>(object_name)) return label->text().toStdString();
  if (auto* box = root->findChild<QLineEdit*>(object_name)) return box->text().toStdString();
  return {};
}

const QWidget* area(const QWidget& root, const char* name) {
  return root.findChild<QWidget*>(QString::fromUtf8(name));
}

// The last four characters of the buyer's phone (a shorter one whole).
std::string phone_tail(std::string_view phone) {
  const std::vector<Character> chars = characters(phone);
  const std::size_t from = chars.size() > 4 ? chars.size() - 4 : 0;
  std::string tail;
  for (std::size_t i = from; i < chars.size(); ++i) tail += chars[i].utf8;
  return tail;
}

// The goods name as the receipt prints it: written into the payment window's
// scratch box, whose handler wraps it, and read back. Without that box the
// same rule applies directly.
std::string wrapped_goods_name(QWidget& payment, const std::string& name) {
  if (auto* box = payment.findChild<TextBox*>("编辑框6")) {
    box->set_text(name);
    return box->text_utf8();
  }
  return wrap_receipt_item_name_text(name);
}

void print_receipt_body(CashierWindow& cashier, QWidget& payment, PrintUnit& unit) {
  const QWidget* settle_area = area(cashier, "图片框5");
  const QWidget* member_area = area(cashier, "图片框4");

  print_ticket_head(unit, cashier.shop_qr_picture());
  print_lines(unit, "   " + read_setting("Name") + "-" + text_of(&payment, "透明标签2") + "付款");
  print_lines(unit, "收银员：" + current_cashier());
  print_lines(unit, "单据号：" + cashier.order_number());
  print_lines(unit, "时间：" + long_date_time_text(program_clock().now()));
  print_lines(unit, kTicketSeparator);
  print_lines(unit, "产品名        单价  数量  小计");
  for (const CartRow& row : cashier.cart_rows()) {
    print_lines(unit, wrapped_goods_name(payment, row[kNameColumn]));
    print_lines(unit, "              " + row[kBasePriceColumn] + "   " + row[kQuantityColumn] +
                          "   " + row[kSubtotalColumn]);
  }
  print_lines(unit, kTicketSeparator);
  print_lines(unit, "原价：" + original_total() + "     总数：" + cashier.cart_item_count());
  print_lines(unit, "现价：" + text_of(settle_area, "透明标签3") + "  支付：" +
                        text_of(&payment, "编辑框1"));
  print_lines(unit, "实收：" + text_of(&payment, "编辑框2") + "     找零：" +
                        text_of(&payment, "编辑框3"));
  print_lines(unit, kTicketSeparator);
  print_lines(unit, std::string(15, ' '));
  // Printed also without a member: the ordinary customer's labels.
  print_lines(unit, "会员信息：尊贵的会员 " + text_of(member_area, "透明标签5"));
  print_lines(unit, "卡号：" + text_of(member_area, "编辑框3"));
  print_lines(unit, "等级：" + text_of(member_area, "透明标签7"));
  print_lines(unit, "卡内余额：" + text_of(member_area, "透明标签8"));
  print_lines(unit, "卡内积分：" + text_of(member_area, "透明标签10"));
  print_lines(unit, kTicketSeparator);
  print_lines(unit, std::string(6, ' '));
  for (const std::string& text : shop_footer_lines()) print_lines(unit, text);
  print_lines(unit, std::string(17, ' '));
  for (const std::string& piece : receipt_remark_pieces(text_of(&payment, "小票备注")))
    print_lines(unit, piece);
  const std::string& phone = customs_data().phone;
  if (!phone.empty()) print_lines(unit, "手机尾号：" + phone_tail(phone) + "报关已记录");
}

}  // namespace

void sum_original_total(const CashierWindow& cashier) {
  std::string sum;
  for (const CartRow& row : cashier.cart_rows())
    sum = number_text(text_to_number(sum) + text_to_number(row[kBasePriceColumn]) *
                                                text_to_number(row[kQuantityColumn]));
  g_original_total = sum;
}

const std::string& original_total() { return g_original_total; }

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

void print_receipt(CashierWindow& cashier, QWidget& payment, PrintUnit& unit) {
  sum_original_total(cashier);
  if (setting_is_on("Small ticket printing")) {
    set_default_printer(read_setting("Small ticket printer1"));
    start_ticket_job(unit);
    print_receipt_body(cashier, payment, unit);
    // The buyer's customs data went into the sales rows; a later buyer must
    // not inherit them.
    clear_customs_data();
    end_print_job(unit);

    start_ticket_job(unit);
    print_lines(unit, "销售单号快速扫描区—快速查单");
    print_picture(unit, cashier.order_qr_picture(), 96, 100, 300, 300);
    end_print_job(unit);
  }
  if (auto* due = payment.findChild<QWidget*>("编辑框1")) due->setFocus();
  cashier.start_new_sale();
}

}  // namespace kasvel
