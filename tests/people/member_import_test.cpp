/*
 * Tests the member import from workbook to database. Each test writes an xlsx or xls workbook with
 * the Python fixture helpers and opens MemberImportWindow on it, and the window reads the workbook
 * and fills its preview at once. Clicking 图形按钮1 then stores the previewed members in one go. The
 * checks cover the preview list, the status bar, the rows stored in xzhy, the single message the
 * window shows and how often the window called its reload callback. import_members is also called
 * directly, to count its statements and to inject commit faults.
 */
#include "member_import.h"
#include "member_import_window.h"
#include "member_manager_window.h"
#include "member_window_fixture.h"
#include "member_windows.h"
#include "python_workbooks.h"

#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <fstream>
#include <memory>

namespace kasvel {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Title row every workbook starts with; its order is the column order stored() joins, so the
// expected strings line up with these titles.
const QJsonArray kTitles{"卡号", "姓名", "会员分类", "会员电话", "余额", "积分", "身份证", "联系地址"};

// Gives each test its own temporary directory for workbooks and a counter of the window's reload
// calls.
class MemberImportTest : public MemberWindowFixture {
 protected:
  fs::path file(const std::string& name) const { return fs::path(dir.path().toStdString()) / name; }
  // The lambda is the window's reload callback; counting it lets tests require one reload after a
  // stored import and none after a failure.
  std::unique_ptr<MemberImportWindow> open(const fs::path& workbook) {
    auto w = std::make_unique<MemberImportWindow>(tsv.services, workbook.string(),
                                                  [this] { ++reloads; });
    w->show();
    return w;
  }
  static std::string status(const QWidget& w) {
    return find<QStatusBar>(w, "状态条1")->currentMessage().toStdString();
  }
  // First column of each preview row as read, spaces kept, so " 8003 " shows that the card is not
  // trimmed.
  static std::vector<std::string> preview_cards(const QWidget& w) {
    const auto* list = find<QTreeWidget>(w, "超级列表框_导入预览");
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out.push_back(list->topLevelItem(i)->text(0).toStdString());
    return out;
  }
  // concat_ws drops NULL arguments, so expected strings with nothing between two bars show that a
  // blank cell was stored as empty text, not NULL; members are ordered by xzhyid6, i.e. the order
  // they were inserted.
  std::string stored() {
    return tdb.scalar(
        "select group_concat(concat_ws('|', hykh6, hyxm6, hyfl6, hydh6, ye6, jf6, hysr6, lxdz6) "
        "order by xzhyid6 separator ';') from xzhy");
  }

