/*
 * Drives the batch barcode export window against a test database and checks what it lists, writes
 * to disk, prints and opens. Each test adds goods rows, opens a fresh window whose first reads
 * load the list, then presses a control found by its object name. The exported files are checked
 * by their names, their first bytes and what the external zbarimg decoder reads from them. The
 * fixture owns the window, so TearDown destroys it before the next test builds another.
 */
#include "barcode_export_window.h"
#include "code128.h"
#include "database.h"
#include "first_read.h"
#include "goods_fixture.h"
#include "sql_quote.h"
#include "test_database.h"
#include "test_services.h"
#include "text_box.h"

#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kasvel {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Receives the addresses the window asks the desktop to open.
std::string file_bytes(const fs::path& file) {
  // Opened in binary mode so the bytes come back unchanged; a missing file gives an empty string.
  std::ifstream in(file, std::ios::binary);
  // Reads everything up to end of file into one string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists every entry below the folder, recursively, as a path relative to it. A subfolder therefore
// appears both on its own and as a prefix, as in "piliang" and "piliang/8_OK1.jpg".
std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

// What a scanner reads from each file, in one run of the decoder.
std::vector<std::string> decode_files(const std::vector<fs::path>& files) {
  // -q suppresses the decoder's status lines and --raw prints only the decoded data, one line per
  // symbol, so the output can be compared with the codes directly.
  QStringList arguments{"-q", "--raw", "--nodbus"};
  for (const fs::path& file : files) arguments << QString::fromStdString(file.string());
  QProcess zbar;
  zbar.start("zbarimg", arguments);
  // A decoder that cannot start or does not finish within 60 s yields a single marker line, which
  // no expected list contains, so the test fails instead of hanging.
  if (!zbar.waitForFinished(60000)) return {"<zbarimg did not finish>"};
  std::vector<std::string> lines;
  // Empty lines are dropped, so a picture the decoder cannot read adds no line at all rather than
  // an empty one.
  for (const QByteArray& line : zbar.readAllStandardOutput().split('\n'))
    if (!line.isEmpty()) lines.push_back(line.toStdString());
  return lines;
}

class BarcodeExportTest : public ::testing::Test {
 protected:
  // The export folder is created up front because the window writes into it; one of the failure
  // cases removes it on purpose.
  void SetUp() override {
    ASSERT_TRUE(store_db.get());
    fs::create_directories(folder());
  }
  // Destroys the window before the next test builds its own.
  void TearDown() override { window.reset(); }

  // The export folder, tiaomatel/piliang under the database's run directory.
  fs::path folder() const { return tdb.run_dir() / "tiaomatel" / "piliang"; }

  void add_goods(const std::string& code, const std::string& name = "商品",
                 const std::string& category = "日用") {
    // Every row gets spzt2='启用'; the texts pass through sql_text, so codes holding quotes, tabs or
    // slashes reach the table unchanged.
    tdb.exec("insert into spzj set tm2=" + sql_text(code) + ", pm2=" + sql_text(name) +
             ", fl2=" + sql_text(category) + ", spzt2='启用'");
  }

  BarcodeExportWindow& open() {
    window = std::make_unique<BarcodeExportWindow>(services);
    window->show();
    // The list is filled by the window's first reads, so open() runs them after show() and before
    // any test inspects the list.
    run_first_reads(*window);
    return *window;
  }
  template <typename T>
  T* control(const char* name) {
    T* c = window->findChild<T*>(QString::fromUtf8(name));
    // The failure message names the missing control; the null pointer is still returned.
    EXPECT_TRUE(c) << name;
    return c;
  }
  std::vector<std::vector<std::string>> listed() {
    // Each row as the text of its first three columns: code, name, category.
    return list_rows(*control<QTreeWidget>("超级列表框1"), 3);
  }
  void click_export() { QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton); }

  TestDatabase tdb;
  TestServices tsv{tdb};
  Services& services = tsv.services;
  RecordingPrinter& printer = tsv.printer;
  DbSlot& store_db = tsv.databases.store_db;
  std::unique_ptr<BarcodeExportWindow> window;
};

