// Every window the program registers, opened from the till (or from the
// window it works on) and its main read run with the database gone: a
// window that reads tells the cashier why it could not ("无法查询…，请稍后
// 重试：…"), and shows no list, count, total or success text as if the
// database had answered. It is on screen before it waits on the network at
// all, and the window thread waits only while it serves its windows (the
// read runs in the serving wait, or apart on a thread of its own), so no
// window stands still on a dead link. A window added to the program without
// a row here fails the test, so none escapes it.

#include "cashier_fixture.h"
#include "crossborder_order_window.h"
#include "crossborder_panel.h"
#include "network_work_pool.h"
#include "tcp_forwarder.h"
#include "web_login_window.h"
#include "window_registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kasvel {
namespace {

using namespace test;
using namespace std::chrono_literals;

// A window's main read, run once the window is shown (inside the opener, as
// the cashier would run it): clicking its search, typing a code and Enter,
// choosing a day. None: the window reads as it opens.
using ReadStep = std::function<void(QDialog& window)>;

// The windows made to open a window from, dropped (the last made first) once
// it has been checked.
using Made = std::vector<std::unique_ptr<QWidget>>;
// Where a window that works on another one is opened from (the web shop's
// order on the till's cross-border panel, its login on that order), made
// into `made` when it is a window of its own.
using OpenedFrom = std::function<QWidget*(Services& services, QWidget& till, Made& made)>;

struct MainRead {
  const char* window;  // the name it is registered under
  ReadStep run;
  OpenedFrom from = nullptr;  // none: the till
};

// A window that reads nothing of the database, and why.
struct NoRead {
  const char* window;
  const char* why;
};

// --- small steps on a window's controls ---------------------------------------

template <typename T = QWidget>
T* control(QDialog& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromUtf8(name));
  EXPECT_NE(found, nullptr) << window.objectName().toStdString() << ": no " << name;
  return found;
}

[[maybe_unused]] void click(QDialog& window, const char* button) {
  if (auto* b = control<QPushButton>(window, button)) b->click();
}

[[maybe_unused]] void type(QDialog& window, const char* box, const char* text) {
  if (auto* b = control<QLineEdit>(window, box)) b->setText(QString::fromUtf8(text));
}

// --- windows to open a window from ---------------------------------------------

// The till's cross-border panel, on whose cart the web shop's order works.
QWidget* crossborder_panel(Services&, QWidget& till, Made&) {
  auto* panel = till.findChild<CrossBorderPanel*>();
  if (!panel) ADD_FAILURE() << "the till has no cross-border panel";
  return panel;
}

// The web shop's order, on that cart.
QWidget* crossborder_order(Services& services, QWidget& till, Made& made) {
  auto* panel = dynamic_cast<CrossBorderPanel*>(crossborder_panel(services, till, made));
  if (!panel) return nullptr;
  made.push_back(std::make_unique<CrossBorderOrderWindow>(services, *panel));
  return made.back().get();
}

// The web shop's login, on such an order: the step the consignee windows
// are opened from.
QWidget* web_login(Services& services, QWidget& till, Made& made) {
  auto* order = dynamic_cast<CrossBorderOrderWindow*>(crossborder_order(services, till, made));
  if (!order) return nullptr;
  made.push_back(std::make_unique<WebLoginWindow>(services, *order));
  return made.back().get();
}

// --- the windows, by the part of the program that registers them ---------------

std::vector<MainRead> core_reads() {
  return {
      {"SettingsWindow", nullptr},  // the goods categories of the customs settings
  };
}
std::vector<NoRead> core_no_reads() {
  return {
      {"AboutWindow", "shows the program's version and the shop's logo file"},
      {"ShortcutHelpWindow", "shows the till's keys, a fixed text"},
      {"UpdateNotesWindow", "reads the notes page over HTTP, not the database"},
  };
}

std::vector<MainRead> checkout_reads() { return {}; }
std::vector<NoRead> checkout_no_reads() {
  return {
      {"PaymentWindow",
       "takes the payment of the till's sale as the till holds it; its commit is the sale's write"},
      {"CustomsIdWindow", "keeps the buyer's data typed for the till's sale"},
  };
}

