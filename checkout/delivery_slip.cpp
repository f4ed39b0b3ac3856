#include "delivery_slip.h"

#include "cashier_window.h"
#include "clock.h"
#include "login_window.h"
#include "message_box.h"
#include "print_jobs.h"
#include "settings.h"
#include "text_box.h"
#include "ticket_layout.h"
#include "toast_window.h"

#include <QLabel>
#include <QLineEdit>

namespace kasvel {
namespace {


// The text of a named label or edit box inside one area of the cashier
// window ("" when there is none).
std::string text_in(const QWidget& root, const char* area, const char* name) {
  const QWidget* parent = root.findChild<QWidget*>(QString::fromUtf8(area));
  if (!parent) return {};
  if (auto* label = parent->findChild<QLabel*>(QString::fromUtf8(name)))
    return label->text().toStdString();
  if (auto* box = parent->findChild<QLineEdit*>(QString::fromUtf8(name)))
    return box->text().toStdString();
  return {};
}

std::string label_text(const QWidget& root, const char* name) {
  auto* label = root.findChild<QLabel*>(QString::fromUtf8(name));
  return label ? label->text().toStdString() : std::string();
}

}  // namespace

std::string delivery_slip_question(bool online_paid) {
  return online_paid ? "是否打印送货单小票？——线上支付" : "是否打印送货单小票？——货到付款";
}

std::vector<std::string> delivery_slip_texts(const DeliverySlip& slip) {
  std::vector<std::string> t = ticket_head_lines();
  t.push_back("   " + slip.shop_name + "-送货单");
  t.push_back("收银员：" + slip.cashier);
  t.push_back("单据号：" + slip.order_number);
  t.push_back("时间：" + slip.time);
  t.push_back(kTicketSeparator);
  t.push_back("产品名        单价  数量  小计");
  for (const CartRow& row : slip.lines) {
    t.push_back(row[kNameColumn]);
    t.push_back("              " + row[kBasePriceColumn] + "   " + row[kQuantityColumn] + "   " +
                row[kSubtotalColumn]);
  }
  t.push_back(kTicketSeparator);
  t.push_back(slip.item_count_text);
  t.push_back("现价：" + slip.total_text);
  t.push_back(kTicketSeparator);
  t.push_back("会员信息：尊贵的会员 " + slip.member_name);
  t.push_back("卡号：" + slip.card_number);
  t.push_back("等级：" + slip.member_class);
  t.push_back("卡内余额：" + slip.balance);
  t.push_back("卡内积分：" + slip.points);
  t.push_back(kTicketSeparator);
  t.insert(t.end(), slip.shop_footer.begin(), slip.shop_footer.end());
  t.push_back(std::string(17, ' '));
  t.push_back(slip.online_paid ? "付款方式：线上付款" : "付款方式：货到付款");
  return t;
}

void CashierWindow::print_delivery_slip(bool online_paid) {
  if (message_box().ask(delivery_slip_question(online_paid), "温馨提示：", Buttons::YesNo,
                        Icon::Question) != answer::kYes)
    return;
  DeliverySlip slip;
  slip.online_paid = online_paid;
  slip.shop_name = read_setting("Name");
  slip.cashier = current_cashier();
  slip.order_number = order_number();
  slip.time = long_date_time_text(program_clock().now());
  // Each name passes through the scratch box, which has no handler of its
  // own here: unlike the receipt, a long name gets no empty line after it.
  auto* scratch = findChild<TextBox*>("编辑框6");
  for (CartRow row : cart_rows()) {
    if (scratch) {
      scratch->set_text(row[kNameColumn]);
      row[kNameColumn] = scratch->text_utf8();
    }
    slip.lines.push_back(std::move(row));
  }
  slip.item_count_text = label_text(*this, "透明标签2");
  slip.total_text = text_in(*this, "图片框5", "透明标签3");
  slip.member_name = text_in(*this, "图片框4", "透明标签5");
  slip.card_number = text_in(*this, "图片框4", "编辑框3");
  slip.member_class = text_in(*this, "图片框4", "透明标签7");
  slip.balance = text_in(*this, "图片框4", "透明标签8");
  slip.points = text_in(*this, "图片框4", "透明标签10");
  slip.shop_footer = shop_footer_lines();

  // Printed whatever "Small ticket printing" says: the cashier asked for it.
  set_default_printer(read_setting("Small ticket printer1"));
  if (!start_ticket_job(m_printer)) {
    show_toast("小票打印机未就绪，送货单没有打印！", 0, 0, 0, {}, 0, 300, 100);
    return;
  }
  // The slip's texts begin with the lines that carry it below the picture.
  print_picture(m_printer, m_shop_qr, 95, 1, 238, 238);
  for (const std::string& text : delivery_slip_texts(slip)) print_lines(m_printer, text);
  end_print_job(m_printer);
}

}  // namespace kasvel