// The progress bar's maximum and value both equal the row count once loading is done: 2 here.
TEST_F(BarcodeExportTest, ListsCodeNameAndCategoryOfEveryGoodsRowWhenOpened) {
  add_goods("6939219123456", "矿泉水", "饮料");
  add_goods("111", "毛巾", "日用");
  open();
  EXPECT_EQ(window->windowTitle().toStdString(), "测试小店   批量导出条码图片");
  EXPECT_EQ(listed(), (std::vector<std::vector<std::string>>{
                          {"6939219123456", "矿泉水", "饮料"}, {"111", "毛巾", "日用"}}));
  auto* progress = control<QProgressBar>("进度条1");
  EXPECT_EQ(progress->maximum(), 2);
  EXPECT_EQ(progress->value(), 2);
}

TEST_F(BarcodeExportTest, ExportWritesOneScannablePicturePerRowNumberedFromOne) {
  // Covers a repeated code ("111" in rows 1 and 3), a code holding a space and an empty code.
  const std::vector<std::string> codes = {"111", "222", "111", "6939219123456", "AB 12", ""};
  for (const std::string& code : codes) add_goods(code);
  open();
  click_export();

  // Each name is the row number from 1, an underscore and the code, so the two "111" rows give two
  // files and the empty code gives "6_.jpg".
  EXPECT_EQ(files_in(folder()), (std::set<std::string>{"1_111.jpg", "2_222.jpg", "3_111.jpg",
                                                       "4_6939219123456.jpg", "5_AB 12.jpg",
                                                       "6_.jpg"}));
  // The files are BMP pictures, whatever their names say, and scan as the
  // codes (the empty code has no data to scan).
  std::vector<fs::path> scanned;
  // Only the first five files are decoded; the empty code's picture holds no data to read.
  for (int n = 1; n <= 5; ++n)
    scanned.push_back(folder() / (std::to_string(n) + "_" + codes[n - 1] + ".jpg"));
  for (const fs::path& file : scanned) EXPECT_EQ(file_bytes(file).substr(0, 2), "BM") << file;
  EXPECT_EQ(decode_files(scanned), std::vector<std::string>(codes.begin(), codes.begin() + 5));
  QImage empty_code(QString::fromStdString((folder() / "6_.jpg").string()), "BMP");
  // The empty code still gives a picture: 35 modules of start, check and stop symbols at 3 pixels
  // each, plus 102 quiet-zone columns.
  EXPECT_EQ(empty_code.size(), QSize(3 * 35 + 102, 150));

  // The window shows the last code and its picture scaled into the box.
  EXPECT_EQ(control<TextBox>("编辑框2")->text_utf8(), "");
  auto* picture_box = control<QLabel>("图片框1");
  // The last exported picture (471x150 for a 13-digit code) is scaled to the picture box's
  // 320x104.
  EXPECT_EQ(picture_box->pixmap().size(), QSize(320, 104));
  auto* button = control<QPushButton>("按钮1");
  // Once the export finishes, the button is disabled and carries the result message as its
  // caption.
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->text().toStdString(),
            "批量生成条码图片已成功，请自行查询是否完全！\n\n如非商品条码，程序将会自动过滤！");
  EXPECT_EQ(listed().size(), codes.size());
  EXPECT_EQ(control<QProgressBar>("进度条1")->value(), 6);
  // The export's progress window is gone again.
  for (QWidget* child : window->findChildren<QWidget*>())
    EXPECT_FALSE(child->isWindow()) << child->windowTitle().toStdString();
}

