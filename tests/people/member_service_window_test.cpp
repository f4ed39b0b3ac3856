#include "cashier_window.h"
#include "member_points_window.h"
#include "member_service_window.h"
#include "member_window_fixture.h"
#include "member_windows.h"
#include "tcp_forwarder.h"
#include "people_window_names.h"
#include "qt_message_box.h"
#include "till_member.h"
#include "window_opener.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kasvel {
namespace {

using namespace test;

// The till's sale, as far as the member window sees it.
class FakeTill : public QWidget, public TillMember {
 public:
  std::string member_card() const override { return card; }
  std::string member_id() const override { return id; }
  void hand_over_member(const std::string& c, const std::string& id) override {
    handed.emplace_back(c, id);
  }
  std::string card;
  std::string id;
  std::vector<std::pair<std::string, std::string>> handed;
};

class MemberServiceWindowTest : public MemberWindowFixture {
 protected:
  std::unique_ptr<MemberServiceWindow> open(TillMember* from = nullptr) {
    auto w = std::make_unique<MemberServiceWindow>(tsv.services, from ? from : &till);
    show_and_read(*w);
    return w;
  }
  static void look_up(MemberServiceWindow& w, const char* mode, const std::string& text) {
    find<QComboBox>(w, "组合框1")->setCurrentText(QString::fromUtf8(mode));
    box(w, "编辑框1")->set_text(text);
    click(w, "图形按钮15");
  }
  static void type_recharge(MemberServiceWindow& w, const std::string& amount,
                            const std::string& bonus) {
    box(w, "编辑框11")->set_text(amount);
    box(w, "编辑框12")->set_text(bonus);
  }
  std::string balance(const std::string& id) {
    return tdb.scalar("select ye6 from xzhy where xzhyid6=" + id);
  }
  std::string log_rows() { return tdb.scalar("select count(*) from hygl"); }