std::vector<MainRead> goods_reads() {
  return {
      {"NewProductWindow", nullptr},  // its category and supplier lists
      {"BarcodeExportWindow", nullptr},
      {"ProductManagerWindow", nullptr},
      {"ProductEditWindow",
       [](QDialog& w) {
         type(w, "编辑框2", "6901234567890");
         click(w, "按钮2");
       }},
      {"ProductExportWindow", nullptr},
      {"LabelPrintWindow", nullptr},
  };
}
std::vector<NoRead> goods_no_reads() {
  return {
      {"ProductImportWindow",
       "opens on a workbook chosen and previews it; its import is a write"},
  };
}

std::vector<MainRead> people_reads() {
  return {
      {"MemberClassWindow", nullptr},
      {"MemberManagerWindow", nullptr},
      {"MemberServiceWindow",
       [](QDialog& w) {
         type(w, "编辑框1", "8001");
         click(w, "图形按钮15");
       }},
      {"NewMemberWindow", nullptr},
      {"RechargeRecordsWindow", nullptr},
      {"ReminderListWindow", nullptr},
      {"StaffListWindow", nullptr},
      {"StaffPerformanceWindow", nullptr},
  };
}
std::vector<NoRead> people_no_reads() {
  return {
      {"MemberImportWindow", "reads a workbook the user picks first, and only stores members"},
      {"MemberOrderDetailWindow", "made only from the purchase history, for the order chosen there"},
      {"MemberPointsWindow", "made only over the member window, whose member it changes"},
      {"MemberPurchasesWindow", "from the till it has no member, and an empty card is nobody's"},
      {"NewStaffWindow", "a blank form that only stores"},
      {"ReminderDateWindow", "made only from the payment window; it hands dates to the sale"},
      {"ReminderDetailWindow", "made only from the reminder list, for the reminder chosen there"},
  };
}

// Lets the report reads on workers end and hands their results to the
// windows.
void finish_report_work(QDialog&) {
  network_work_pool().waitForDone();
  QCoreApplication::sendPostedEvents();
}

std::vector<MainRead> reports_reads() {
  return {
      {"TodaySalesWindow", {}},
      {"DaySalesWindow", [](QDialog& w) { click(w, "图形按钮1"); }},
      {"DateRangeSalesWindow", [](QDialog& w) { click(w, "图形按钮1"); }},
      {"SalesTotalsWindow", finish_report_work},
      {"ProfitWindow", finish_report_work},
      {"SalesExportWindow", [](QDialog& w) { click(w, "图形按钮2"); }},
      {"SalesOrderQueryWindow",
       [](QDialog& w) {
         type(w, "编辑框1", "6901");
         click(w, "按钮1");
       }},
  };
}
std::vector<NoRead> reports_no_reads() {
  return {
      {"WaybillWindow", "places typed texts on a carrier's form; its layouts are files"},
      {"DeliveryNoteWindow", "shows the till's sale as the till holds it"},
  };
}

std::vector<MainRead> online_reads() {
  return {
      // The buyer a login hands over is read with the buyer's address and
      // the payment kinds.
      {"CrossBorderOrderWindow",
       [](QDialog& w) {
         auto& order = dynamic_cast<WebUserOrder&>(w);
         order.set_web_user("8001", "张三");
         order.load_web_user_for_order();
       },
       crossborder_panel},
      {"WebLoginWindow",
       [](QDialog& w) {
         type(w, "编辑框1", "8001");
         click(w, "图形按钮1");
       },
       crossborder_order},
      // The buyer's user row and the provinces.
      {"LoginConsigneeWindow", nullptr, web_login},
      {"RegisterConsigneeWindow", nullptr, web_login},
  };
}
std::vector<NoRead> online_no_reads() {
  return {
      {"BindCardWindow", "stores the card typed for the user the login found: a write"},
      {"WebRegisterWindow", "stores the user typed: a write"},
      {"AlipayPageWindow", "shows the web shop's payment page; the order records the payment"},
      {"WechatPageWindow", "shows the web shop's payment page; the order records the payment"},
      {"OfflineQrPayWindow", "shows the shop's own payment pictures"},
      {"ParcelTrackingWindow", "asks the parcel service over HTTP, not the database"},
  };
}

// --- what a window shows after its read failed --------------------------------

bool inside_combo_box(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (qobject_cast<const QComboBox*>(w)) return true;
  return false;
}

// A list of the window that holds rows (a combo box's entries are its own).
std::vector<std::string> lists_with_rows(QDialog& window) {
  std::vector<std::string> out;
  for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>())
    if (!inside_combo_box(view) && view->model() && view->model()->rowCount() > 0)
      out.push_back(view->objectName().toStdString());
  return out;
}

