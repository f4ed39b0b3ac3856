#pragma once
// The steps of the till that its own controls, menus and hot keys run, for
// tests that run a step without going through the control. The till keeps
// them private; other windows reach the till only through TillSale.

#include "cashier_window.h"

namespace kasvel::test {

struct TillProbe {
  static void add_goods_to_cart(CashierWindow& w) { w.add_goods_to_cart(); }
  static void choose_entry_mode(CashierWindow& w) { w.choose_entry_mode(); }
  static void delete_cart_line(CashierWindow& w) { w.delete_cart_line(); }
  static void load_member_discount(CashierWindow& w) { w.load_member_discount(); }
  static void settle_sale(CashierWindow& w) { w.settle_sale(); }
  static void settle_by_key(CashierWindow& w) { w.settle_by_key(); }
  static void hold_cart(CashierWindow& w) { w.hold_cart(); }
  static void open_line_edit(CashierWindow& w) { w.open_line_edit(); }
  static void open_uniform_discount(CashierWindow& w) { w.open_uniform_discount(); }
  static void print_delivery_slip(CashierWindow& w, bool online_paid) {
    w.print_delivery_slip(online_paid);
  }
  static void dispatch_hotkey(CashierWindow& w, int modifier, int key) {
    w.dispatch_hotkey(modifier, key);
  }
  static void layout_cashier_window(CashierWindow& w) { w.layout_cashier_window(); }
  static void update_cashier_clock(CashierWindow& w) { w.update_cashier_clock(); }
  static void load_shop_picture(CashierWindow& w) { w.load_shop_picture(); }
  static void exit_program(CashierWindow& w) { w.exit_program(); }
  static bool exiting(const CashierWindow& w) { return w.m_exiting; }
};

}  // namespace kasvel::test
