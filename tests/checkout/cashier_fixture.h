#pragma once
// A cashier window on a test database, with doubles for message boxes,
// modal windows, processes and the clock, and a logged-in administrator.

#include "cashier_window.h"
#include "fake_platform.h"
#include "login_window.h"
#include "manual_clock.h"
#include "recording_opener.h"
#include "scripted_message_box.h"
#include "settings.h"
#include "test_database.h"
#include "toast_window.h"
#include "window_registry.h"

#include <QApplication>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace kasvel::test {

class CashierFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    set_toast_hold_ms(0);
    register_program_windows();
    set_user_without_login("收银员甲", "管理员");
    store_db.replace(tdb.connect_store());
    lookup_db.replace(tdb.connect_store());
  }
  void TearDown() override {
    delete window.data();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    set_user_without_login("", "");
    for (auto& [name, maker] : saved_makers) register_window(name, maker);
    for (DbSlot* slot : {&store_db, &lookup_db, &spare_db, &shop_db}) slot->replace(nullptr);
  }

  CashierWindow& open() {
    window = new CashierWindow();
    window->resize(1920, 1080);
    window->layout_cashier_window();
    return *window;
  }

  template <typename T = QWidget>
  T* find(const char* name) const {
    T* w = window->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QTreeWidget* cart() const { return find<QTreeWidget>("超级列表框1"); }

  // A fake window of `name` that counts how often it was made.
  void register_fake(const std::string& name) {
    if (!saved_makers.count(name)) saved_makers[name] = window_maker(name);
    register_window(name, [this, name] {
      made[name]++;
      auto* d = new QDialog();
      d->setObjectName(QString::fromStdString(name));
      return d;
    });
  }

  TestDatabase tdb;
  ScopedMessageBox boxes;
  RecordingOpener opener;
  RecordingProcesses processes;
  ScopedClock clock;
  QPointer<CashierWindow> window;
  std::map<std::string, int> made;
  std::map<std::string, WindowMaker> saved_makers;
};

}  // namespace kasvel::test