  // Owns the workbook files; they are removed with the fixture.
  QTemporaryDir dir;
  int reloads = 0;
};

// Reading stops at the first row holding only spaces, so 9009 below it is never previewed. The row
// with no card is skipped and named as sheet row 3, with the title counted as row 1. A repeated
// card and an unknown class are both kept, and numbers written as numbers read back as 13800000000
// and 100.5.
TEST_F(MemberImportTest, ImportsTheMembersAboveTheFirstBlankRowWithTheirBalanceAndPoints) {
  const QJsonArray rows{
      kTitles,
      QJsonArray{"8001", "王芳", "金卡", 13800000000.0, 100.5, 7, "110101", " 北京路 1号 "},
      // No card, but a name: it belongs to nobody and is left out.
      QJsonArray{QJsonValue(), "无卡", "金卡", "139"},
      QJsonArray{"8001", "同卡", "不存在的分类", "", "", "", "", ""},
      QJsonArray{" 8003 ", "张三", "银卡", "13900000003", "0", "12", "", ""},
      QJsonArray{"   ", "  "},  // spaces only: the end
      QJsonArray{"9009", "下面的", "金卡"},
  };
  struct Case {
    const char* name;
    bool xls;
  };
  // The same rows go through both formats; the table, counter and messages are reset so each pass
  // is checked on its own.
  for (const Case& c : {Case{"members.xlsx", false}, Case{"members.xls", true}}) {
    SCOPED_TRACE(c.name);
    tdb.exec("delete from xzhy");
    reloads = 0;
    tsv.messages.shown.clear();
    if (c.xls)
      write_xls_fixture(file(c.name), rows);
    else
      write_xlsx_fixture(file(c.name), rows);
    auto w = open(file(c.name));
    EXPECT_EQ(w->windowTitle().toStdString(), "数据导入（" + file(c.name).string() + "）");
    EXPECT_EQ(preview_cards(*w), (std::vector<std::string>{"8001", "8001", " 8003 "}));
    // The 3 members are the two 8001 rows plus 8003; the blank-card row is counted apart and not
    // among them.
    EXPECT_EQ(status(*w), "数据提取完成：3 个会员，1 行卡号为空，不会导入");
    click(*w, "图形按钮1");
    EXPECT_EQ(stored(),
              "8001|王芳|金卡|13800000000|100.5|7|110101| 北京路 1号 ;"
              "8001|同卡|不存在的分类|||||;"
              " 8003 |张三|银卡|13900000003|0|12||");
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    EXPECT_EQ(tsv.messages.shown[0].text, "成功导入 3 个会员，跳过 1 行：\n第 3 行：卡号为空");
    // After a stored import the owner is reloaded exactly once and the window closes.
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(w->isVisible());
  }
}

// A row with a non-numeric balance or points, or a character the database cannot hold, is skipped
// with its sheet row and reason. A negative balance (-5) and a class missing from hyfl are still
// stored.
TEST_F(MemberImportTest, LeavesOutRowsThatWouldDoHarmAndNamesThem) {
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  write_xlsx_fixture(file("m.xlsx"),
                     QJsonArray{kTitles,
                                QJsonArray{"8001", "甲", "金卡", "", "abc"},
                                QJsonArray{"8002", "乙", "金卡", "", "10", "三"},
                                QJsonArray{"8003", "丙", "无此分类"},
                                QJsonArray{"8004", "丁😀", "金卡"},
                                QJsonArray{"8005", "戊", "金卡", "", "-5", "0"}});
  auto w = open(file("m.xlsx"));
  click(*w, "图形按钮1");
  // A class that is not among the member classes is stored as read.
  EXPECT_EQ(stored(), "8003|丙|无此分类|||||;8005|戊|金卡||-5|0||");
  EXPECT_EQ(tsv.messages.last_text(),
            "成功导入 2 个会员，跳过 3 行：\n第 2 行：余额不是数字：abc\n第 3 行：积分不是数字：三\n"
            "第 5 行：含有无法保存的字符");
}

TEST_F(MemberImportTest, AnUnreadableFileShowsWhyAndStoresNothing) {
  // Starts with the zip signature xlsx files carry but is no workbook; missing.xlsx is never
  // written.
  std::ofstream(file("broken.xlsx"), std::ios::binary) << "PK\x03\x04 not really a workbook";
  std::ofstream(file("text.xlsx"), std::ios::binary) << "卡号,姓名\n8001,王芳\n";
  struct Case {
    const char* name;
    const char* why;
  };
  const Case cases[] = {
      {"broken.xlsx", "该工作簿已损坏或无法读取，没有提取到数据"},
      {"text.xlsx", "该文件不是 Excel 工作簿，没有提取到数据"},
      {"missing.xlsx", "无法打开该文件，没有提取到数据"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tsv.messages.shown.clear();
    auto w = open(file(c.name));
    EXPECT_EQ(status(*w), c.why);
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    // The message repeats the status text with a trailing "！".
    EXPECT_EQ(tsv.messages.shown[0].text, std::string(c.why) + "！");
    // With nothing extracted, the button only closes the window.
    click(*w, "图形按钮1");
    EXPECT_FALSE(w->isVisible());
  }
  EXPECT_EQ(tdb.scalar("select count(*) from xzhy"), "0");
  EXPECT_EQ(reloads, 0);
}

TEST_F(MemberImportTest, AWorkbookPastTheReadingsLimitsIsRefusedAtOnce) {
  // Each of these kept the reading going for ever.
  for (const char* kind : {"bomb", "long cell", "long last name"}) {
    SCOPED_TRACE(kind);
    write_xlsx_past_limits(file("past.xlsx"), kind);
    tsv.messages.shown.clear();
    auto w = open(file("past.xlsx"));
    // Only the "bomb" workbook reports the 256 MB limit; both long-text workbooks share the
    // text-length message.
    const std::string why = std::string(kind) == "bomb"
                                ? "该工作簿解压后超过 256 MB，没有提取到数据，请分成几个文件导入"
                                : "该工作簿中有一段文字太长（一个单元格最多 32767 个字符，"
                                  "两个标记之间最多 1 MB），没有提取到数据";
    EXPECT_EQ(status(*w), why);
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    EXPECT_EQ(tsv.messages.shown[0].text, why + "！");
  }
  EXPECT_EQ(tdb.scalar("select count(*) from xzhy"), "0");
}

// 700 good rows (sheet rows 2 to 701) come before one whose card is too long, at row 702. The
// import is all or nothing, so not even the first 700 are kept, and the window stays open.
TEST_F(MemberImportTest, ARowTheDatabaseRefusesStoresNoneAndIsNamed) {
  QJsonArray rows{kTitles};
  for (int i = 0; i < 700; ++i) rows.append(QJsonArray{QString("C%1").arg(i), "会员"});
  rows.append(QJsonArray{QString(200, 'X'), "卡号太长"});  // the card column holds 128
  write_xlsx_fixture(file("long.xlsx"), rows);
  auto w = open(file("long.xlsx"));
  click(*w, "图形按钮1");
  EXPECT_EQ(tdb.scalar("select count(*) from xzhy"), "0");
  // rfind from position 0 tests for this prefix; the text after it may carry the database's own
  // reason.
  EXPECT_EQ(tsv.messages.last_text().rfind("导入失败，没有导入任何会员：第 702 行无法保存", 0), 0u)
      << tsv.messages.last_text();
  // Open for another try; nothing reloaded.
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(reloads, 0);
}

// Calls import_members with no window. 1200 members must take at most 8 statements, so rows go in
// batches. With a lost commit answer the rows turn out stored and the result is Stored; a break
// before the commit stores none and fails.
TEST_F(MemberImportTest, StoresManyRowsToAStatementAndSettlesALostCommitAnswer) {
  MemberSheetRows sheet;
  for (int i = 0; i < 1200; ++i) {
    ImportedMember m;
    m.sheet_row = i + 2;
    m.member.card = "C" + std::to_string(i);
    m.member.name = "会员";
    sheet.members.push_back(m);
  }
  const DbHandle db = tsv.databases.store_db;
  // Counted from here, so statements sent before this import do not count.
  const std::uint64_t before = db->statements_sent();
  const MemberImportOutcome outcome = import_members(db, sheet);
  EXPECT_EQ(outcome.result, ImportResult::Stored);
  EXPECT_EQ(outcome.stored, 1200u);
  EXPECT_LE(db->statements_sent() - before, 8u);
  EXPECT_EQ(tdb.scalar("select count(*) from xzhy"), "1200");

  struct Case {
    DbCommitFault fault;
    ImportResult result;
    const char* count;
  };
  const Case cases[] = {
      {DbCommitFault::LoseCommitAnswer, ImportResult::Stored, "3"},  // stored after all
      {DbCommitFault::BreakBeforeCommit, ImportResult::Failed, "0"},
  };
  // Three members, matching the counts in the cases.
  sheet.members.resize(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    tdb.exec("delete from xzhy");
    // A fresh connection per case keeps the injected fault off store_db.
    DbHandle till = tdb.connect_store();
    till->set_next_commit_fault(c.fault);
    EXPECT_EQ(import_members(till, sheet).result, c.result);
    EXPECT_EQ(tdb.scalar("select count(*) from xzhy"), c.count);
  }
}

TEST_F(MemberImportTest, OpensFromTheManagerWhichThenListsTheNewMembers) {
  add_member("8001", "王芳");
  write_xlsx_fixture(file("m.xlsx"), QJsonArray{kTitles, QJsonArray{"9001", "新会员"}});
  register_member_windows(tsv.windows, tsv.services);
  MemberManagerWindow manager(tsv.services);
  tsv.files.answers.push_back(file("m.xlsx").string());
  // The opener clicks import inside the opened dialog, so the import runs before the manager
  // refreshes; 9001 then follows the existing 8001.
  tsv.opener.on_open = [](QDialog& d) { click(d, "图形按钮1"); };
  click(manager, "图形按钮3");
  EXPECT_EQ(tsv.opener.opened, std::vector<std::string>{"MemberImportWindow"});
  const auto* list = find<QTreeWidget>(manager, "超级列表框1");
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "9001");
}

}  // namespace
}  // namespace kasvel