// "条码" and "12\t3" give no picture at all; the other refused codes would produce a name that
// leaves the folder or holds a separator or a reserved character.
TEST_F(BarcodeExportTest, CodesThatGiveNoPictureOrNoSafeNameGetNoFile) {
  const std::vector<std::string> codes = {
      "A/B", "..", "../../escape", "a\\b", "C:D", "X?", "条码", "OK1", "x..y", "777", "12\t3"};
  for (const std::string& code : codes) add_goods(code);
  open();
  click_export();
  // Numbers follow the row position even when earlier rows are skipped, so OK1 in row 8 and 777 in
  // row 10 keep their numbers.
  EXPECT_EQ(files_in(folder()), (std::set<std::string>{"8_OK1.jpg", "10_777.jpg"}));
  // Nothing was written beside the export folder, not even at the paths the "../" codes point to.
  EXPECT_EQ(files_in(tdb.run_dir() / "tiaomatel"),
            (std::set<std::string>{"piliang", "piliang/8_OK1.jpg", "piliang/10_777.jpg"}));
  EXPECT_FALSE(fs::exists(tdb.run_dir().parent_path() / "escape.jpg"));
  // Every row is still listed, and the picture box does not keep the bars
  // of an earlier code next to a code without a picture.
  EXPECT_EQ(listed().size(), codes.size());
  // The edit box shows the last row's code even though that code gave no picture.
  EXPECT_EQ(control<TextBox>("编辑框2")->text_utf8(), "12\t3");
  EXPECT_TRUE(control<QLabel>("图片框1")->pixmap().isNull());
}

// A second export through the picture button reads the goods table again, as the changed code
// shows.
TEST_F(BarcodeExportTest, ExportAgainReplacesTheFilesAndThePictureButtonStaysUsable) {
  add_goods("111");
  add_goods("222");
  open();
  click_export();
  const std::string first = file_bytes(folder() / "1_111.jpg");
  tdb.exec("update spzj set tm2='333' where tm2='111'");
  // Overwrites one exported file so the test can check that exporting again replaces it.
  std::ofstream(folder() / "2_222.jpg", std::ios::binary) << "stale";

  auto* picture_button = control<QToolButton>("图形按钮1");
  EXPECT_TRUE(picture_button->isEnabled());
  QTest::mouseClick(picture_button, Qt::LeftButton);

  // Files are not cleared first: "1_111.jpg" from the first run remains next to the new
  // "1_333.jpg", because names depend on the current code.
  EXPECT_EQ(files_in(folder()), (std::set<std::string>{"1_111.jpg", "1_333.jpg", "2_222.jpg"}));
  // The first run's file is left exactly as it was.
  EXPECT_EQ(file_bytes(folder() / "1_111.jpg"), first);
  EXPECT_EQ(file_bytes(folder() / "2_222.jpg").substr(0, 2), "BM");
  EXPECT_EQ(decode_files({folder() / "1_333.jpg"}), std::vector<std::string>{"333"});
  EXPECT_EQ(listed().front().front(), "333");
}

