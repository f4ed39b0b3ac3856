#pragma once
// A till with two of the controls a cashier sells with, which counts what
// the start-up windows ask of it.

#include "till_window.h"

#include <QLineEdit>

namespace kasvel::test {

class FakeTill : public TillWindow {
 public:
  FakeTill() {
    auto* box = new QLineEdit(this);
    box->setObjectName("编辑框1");
    auto* list = new QWidget(this);
    list->setObjectName("超级列表框1");
  }
  void set_cashier_controls_enabled(bool enabled) override {
    for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(enabled);
  }
  void show_shop_details() override { ++details_shown; }
  void focus_barcode_box() override { ++barcode_focused; }

  int details_shown = 0;
  int barcode_focused = 0;
};

}  // namespace kasvel::test
