/*
 * Asks for the consignee's name, ID number, phone and address for the customs declaration, with
 * the boxes prefilled from the till sale's customs data. OK writes all four back only when none is
 * empty, then closes the dialog and hands on to the payment window.
 */
#include "customs_id_window.h"

#include "till_sale.h"
#include "text_box.h"
#include "checkout_window_names.h"

#include <QLabel>
#include <QPushButton>

namespace kasvel {

CustomsIdWindow::CustomsIdWindow(Services& services, TillSale& cashier, QWidget* parent)
    : QDialog(parent), m_services(services), m_cashier(cashier) {
  setObjectName("CustomsIdWindow");
  setWindowTitle("跨境用户信息提交（海关报关不会泄漏客户信息）");
  resize(461, 241);
  // Each row holds a label, a box and their vertical position, the CustomsData field the box is
  // filled from, and the member that keeps the box.
  const struct {
    const char* label;
    const char* caption;
    int label_x;
    const char* box;
    int y;
    std::string CustomsData::*value;
    TextBox** member;
  } rows[] = {{"yonghuID2", "收货人：", 16, "编辑框1", 24, &CustomsData::name, &m_name},
              {"yonghuID10", "身份证：", 16, "编辑框4", 56, &CustomsData::id_number, &m_id_number},
              {"yonghuID12", "手机号：", 16, "编辑框2", 88, &CustomsData::phone, &m_phone},
              {"yonghuID9", "地址：", 32, "编辑框3", 120, &CustomsData::address, &m_address}};
  for (const auto& r : rows) {
    auto* label = new QLabel(r.caption, this);
    label->setObjectName(r.label);
    label->setGeometry(r.label_x, r.y, 64, 20);
    auto* box = new TextBox(r.box, this);
    box->setGeometry(80, r.y, 352, 20);
    box->set_text(m_cashier.sale().customs().*r.value);
    *r.member = box;
  }
  // A box of the form that has no part in the window: hidden, it holds
  // nothing.
  (new TextBox("编辑框5", this))->hide();
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("图形按钮1");
  ok->setGeometry(352, 152, 80, 32);
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &CustomsIdWindow::confirm_customs_data);
}

void CustomsIdWindow::confirm_customs_data() {
  // An empty box stops here with a toast, and the sale's customs data stays as it was.
  for (const TextBox* box : {m_name, m_phone, m_address, m_id_number}) {
    if (box->text_utf8().empty()) {
      m_services.toast.show("对不起，您填写完整信息！");
      return;
    }
  }
  CustomsData& data = m_cashier.sale().customs();
  data.phone = m_phone->text_utf8();
  data.name = m_name->text_utf8();
  data.id_number = m_id_number->text_utf8();
  data.address = m_address->text_utf8();
  accept();
  // The till's widget is passed as where the request came from, because the payment window is
  // registered to open from the till.
  m_services.windows.open(checkout_names::kPaymentWindow, &m_cashier.till_widget());
}

}  // namespace kasvel
