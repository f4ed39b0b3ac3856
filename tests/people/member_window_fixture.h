#pragma once
// What the member window tests share: the test's own databases and services,
// toasts that do not wait, and controls found by their names.

#include "first_read.h"
#include "shop_settings.h"
#include "sql_quote.h"
#include "test_services.h"
#include "text_box.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

namespace kasvel::test {

class MemberWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ShopSettings(tdb.run_dir()).set_shop_name("好邻居");
  }

  // Adds a member; its row id.
  std::string add_member(const std::string& card, const std::string& name,
                         const std::string& balance = "50", const std::string& points = "7",
                         const std::string& phone = "", const std::string& id_number = "") {
    tdb.exec("insert into xzhy set hykh6=" + sql_text(card) + ",hyfl6='金卡',hyxm6=" +
             sql_text(name) + ",hydh6=" + sql_text(phone) + ",ye6=" + sql_text(balance) +
             ",jf6=" + sql_text(points) + ",hysr6=" + sql_text(id_number) + ",lxdz6='北京路1号'");
    return tdb.scalar("select max(xzhyid6) from xzhy");
  }

  // Shows a window made here and runs its first read, as the event loop
  // does once the window is on screen.
  static void show_and_read(QWidget& window) {
    window.show();
    run_first_reads(window);
  }

  template <class T>
  static T* find(const QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  static TextBox* box(const QWidget& window, const char* name) {
    return find<TextBox>(window, name);
  }
  static std::string text(const QWidget& window, const char* name) {
    TextBox* b = box(window, name);
    return b ? b->text_utf8() : "<no box>";
  }
  static void click(const QWidget& window, const char* name) {
    if (auto* b = find<QPushButton>(window, name)) b->click();
  }

  TestDatabase tdb;
  TestServices tsv{tdb, "收银员甲", "收银员"};
  RecordingToast& toast = tsv.toast;
};

}  // namespace kasvel::test