  FakeTill till;
};

TEST_F(MemberServiceWindowTest, OpensWithTheMemberOfTheSale) {
  const std::string id = add_member("8001", "王芳", "50", "7", "139", "110101");
  till.card = "8001";
  // Closed before it was on screen, it has looked nobody up: the sale keeps
  // its member.
  MemberServiceWindow(tsv.services, &till).reject();
  EXPECT_TRUE(till.handed.empty());
  auto w = open();
  EXPECT_EQ(w->windowTitle().toStdString(), "好邻居   管理会员(单一操作)");
  EXPECT_EQ(text(*w, "编辑框1"), "8001");
  EXPECT_EQ(text(*w, "编辑框2"), "8001");
  EXPECT_EQ(text(*w, "编辑框3"), "50");
  EXPECT_EQ(text(*w, "编辑框4"), "7");
  EXPECT_EQ(text(*w, "编辑框5"), "金卡");
  EXPECT_EQ(text(*w, "编辑框6"), "王芳");
  EXPECT_EQ(text(*w, "编辑框9"), "北京路1号");
  EXPECT_EQ(w->shown_member_id(), id);
  EXPECT_EQ(text(*w, "编辑框12"), "0.00");
  EXPECT_TRUE(find<QPushButton>(*w, "按钮3")->isEnabled());
  EXPECT_FALSE(find<QLabel>(*w, "标签1")->text().isEmpty());

  till.card.clear();
  auto empty = open();
  for (const char* name : {"编辑框1", "编辑框2", "编辑框3", "编辑框4", "编辑框5"})
    EXPECT_EQ(text(*empty, name), "") << name;
  EXPECT_EQ(empty->shown_member_id(), "");
  for (const char* name : {"编辑框6", "编辑框7", "编辑框8", "编辑框9"})
    EXPECT_EQ(text(*empty, name), "```") << name;
  EXPECT_FALSE(find<QPushButton>(*empty, "按钮3")->isEnabled());
}

TEST_F(MemberServiceWindowTest, FindsByCardPhoneOrIdNumberAndThenShowsTheCard) {
  add_member("8001", "王芳", "50", "7", "13900000001", "110101");
  add_member("8002", "李四", "60", "8", "13900000001", "110102");
  add_member("8003", "百分", "70", "9", "139%", "1_0");
  add_member("VIP8004", "大写", "80", "1", "", "11010X");
  auto w = open();
  struct Case {
    const char* mode;
    const char* text;
    const char* card_shown;  // the member shown afterwards
  };
  const Case cases[] = {
      {"会员卡", "8002", "8002"},
      {"手机号", "13900000001", "8001"},  // shared phone: the first registered
      {"身份证", "110102", "8002"},
      {"手机号", "139%", "8003"},
      {"会员卡", "%", "8003"},    // finds nothing: the member shown stays
      {"会员卡", "9999", "8003"},
      {"身份证", "1%0", "8003"},
      // Letters match in either case, as every other look-up does.
      {"会员卡", "vip8004", "VIP8004"},
      {"会员卡", "8003", "8003"},
      {"身份证", "11010x", "VIP8004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.text);
    look_up(*w, c.mode, c.text);
    EXPECT_EQ(text(*w, "编辑框2"), c.card_shown);
    EXPECT_EQ(text(*w, "编辑框1"), c.card_shown);
    EXPECT_EQ(find<QComboBox>(*w, "组合框1")->currentText().toStdString(), "会员卡");
  }
  // Nobody found is no failure: nothing to tell.
  EXPECT_TRUE(tsv.messages.shown.empty());
}

// The mode list's entries keep the look-up they choose: captions worded
// otherwise still find by phone and by ID-card number.
TEST_F(MemberServiceWindowTest, TheModeFoundByItsEntryNotByItsCaption) {
  add_member("8001", "王芳", "50", "7", "13900000001", "110101");
  add_member("8002", "李四", "60", "8", "13900000002", "110102");
  auto w = open();
  auto* modes = find<QComboBox>(*w, "组合框1");
  for (int i = 0; i < modes->count(); ++i) modes->setItemText(i, QString("方式%1").arg(i + 1));
  struct Case {
    int mode;
    const char* text;
    const char* card_shown;
  };
  const Case kCases[] = {{1, "13900000002", "8002"}, {2, "110101", "8001"}, {0, "8002", "8002"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    modes->setCurrentIndex(c.mode);
    box(*w, "编辑框1")->set_text(c.text);
    click(*w, "图形按钮15");
    EXPECT_EQ(text(*w, "编辑框2"), c.card_shown);
  }
}

TEST_F(MemberServiceWindowTest, HoldsTheMemberItShowsAsRead) {
  const std::string id = add_member("8001", "王芳", "50.50", "7.0", "139", "110101");
  add_member("", "无卡", "1", "1", "13900000009");
  auto w = open();
  look_up(*w, "会员卡", "8001");
  type_recharge(*w, "100", "0.00");
  ShownMember shown = w->shown();
  EXPECT_EQ(shown.member.id, id);
  EXPECT_EQ(shown.member.card, "8001");
  EXPECT_EQ(shown.member.name, "王芳");
  EXPECT_EQ(shown.member.member_class, "金卡");
  EXPECT_EQ(shown.member.balance, "50.50");  // as stored, not as a number re-written
  EXPECT_EQ(shown.member.points, "7.0");
  EXPECT_EQ(shown.member.phone, "139");
  EXPECT_EQ(shown.recharge, "100");
  EXPECT_EQ(shown.bonus, "0.00");
  EXPECT_EQ(shown.document, find<QLabel>(*w, "标签1")->text().toStdString());

  look_up(*w, "手机号", "nobody");  // found nobody: the member held stays
  EXPECT_EQ(w->shown().member.id, id);
  // A member without a card number is shown but is no member to act on.
  look_up(*w, "手机号", "13900000009");
  EXPECT_EQ(text(*w, "编辑框6"), "无卡");
  EXPECT_EQ(w->shown().member.id, "");
  EXPECT_FALSE(find<QPushButton>(*w, "按钮3")->isEnabled());
  click(*w, "图形按钮18");
  EXPECT_EQ(toast.last_text(), "没有获取到会员信息！");
  look_up(*w, "会员卡", "8001");
  click(*w, "图形按钮16");
  shown = w->shown();
  EXPECT_EQ(shown.member.id, "");
  EXPECT_EQ(shown.member.name, "");
  EXPECT_EQ(text(*w, "编辑框6"), "");
}

TEST_F(MemberServiceWindowTest, RechargesTheStoredBalanceAndLogsIt) {
  struct Case {
    const char* balance;
    const char* amount;
    const char* bonus;
    int answer;
    const char* toast;
    const char* stored;      // ye6 afterwards
    const char* logged;      // je9|ye9|s9|bz9, "" for no log row
  };
  const Case cases[] = {
      {"50", "100", "20", answer::kYes, "余额充值成功！", "170",
       "100|170|20|操作事件：会员充值（现金）"},
      {"0", "0.1", "0.2", answer::kYes, "余额充值成功！", "0.3", "0.1|0.3|0.2|操作事件：会员充值（现金）"},
      {"50", "-50", "0.00", answer::kYes, "余额充值成功！", "0", "-50|0|0.00|操作事件：会员充值（现金）"},
      {"50", "100", "", answer::kYes, "余额充值成功！", "150", "100|150||操作事件：会员充值（现金）"},
      {"50", "１００", "0", answer::kYes, "余额充值成功！", "150", "１００|150|0|操作事件：会员充值（现金）"},
      {"50", "", "20", answer::kYes, "请输入要充值的金额！", "50", ""},
      {"50", "abc", "0.00", answer::kYes, "请输入要充值的金额！", "50", ""},
      {"50", "12abc", "0.00", answer::kYes, "请输入要充值的金额！", "50", ""},
      {"50", "100", "abc", answer::kYes, "赠送金额必须是数字！", "50", ""},  // names the bonus box
      {"50", "100", "5元", answer::kYes, "赠送金额必须是数字！", "50", ""},
      {"50", "100", "20", answer::kNo, "", "50", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.amount) + " + " + c.bonus);
    tdb.exec("delete from xzhy");
    tdb.exec("delete from hygl");
    const std::string id = add_member("8001", "王芳", c.balance, "7");
    till.card = "8001";
    auto w = open();
    type_recharge(*w, c.amount, c.bonus);
    tsv.messages.shown.clear();
    if (c.answer != answer::kYes) tsv.messages.script({c.answer});  // Yes unless scripted
    const std::string toast_before = "<none>";
    toast.show(toast_before);
    click(*w, "图形按钮20");
    EXPECT_EQ(balance(id), c.stored);
    EXPECT_EQ(tdb.scalar("select concat_ws('|',je9,ye9,s9,bz9) from hygl"), c.logged);
    if (*c.toast) {
      EXPECT_EQ(toast.last_text(), c.toast);
    } else {
      EXPECT_EQ(toast.last_text(), toast_before);
    }
    const std::string expected_toast = c.toast;
    const bool asked =
        expected_toast.empty() || expected_toast.find("余额充值") != std::string::npos;
    if (expected_toast == "赠送金额必须是数字！") {
      EXPECT_EQ(w->focusWidget(), box(*w, "编辑框12"));
    }
    ASSERT_EQ(tsv.messages.shown.size(), asked ? 1u : 0u);
    if (asked) {
      EXPECT_EQ(tsv.messages.shown[0].text, "您确定要给会员[8001]充值吗？");
      EXPECT_EQ(tsv.messages.shown[0].title, "温馨提示：");
    }
    if (std::string(c.toast) == "余额充值成功！") {
      // The boxes show what is stored; the amounts are ready for the next one.
      EXPECT_EQ(text(*w, "编辑框3"), c.stored);
      EXPECT_EQ(text(*w, "编辑框11"), "");
      EXPECT_EQ(text(*w, "编辑框12"), "0.00");
      EXPECT_EQ(text(*w, "编辑框10"), c.stored);
    } else {
      // Refused or answered No: what was typed stays.
      EXPECT_EQ(text(*w, "编辑框11"), c.amount);
      EXPECT_EQ(text(*w, "编辑框12"), c.bonus);
    }
  }
}

TEST_F(MemberServiceWindowTest, TheLogRowNamesTheCashierTheMemberAndTheKind) {
  add_member("8001", "王芳", "50", "7");
  till.card = "8001";
  auto w = open();
  type_recharge(*w, "100", "20");
  click(*w, "图形按钮21");
  EXPECT_EQ(tdb.scalar("select concat_ws('|',syy9,sj9,hyxm9,kh9,dj9,jf9,bz9) from hygl"),
            "收银员甲|2016-08-11 06:20:30|王芳|8001|金卡|7|操作事件：会员充值（银联）");
  // The document number of the press: the time without leading zeros and
  // five random digits.
  const std::string number = tdb.scalar("select djh9 from hygl");
  EXPECT_EQ(number.rfind("201681162030", 0), 0u) << number;
  EXPECT_EQ(number.size(), 17u);
  EXPECT_EQ(find<QLabel>(*w, "标签1")->text().toStdString(), number);
}

TEST_F(MemberServiceWindowTest, TheLogRowTakesTheDocumentNumberDrawnNotTheLabelsText) {
  struct Case {
    const char* what;
    std::function<void(MemberServiceWindow&)> act;
  };
  const Case kCases[] = {
      {"recharge",
       [](MemberServiceWindow& w) {
         type_recharge(w, "100", "0");
         click(w, "图形按钮20");
       }},
      {"points change",
       [this](MemberServiceWindow& w) {
         MemberPointsWindow panel(tsv.services, w);
         panel.show();
         box(panel, "编辑框1")->set_text("5");
         click(panel, "图形按钮2");
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from hygl");
    add_member("8001", "王芳", "50", "7");
    till.card = "8001";
    auto w = open();
    // Whatever writes into the label while the cashier is asked.
    tsv.messages.on_ask = [&w](const auto&) { find<QLabel>(*w, "标签1")->setText("改写的单据号"); };
    c.act(*w);
    tsv.messages.on_ask = nullptr;
    const std::string number = tdb.scalar("select djh9 from hygl");
    EXPECT_EQ(number.rfind("201681162030", 0), 0u) << number;
    EXPECT_EQ(number.size(), 17u);
    EXPECT_EQ(w->shown().document, number);
  }
}

TEST_F(MemberServiceWindowTest, RechargesTheMemberShownNotTheTextTypedSince) {
  add_member("8001", "王芳", "50", "7");
  const std::string other = add_member("8002", "李四", "60", "8");
  const std::string shown = add_member("8001", "王芳二", "10", "1", "13900000009");
  auto w = open();
  look_up(*w, "手机号", "13900000009");  // the second member of card 8001
  box(*w, "编辑框1")->set_text("8002");   // typed, not looked up
  type_recharge(*w, "5", "0");
  click(*w, "图形按钮20");
  EXPECT_EQ(balance(shown), "15");
  EXPECT_EQ(balance(other), "60");
  EXPECT_EQ(tdb.scalar("select kh9 from hygl"), "8001");
  // Refreshed by row id: still the member recharged, not the first of the card.
  EXPECT_EQ(text(*w, "编辑框6"), "王芳二");
  EXPECT_EQ(text(*w, "编辑框3"), "15");
}

TEST_F(MemberServiceWindowTest, ARechargeKeepsWhatAnotherTillStoredMeanwhile) {
  const std::string id = add_member("8001", "王芳", "50", "7");
  till.card = "8001";
  auto w = open();
  ASSERT_EQ(text(*w, "编辑框3"), "50");
  DbHandle other_till = tdb.connect_store();
  ASSERT_TRUE(db_execute(other_till, "update xzhy set ye6='20' where xzhyid6=" + id));
  type_recharge(*w, "100", "0");
  click(*w, "图形按钮20");
  EXPECT_EQ(balance(id), "120");
  EXPECT_EQ(tdb.scalar("select ye9 from hygl"), "120");
  EXPECT_EQ(text(*w, "编辑框3"), "120");
}

TEST_F(MemberServiceWindowTest, AFailedRechargeStoresNothing) {
  struct Case {
    const char* what;
    const char* before;  // statement run after the look-up
    const char* after;
  };
  const Case cases[] = {
      {"member deleted elsewhere", "delete from xzhy", ""},
      {"log cannot be written", "rename table hygl to hygl_away", "rename table hygl_away to hygl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from xzhy");
    const std::string id = add_member("8001", "王芳", "50", "7");
    till.card = "8001";
    auto w = open();
    tdb.exec(c.before);
    type_recharge(*w, "100", "20");
    click(*w, "图形按钮20");
    if (*c.after) tdb.exec(c.after);
    EXPECT_EQ(toast.last_text(), "余额充值失败！");
    EXPECT_EQ(log_rows(), "0");
    EXPECT_EQ(tdb.scalar("select ye6 from xzhy where xzhyid6=" + id), *c.after ? "50" : "");
    EXPECT_EQ(text(*w, "编辑框3"), "50");  // the boxes stay as they were
    EXPECT_EQ(text(*w, "编辑框11"), "");
    EXPECT_EQ(text(*w, "编辑框12"), "0.00");
  }
}

TEST_F(MemberServiceWindowTest, ARechargeWhoseOutcomeIsUnknownIsStoredOnceWhenPressedAgain) {
  const std::string id = add_member("8001", "王芳", "50", "7");
  till.card = "8001";
  auto w = open();
  tsv.databases.store_db.replace(tdb.connect_store_whose_account_goes());
  type_recharge(*w, "100", "20");
  tsv.messages.shown.clear();
  tsv.databases.store_db.get()->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
  click(*w, "图形按钮20");
  ASSERT_EQ(tsv.messages.shown.size(), 2u);  // the question, then the warning
  EXPECT_NE(tsv.messages.shown[1].text.find("无法确认余额充值是否成功"), std::string::npos);
  EXPECT_EQ(balance(id), "170");  // stored after all
  EXPECT_EQ(text(*w, "编辑框11"), "100");  // kept for the second press
  const std::string document = tdb.scalar("select djh9 from hygl");

  // A minute on, with the connection back: pressed again, stored once.
  tsv.clock.set({2016, 9, 1, 8, 6, 0});
  tsv.databases.store_db.replace(tdb.connect_store());
  click(*w, "图形按钮20");
  EXPECT_EQ(tsv.toast.last_text(), "余额充值成功！");
  EXPECT_EQ(balance(id), "170");
  EXPECT_EQ(log_rows(), "1");
  EXPECT_EQ(text(*w, "编辑框3"), "170");
  EXPECT_EQ(text(*w, "编辑框11"), "");

  // The next recharge is one of its own.
  type_recharge(*w, "100", "20");
  click(*w, "图形按钮20");
  EXPECT_EQ(balance(id), "290");
  EXPECT_EQ(log_rows(), "2");
  EXPECT_EQ(tdb.scalar("select count(distinct djh9) from hygl"), "2");
  EXPECT_EQ(tdb.scalar("select count(*) from hygl where djh9=" + sql_text(document)), "1");
}

TEST_F(MemberServiceWindowTest, ADoubleClickRechargesOnce) {
  const std::string id = add_member("8001", "王芳", "50", "7");
  till.card = "8001";
  auto w = open();
  auto* cash = find<QPushButton>(*w, "图形按钮20");

  // The events of a double click: a click, then the second press (as a
  // double-click event) and its release.
  type_recharge(*w, "100", "0");
  QTest::mouseClick(cash, Qt::LeftButton);
  QTest::mouseDClick(cash, Qt::LeftButton);
  QTest::mouseRelease(cash, Qt::LeftButton);
  EXPECT_EQ(balance(id), "150");
  EXPECT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_EQ(toast.last_text(), "请输入要充值的金额！");  // the second click found no amount

  // A click that reaches the window while the question is up.
  type_recharge(*w, "100", "0");
  int nested = 0;
  tsv.messages.on_ask = [&](const auto&) {
    ++nested;
    cash->click();
  };
  cash->click();
  tsv.messages.on_ask = nullptr;
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(balance(id), "250");
  EXPECT_EQ(log_rows(), "2");
}

TEST_F(MemberServiceWindowTest, EveryMemberActionNeedsAMemberShown) {
  add_member("8001", "王芳", "50", "7");
  std::vector<std::string> requested;
  tsv.windows.on_request = [&](const std::string& name) { requested.push_back(name); };
  ShopSettings(tdb.run_dir()).set_ticket_printing("真");
  ShopSettings(tdb.run_dir()).set_ticket_printer("TicketPrinter");
  till.card = "8001";
  auto w = open();
  click(*w, "图形按钮16");  // clear: no member is shown any more
  EXPECT_EQ(text(*w, "编辑框2"), "");
  EXPECT_FALSE(find<QPushButton>(*w, "按钮3")->isEnabled());
  for (const char* button :
       {"图形按钮17", "图形按钮18", "图形按钮19", "图形按钮20", "图形按钮21", "图形按钮22"}) {
    SCOPED_TRACE(button);
    toast.show("<none>");
    type_recharge(*w, "100", "0");
    click(*w, button);
    EXPECT_EQ(toast.last_text(), "没有获取到会员信息！");
  }
  EXPECT_TRUE(requested.empty());
  EXPECT_TRUE(tsv.messages.shown.empty());
  EXPECT_TRUE(tsv.printer.jobs.empty());
  EXPECT_EQ(log_rows(), "0");

  // With a member: history and points open by name, from this window.
  look_up(*w, "会员卡", "8001");
  click(*w, "图形按钮17");
  click(*w, "图形按钮19");
  EXPECT_EQ(requested, (std::vector<std::string>{std::string(people_names::kMemberPurchasesWindow),
                                                  std::string(people_names::kMemberPointsWindow)}));
  box(*w, "编辑框11")->clear();
  box(*w, "编辑框12")->setFocus();
  click(*w, "图形按钮18");
  EXPECT_EQ(w->focusWidget(), box(*w, "编辑框11"));
}

TEST_F(MemberServiceWindowTest, TheKeypadTypesIntoTheFocusedBox) {
  add_member("8001", "王芳", "50", "7");
  till.card = "8001";
  auto w = open();
  box(*w, "编辑框11")->setFocus();
  for (const char* key : {"图形按钮1", "图形按钮13", "图形按钮14", "图形按钮5", "图形按钮10", "图形按钮12"})
    click(*w, key);
  EXPECT_EQ(text(*w, "编辑框11"), "100.0");
  EXPECT_EQ(text(*w, "编辑框10"), "150");
}

TEST_F(MemberServiceWindowTest, HandsTheShownMemberToTheTillOnEveryClose) {
  const std::string first = add_member("8001", "王芳", "50", "7");
  const std::string second = add_member("8002", "李四", "60", "8", "13900000002");
  using Handed = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::function<void(MemberServiceWindow&)> steps;
    Handed handed;
  };
  const Case cases[] = {
      {"close box", [](MemberServiceWindow& w) { w.close(); }, {{"8001", first}}},
      {"use at the till",
       [](MemberServiceWindow& w) {
         look_up(w, "手机号", "13900000002");
         click(w, "图形按钮11");
       },
       {{"8002", second}}},
      {"typed after the look-up",
       [](MemberServiceWindow& w) {
         box(w, "编辑框1")->set_text("8002");
         w.close();
       },
       {{"8001", first}}},
      {"cleared", [](MemberServiceWindow& w) {
         click(w, "图形按钮16");
         w.close();
       },
       {{"", ""}}},
      {"escape", [](MemberServiceWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
       {{"8001", first}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    till.card = "8001";
    till.handed.clear();
    auto w = open();
    EXPECT_TRUE(till.handed.empty());
    c.steps(*w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(till.handed, c.handed);
  }
}

TEST_F(MemberServiceWindowTest, TheTillGetsTheMemberShownNotTheFirstOfTheirCard) {
  add_member("8001", "王芳", "50", "7", "13900000001");
  const std::string second = add_member("8001", "王芳二", "60", "8", "13900000002");
  CashierWindow cashier(tsv.services);
  {
    auto w = open(&cashier);
    look_up(*w, "手机号", "13900000002");
    ASSERT_EQ(text(*w, "编辑框6"), "王芳二");
    click(*w, "图形按钮11");
  }
  EXPECT_EQ(cashier.sale().member_id(), second);
  EXPECT_EQ(cashier.sale().member()->name, "王芳二");
  EXPECT_EQ(cashier.sale().member()->balance, "60");
  // Opened again from the till: the member of the sale, and still them after.
  auto w = open(&cashier);
  EXPECT_EQ(text(*w, "编辑框6"), "王芳二");
  EXPECT_EQ(w->shown_member_id(), second);
  w->close();
  EXPECT_EQ(cashier.sale().member_id(), second);
  EXPECT_EQ(cashier.sale().member()->name, "王芳二");
  EXPECT_TRUE(tsv.messages.shown.empty());
}

// The window's store connection can be swapped for one whose server went
// away: the database can no longer be reached.
class MemberWindowOfflineTest : public MemberServiceWindowTest {
 protected:
  void SetUp() override {
    MemberServiceWindowTest::SetUp();
    first = add_member("8001", "王芳", "50", "7", "13900000001", "110101");
    second = add_member("8002", "李四", "60", "8", "13900000002", "110102");
    gone = connection_whose_server_is_gone(tdb.store_name());
    ASSERT_TRUE(gone);
    tsv.messages.on_ask = [this](const ScriptedMessageBox::Shown&) {
      bool up = false;
      for (QWidget* w : QApplication::topLevelWidgets())
        up = up || (qobject_cast<MemberServiceWindow*>(w) && w->isVisible());
      window_up_when_told.push_back(up);
    };
  }
  void go_away() { tsv.databases.store_db.replace(gone); }
  void come_back() { tsv.databases.store_db.replace(tdb.connect_store()); }
  // The one warning a look-up the database did not answer gives, over the
  // window (once it is up when the look-up ran as it opened).
  void expect_told_unreachable() {
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    EXPECT_EQ(window_up_when_told, std::vector<bool>{true});
    window_up_when_told.clear();
    const DbHandle db = tsv.databases.store_db.get();
    EXPECT_NE(db_last_error(db), 0u);
    EXPECT_EQ(tsv.messages.shown[0].text,
              "无法查询会员，请稍后重试：" + db_failure_text(db_last_error(db)));
    EXPECT_EQ(tsv.messages.shown[0].title, kNoticeTitle);
    EXPECT_EQ(tsv.messages.shown[0].icon, Icon::Warning);
    tsv.messages.shown.clear();
  }

  DbHandle gone;  // a connection whose server went away
  std::string first;
  std::string second;
  std::vector<bool> window_up_when_told;  // for each box, whether the window was up
};

// A search the database did not answer is not "nobody found": the cashier
// is told, and what was typed and the member shown stay.
TEST_F(MemberWindowOfflineTest, ALookUpTheDatabaseDidNotAnswerIsToldAndKeepsWhatIsShown) {
  auto w = open();
  look_up(*w, "会员卡", "8001");
  ASSERT_EQ(w->shown_member_id(), first);
  go_away();
  struct Case {
    const char* mode;
    const char* typed;
  };
  const Case kCases[] = {{"会员卡", "8002"}, {"手机号", "13900000002"}, {"身份证", "110102"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.typed);
    look_up(*w, c.mode, c.typed);
    expect_told_unreachable();
    EXPECT_EQ(text(*w, "编辑框1"), c.typed);
    EXPECT_EQ(box(*w, "编辑框1")->selectedText().toStdString(), c.typed);
    EXPECT_EQ(find<QComboBox>(*w, "组合框1")->currentText().toStdString(), c.mode);
    EXPECT_EQ(text(*w, "编辑框2"), "8001");
    EXPECT_EQ(text(*w, "编辑框6"), "王芳");
    EXPECT_EQ(w->shown_member_id(), first);
  }
  // Reading the member shown again (after a recharge, or from the points
  // panel) keeps what is shown as well.
  box(*w, "编辑框1")->set_text("8002");
  w->refresh_shown_member();
  expect_told_unreachable();
  EXPECT_EQ(text(*w, "编辑框1"), "8002");
  EXPECT_EQ(text(*w, "编辑框3"), "50");
  EXPECT_EQ(w->shown_member_id(), first);
  w->close();
  EXPECT_EQ(till.handed, (std::vector<std::pair<std::string, std::string>>{{"8001", first}}));
}

// Opened with the sale's member while the database cannot be reached, the
// window shows nobody; closing it must not hand that "nobody" to the sale,
// unless the cashier has since found a member or cleared the boxes.
TEST_F(MemberWindowOfflineTest, ASaleWhoseMemberCouldNotBeReadKeepsThemOnClosing) {
  using Handed = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::function<void(MemberServiceWindow&)> steps;
    std::function<Handed()> handed;
  };
  const Case kCases[] = {
      {"close box", [](MemberServiceWindow& w) { w.close(); }, [] { return Handed{}; }},
      {"use at the till", [](MemberServiceWindow& w) { click(w, "图形按钮11"); },
       [] { return Handed{}; }},
      {"searched again while unreachable",
       [this](MemberServiceWindow& w) {
         look_up(w, "会员卡", "8002");
         expect_told_unreachable();
         w.close();
       },
       [] { return Handed{}; }},
      {"another member found once it answers",
       [this](MemberServiceWindow& w) {
         come_back();
         look_up(w, "手机号", "13900000002");
         w.close();
       },
       [this] { return Handed{{"8002", second}}; }},
      {"nobody found once it answers",
       [this](MemberServiceWindow& w) {
         come_back();
         look_up(w, "手机号", "13999999999");
         w.close();
       },
       [] { return Handed{}; }},
      {"cleared on purpose",
       [](MemberServiceWindow& w) {
         click(w, "图形按钮16");
         w.close();
       },
       [] { return Handed{{"", ""}}; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    till.card = "8001";
    till.id = first;
    till.handed.clear();
    tsv.messages.shown.clear();
    window_up_when_told.clear();
    go_away();
    auto w = open();
    expect_told_unreachable();
    EXPECT_EQ(text(*w, "编辑框1"), "8001");
    EXPECT_EQ(text(*w, "编辑框2"), "");
    EXPECT_EQ(w->shown_member_id(), "");
    c.steps(*w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(till.handed, c.handed());
    EXPECT_TRUE(tsv.messages.shown.empty());
  }
}

// The same at the real till: the sale keeps its member, priced as before,
// and the cashier hears of the failure once.
TEST_F(MemberWindowOfflineTest, TheTillKeepsTheSalesMemberTheWindowCouldNotRead) {
  CashierWindow cashier(tsv.services);
  cashier.hand_over_member("8001", first);
  ASSERT_EQ(cashier.sale().member_id(), first);
  go_away();
  auto w = open(&cashier);
  expect_told_unreachable();
  w->close();
  EXPECT_TRUE(cashier.sale().member_loaded());
  EXPECT_EQ(cashier.sale().member_id(), first);
  EXPECT_EQ(cashier.sale().member_card(), "8001");
  EXPECT_EQ(cashier.sale().member()->name, "王芳");
  EXPECT_EQ(cashier.findChild<QLabel*>("透明标签5")->text().toStdString(), "王芳");
  EXPECT_TRUE(tsv.messages.shown.empty());
}

// With the program's own box and modal loop, and no window manager (as at
// a kiosk till): the warning comes over the window once it is up, and the
// window has the keyboard once the warning is closed, although the box
// gives it back to the window that was active when it came (the till).
TEST_F(MemberWindowOfflineTest, TheWindowHasTheKeyboardOnceItsWarningIsClosed) {
  QtMessageBox real_messages;
  Services program{tsv.session,   tsv.databases, real_messages, tsv.opener, tsv.windows,
                   tsv.printer,   tsv.clock,     tsv.processes, tsv.sound,  tsv.http,
                   tsv.network,   tsv.files,     tsv.status,    tsv.toast,  tsv.please_wait,
                   tsv.keyboard,  tsv.speech};
  QWidget cashier;
  cashier.show();
  cashier.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&cashier));
  till.card = "8001";
  till.id = first;
  go_away();
  std::unique_ptr<MemberServiceWindow> w;
  bool up_when_told = false;
  bool told = false;
  int waited = 0;
  bool active_after = false;
  // Closes the box with Enter once it shows, then waits (a second at most)
  // for the window to have the keyboard and closes it.
  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
        told = true;
        up_when_told = w && w->isVisible();
        QTest::keyClick(box, Qt::Key_Return);
        return;
      }
    if (!told || !w) return;
    active_after = w->isActiveWindow();
    if (active_after || ++waited == 50) w->reject();
  });
  driver.start();
  w = std::make_unique<MemberServiceWindow>(program, &till, &cashier);
  exec_and_return_focus(*w);
  EXPECT_TRUE(told);
  EXPECT_TRUE(up_when_told);
  EXPECT_TRUE(active_after);
  EXPECT_EQ(text(*w, "编辑框1"), "8001");
}

TEST_F(MemberServiceWindowTest, OpensFromTheRegistryAndHandsOverToTheTillItCameFrom) {
  const std::string id = add_member("8001", "王芳", "50", "7");
  register_member_windows(tsv.windows, tsv.services);
  for (std::string_view name : {people_names::kMemberServiceWindow, people_names::kNewMemberWindow,
                                people_names::kMemberClassWindow}) {
    EXPECT_TRUE(tsv.windows.has(name)) << name;
  }
  till.card = "8001";
  tsv.opener.on_open = [](QDialog& d) { d.close(); };
  EXPECT_TRUE(tsv.windows.open(people_names::kMemberServiceWindow, &till));
  EXPECT_EQ(tsv.opener.opened, std::vector<std::string>{"MemberServiceWindow"});
  EXPECT_EQ(till.handed, (std::vector<std::pair<std::string, std::string>>{{"8001", id}}));
  // Opened from elsewhere: nobody to hand the member to.
  QWidget elsewhere;
  EXPECT_TRUE(tsv.windows.open(people_names::kMemberServiceWindow, &elsewhere));
  EXPECT_TRUE(tsv.windows.open(people_names::kMemberServiceWindow, nullptr));
}

// What a scanner reads from a QR picture. The ticket's paper is the quiet
// zone around it; the picture itself has none.
std::string decode(const QImage& symbol) {
  QTemporaryDir dir;
  const QImage big = symbol.convertToFormat(QImage::Format_RGB32)
                         .scaled(symbol.width() * 2, symbol.height() * 2);
  QImage padded(big.width() + 80, big.height() + 80, QImage::Format_RGB32);
  padded.fill(Qt::white);
  QPainter(&padded).drawImage(40, 40, big);
  const QString file = dir.filePath("card.png");
  if (!padded.save(file, "PNG")) return "<not saved>";
  QProcess zbar;
  zbar.start("zbarimg", {"-q", "--raw", "--nodbus", "-Sbinary", file});
  if (!zbar.waitForFinished(20000)) return "<zbarimg did not finish>";
  return zbar.readAllStandardOutput().toStdString();
}

TEST_F(MemberServiceWindowTest, PrintsTheTemporaryMemberCardOnTheTicketPrinter) {
  add_member("VIP8001", "王芳", "50", "7");
  ShopSettings(tdb.run_dir()).set_ticket_printer("TicketPrinter");
  ShopSettings(tdb.run_dir()).set_custom_content(1, "谢谢惠顾");
  ShopSettings(tdb.run_dir()).set_custom_content(2, "");
  ShopSettings(tdb.run_dir()).set_custom_content(3, "欢迎再来");
  ShopSettings(tdb.run_dir()).set_service_phone("400-800");
  ShopSettings(tdb.run_dir()).set_joining_hotline("010-123");
  till.card = "VIP8001";
  auto w = open();

  struct Case {
    const char* printing;
    int answer;
    bool printed;
  };
  const Case cases[] = {
      {"真", answer::kNo, false},
      {"假", answer::kYes, false},
      {"真", answer::kYes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printing) + std::to_string(c.answer));
    ShopSettings(tdb.run_dir()).set_ticket_printing(c.printing);
    tsv.messages.shown.clear();
    tsv.messages.script({c.answer});
    click(*w, "图形按钮22");
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    EXPECT_EQ(tsv.messages.shown[0].text, "是否打印临时会员卡？");
    EXPECT_EQ(tsv.messages.shown[0].title, "温馨提示：");
    EXPECT_EQ(tsv.printer.jobs.size(), c.printed ? 1u : 0u);
  }
  ASSERT_EQ(tsv.printer.jobs.size(), 1u);
  const auto& job = tsv.printer.jobs[0];
  EXPECT_EQ(job.printer, "TicketPrinter");
  EXPECT_FALSE(job.request.show_dialog);
  EXPECT_EQ(job.request.paper_kind, kPaperA4);
  EXPECT_TRUE(job.finished);
  const std::vector<std::string> expected = {
      " ", "   ", "   ", "   ", "   ", "   ", "   ", "   ", "   ", "   ",
      "   好邻居-临时会员卡", " ", "   ", "收银员：收银员甲", "时间：2016年8月11日6时20分30秒",
      "谢谢惠顾", "欢迎再来", "客服电话：400-800", "加盟热线：010-123", std::string(17, ' ')};
  EXPECT_EQ(job.texts(), expected);  // the empty custom line moves down without text
  const auto pictures = job.pictures();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].x, 95);
  EXPECT_EQ(pictures[0].y, 1);
  EXPECT_EQ(pictures[0].width, 238);
  EXPECT_EQ(pictures[0].height, 238);
  EXPECT_EQ(decode(pictures[0].picture), "VIP8001");
  // The card number is printed only inside the picture.
  for (const std::string& line : job.texts()) EXPECT_EQ(line.find("VIP8001"), std::string::npos);
}

TEST_F(MemberServiceWindowTest, AnAmountTheStoredBalanceCannotHoldIsRefused) {
  struct Case {
    const char* balance;
    const char* amount;
    const char* bonus;
    bool asked;
    const char* toast;
  };
  const Case cases[] = {
      // Counted as 1e20, it would store 100000000000000000000 and lose the -50.
      {"-50", "99999999999999999999", "0", false, "充值金额的有效数字超过13位，无法准确保存！"},
      {"50", "100", "0.12345678901234", false, "赠送金额的有效数字超过13位，无法准确保存！"},
      {"1000000000000", "0.0001", "0", true, "充值后的余额超出可准确保存的位数，余额没有改动！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.amount) + " + " + c.bonus);
    tdb.exec("delete from xzhy");
    const std::string id = add_member("8001", "王芳", c.balance, "7");
    till.card = "8001";
    auto w = open();
    type_recharge(*w, c.amount, c.bonus);
    tsv.messages.shown.clear();
    click(*w, "图形按钮20");
    EXPECT_EQ(tsv.toast.last_text(), c.toast);
    EXPECT_EQ(tsv.messages.shown.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(balance(id), c.balance);
    EXPECT_EQ(tdb.scalar("select count(*) from hygl"), "0");
    EXPECT_EQ(text(*w, "编辑框11"), c.amount);
  }
}

}  // namespace
}  // namespace kasvel