// Three rows, of which "条码" gives no picture, so the folder case counts 2 unwritten pictures.
TEST_F(BarcodeExportTest, SaysSoWhenPicturesCouldNotBeWritten) {
  // Codes that give no picture or no safe name are filtered, not failures;
  // pictures that cannot be written are counted.
  add_goods("111");
  add_goods("条码");
  add_goods("222");
  struct Case {
    const char* what;
    std::function<void()> before;
    const char* caption;
  };
  // Each case breaks one thing after the window has loaded and before the export runs.
  const Case kCases[] = {
      {"no folder", [&] { fs::remove_all(folder()); },
       "有2个条码图片没能写入文件！\n\n请检查软件目录下的文件夹tiaomatel/piliang是否存在、可以写入。"},
      {"no database", [&] { store_db.replace(nullptr); },
       "无法读取商品数据，没有生成条码图片！"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // open() builds a fresh window for each case; the reset at the end of the loop closes it
    // again.
    open();
    c.before();
    click_export();
    // The folder removed in the first case is not recreated, so no file can appear in either case.
    EXPECT_FALSE(fs::exists(folder() / "1_111.jpg"));
    EXPECT_EQ(control<QPushButton>("按钮1")->text().toStdString(), c.caption);
    window.reset();
  }
}

TEST_F(BarcodeExportTest, AGoodsTableWithoutOneOfItsColumnsListsAndExportsNothing) {
  add_goods("111");
  // The dropped column bz2 is not among the three listed, yet its absence empties the list, so the
  // window's query names it.
  tdb.exec("alter table spzj drop column bz2");
  open();
  EXPECT_TRUE(listed().empty());
  click_export();
  EXPECT_TRUE(files_in(folder()).empty());
}

TEST_F(BarcodeExportTest, PrintsEachCodeFullSizeOnAPageOfItsOwn) {
  // "条码" gives no picture, so the job has 2 pages, not 3.
  const std::vector<std::string> codes = {"6939219123456", "条码", "AB 12"};
  for (const std::string& code : codes) add_goods(code);
  open();
  QTest::mouseClick(control<QPushButton>("按钮2"), Qt::LeftButton);

  ASSERT_EQ(printer.jobs.size(), 1u);
  const RecordingPrinter::Job& job = printer.jobs[0];
  EXPECT_TRUE(job.finished);
  // The job goes to the default printer with no printer dialog, shows a progress display and
  // requests no paper kind.
  EXPECT_EQ(job.printer, "LabelPrinter");  // the default printer, no dialog
  EXPECT_EQ(printer.dialogs_shown, 0);
  EXPECT_TRUE(job.request.show_progress);
  EXPECT_FALSE(job.request.paper_kind);
  EXPECT_EQ(job.pages, 2);
  const auto pictures = job.pictures();
  ASSERT_EQ(pictures.size(), 2u);
  Code128Drawer drawer;
  drawer.fill_code128_tables();
  std::vector<fs::path> files;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const RecordingPrinter::Item& item = pictures[i];
    EXPECT_EQ(item.page, static_cast<int>(i) + 1);
    // Every picture sits at (5, 5) and spans 390x230 on its own page.
    EXPECT_EQ(QRectF(item.x, item.y, item.width, item.height), QRectF(5, 5, 390, 230));
    files.push_back(tdb.run_dir() / ("printed" + std::to_string(i) + ".bmp"));
    // Saved as BMP so the decoder can read what was sent to the printer.
    ASSERT_TRUE(item.picture.save(QString::fromStdString(files.back().string()), "BMP"));
  }
  // The printed picture equals a freshly drawn one, so it reaches the printer without being
  // rescaled.
  EXPECT_EQ(pictures[0].picture, drawer.make_barcode_picture("6939219123456"));
  EXPECT_EQ(decode_files(files), (std::vector<std::string>{"6939219123456", "AB 12"}));
}

// The codes printed are the goods' own, whatever the list's cells show.
TEST_F(BarcodeExportTest, PrintsTheStoredCodesWhateverTheListShows) {
  // The list cells are edited after loading; the print must still use the codes read from the
  // table.
  add_goods("6939219123456");
  add_goods("111");
  open();
  auto* list = control<QTreeWidget>("超级列表框1");
  list->topLevelItem(0)->setText(0, "999");
  list->topLevelItem(1)->setText(0, "");
  QTest::mouseClick(control<QPushButton>("按钮2"), Qt::LeftButton);
  ASSERT_EQ(printer.jobs.size(), 1u);
  const auto pictures = printer.jobs[0].pictures();
  ASSERT_EQ(pictures.size(), 2u);
  Code128Drawer drawer;
  drawer.fill_code128_tables();
  EXPECT_EQ(pictures[0].picture, drawer.make_barcode_picture("6939219123456"));
  EXPECT_EQ(pictures[1].picture, drawer.make_barcode_picture("111"));
}

// With no goods the job is still started and finished, only without pictures.
TEST_F(BarcodeExportTest, PrintingAnEmptyListStartsAndEndsAJobWithoutPictures) {
  open();
  QTest::mouseClick(control<QPushButton>("按钮2"), Qt::LeftButton);
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_TRUE(printer.jobs[0].finished);
  EXPECT_TRUE(printer.jobs[0].pictures().empty());
}

TEST_F(BarcodeExportTest, ReleasingTheLinkOpensTheExportFolder) {
  open();
  auto* link = control<QLabel>("超级链接框1");
  EXPECT_EQ(link->text().contains(QStringLiteral("打开存放文件夹")), true);
  // A right click opens nothing; only the left button's release opens the folder.
  QTest::mouseClick(link, Qt::RightButton);
  EXPECT_TRUE(tsv.processes.documents.empty());
  QTest::mouseClick(link, Qt::LeftButton);
  ASSERT_EQ(tsv.processes.documents.size(), 1u);
  // The single opened document is the export folder's path.
  EXPECT_EQ(fs::path(tsv.processes.documents[0]), folder());
}

}  // namespace
}  // namespace kasvel

