#pragma once
// A cashier window on a test database, with doubles for message boxes,
// modal windows, printers, sound, processes and the clock, and a logged-in
// administrator.

#include "cashier_window.h"
#include "till_probe.h"
#include "program_windows.h"
#include "shop_settings.h"
#include "test_database.h"
#include "test_services.h"
#include "text_box.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kasvel::test {

// The dashed line between a receipt's parts.
inline const std::string kSeparator(27, '-');

// A window's box by its control name, as the cashier's tests find controls.
inline TextBox* box_of(const QWidget& window, const char* name) {
  return window.findChild<TextBox*>(QString::fromUtf8(name));
}

class CashierFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    register_program_windows(tsv.windows, tsv.services);
  }
  void TearDown() override {
    delete window.data();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  CashierWindow& open() {
    window = new CashierWindow(tsv.services);
    window->resize(1920, 1080);
    TillProbe::layout_cashier_window(*window);
    return *window;
  }

  template <typename T = QWidget>
  T* find(const char* name) const {
    T* w = window->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // A menu the till made, by its caption ("会员管理").
  QMenu* menu(const char* caption) const { return find<QMenu>(caption); }
  // The cart list, a view of the sale's lines.
  QTreeView* cart() const { return find<QTreeView>("超级列表框1"); }
  int cart_rows() const { return cart()->model()->rowCount(); }
  QString cart_text(int row, int column) const {
    return cart()->model()->index(row, column).data().toString();
  }
  // Selects a line as the cashier's click does.
  void select_cart_line(int row) const { cart()->setCurrentIndex(cart()->model()->index(row, 0)); }

  // The till's store connection as an account that is then removed on the
  // server (TestDatabase::connect_store_whose_account_goes).
  void connect_till_whose_account_goes() {
    store_db.replace(tdb.connect_store_whose_account_goes());
    ASSERT_TRUE(store_db.get());
  }

  // Tickets printed after each sale on "TicketPrinter", with the shop's
  // footer texts filled.
  void print_tickets() {
    ShopSettings settings(tdb.run_dir());
    settings.set_ticket_printing("真");
    settings.set_ticket_printer("TicketPrinter");
    settings.set_custom_content(1, "感谢惠顾");
    settings.set_custom_content(2, "欢迎再来");
    settings.set_custom_content(3, "祝您愉快");
    settings.set_service_phone("400-100");
    settings.set_joining_hotline("800-200");
  }

  // A fake window of `name` that counts how often it was made.
  void register_fake(const std::string& name) {
    tsv.windows.add(name, [this, name](QWidget*) {
      made[name]++;
      auto* d = new QDialog();
      d->setObjectName(QString::fromStdString(name));
      return d;
    });
  }

  TestDatabase tdb;
  TestServices tsv{tdb};
  RecordingToast& toast = tsv.toast;
  Services& services = tsv.services;
  ScriptedMessageBox& boxes = tsv.messages;
  RecordingOpener& opener = tsv.opener;
  RecordingProcesses& processes = tsv.processes;
  RecordingPrinter& printer = tsv.printer;
  RecordingSound& chime = tsv.sound;
  ManualClock& clock = tsv.clock;
  DbSlot& store_db = tsv.databases.store_db;
  DbSlot& lookup_db = tsv.databases.lookup_db;
  QPointer<CashierWindow> window;
  std::map<std::string, int> made;
};

}  // namespace kasvel::test
