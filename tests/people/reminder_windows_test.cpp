// The till's timed reminders: the dates of the sale being paid, the list of
// all reminders (one row per order), and the sheet that shows an order and
// locks or unlocks its reminder.

#include "member_window_fixture.h"
#include "list_rows.h"
#include "member_windows.h"
#include "reminder_list_window.h"
#include "reminder_sheet.h"
#include "sale_reminder_dates.h"
#include "people_window_names.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace kasvel {
namespace {

using namespace test;

// The sale being paid, as far as the date window sees it.
class FakeSale : public QWidget, public SaleReminderDates {
 public:
  // Adjacent literals that form a single order number. The date window must show it in 编辑框4 and
  // name it in its question.
  std::string order_number() const override { return "201681162030" "48213"; }
  // Keeps the last dates the date window gave the sale. The test resets both to "old" per case and
  // expects empty strings after a refusal or a cancel.
  void set_reminder_dates(const std::string& s, const std::string& d) override {
    start = s;
    due = d;
  }
  // Starting at "old" lets a test tell whether set_reminder_dates was called at all.
  std::string start = "old", due = "old";
};

class ReminderWindowsTest : public MemberWindowFixture {
 protected:
  // Registers the member windows, so each test opens them by name through tsv.windows.
  void SetUp() override {
    MemberWindowFixture::SetUp();
    register_member_windows(tsv.windows, tsv.services);
  }

  // A reminder row; its id.
  std::string remind(const std::string& start, const std::string& due, const std::string& order,
                     const std::string& state = "未联系") {
    // Inserts a tixo row and returns the highest tixoid, which is this row's id as long as nothing
    // else inserts in between.
    tdb.exec("insert into tixo set tixokssj=" + sql_text(start) + ",tixojssj=" + sql_text(due) +
             ",tixodh=" + sql_text(order) + ",tixotxgl=" + sql_text(state));
    return tdb.scalar("select max(tixoid) from tixo");
  }
  void sell(const std::string& order, const std::string& card, const std::string& member,
            const std::string& goods, const std::string& quantity) {
    // One xsdh line per goods. Calls with the same order number build one order, which the sheet
    // lists line by line.
    tdb.exec("insert into xsdh set xsdh7=" + sql_text(order) + ",hykh7=" + sql_text(card) +
             ",hyxm7=" + sql_text(member) + ",spmc7=" + sql_text(goods) + ",sl7=" +
             sql_text(quantity) + ",xssj7='2016-08-11 06:20:30'");
  }
  std::string state_of(const std::string& id) {
    return tdb.scalar("select tixotxgl from tixo where tixoid=" + id);
  }
  std::string row_of(const std::string& id) {
    // The four stored fields of one reminder joined by '|', so a test can check that a save
    // changed only the state.
    return tdb.scalar("select concat_ws('|',tixokssj,tixojssj,tixodh,tixotxgl) from tixo "
                      "where tixoid=" + id);
  }
  static std::string goods_text(const QWidget& w) {
    return find<QPlainTextEdit>(w, "编辑框5")->toPlainText().toStdString();
  }
  static QCheckBox* lock_box(const QWidget& w) { return find<QCheckBox>(w, "选择框1"); }

