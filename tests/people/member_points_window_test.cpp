/*
 * Tests for the points panel built on a member service window. Each test first makes the service
 * window show a member, then builds the panel on it, types a value and presses one of its buttons.
 * The checks cover the stored points (jf6 in xzhy), the one log row in hygl, the cashier's
 * question, the toast, and what the service window shows afterwards.
 */
#include "member_points_window.h"
#include "member_service_window.h"
#include "member_window_fixture.h"
#include "member_windows.h"
#include "people_window_names.h"

#include <QLabel>

#include <memory>

namespace kasvel {
namespace {

using namespace test;

class MemberPointsWindowTest : public MemberWindowFixture {
 protected:
  // The service window showing the member of this card, as the cashier
  // finds them.
  std::unique_ptr<MemberServiceWindow> service(const std::string& card) {
    // Opened without a till, so closing it hands the member to nobody.
    auto w = std::make_unique<MemberServiceWindow>(tsv.services, nullptr);
    w->show();
    // Typing the card and pressing the look-up button makes the window show that member before any
    // panel is built on it.
    box(*w, "编辑框1")->set_text(card);
    click(*w, "图形按钮15");
    return w;
  }
  // The panel is built on the service window passed in, and every test keeps that window alive
  // while the panel is in use.
  std::unique_ptr<MemberPointsWindow> panel(MemberServiceWindow& shown) {
    auto w = std::make_unique<MemberPointsWindow>(tsv.services, shown);
    w->show();
    return w;
  }
  // The document number shown in label 标签1, which the log row's djh9 and the ticket are compared
  // against.
  static std::string document(const MemberServiceWindow& w) {
    return find<QLabel>(w, "标签1")->text().toStdString();
  }
  std::string points(const std::string& id) {
    return tdb.scalar("select jf6 from xzhy where xzhyid6=" + id);
  }
  std::string log_rows() { return tdb.scalar("select count(*) from hygl"); }
};

TEST_F(MemberPointsWindowTest, AddsAndDeductsThroughTheAccountWithItsLogRow) {
  // stored is jf6 before the press, after is jf6 expected afterwards, and event is the expected
  // bz9; deduct picks the wording of the question and the toast.
  struct Case {
    const char* what;
    const char* stored;  // jf6 before
    const char* button;
    const char* value;
    const char* after;
    const char* event;
    bool deduct;
  };
  // Two buttons deduct (图形按钮2, 按钮1) and two add (图形按钮1, 按钮2). For example, 100 - 30 = 70, 7 + 0.5
  // = 7.5, and 10 - 30 = -20.
  const Case cases[] = {
      {"deduct", "100", "图形按钮2", "30", "70", "操作事件：会员积分（扣除） -30", true},
      {"add", "100", "图形按钮1", "25", "125", "操作事件：会员积分（增加） +25", false},
      {"plain add button", "7", "按钮2", "0.5", "7.5", "操作事件：会员积分（增加） +0.5", false},
      // No range check: more than the member has leaves a negative count.
      {"over-deduction", "10", "按钮1", "30", "-20", "操作事件：会员积分（扣除） -30", true},
      // Typed as typed in the log, counted as its number.
      {"blanks around", "100", "图形按钮2", " 5 ", "95", "操作事件：会员积分（扣除） - 5 ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptying both tables lets log_rows expect exactly 1 and lets the concat below read a single
    // row.
    tdb.exec("delete from xzhy");
    tdb.exec("delete from hygl");
    const std::string id = add_member("8001", "王芳", "50", c.stored);
    auto shown = service("8001");
    // The bonus box is set to 0.00 so that the log's s9 field reads 0.00.
    box(*shown, "编辑框12")->set_text("0.00");
    auto w = panel(*shown);
    box(*w, "编辑框1")->set_text(c.value);
    // Cleared so that the size check below counts only this press's question.
    tsv.messages.shown.clear();
    click(*w, c.button);
    EXPECT_EQ(points(id), c.after);
    // A points change leaves the balance as it was.
    EXPECT_EQ(tdb.scalar("select ye6 from xzhy where xzhyid6=" + id), "50");
    ASSERT_EQ(log_rows(), "1");
    // Fields in order: cashier, document, time, name, card, class, an empty je9, balance 50, bonus
    // 0.00, points before the change, event. For the first case that gives 金卡||50|0.00|100|…-30.
    EXPECT_EQ(tdb.scalar("select concat_ws('|', syy9, djh9, sj9, hyxm9, kh9, dj9, je9, ye9, s9, "
                         "jf9, bz9) from hygl"),
              "收银员甲|" + document(*shown) + "|2016年8月11日6时20分30秒|王芳|8001|金卡||50|0.00|" +
                  c.stored + "|" + c.event);
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    EXPECT_EQ(tsv.messages.shown[0].text,
              std::string("您确定要给会员[8001]") + (c.deduct ? "扣除积分吗？" : "增加积分吗？"));
    EXPECT_EQ(tsv.messages.shown[0].title, "温馨提示：");
    EXPECT_EQ(tsv.toast.last_text(), c.deduct ? "积分扣除成功！" : "积分增加成功！");
    // The service window shows the new count; the panel has closed.
    EXPECT_EQ(text(*shown, "编辑框4"), c.after);
    EXPECT_FALSE(w->isVisible());
  }
}

TEST_F(MemberPointsWindowTest, RefusesWhatIsNoNumberAndWhatTheCashierDidNotConfirm) {
  const std::string id = add_member("8001", "王芳", "50", "100");
  // Printing is on, so the No case at the end shows that refusing the question prints nothing even
  // where printing is allowed.
  tsv.services.settings().set_ticket_printing("真");
  auto shown = service("8001");
  auto w = panel(*shown);
  for (const char* value : {"", "abc", "12abc", "-"}) {
    SCOPED_TRACE(value);
    const std::string before = document(*shown);
    box(*w, "编辑框1")->set_text(value);
    click(*w, "图形按钮1");
    EXPECT_EQ(tsv.toast.last_text(), "请输入要操作的金额！");
    // A refused press still takes a new document number.
    EXPECT_NE(document(*shown), before);
  }
  EXPECT_TRUE(tsv.messages.shown.empty());
  // More digits than stored points keep: nothing asked, nothing changed.
  for (const char* value : {"99999999999999999999", "0.12345678901234"}) {
    SCOPED_TRACE(value);
    box(*w, "编辑框1")->set_text(value);
    click(*w, "图形按钮1");
    EXPECT_EQ(tsv.toast.last_text(), "积分数值的有效数字超过13位，无法准确保存！");
  }
  EXPECT_TRUE(tsv.messages.shown.empty());
  EXPECT_EQ(points(id), "100");
  EXPECT_EQ(log_rows(), "0");
  box(*w, "编辑框1")->set_text("30");
  // The next question is answered No: nothing is stored or logged, and the panel stays open.
  tsv.messages.script({answer::kNo});
  click(*w, "图形按钮2");
  EXPECT_EQ(points(id), "100");
  EXPECT_EQ(log_rows(), "0");
  EXPECT_TRUE(tsv.printer.jobs.empty());
  EXPECT_TRUE(w->isVisible());
}

// Points are counted from the stored 110, not the 100 shown: 110 - 30 = 80. The balance of 20 set
// elsewhere stays, and the log keeps the 20 and the points before the change (110).
TEST_F(MemberPointsWindowTest, KeepsABalanceChangedElsewhereAndCountsFromThePointsStoredNow) {
  const std::string id = add_member("8001", "王芳", "50", "100");
  auto shown = service("8001");
  // Another till charges the card and adds points after the window showed
  // the member.
  tdb.exec("update xzhy set ye6='20', jf6='110' where xzhyid6=" + id);
  auto w = panel(*shown);
  box(*w, "编辑框1")->set_text("30");
  click(*w, "图形按钮2");
  EXPECT_EQ(tdb.scalar("select concat(ye6, '/', jf6) from xzhy where xzhyid6=" + id), "20/80");
  EXPECT_EQ(tdb.scalar("select concat(ye9, '/', jf9) from hygl"), "20/110");
  EXPECT_EQ(text(*shown, "编辑框3"), "20");
  EXPECT_EQ(text(*shown, "编辑框4"), "80");
}

// Both members have card 8001. Looking up by phone shows the second one, so only that member
// changes: 40 + 10 = 50, and the first stays at 100.
TEST_F(MemberPointsWindowTest, ActsOnTheMemberShownWhenAnotherSharesTheCard) {
  const std::string first = add_member("8001", "王芳", "50", "100", "13900000001");
  const std::string second = add_member("8001", "王芳二", "60", "40", "13900000002");
  auto shown = std::make_unique<MemberServiceWindow>(tsv.services, nullptr);
  shown->show();
  find<QComboBox>(*shown, "组合框1")->setCurrentText("手机号");
  box(*shown, "编辑框1")->set_text("13900000002");
  click(*shown, "图形按钮15");
  ASSERT_EQ(text(*shown, "编辑框6"), "王芳二");
  auto w = panel(*shown);
  box(*w, "编辑框1")->set_text("10");
  click(*w, "图形按钮1");
  EXPECT_EQ(points(first), "100");
  EXPECT_EQ(points(second), "50");
  EXPECT_EQ(text(*shown, "编辑框6"), "王芳二");
  EXPECT_EQ(text(*shown, "编辑框4"), "50");
}

TEST_F(MemberPointsWindowTest, CannotApplyTwiceWhileTheFirstIsBeingStored) {
  const std::string id = add_member("8001", "王芳", "50", "100");
  auto shown = service("8001");
  auto w = panel(*shown);
  box(*w, "编辑框1")->set_text("30");
  // A second press while the question (and later the toast) is up.
  tsv.messages.on_ask = [&](const ScriptedMessageBox::Shown&) {
    click(*w, "图形按钮2");
    w->close();
  };
  click(*w, "图形按钮2");
  tsv.messages.on_ask = nullptr;
  EXPECT_EQ(points(id), "70");
  EXPECT_EQ(log_rows(), "1");
  EXPECT_EQ(tsv.messages.shown.size(), 1u);
}

TEST_F(MemberPointsWindowTest, PrintsTheTicketOnlyAfterAStoredChange) {
  tsv.services.settings().set_shop_name("好邻居");
  tsv.services.settings().set_joining_hotline("400-100");
  tsv.services.settings().set_ticket_printer("TicketPrinter");
  struct Case {
    const char* printing;
    bool member_gone;
    std::size_t jobs;
  };
  // If the member was deleted after the look-up, nothing prints, the failure toast shows and the
  // panel stays visible. With printing 假 there is no job. Only the last case prints.
  const Case cases[] = {{"真", true, 0}, {"假", false, 0}, {"真", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printing) + (c.member_gone ? " gone" : ""));
    tsv.services.settings().set_ticket_printing(c.printing);
    tdb.exec("delete from xzhy");
    add_member("8001", "王芳", "50", "100");
    auto shown = service("8001");
    // The member is deleted after the service window has read them, so the panel acts on a row
    // that is gone.
    if (c.member_gone) tdb.exec("delete from xzhy");
    auto w = panel(*shown);
    box(*w, "编辑框1")->set_text("30");
    click(*w, "图形按钮2");
    EXPECT_EQ(tsv.printer.jobs.size(), c.jobs);
    EXPECT_EQ(tsv.toast.last_text(),
              c.member_gone ? "积分扣除失败：会员已不存在！" : "积分扣除成功！");
    EXPECT_EQ(w->isVisible(), c.member_gone);
  }
  ASSERT_EQ(tsv.printer.jobs.size(), 1u);
  const auto& job = tsv.printer.jobs[0];
  EXPECT_EQ(job.printer, "TicketPrinter");
  // The newest log row's document number, which the ticket must print.
  const std::string doc = tdb.scalar("select djh9 from hygl order by hyglid desc limit 1");
  // The points line shows 70, the stored count after deducting 30 from 100.
  const std::vector<std::string> expected = {
      " 好邻居-会员积分(扣除)", "收银员：收银员甲", "单据号：" + doc,
      "时间：2016年8月11日6时20分30秒", "---------------------------", std::string(15, ' '),
      "会员信息：尊贵的会员 王芳", "卡号：8001 等级：金卡", "充值金额：   送：0.00",
      "卡内余额：50", "卡内积分：70", "加盟热线：400-100"};
  EXPECT_EQ(job.texts(), expected);
}

TEST_F(MemberPointsWindowTest, OpensFromTheServiceWindowOnly) {
  add_member("8001", "王芳", "50", "100");
  register_member_windows(tsv.windows, tsv.services);
  auto shown = service("8001");
  std::string caption;
  // Records the caption and closes the panel so that the click returns.
  tsv.opener.on_open = [&](QDialog& d) {
    caption = d.windowTitle().toStdString();
    d.close();
  };
  click(*shown, "图形按钮19");
  EXPECT_EQ(tsv.opener.opened, std::vector<std::string>{"MemberPointsWindow"});
  EXPECT_EQ(caption, "好邻居   会员积分操作面板");
  QWidget elsewhere;
  // The points window opens only from a service window. A plain widget or no parent is refused.
  EXPECT_FALSE(tsv.windows.open(people_names::kMemberPointsWindow, &elsewhere));
  EXPECT_FALSE(tsv.windows.open(people_names::kMemberPointsWindow, nullptr));
}

}  // namespace
}  // namespace kasvel