// A text that says the work succeeded.
std::vector<std::string> success_texts(QDialog& window) {
  std::vector<std::string> out;
  const auto look = [&](const QString& text) {
    if (text.contains(QString::fromUtf8("成功"))) out.push_back(text.toStdString());
  };
  for (QLabel* l : window.findChildren<QLabel*>()) look(l->text());
  for (QLineEdit* e : window.findChildren<QLineEdit*>()) look(e->text());
  return out;
}

class DeadDatabaseTest : public CashierFixture {};

TEST_F(DeadDatabaseTest, EveryWindowThatReadsTellsAFailedReadAndShowsNothingAsAnswered) {
  std::map<std::string, MainRead> reads;
  std::map<std::string, std::string> no_reads;
  for (auto part : {core_reads, checkout_reads, goods_reads, people_reads, reports_reads,
                    online_reads})
    for (MainRead& r : part()) reads.emplace(r.window, std::move(r));
  for (auto part : {core_no_reads, checkout_no_reads, goods_no_reads, people_no_reads,
                    reports_no_reads, online_no_reads})
    for (const NoRead& n : part()) no_reads.emplace(n.window, n.why);

  open();
  window->show();
  // The database goes: every slot's connection has lost its server for good.
  store_db.replace(connection_whose_server_is_gone(tdb.store_name()));
  lookup_db.replace(connection_whose_server_is_gone(tdb.store_name()));
  tsv.databases.spare_db.replace(connection_whose_server_is_gone(tdb.store_name()));
  tsv.databases.shop_db.replace(connection_whose_server_is_gone(tdb.shop_name()));
  // The run directory's server refuses a connection opened afresh too: a
  // window that opens its own (the label window, the web shop's windows)
  // keeps the ones that are gone.
  std::ofstream(tdb.run_dir() / "seething.txt", std::ios::binary | std::ios::trunc) << "gone";
  // Each read waits a moment for its connection to open again, not the two
  // seconds a window without limits gives it: the server is gone either way.
  const DbTimeLimit quick(DbTimeLimits{0ms, 0ms, 300ms});

  // Each wait of the window thread while a window opens or reads: whether
  // it was served, and whether that window was on screen by then.
  std::string opening;
  std::vector<std::string> unserved, unseen;
  db_set_window_wait_watch([&](bool serving) {
    if (opening.empty()) return;
    if (!serving) unserved.push_back(opening);
    bool seen = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      seen = seen || (w->objectName().toStdString() == opening && w->isVisible());
    if (!seen) unseen.push_back(opening);
  });

  for (const std::string& name : tsv.windows.names()) {
    SCOPED_TRACE(name);
    const bool no_read = no_reads.contains(name);
    const auto read = reads.find(name);
    if (read == reads.end() && !no_read) {
      ADD_FAILURE() << name << " has no main read here, nor a reason why it reads nothing";
      continue;
    }
    Made made;
    QWidget* from = window.data();
    if (!no_read && read->second.from) from = read->second.from(services, *window, made);
    const std::size_t boxes_before = boxes.shown.size();
    const std::size_t toasts_before = toast.texts.size();
    bool opened = false;
    opener.on_open = [&](QDialog& shown) {
      opened = true;
      if (no_read) return;
      if (read->second.run) read->second.run(shown);
      bool told = false;
      for (std::size_t i = boxes_before; i < boxes.shown.size(); ++i)
        told = told || (boxes.shown[i].text.starts_with("无法") &&
                        boxes.shown[i].text.find("请稍后重试：") != std::string::npos);
      EXPECT_TRUE(told) << "no failed read was told";
      EXPECT_EQ(lists_with_rows(shown), std::vector<std::string>{});
      EXPECT_EQ(success_texts(shown), std::vector<std::string>{});
      for (std::size_t i = toasts_before; i < toast.texts.size(); ++i)
        EXPECT_EQ(toast.texts[i].find("成功"), std::string::npos) << toast.texts[i];
    };
    opening = name;
    unserved.clear();
    unseen.clear();
    tsv.windows.open(name, from);
    opening.clear();
    EXPECT_TRUE(unserved.empty()) << name << " waited on the network " << unserved.size()
                                  << " times without serving its windows";
    EXPECT_TRUE(unseen.empty()) << name << " waited on the network " << unseen.size()
                                << " times before it was on screen";
    opener.on_open = nullptr;
    while (!made.empty()) made.pop_back();
    EXPECT_TRUE(opened || no_read) << name << " did not open";
  }
  db_set_window_wait_watch(nullptr);
}

}  // namespace
}  // namespace kasvel