  // The list as the member menu opens it; `on_sheet` runs while the sheet
  // of row `row` is open.
  void open_list(const std::function<void(QDialog& list)>& with_list) {
    // Only the list dialog runs the callback; any other dialog opened meanwhile is left alone.
    // with_list is captured by reference, which holds because it outlives the open() call below.
    tsv.opener.on_open = [&](QDialog& d) {
      if (d.objectName() == "ReminderListWindow") with_list(d);
    };
    ASSERT_TRUE(tsv.windows.open(people_names::kReminderListWindow, nullptr));
  }
};

TEST_F(ReminderWindowsTest, TheListShowsEveryOrderOnceWithItsFirstRow) {
  // Three rows for A100: a first with 未联系, then one with 已联系, then a third. The list must show
  // A100 once, with the id and state of a.
  const std::string a = remind("2016年8月1日", "2016年8月11日", "A100");
  remind("2016年8月1日", "2016年8月11日", "A100", "已联系");
  const std::string b = remind("2016年8月2日'", "2016年9月1日", "B200");  // a quote, as typed
  remind("2016年8月1日", "2016年8月11日", "A100");
  ListRows shown;
  std::string caption;
  open_list([&](QDialog& list) {
    shown = list_rows(list);
    caption = list.windowTitle().toStdString();
  });
  EXPECT_EQ(caption, "好邻居   定时查看窗口");
  // The list is ordered by each order's first reminder, and the quote in B200's start date comes
  // back unchanged.
  EXPECT_EQ(shown, (ListRows{{a, "2016年8月1日", "2016年8月11日", "A100", "未联系"},
                         {b, "2016年8月2日'", "2016年9月1日", "B200", "未联系"}}));
}

TEST_F(ReminderWindowsTest, TheSheetShowsTheOrderAndHowToReachTheMember) {
  struct Case {
    const char* name;
    std::string card;
    std::string member;
    std::string goods, member_name, phone, address;
  };
  // Only card 8001 is a member. The ordinary customer's order has an empty card, so the sheet's
  // phone and address stay empty.
  add_member("8001", "王芳", "50", "7", "13900001111");
  const Case kCases[] = {
      {"a member's order", "8001", "王芳",
       "可乐   商品数量：2\n\n雪碧   商品数量：1\n\n", "王芳", "13900001111", "北京路1号"},
      {"an ordinary customer", "", "姓名",
       "可乐   商品数量：2\n\n雪碧   商品数量：1\n\n", "姓名", "", ""},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new order per case, A100 then A101, so the sheet lists only this case's goods.
    const std::string order = "A10" + std::to_string(n++);
    // Two lines of one order. The sheet lists each goods name with its quantity, followed by a
    // blank line, as c.goods shows.
    sell(order, c.card, c.member, "可乐", "2");
    sell(order, c.card, c.member, "雪碧", "1");
    // Stored as 已联系, which the sheet shows as a checked lock box.
    const std::string id = remind("2016年8月1日", "2016年8月11日", order, "已联系");
    std::map<std::string, std::string> boxes;
    std::string caption, goods;
    bool locked = false;
    tsv.opener.on_open = [&](QDialog& d) {
      // The list opens first. Double-clicking its last row opens the sheet of the reminder just
      // added, and this callback then runs again for the sheet.
      if (d.objectName() == "ReminderListWindow") {
        double_click_row(d, static_cast<int>(list_rows(d).size()) - 1);
        return;
      }
      caption = d.windowTitle().toStdString();
      for (const char* name : {"编辑框1", "编辑框2", "编辑框3", "编辑框4", "编辑框6", "编辑框7",
                               "编辑框8", "编辑框9"})
        boxes[name] = text(d, name);
      goods = goods_text(d);
      locked = lock_box(d)->isChecked();
    };
    ASSERT_TRUE(tsv.windows.open(people_names::kReminderListWindow, nullptr));
    EXPECT_EQ(caption, "好邻居   提醒单详情");
    // 编辑框4 holds the reminder's id and 编辑框9 the card, which is empty for an ordinary customer.
    EXPECT_EQ(boxes["编辑框4"], id);
    EXPECT_EQ(boxes["编辑框1"], "2016年8月1日");
    EXPECT_EQ(boxes["编辑框2"], "2016年8月11日");
    EXPECT_EQ(boxes["编辑框3"], order);
    EXPECT_EQ(goods, c.goods);
    EXPECT_EQ(boxes["编辑框6"], c.member_name);
    EXPECT_EQ(boxes["编辑框9"], c.card);
    EXPECT_EQ(boxes["编辑框7"], c.phone);
    EXPECT_EQ(boxes["编辑框8"], c.address);
    EXPECT_TRUE(locked);
  }
}

// The member's boxes only show the member of the order: a card or name
// written there neither finds another member nor is named in the question.
TEST_F(ReminderWindowsTest, TheSheetTakesTheOrdersMemberNotWhatItsBoxesShow) {
  add_member("8001", "王芳", "50", "7", "13900001111");
  add_member("8002", "李四", "50", "7", "13700002222");
  sell("A100", "8001", "王芳", "可乐", "2");
  remind("2016年8月1日", "2016年8月11日", "A100");
  // No keeps the lock question from saving anything; only its text is checked.
  tsv.messages.script({answer::kNo});
  std::string phone;
  tsv.opener.on_open = [&](QDialog& d) {
    if (d.objectName() == "ReminderListWindow") {
      double_click_row(d, 0);
      return;
    }
    box(d, "编辑框6")->set_text("李四");
    box(d, "编辑框9")->set_text("8002");
    auto* sheet = dynamic_cast<ReminderSheet*>(&d);
    ASSERT_NE(sheet, nullptr);
    // show_reminder_member_contact fills the contact boxes from the order's card, so 编辑框7 gets
    // 8001's phone, not 8002's.
    sheet->show_reminder_member_contact();
    phone = text(d, "编辑框7");
    lock_box(d)->setChecked(true);
    click(d, "图形按钮1");
  };
  ASSERT_TRUE(tsv.windows.open(people_names::kReminderListWindow, nullptr));
  EXPECT_EQ(phone, "13900001111");
  ASSERT_FALSE(tsv.messages.shown.empty());
  EXPECT_EQ(tsv.messages.shown[0].text, "您确定锁定[王芳]提醒单吗？");
}

TEST_F(ReminderWindowsTest, SavingLocksOrUnlocksTheRowShownAndReloadsTheList) {
  struct Case {
    const char* name;
    std::string stored;          // state before
    bool checked;                // the box when saving
    std::vector<int> answers;    // to the lock question
    std::string state;           // stored afterwards
    std::string message;
    bool asked;
  };
  // Three paths. A checked box answered Yes locks. A checked box answered No unlocks without a
  // second question. A clear box unlocks without asking.
  const Case kCases[] = {
      {"lock, Yes", "未联系", true, {answer::kYes}, "已联系", "锁定成功！", true},
      {"lock, No unlocks", "已联系", true, {answer::kNo}, "未联系", "解除成功！", true},
      {"box clear unlocks", "已联系", false, {}, "未联系", "解除成功！", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    tdb.exec("delete from tixo");
    // Two rows with the same dates and order. Only the first, shown at row 0, may change, which an
    // update matched on the order or the dates would break.
    const std::string id = remind("2016年8月1日'", "2016年8月11日", "A100", c.stored);
    const std::string other = remind("2016年8月1日'", "2016年8月11日", "A100", c.stored);
    tsv.messages.shown.clear();
    for (int a : c.answers) tsv.messages.script({a});
    ListRows after;
    bool box_after = false;
    tsv.opener.on_open = [&](QDialog& d) {
      // The sheet runs inside double_click_row, so list_rows reads the list only after the save
      // and its reload.
      if (d.objectName() == "ReminderListWindow") {
        double_click_row(d, 0);
        after = list_rows(d);
        return;
      }
      lock_box(d)->setChecked(c.checked);
      click(d, "图形按钮1");
      // Read after the save: the box follows the stored state, so a No answer leaves it unchecked.
      box_after = lock_box(d)->isChecked();
      EXPECT_TRUE(d.isVisible());  // the sheet stays open
    };
    ASSERT_TRUE(tsv.windows.open(people_names::kReminderListWindow, nullptr));
    // Only the state of the row shown changes; its dates stay as stored.
    EXPECT_EQ(row_of(id), "2016年8月1日'|2016年8月11日|A100|" + c.state);
    EXPECT_EQ(state_of(other), c.stored);
    // Two messages when asked (the question, then the result), one otherwise.
    ASSERT_EQ(tsv.messages.shown.size(), c.asked ? 2u : 1u);
    if (c.asked) {
      // The question names the member, and this order has no xsdh line, hence the empty brackets.
      EXPECT_EQ(tsv.messages.shown[0].text, "您确定锁定[]提醒单吗？");
      EXPECT_EQ(tsv.messages.shown[0].buttons, Buttons::YesNo);
    }
    EXPECT_EQ(tsv.messages.shown.back().text, c.message);
    EXPECT_EQ(tsv.messages.shown.back().title, "温馨提示：");
    EXPECT_EQ(tsv.messages.shown.back().icon, Icon::Information);
    EXPECT_EQ(box_after, c.state == "已联系");
    // The list behind the sheet was read again.
    EXPECT_EQ(after, (ListRows{{id, "2016年8月1日'", "2016年8月11日", "A100", c.state}}));
  }
}

TEST_F(ReminderWindowsTest, AReminderDeletedMeanwhileIsNotReportedAsSaved) {
  struct Case {
    const char* name;
    bool checked;
    std::string message;
  };
  // In both directions the save reports a failure with an error icon when the row is gone.
  const Case kCases[] = {{"lock", true, "锁定失败！"}, {"unlock", false, "解除失败！"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string id = remind("2016年8月1日", "2016年8月11日", "A100");
    tsv.messages.shown.clear();
    tsv.messages.script({answer::kYes});
    ListRows after;
    tsv.opener.on_open = [&](QDialog& d) {
      if (d.objectName() == "ReminderListWindow") {
        double_click_row(d, 0);
        after = list_rows(d);
        return;
      }
      // Deleting the row after the sheet has read it leaves the save nothing to update.
      tdb.exec("delete from tixo where tixoid=" + id);
      lock_box(d)->setChecked(c.checked);
      click(d, "图形按钮1");
    };
    ASSERT_TRUE(tsv.windows.open(people_names::kReminderListWindow, nullptr));
    EXPECT_EQ(tsv.messages.shown.back().text, c.message);
    EXPECT_EQ(tsv.messages.shown.back().icon, Icon::Error);
    // The failed save didn't write the row back.
    EXPECT_EQ(tdb.scalar("select count(*) from tixo"), "0");
    // Not reloaded: the list still shows the row it had.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0][0], id);
  }
}

TEST_F(ReminderWindowsTest, ADoubleClickBesideTheRowsOpensNothing) {
  remind("2016年8月1日", "2016年8月11日", "A100");
  // Row -1 double-clicks outside every row.
  open_list([&](QDialog& list) { double_click_row(list, -1); });
  // Only the list opened; no sheet followed.
  EXPECT_EQ(tsv.opener.opened, std::vector<std::string>{"ReminderListWindow"});
}

TEST_F(ReminderWindowsTest, TheDateWindowGivesThePaymentBothDatesOrNone) {
  struct Case {
    const char* name;
    const char* button;
    std::vector<int> answers;
    std::string start, due;  // of the payment afterwards
    bool closed;
  };
  // Yes gives the sale the shown start and the typed due date and closes the window. No gives
  // empty dates and keeps it open. Cancel gives empty dates and closes it.
  const Case kCases[] = {
      {"set, Yes", "图形按钮1", {answer::kYes}, "2016年8月11日", "2016年8月10日", true},
      {"set, No", "图形按钮1", {answer::kNo}, "", "", false},
      {"cancel", "图形按钮2", {}, "", "", true},
  };
  FakeSale sale;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Reset per case, so an expected empty string proves that the window wrote empties rather than
    // leaving the old values.
    sale.set_reminder_dates("old", "old");
    tsv.messages.shown.clear();
    for (int a : c.answers) tsv.messages.script({a});
    std::map<std::string, std::string> boxes;
    std::string caption;
    bool open_after = true;
    tsv.opener.on_open = [&](QDialog& d) {
      caption = d.windowTitle().toStdString();
      for (const char* name : {"编辑框1", "编辑框2", "编辑框3", "编辑框4"}) boxes[name] = text(d, name);
      // "编辑框4" only shows the sale's order: the question names the sale's.
      box(d, "编辑框4")->set_text("A999");
      box(d, "编辑框2")->set_text("2016年8月10日");
      // 编辑框3 follows 编辑框2: a due date one day before the start gives -1.
      boxes["days after"] = text(d, "编辑框3");
      click(d, c.button);
      open_after = d.isVisible();
    };
    // The sale widget is the second argument. Opening succeeds because it implements
    // SaleReminderDates, while the plain QWidget at the end is refused.
    ASSERT_TRUE(tsv.windows.open(people_names::kReminderDateWindow, &sale));
    EXPECT_EQ(caption, "好邻居   设定提示日期");
    EXPECT_EQ(boxes["编辑框1"], "2016年8月11日");
    EXPECT_EQ(boxes["编辑框2"], "2016年8月11日");
    EXPECT_EQ(boxes["编辑框3"], "0");
    EXPECT_EQ(boxes["编辑框4"], sale.order_number());
    EXPECT_EQ(boxes["days after"], "-1");
    EXPECT_EQ(sale.start, c.start);
    EXPECT_EQ(sale.due, c.due);
    EXPECT_EQ(open_after, !c.closed);
    if (!c.answers.empty()) {
      EXPECT_EQ(tsv.messages.shown.front().text,
                "您确定此单号" + sale.order_number() + "设定提醒功能吗？");
    }
    // Cases that leave the dates empty show no success message, so only the question, if any, is
    // checked for them.
    if (c.start.empty()) continue;
    EXPECT_EQ(tsv.messages.shown.back().text, "恭喜您设定成功，请返回收款！");
    EXPECT_EQ(tsv.messages.shown.back().title, "信息：");
  }
  // Without a sale being paid there are no dates to set.
  QWidget elsewhere;
  EXPECT_FALSE(tsv.windows.open(people_names::kReminderDateWindow, &elsewhere));
}

}  // namespace
}  // namespace kasvel
