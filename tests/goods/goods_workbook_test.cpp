// The goods import and export: sheets written by openpyxl and xlwt, exports
// read back by openpyxl, the goods table of the test's own database.

#include "goods_fixture.h"
#include "goods_sheet.h"
#include "goods_tables.h"
#include "goods_window_names.h"
#include "goods_workbook_windows.h"
#include "please_wait_window.h"
#include "product_export_window.h"
#include "product_import_window.h"
#include "python_workbooks.h"
#include "test_services.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kasvel {
namespace {

using namespace test;
namespace fs = std::filesystem;

QJsonArray title_row() {
  QJsonArray row;
  for (const char* t : kGoodsExportTitles) row.append(QString::fromUtf8(t));
  return row;
}

QJsonArray json_row(const std::vector<std::string>& cells) {
  QJsonArray row;
  for (const std::string& c : cells) row.append(QString::fromStdString(c));
  return row;
}

// A goods row whose seventeen values all differ, marked by `tag`.
GoodsRow sample_goods(const std::string& tag) {
  GoodsRow g;
  g.barcode = "69" + tag;
  g.purchase_price = "3.20";
  g.name = "品名" + tag;
  g.sale_price = "5";
  g.category = "饮料";
  g.stock = "100";
  g.pinyin = "PM" + tag;
  g.stock_upper = "500";
  g.supplier = "可乐公司";
  g.stock_lower = "10";
  g.production_date = "2024-05-01";
  g.shelf_life = "12个月";
  g.status = "启用";
  g.member_price = "4.5";
  g.remark = "备注" + tag;
  g.earns_points = "禁用";
  g.discount = "启用";
  return g;
}

// The seventeen values of every goods row, in id order.
std::vector<std::vector<std::string>> stored_goods(const TestDatabase& tdb) {
  std::vector<std::vector<std::string>> out;
  const GoodsRows rows = all_goods(tdb.connect_store());
  EXPECT_TRUE(rows);
  if (rows)
    for (const GoodsRow& r : *rows) out.push_back(goods_cells(r));
  return out;
}

TEST(GoodsSheet, ReadsFromRowTwoUpToTheFirstBlankRow) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> rows;  // from row 1, columns A...
    std::vector<int> sheet_rows;                 // of the goods read
  };
  const Case cases[] = {
      {"blank row 2 ends the reading at once", {{"titles"}, {}, {"690001"}}, {}},
      {"a row of spaces ends the reading",
       {{"titles"}, {"690001"}, {"  ", " ", "", "   "}, {"690002"}},
       {2}},
      {"a blank barcode with a later cell is kept", {{"titles"}, {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "备注"}}, {2}},
      {"a cell after column Q does not count", {{"titles"}, {"690001"}, {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "R列"}}, {2}},
      {"an empty sheet", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sheet sheet;
    for (std::size_t r = 0; r < c.rows.size(); ++r)
      for (std::size_t k = 0; k < c.rows[r].size(); ++k)
        sheet.set_cell(static_cast<int>(r), static_cast<int>(k), c.rows[r][k]);
    const GoodsSheet goods(sheet);
    std::vector<int> read;
    for (std::size_t i = 0; i < goods.size(); ++i) read.push_back(GoodsSheet::sheet_row(i));
    EXPECT_EQ(read, c.sheet_rows);
  }
}

TEST(GoodsSheet, KeepsCellsAsTheyRead) {
  Sheet sheet;
  const std::vector<std::string> cells = goods_cells(sample_goods("1"));
  for (int k = 0; k < kGoodsSheetColumns; ++k) sheet.set_cell(1, k, cells[static_cast<std::size_t>(k)]);
  sheet.set_cell(1, 2, " 带空格 ");
  const GoodsSheet goods(sheet);
  ASSERT_EQ(goods.size(), 1u);
  GoodsRow want = sample_goods("1");
  want.name = " 带空格 ";
  EXPECT_EQ(goods.goods(0), want);
}

class GoodsWorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    toast.show("-");  // stands as the last text until the window shows a toast
    register_goods_workbook_windows(tsv.windows, tsv.services);
  }
  fs::path file(const std::string& name) const { return fs::path(dir.path().toStdString()) / name; }

  // Opens the import by its window name, as the till's entry does, with
  // `workbook` chosen, and runs `step` while the import window is open.
  void open_import(const fs::path& workbook, const std::function<void(QDialog&)>& step) {
    tsv.files.answers.push_back(workbook.string());
    tsv.opener.on_open = step;
    EXPECT_TRUE(tsv.windows.open(goods_names::kProductImportWindow));
  }
  static void click_import(QDialog& window, const char* control_name = "按钮1") {
    QWidget* button = window.findChild<QWidget*>(QString::fromUtf8(control_name));
    ASSERT_TRUE(button) << control_name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void insert(const GoodsRow& row) { ASSERT_TRUE(insert_goods(tdb.connect_store(), row).ok); }

  TestDatabase tdb;
  TestServices tsv{tdb};
  RecordingToast& toast = tsv.toast;
  QTemporaryDir dir;
};

TEST_F(GoodsWorkbookTest, ImportPreviewsAndStoresTheSheetInOneGo) {
  // Row 2: a barcode and prices typed as numbers. Row 3: a quote and a
  // character whose second GBK byte is a backslash. Row 4: a character GBK
  // cannot hold. Row 5: no barcode (previewed, not stored). Row 6 is spaces
  // only: row 7 is not read.
  QJsonArray r2 = json_row(goods_cells(sample_goods("2")));
  r2[0] = 6939219123456.0;
  r2[1] = 3.2;
  r2[5] = 100.0;
  QJsonArray r3 = json_row(goods_cells(sample_goods("3")));
  r3[0] = "007";
  r3[2] = "O'Neil 縗\\' 薯片";
  r3[14] = "  备注 ";
  QJsonArray r4 = json_row(goods_cells(sample_goods("4")));
  r4[2] = "笑脸😀";
  QJsonArray r5;
  for (int k = 0; k < 14; ++k) r5.append(QJsonValue::Null);
  r5.append("只有备注");
  const QJsonArray r6{" ", "  ", QJsonValue::Null, "   "};
  const QJsonArray r7 = json_row(goods_cells(sample_goods("7")));
  write_xlsx_fixture(file("goods.xlsx"), QJsonArray{title_row(), r2, r3, r4, r5, r6, r7});

  std::vector<std::vector<std::string>> preview;
  QString status;
  QString caption;
  int result = -1;
  open_import(file("goods.xlsx"), [&](QDialog& window) {
    const auto* list = control<QAbstractItemView>(window, "超级列表框_导入预览");
    preview = list_rows(*list, kGoodsSheetColumns);
    status = control<QStatusBar>(window, "状态条1")->currentMessage();
    caption = window.windowTitle();
    click_import(window);
    result = window.result();
  });

  std::vector<std::string> want2 = goods_cells(sample_goods("2"));
  want2[0] = "6939219123456";
  want2[1] = "3.2";
  std::vector<std::string> want3 = goods_cells(sample_goods("3"));
  want3[0] = "007";
  want3[2] = "O'Neil 縗\\' 薯片";
  want3[14] = "  备注 ";
  std::vector<std::string> want4 = goods_cells(sample_goods("4"));
  want4[2] = "笑脸😀";
  std::vector<std::string> want5(17);
  want5[14] = "只有备注";
  EXPECT_EQ(preview, (std::vector<std::vector<std::string>>{want2, want3, want4, want5}));
  EXPECT_EQ(status, "数据提取完成");
  EXPECT_EQ(caption, QString::fromStdString("数据导入（" + file("goods.xlsx").string() + "）"));

  EXPECT_EQ(stored_goods(tdb), (std::vector<std::vector<std::string>>{want2, want3}));
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_EQ(tsv.messages.shown[0].text,
            "成功导入 2 条商品数据！\n以下 2 行没有导入：\n第 4 行：含有无法保存的字符\n"
            "第 5 行：条码为空");
  EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(GoodsWorkbookTest, EveryImportControlImportsOnce) {
  write_xlsx_fixture(file("one.xlsx"),
                     QJsonArray{title_row(), json_row(goods_cells(sample_goods("1")))});
  for (const char* name : {"按钮1", "超级按钮1", "图形按钮1"}) {
    SCOPED_TRACE(name);
    tdb.exec("delete from spzj");
    open_import(file("one.xlsx"), [&](QDialog& window) {
      click_import(window, name);
      // The window has closed; a second click stores nothing more.
      click_import(window, name);
    });
    EXPECT_EQ(stored_goods(tdb).size(), 1u);
  }
}

TEST_F(GoodsWorkbookTest, BlankSecondRowImportsNothingAndCloses) {
  write_xlsx_fixture(file("blank.xlsx"),
                     QJsonArray{title_row(), QJsonArray{}, json_row(goods_cells(sample_goods("3")))});
  int result = -1;
  int rows = -1;
  open_import(file("blank.xlsx"), [&](QDialog& window) {
    rows = control<QAbstractItemView>(window, "超级列表框_导入预览")->model()->rowCount();
    click_import(window);
    result = window.result();
  });
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(stored_goods(tdb).empty());
  EXPECT_TRUE(tsv.messages.shown.empty());
}

TEST_F(GoodsWorkbookTest, AThousandRowsFromAnXlsFile) {
  QJsonArray rows{title_row()};
  std::vector<std::vector<std::string>> want;
  for (int i = 1; i <= 1000; ++i) {
    std::vector<std::string> cells = goods_cells(sample_goods(std::to_string(i)));
    want.push_back(cells);
    QJsonArray row = json_row(cells);
    row[0] = 6939219000000.0 + i;  // barcodes typed as numbers
    want.back()[0] = std::to_string(6939219000000LL + i);
    rows.append(row);
  }
  write_xls_fixture(file("many.xls"), rows);
  const DbHandle db = tsv.databases.store_db;
  const std::uint64_t before = db->statements_sent();
  open_import(file("many.xls"), [&](QDialog& window) { click_import(window); });
  EXPECT_EQ(stored_goods(tdb), want);
  EXPECT_EQ(tsv.messages.last_text(), "成功导入 1000 条商品数据！");
  // Many rows to a statement, not one statement a row: a till on the remote
  // server pays for every round trip.
  EXPECT_LE(db->statements_sent() - before, 10u);
}

TEST_F(GoodsWorkbookTest, AFailedRowStoresNothingAndKeepsTheWindowOpen) {
  QJsonArray too_long = json_row(goods_cells(sample_goods("3")));
  too_long[1] = QString(300, '9');  // longer than the purchase price column holds
  write_xlsx_fixture(file("bad.xlsx"), QJsonArray{title_row(), json_row(goods_cells(sample_goods("2"))),
                                                  too_long});
  bool visible = false;
  int result = -1;
  QString status;
  open_import(file("bad.xlsx"), [&](QDialog& window) {
    click_import(window);
    visible = window.isVisible();
    result = window.result();
    status = control<QStatusBar>(window, "状态条1")->currentMessage();
  });
  EXPECT_TRUE(stored_goods(tdb).empty());
  EXPECT_EQ(tsv.messages.last_text(), "导入失败，没有导入任何商品：第 3 行无法保存！");
  EXPECT_TRUE(visible);
  EXPECT_NE(result, QDialog::Accepted);
  EXPECT_EQ(status.toStdString(), tsv.messages.last_text());
}

TEST_F(GoodsWorkbookTest, TheImportWindowCannotBeClosedWhileItImports) {
  QJsonArray too_long = json_row(goods_cells(sample_goods("3")));
  too_long[1] = QString(300, '9');  // a failed import keeps the window open afterwards
  write_xlsx_fixture(file("bad.xlsx"), QJsonArray{title_row(), too_long});
  // The please-wait notice shows at once and lets the close through to the
  // window during the import.
  tsv.please_wait.delay = 0;
  bool visible = false;
  open_import(file("bad.xlsx"), [&](QDialog& window) {
    QCoreApplication::postEvent(&window, new QCloseEvent);
    click_import(window);
    visible = window.isVisible();
  });
  EXPECT_EQ(tsv.messages.last_text(), "导入失败，没有导入任何商品：第 2 行无法保存！");
  EXPECT_TRUE(visible);
}

TEST_F(GoodsWorkbookTest, AFileThatIsNoWorkbookSaysSoInTheStatusBar) {
  { std::ofstream(file("note.xls")) << "not a workbook at all"; }
  QString status;
  int rows = -1;
  open_import(file("note.xls"), [&](QDialog& window) {
    status = control<QStatusBar>(window, "状态条1")->currentMessage();
    rows = control<QAbstractItemView>(window, "超级列表框_导入预览")->model()->rowCount();
  });
  EXPECT_EQ(status, "该文件不是 Excel 工作簿，没有提取到数据");
  EXPECT_EQ(rows, 0);
}

// The administrator gate in front of the import is tested at the till's menu.
TEST_F(GoodsWorkbookTest, ImportOffersBothKindsAndMakesNothingWhenCancelled) {
  EXPECT_FALSE(tsv.windows.open(goods_names::kProductImportWindow));  // the dialog is cancelled
  ASSERT_EQ(tsv.files.asked.size(), 1u);
  EXPECT_FALSE(tsv.files.asked[0].save);
  EXPECT_NE(tsv.files.asked[0].filter.find("*.xlsx"), std::string::npos);
  EXPECT_NE(tsv.files.asked[0].filter.find("*.xls)"), std::string::npos);
  EXPECT_TRUE(tsv.opener.opened.empty());
}

TEST_F(GoodsWorkbookTest, UnusableRowsAreRefusedAndRepeatedBarcodesNamed) {
  insert(sample_goods("2"));  // barcode 692 is stored already
  auto row = [](const char* tag, int column = -1, QJsonValue value = {}) {
    QJsonArray r = json_row(goods_cells(sample_goods(tag)));
    if (column >= 0) r[column] = value;
    return r;
  };
  // openpyxl writes "#N/A" and "#DIV/0!" as the error values of formulas; a
  // literal "_x0000_" in a text is the escape of a NUL character.
  const QJsonArray rows{
      title_row(),
      row("1"),                             // 2
      row("3", 0, QJsonValue::Null),        // 3: no barcode
      row("4", 3, "abc"),                   // 4
      row("5", 1, "三元"),                  // 5
      row("6", 0, "#N/A"),                  // 6
      row("7", 2, "可乐_x0000_"),           // 7
      row("8", 13, "#DIV/0!"),              // 8
      row("1"),                             // 9: the barcode of row 2 again
      row("2"),                             // 10: a barcode already stored
      row("11", 3, QJsonValue::Null),       // 11: no sale price
      row("12", 13, " "),                   // 12: a member price of a blank
      row("13", 3, "12元"),                 // 13
      row("14", 0, "69_x0001_14"),          // 14: a control character, escaped
  };
  write_xlsx_fixture(file("mixed.xlsx"), rows);
  int previewed = -1;
  open_import(file("mixed.xlsx"), [&](QDialog& window) {
    previewed = control<QAbstractItemView>(window, "超级列表框_导入预览")->model()->rowCount();
    click_import(window);
  });
  EXPECT_EQ(previewed, 13);
  const std::vector<std::vector<std::string>> want{
      goods_cells(sample_goods("2")), goods_cells(sample_goods("1")),
      goods_cells(sample_goods("1")), goods_cells(sample_goods("2"))};
  EXPECT_EQ(stored_goods(tdb), want);
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_EQ(tsv.messages.shown[0].text,
            "成功导入 3 条商品数据！\n"
            "以下 10 行没有导入：\n"
            "第 3 行：条码为空\n"
            "第 4 行：销售价不是数字：abc\n"
            "第 5 行：进货价不是数字：三元\n"
            "第 6 行：条码是公式的错误值：#N/A\n"
            "第 7 行：品名含有控制字符\n"
            "第 8 行：会员价是公式的错误值：#DIV/0!\n"
            "第 11 行：销售价为空\n"
            "第 12 行：会员价为空\n"
            "第 13 行：销售价不是数字：12元\n"
            "第 14 行：条码含有控制字符\n"
            "以下条码重复，已照常导入：\n"
            "691：表中第 2、9 行\n"
            "692：已有商品使用此条码");
  EXPECT_EQ(tsv.messages.shown[0].icon, Icon::Warning);
}

TEST_F(GoodsWorkbookTest, RefusedRowsAreCountedPastTheFirstTwenty) {
  QJsonArray rows{title_row()};
  for (int i = 0; i < 25; ++i) {
    QJsonArray r = json_row(goods_cells(sample_goods(std::to_string(i))));
    r[3] = "免费";
    rows.append(r);
  }
  rows.append(json_row(goods_cells(sample_goods("ok"))));
  write_xlsx_fixture(file("free.xlsx"), rows);
  open_import(file("free.xlsx"), [&](QDialog& window) { click_import(window); });
  EXPECT_EQ(stored_goods(tdb), std::vector<std::vector<std::string>>{goods_cells(sample_goods("ok"))});
  std::string want = "成功导入 1 条商品数据！\n以下 25 行没有导入：\n";
  for (int r = 2; r < 22; ++r) want += "第 " + std::to_string(r) + " 行：销售价不是数字：免费\n";
  want += "……等，共 25 行";
  EXPECT_EQ(tsv.messages.last_text(), want);
}

// Under AddressSanitizer (the sanitizer build) the allocator keeps the
// blocks a program frees aside, up to 256 MB unless ASAN_OPTIONS says
// otherwise (its quarantine), to catch a use after free: what the reader let
// go of still counts in the heap there, so a cap grows by that much. A reader
// whose memory grows with a file's claims still reaches the cap, and ends
// there with the sanitizer's out-of-memory report instead of bad_alloc.
#if defined(__SANITIZE_ADDRESS__)
constexpr rlim_t kFreedBlocksKept = 256ull << 20;
#else
constexpr rlim_t kFreedBlocksKept = 0;
#endif

// Caps the heap of this process (RLIMIT_DATA) at what it holds now plus
// `extra` bytes while the object lives, so that a reader whose memory grows
// with a file's claims fails here with bad_alloc instead of taking the
// machine's memory.
class HeapCap {
 public:
  explicit HeapCap(rlim_t extra) {
    extra += kFreedBlocksKept;
    getrlimit(RLIMIT_DATA, &m_old);
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t data_kb = 0;
    while (std::getline(status, line))
      if (line.rfind("VmData:", 0) == 0) data_kb = std::stoull(line.substr(7));
    rlimit cap = m_old;
    cap.rlim_cur = std::min<rlim_t>(m_old.rlim_max, data_kb * 1024 + extra);
    setrlimit(RLIMIT_DATA, &cap);
  }
  ~HeapCap() { setrlimit(RLIMIT_DATA, &m_old); }

 private:
  rlimit m_old{};
};

// What the preview of a crafted workbook showed.
struct CraftedPreview {
  int rows = -1;
  QString status;
};

TEST_F(GoodsWorkbookTest, CraftedSheetsAreReadInBoundedMemory) {
  struct Case {
    const char* what;
    int rows;
    const char* column;
    int length;  // of each shared string, in characters
    bool numbered;
    int distinct;  // shared strings
    int previewed;
    const char* status;
  };
  constexpr const char* kTooLarge =
      "该工作表太大（超过 200000 行或 64 MB 文字），没有提取到数据，请分成几个文件导入";
  const Case cases[] = {
      // Held once, not copied into each of its 150,000 cells (4.9 GB).
      {"one long shared text in many cells", 150000, "O", 32767, true, 1, 150000, "数据提取完成"},
      // Columns past Q are not read: rows are not grown out to column XFD.
      {"one cell in the last column of each row", 200000, "XFD", 1, false, 1, 0, "数据提取完成"},
      {"more rows than the limit", 250000, "A", 32767, false, 1, 0, kTooLarge},
      {"700 texts of 96 KB", 700, "C", 32767, false, 700, 0, kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_crafted_xlsx(file("crafted.xlsx"), c.rows, c.column, "表", c.length, c.numbered,
                       c.distinct);
    CraftedPreview seen;
    {
      HeapCap cap(400ull << 20);
      open_import(file("crafted.xlsx"), [&](QDialog& window) {
        seen.rows = control<QAbstractItemView>(window, "超级列表框_导入预览")->model()->rowCount();
        seen.status = control<QStatusBar>(window, "状态条1")->currentMessage();
      });
    }
    EXPECT_EQ(seen.rows, c.previewed);
    EXPECT_EQ(seen.status.toStdString(), c.status);
  }
  EXPECT_TRUE(stored_goods(tdb).empty());
}

TEST_F(GoodsWorkbookTest, AWorkbookPastTheReadingsLimitsIsRefusedAtOnce) {
  // The window reads the preview as it opens: each of these kept it from
  // ever opening.
  for (const char* kind : {"bomb", "long cell", "long last name"}) {
    SCOPED_TRACE(kind);
    write_xlsx_past_limits(file("past.xlsx"), kind);
    CraftedPreview seen;
    open_import(file("past.xlsx"), [&](QDialog& window) {
      seen.rows = control<QAbstractItemView>(window, "超级列表框_导入预览")->model()->rowCount();
      seen.status = control<QStatusBar>(window, "状态条1")->currentMessage();
      click_import(window);
    });
    EXPECT_EQ(seen.rows, 0);
    EXPECT_EQ(seen.status.toStdString(),
              std::string(kind) == "bomb"
                  ? "该工作簿解压后超过 256 MB，没有提取到数据，请分成几个文件导入"
                  : "该工作簿中有一段文字太长（一个单元格最多 32767 个字符，两个标记之间最多 "
                    "1 MB），没有提取到数据");
  }
  EXPECT_TRUE(stored_goods(tdb).empty());
}

class GoodsExportTest : public GoodsWorkbookTest {
 protected:
  void SetUp() override {
    GoodsWorkbookTest::SetUp();
    first = sample_goods("1");
    first.barcode = "007";
    first.purchase_price = "12.50";
    first.name = "O'Neil 縗\\' 薯片";
    first.shelf_life = "";
    insert(first);
    insert(sample_goods("2"));
  }
  // Opens the export window by its name and clicks its export button with
  // `answer` as the chosen file name.
  void export_to(const fs::path& answer, const char* button = "超级按钮1") {
    tsv.files.answers.push_back(answer.string());
    tsv.opener.on_open = [&](QDialog& window) {
      const auto* list = control<QTreeWidget>(window, "超级列表框1");
      listed = list_rows(*list, list->columnCount());
      QTest::mouseClick(control<QWidget>(window, button), Qt::LeftButton);
      result = window.result();
      visible = window.isVisible();
    };
    EXPECT_TRUE(tsv.windows.open(goods_names::kProductExportWindow, nullptr));
  }

  GoodsRow first;
  std::vector<std::vector<std::string>> listed;
  int result = -1;
  bool visible = false;
};

TEST_F(GoodsExportTest, WritesTheFixedTitlesAndEveryGoodsAsText) {
  export_to(file("goods.xlsx"));
  const std::vector<std::vector<std::string>> want{goods_cells(first),
                                                   goods_cells(sample_goods("2"))};
  EXPECT_EQ(listed, want);

  std::vector<std::vector<std::string>> sheet(3, std::vector<std::string>(17));
  for (const QJsonValue& v : read_xlsx_cells(file("goods.xlsx"))) {
    const QJsonObject c = v.toObject();
    const int row = c["row"].toInt();
    const int column = c["column"].toInt();
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
    ASSERT_LE(row, 3);
    ASSERT_LE(column, 17);
    EXPECT_EQ(c["format"].toString(), "@");
    if (c["value"].isNull()) continue;
    EXPECT_EQ(c["type"].toString(), "s");
    sheet[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
        c["value"].toString().toStdString();
  }
  EXPECT_EQ(sheet[0], std::vector<std::string>(std::begin(kGoodsExportTitles),
                                                std::end(kGoodsExportTitles)));
  EXPECT_EQ(sheet[1], goods_cells(first));  // "007" and "12.50" as they were
  EXPECT_EQ(sheet[2], goods_cells(sample_goods("2")));

  EXPECT_EQ(toast.last_text(), "导出成功！");
  EXPECT_EQ(tsv.processes.documents, std::vector<std::string>{file("goods.xlsx").string()});
  EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(GoodsExportTest, ExportThenImportGivesTheSameValues) {
  // Texts that look like the workbook format's own escapes.
  GoodsRow escapes = sample_goods("3");
  escapes.name = "A_x0041_B";
  escapes.remark = "_x005F_x0009_";
  escapes.category = "制表\t符";
  insert(escapes);
  export_to(file("round.xlsx"), "图形按钮1");
  const auto before = stored_goods(tdb);
  ASSERT_EQ(before.size(), 3u);
  open_import(file("round.xlsx"), [&](QDialog& window) { click_import(window); });
  const auto after = stored_goods(tdb);
  ASSERT_EQ(after.size(), 6u);
  EXPECT_EQ(after[3], before[0]);
  EXPECT_EQ(after[4], before[1]);
  EXPECT_EQ(after[5], before[2]);
}

TEST_F(GoodsExportTest, TheWindowCannotBeClosedWhileItExports) {
  { std::ofstream(file("plain")) << "x"; }  // a failed export keeps the window open afterwards
  tsv.files.answers.push_back((file("plain") / "goods.xlsx").string());
  tsv.opener.on_open = [&](QDialog& window) {
    // Delivered by the first message pump of the export.
    QCoreApplication::postEvent(&window, new QCloseEvent);
    QTest::mouseClick(control<QWidget>(window, "超级按钮1"), Qt::LeftButton);
    visible = window.isVisible();
  };
  EXPECT_TRUE(tsv.windows.open(goods_names::kProductExportWindow, nullptr));
  EXPECT_EQ(tsv.messages.last_text(),
            "导出失败，文件没有保存：" + (file("plain") / "goods.xlsx").string());
  EXPECT_TRUE(visible);
}

TEST_F(GoodsExportTest, AnUnwritableFolderIsReportedAndTheWindowStays) {
  { std::ofstream(file("plain")) << "x"; }
  export_to(file("plain") / "goods.xlsx");
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_EQ(tsv.messages.shown[0].text,
            "导出失败，文件没有保存：" + (file("plain") / "goods.xlsx").string());
  EXPECT_TRUE(tsv.processes.documents.empty());
  EXPECT_EQ(toast.last_text(), "-");
  EXPECT_TRUE(visible);
  EXPECT_NE(result, QDialog::Accepted);
}

}  // namespace
}  // namespace kasvel
