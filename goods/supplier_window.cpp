/*
 * A small dialog that inserts one supplier name into the store database, reports by toast, emits
 * supplier_added and closes itself once the insert succeeded.
 */
#include "supplier_window.h"

#include "database.h"
#include "goods_form.h"
#include "goods_tables.h"
#include "please_wait.h"
#include "shop_settings.h"
#include "text_box.h"
#include "window_parts.h"

#include <QPushButton>

namespace kasvel {
namespace {


}  // namespace

SupplierWindow::SupplierWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("SupplierWindow");
  setFixedSize(481, 180);
  set_shop_title(*this, m_services.settings(), "新增供货商");

  make_label(this, "供 货 商：", {20, 50, 80, 30});
  m_name = new TextBox("编辑框1", this);
  m_name->setGeometry(105, 50, 340, 30);
  QPushButton* add = make_button(this, "按钮4", "新 增", {190, 110, 100, 36});
  QPushButton* picture = make_picture_button(this, "图形按钮1", "新 增", {190, 110, 100, 36});

  connect(add, &QPushButton::clicked, this, [this] { add_supplier(); });
  connect(picture, &QPushButton::clicked, this, [this] { add_supplier(); });
}

void SupplierWindow::add_supplier() {
  // Set for the whole call, so a click served during the wait's window handling returns here at
  // once.
  if (m_busy) return;
  m_busy = true;
  bool added = false;
  {
    PleaseWait wait(m_services.please_wait, m_services.databases);
    const std::string name = m_name->text_utf8();
    const DbHandle db = m_services.databases.store_db;
    // The insert waits on the network with the windows served.
    const auto inserted = [&] {
      bool ok = false;
      wait.run_serving_windows([&] { ok = insert_supplier(db, name).ok; });
      return ok;
    };
    if (name.empty()) {
      m_services.toast.show("数据不得为空！");
    } else if (!inserted()) {
      m_services.toast.show("添加失败！");
    } else {
      m_services.toast.show("恭喜！添加成功！");
      m_name->set_text(QString());
      emit supplier_added();
      added = true;
    }
  }
  // Cleared after the wait's block has ended; accept comes last, so the dialog closes only after a
  // successful insert.
  m_busy = false;
  if (added) accept();
}

}  // namespace kasvel
