/*
 * Tests drive a label-printing window through its widgets, found by object name, against a test
 * database, recorded messages and toasts, and a printer that records each job. HookedPrinter lets
 * a test look at the label template dialog as each job starts, and lets it refuse a job. decode()
 * saves a printed picture and runs zbarimg on it, so the tests compare what a scanner reads rather
 * than pixels. The fixture fills goods rows with add_local or add_shop before open() builds the
 * window, and every widget helper needs open() to have run, since the window is null until then.
 */
#include "label_print_window.h"

#include "first_read.h"
#include "goods_fixture.h"
#include "goods_window_names.h"
#include "label_layout.h"
#include "label_template_window.h"
#include "qr_image.h"
#include "shop_settings.h"
#include "sql_quote.h"
#include "tcp_forwarder.h"
#include "test_services.h"
#include "text_box.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kasvel {
namespace {

using namespace test;
using namespace std::chrono_literals;
using Item = RecordingPrinter::Item;
using Rows = std::vector<std::vector<std::string>>;

// A recording printer that can look at the program while a job starts, and
// refuse the job.
class HookedPrinter : public RecordingPrinter {
 public:
  // Runs as a job starts; false refuses it.
  std::function<bool()> on_start;

  // A false from on_start returns null before the base printer is reached, so a refused job is
  // never recorded and the window sees the printer decline it.
  std::unique_ptr<PrintDocument> start_document(const PrintRequest& request) override {
    if (on_start && !on_start()) return nullptr;
    return RecordingPrinter::start_document(request);
  }
};

// What a scanner reads from a picture: the raw bytes of the symbol's text.
// Pictures smaller than a label (a bare QR symbol) are enlarged and given the
// white margin a printed label has around them.
std::string decode(const QImage& picture, const std::filesystem::path& folder) {
  // Converting first gives every saved PNG the same pixel format, whatever the picture's source
  // format.
  QImage image = picture.convertToFormat(QImage::Format_RGB32);
  // A full label (681 wide) skips this step; a bare symbol is scaled four times and centred on a
  // canvas 80 pixels larger. For example, a 33-pixel symbol becomes 132 pixels on a 212-pixel
  // white canvas, with a 40-pixel margin on each side.
  if (image.width() < 400) {
    const QImage big = image.scaled(image.width() * 4, image.height() * 4);
    image = QImage(big.width() + 80, big.height() + 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawImage(40, 40, big);
  }
  const QString file = QString::fromStdString((folder / "decode.png").string());
  // Failures return a marker in angle brackets, so a failed comparison shows why, rather than an
  // empty read.
  if (!image.save(file, "PNG")) return "<not saved>";
  QProcess zbar;
  // --raw prints only the symbol's data, and -Sbinary keeps its bytes as they are, so the result
  // can be compared with the exact text encoded.
  zbar.start("zbarimg", {"-q", "--raw", "--nodbus", "-Sbinary", file});
  if (!zbar.waitForFinished(20000)) return "<zbarimg did not finish>";
  std::string out = zbar.readAllStandardOutput().toStdString();
  // zbarimg ends its output with a newline; only that one is removed.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Truncates the recorded item's coordinates to int, so they can be compared with the PrintRect
// constants.
PrintRect rect_of(const Item& item) {
  return {static_cast<int>(item.x), static_cast<int>(item.y), static_cast<int>(item.width),
          static_cast<int>(item.height)};
}

class LabelPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The label printer comes from shop settings while the system default is the ticket printer,
    // so a job sent to LabelPrinter proves that the window reads the setting.
    ShopSettings(tdb.run_dir()).set_label_printer("LabelPrinter");
    ShopSettings(tdb.run_dir()).set_service_phone("400-800-1234");
    // Receipts chose the ticket printer last: labels must not follow it.
    printer.choose_default_printer("TicketPrinter");
  }
  void TearDown() override {
    window.reset();
  }

  // Codes and names are quoted with sql_text, so the tests can store quotes and wildcards. The new
  // id is read back as the largest id, which assumes ids only grow. The default prices 4.5 and 5
  // are the ones later tests expect in the listed rows.
  std::string add_local(const std::string& code, const std::string& name,
                        const std::string& member_price = "4.5",
                        const std::string& sale_price = "5") {
    tdb.exec("insert into spzj set tm2=" + sql_text(code) + ", pm2=" + sql_text(name) +
             ", hyj2=" + sql_text(member_price) + ", xsj2=" + sql_text(sale_price) +
             ", spzt2='启用'");
    return tdb.scalar("select max(spzjid2) from spzj");
  }
  // on_sale "0" adds goods taken off sale, which the shop listing leaves out, though a search
  // still finds them.
  std::string add_shop(const std::string& code, const std::string& name,
                       const std::string& price, const std::string& on_sale = "1") {
    tdb.exec("insert into " + tdb.shop_name() + ".ecs_goods set goods_sn=" + sql_text(code) +
             ", goods_name=" + sql_text(name) + ", shop_price=" + sql_text(price) +
             ", is_on_sale=" + sql_text(on_sale));
    return tdb.scalar("select max(goods_id) from " + tdb.shop_name() + ".ecs_goods");
  }

  // A pause of zero lets printing run without waits, and run_first_reads lets the window's first
  // loads finish, so tests see the filled list.
  LabelPrintWindow& open() {
    window = std::make_unique<LabelPrintWindow>(services);
    window->set_pause_ms(0);
    window->show();
    run_first_reads(*window);
    return *window;
  }
  template <typename T = QWidget>
  T* control(const char* name) {
    // A missing widget records a failure that names it and yields null, instead of ending the
    // test.
    T* c = window->findChild<T*>(QString::fromUtf8(name));
    EXPECT_TRUE(c) << name;
    return c;
  }
  QTreeWidget* list() { return control<QTreeWidget>("超级列表框1"); }
  // Only the first five columns are compared: id, code, name and the two prices.
  Rows listed() { return list_rows(*list(), 5); }
  QTreeWidgetItem* row_of(const std::string& id) {
    // Rows are matched by the id in column 0; with no match, the failure is recorded and null is
    // returned.
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
      if (list()->topLevelItem(i)->text(0).toStdString() == id) return list()->topLevelItem(i);
    ADD_FAILURE() << "no row " << id;
    return nullptr;
  }
  void tick(const std::string& id) { row_of(id)->setCheckState(0, Qt::Checked); }
  void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
  // Clicks a tick box or radio on its indicator.
  void click_box(const char* name) {
    auto* box = control<QAbstractButton>(name);
    // The click lands 8 pixels from the left, halfway down, so it hits the indicator and not just
    // the caption.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  }
  void menu_item(const char* text) {
    // Triggers the first action whose text matches exactly.
    for (QAction* action : control<QMenu>("菜单啊啊")->actions())
      if (action->text() == QString::fromUtf8(text)) return action->trigger();
    ADD_FAILURE() << "no menu item " << text;
  }
  void search(const std::string& text) {
    // Setting the text and clicking the search button is how a user searches; the tests expect the
    // box to be empty afterwards.
    control<TextBox>("编辑框2")->set_text(text);
    click("图形按钮2");
  }
  // A logo file chosen through the first "浏览" button.
  void choose_logo() {
    // A 220x72 white image with a black block. It is pushed as the file dialog's answer, so the
    // first 浏览 button picks it up as the logo.
    QImage logo(220, 72, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter(&logo).fillRect(10, 10, 60, 50, Qt::black);
    const std::string file = (tdb.run_dir() / "logo.jpg").string();
    ASSERT_TRUE(logo.save(QString::fromStdString(file), "JPG"));
    tsv.files.answers.push_back(file);
    click("按钮1");
  }
  std::vector<RecordingPrinter::Job>& jobs() { return printer.jobs; }
  // Gives one string per job, in job order; a job with other than one picture shows its count
  // instead, so extra or missing pictures show up in the comparison.
  std::vector<std::string> decoded_jobs() {
    std::vector<std::string> out;
    for (const auto& job : jobs()) {
      const auto pictures = job.pictures();
      out.push_back(pictures.size() == 1 ? decode(pictures[0].picture, tdb.run_dir())
                                         : "<" + std::to_string(pictures.size()) + " pictures>");
    }
    return out;
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& shown : tsv.messages.shown) out.push_back(shown.text);
    return out;
  }
  // Counts the server sessions open on the two test databases, so a test can tell whether closed
  // connections were let go.
  int connections_to_test_databases() {
    return std::stoi(tdb.scalar("select count(*) from information_schema.processlist where db in (" +
                                sql_text(tdb.store_name()) + "," + sql_text(tdb.shop_name()) +
                                ")"));
  }

  // Declaration order matters: tsv is built from tdb, and services from tsv and printer.
  TestDatabase tdb;
  TestServices tsv{tdb};
  RecordingToast& toast = tsv.toast;
  HookedPrinter printer;
  Services services = tsv.with_printer(printer);
  std::unique_ptr<LabelPrintWindow> window;
};

// Checks the defaults on opening: the local source ticked, the first size chosen, the phone read
// from settings, and 按钮2 hidden until 选择框3 is unticked.
TEST_F(LabelPrintTest, OpensOnTheLocalGoodsWithThePhoneAndTheQrButtonHidden) {
  const std::string a = add_local("6939219000001", "矿泉水", "1.8", "2");
  const std::string b = add_local("111", "毛巾", "", "12.5");
  add_shop("SN1", "奶粉", "199");
  open();
  EXPECT_EQ(window->windowTitle().toStdString(), "测试小店   热敏标签打印机专用 注：图片以黑白显示");
  EXPECT_EQ(listed(), (Rows{{a, "6939219000001", "矿泉水", "1.8", "2"}, {b, "111", "毛巾", "", "12.5"}}));
  EXPECT_TRUE(control<QCheckBox>("选择框1")->isChecked());
  EXPECT_FALSE(control<QCheckBox>("选择框2")->isChecked());
  EXPECT_TRUE(control<QRadioButton>("单选框1")->isChecked());
  EXPECT_EQ(control<TextBox>("编辑框1")->text_utf8(), "400-800-1234");
  EXPECT_TRUE(control<QCheckBox>("选择框3")->isChecked());
  EXPECT_TRUE(control<QPushButton>("按钮2")->isHidden());
  click_box("选择框3");
  EXPECT_FALSE(control<QPushButton>("按钮2")->isHidden());
}

// The two source boxes act as one exclusive choice. Shop goods list shop_price in both price
// columns (199, 199), and off-sale goods are left out.
TEST_F(LabelPrintTest, TheSourceBoxesAlwaysDisagreeAndListTheirOwnGoods) {
  const std::string local = add_local("111", "毛巾");
  const std::string on_sale = add_shop("SN1", "奶粉", "199");
  add_shop("SN2", "下架奶粉", "99", "0");
  open();

  click_box("选择框2");
  EXPECT_FALSE(control<QCheckBox>("选择框1")->isChecked());
  EXPECT_EQ(listed(), (Rows{{on_sale, "SN1", "奶粉", "199", "199"}}));

  click_box("选择框2");
  EXPECT_TRUE(control<QCheckBox>("选择框1")->isChecked());
  EXPECT_EQ(listed(), (Rows{{local, "111", "毛巾", "4.5", "5"}}));

  click_box("选择框1");
  EXPECT_TRUE(control<QCheckBox>("选择框2")->isChecked());
  EXPECT_EQ(listed().size(), 1u);
  EXPECT_EQ(listed()[0][1], "SN1");
}

// A search, a reload or a source ticked that the database does not answer
// is told, not listed as "no goods": the rows and the code typed stay, and
// the source of the rows shown stays ticked, as a label is printed from the
// ticked source by the row's id.
TEST_F(LabelPrintTest, AFailedReadIsToldAndKeepsTheRowsTheirSourceAndTheCode) {
  const std::string local = add_local("111", "毛巾");
  add_shop("SN1", "奶粉", "199");
  open();
  // Both connections now point to servers that are gone, and the short time limit keeps each
  // failing read brief.
  tsv.databases.store_db.replace(connection_whose_server_is_gone(tdb.store_name()));
  tsv.databases.shop_db.replace(connection_whose_server_is_gone(tdb.shop_name()));
  const DbTimeLimit quick(DbTimeLimits{0ms, 0ms, 300ms});

  struct Case {
    const char* what;
    std::function<void()> step;
  };
  const Case kCases[] = {
      {"a search", [&] { search("222"); }},
      {"a reload", [&] { click("图形按钮3"); }},
      {"the web shop's goods", [&] { click_box("选择框2"); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The search text and the messages are reset in each case, so each step has to show exactly
    // one message on its own.
    control<TextBox>("编辑框2")->set_text("222");
    tsv.messages.shown.clear();
    c.step();
    EXPECT_EQ(listed(), (Rows{{local, "111", "毛巾", "4.5", "5"}}));
    EXPECT_EQ(control<TextBox>("编辑框2")->text_utf8(), "222");
    EXPECT_TRUE(control<QCheckBox>("选择框1")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("选择框2")->isChecked());
    EXPECT_EQ(window->source(), LabelSource::Local);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].starts_with("无法查询商品，请稍后重试：")) << messages()[0];
  }
}

TEST_F(LabelPrintTest, SearchFindsTheWholeCodeOnlyAndAddsNoForeignRows) {
  add_local("A'B", "引号商品");
  add_local("AB", "普通");
  add_local("111", "毛巾");
  add_local("", "无码商品");
  add_shop("S'1", "奶粉", "199");
  add_shop("S%2", "下架", "99", "0");
  add_shop("S12", "其他", "9");
  struct Case {
    const char* name;
    bool shop;
    std::string text;
    std::vector<std::string> codes;
  };
  // Search matches the whole code with its value quoted: quotes are found literally, while % and _
  // match nothing else. An empty search finds goods with an empty code, and a shop search finds
  // goods on sale or not.
  const Case kCases[] = {
      {"a code with a quote", false, "A'B", {"A'B"}},
      {"a quote that would end the value", false, "x' or '1'='1", {}},
      {"a percent sign", false, "%", {}},
      {"an underscore", false, "1_1", {}},
      {"a backslash before the quote", false, "A\\'B", {}},
      {"no text finds the goods without a code", false, "", {""}},
      {"web shop: a code with a quote", true, "S'1", {"S'1"}},
      {"web shop: a percent sign finds only itself, on sale or not", true, "S%2", {"S%2"}},
      {"web shop: a lone percent sign", true, "%", {}},
  };
  open();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Clicking toggles the box, so it is clicked only when the source differs from the case's.
    if (control<QCheckBox>("选择框2")->isChecked() != c.shop) click_box("选择框2");
    search(c.text);
    std::vector<std::string> codes;
    for (const auto& row : listed()) codes.push_back(row[1]);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(control<TextBox>("编辑框2")->text_utf8(), "");
  }
}

TEST_F(LabelPrintTest, ThreeTickedRowsPrintThreeLabelsEachWithItsOwnQrAndTexts) {
  const std::string a = add_local("6939219000001", "矿泉水", "1.8", "2");
  add_local("6939219000002", "不打印", "1", "1");
  const std::string c = add_local("6939219000003", "毛巾", "10", "12.5");
  const std::string d = add_local("6939219000004", "牙刷", "3", "3.5");
  open();
  choose_logo();
  // The second goods is left unticked, to show that only ticked rows print.
  for (const std::string& id : {a, c, d}) tick(id);

  // What the template shows as each job starts.
  std::vector<std::vector<std::string>> shown;
  // Records the template's price, name and phone texts as each job starts, proving that the
  // template is filled for each row before its picture prints.
  printer.on_start = [&] {
    auto* label_template = window->findChild<QDialog*>("LabelTemplateWindow");
    EXPECT_TRUE(label_template && label_template->isVisible());
    if (!label_template) return true;
    std::vector<std::string> texts;
    for (const char* name : {"透明标签4", "透明标签5", "透明标签7", "透明标签1"})
      texts.push_back(label_template->findChild<QLabel*>(name)->text().toStdString());
    shown.push_back(texts);
    return true;
  };
  click("图形按钮1");

  ASSERT_EQ(jobs().size(), 3u);
  for (const auto& job : jobs()) {
    EXPECT_EQ(job.printer, "LabelPrinter");
    EXPECT_FALSE(job.request.show_dialog);
    EXPECT_FALSE(job.request.show_progress);
    EXPECT_FALSE(job.request.paper_kind.has_value());
    EXPECT_EQ(job.request.orientation, kPortrait);
    EXPECT_TRUE(job.finished);
    ASSERT_EQ(job.pictures().size(), 1u);
    const Item picture = job.pictures()[0];
    EXPECT_EQ(rect_of(picture), kFullLabelRect);
    // Each label is one 681x500 picture covering the full label rect; masking with 0xFFFFFF drops
    // alpha before comparing colours.
    EXPECT_EQ(picture.picture.size(), QSize(681, 500));
    // The sheet is white with the two black rules under the logo.
    EXPECT_EQ(picture.picture.pixel(670, 490) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(picture.picture.pixel(300, 122) & 0xFFFFFF, 0u);
    EXPECT_EQ(picture.picture.pixel(300, 129) & 0xFFFFFF, 0u);
  }
  EXPECT_EQ(decoded_jobs(),
            (std::vector<std::string>{"6939219000001", "6939219000003", "6939219000004"}));
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{
                       {"1.8", "2", "产品名称：矿泉水", "客服热线：400-800-1234"},
                       {"10", "12.5", "产品名称：毛巾", "客服热线：400-800-1234"},
                       {"3", "3.5", "产品名称：牙刷", "客服热线：400-800-1234"}}));
  EXPECT_EQ(toast.last_text(), "打印完毕！");
  EXPECT_TRUE(tsv.messages.shown.empty());
  // Once the run ends, the template dialog is gone and 图片框2 holds no picture.
  EXPECT_FALSE(window->findChild<QDialog*>("LabelTemplateWindow"));
  EXPECT_TRUE(control<QLabel>("图片框2")->pixmap().isNull());
}

TEST_F(LabelPrintTest, WebShopLabelsCarryTheShopAddressAndQrOnlyLabelsTheBareValue) {
  const std::string local = add_local("6939219000001", "矿泉水");
  const std::string shop = add_shop("SN1", "奶粉", "199");
  struct Case {
    const char* name;
    bool shop;
    std::string id;
    std::string full_label;
    std::string qr_only;
  };
  // A shop label encodes "?id=" followed by the goods id, while its QR-only label encodes the bare
  // id; local goods encode their code in both.
  const Case kCases[] = {
      {"local goods", false, local, "6939219000001", "6939219000001"},
      {"web-shop goods", true, shop, "?id=" + shop, shop},
  };
  open();
  choose_logo();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    jobs().clear();
    if (control<QCheckBox>("选择框2")->isChecked() != c.shop) click_box("选择框2");
    tick(c.id);
    click("图形按钮1");
    // The menu prints a QR-only label for the current row, not for the ticked ones.
    list()->setCurrentItem(row_of(c.id));
    menu_item("打印出二维码");

    ASSERT_EQ(jobs().size(), 2u);
    EXPECT_EQ(decoded_jobs(), (std::vector<std::string>{c.full_label, c.qr_only}));
    const Item qr = jobs()[1].pictures().at(0);
    EXPECT_EQ(rect_of(qr), kQrLabelRect);
    EXPECT_EQ(jobs()[1].printer, "LabelPrinter");
    EXPECT_TRUE(control<QLabel>("图片框2")->pixmap().isNull());
  }
}

// A row prints the goods it was listed from, whatever its cells show: here
// the two rows' id and code cells show each other's.
TEST_F(LabelPrintTest, ARowPrintsItsOwnGoodsWhateverItsCellsShow) {
  const std::string a = add_local("111", "毛巾");
  const std::string b = add_local("222", "牙刷");
  open();
  choose_logo();
  QTreeWidgetItem* first = row_of(a);
  QTreeWidgetItem* second = row_of(b);
  // Swaps the id and code texts between the two rows; both printouts still read "111", so printing
  // uses the goods a row was listed from.
  for (int column : {0, 1}) {
    const QString shown = first->text(column);
    first->setText(column, second->text(column));
    second->setText(column, shown);
  }
  first->setCheckState(0, Qt::Checked);
  click("图形按钮1");
  list()->setCurrentItem(first);
  menu_item("打印出二维码");
  EXPECT_EQ(decoded_jobs(), (std::vector<std::string>{"111", "111"}));
}

// The caption beside the phone box only shows the phone line's start: a
// caption written otherwise leaves the printed line as it is.
TEST_F(LabelPrintTest, ThePhoneLineIsTheWindowsOwnWhateverItsCaptionShows) {
  const std::string a = add_local("111", "毛巾");
  open();
  choose_logo();
  QLabel* caption = nullptr;
  // Finds the phone caption by its text and changes it; the printed phone line keeps its own
  // start.
  for (QLabel* label : window->findChildren<QLabel*>())
    if (label->text() == "客服热线：") caption = label;
  ASSERT_NE(caption, nullptr);
  caption->setText("电话：");
  std::string phone_line;
  printer.on_start = [&] {
    auto* label_template = window->findChild<QDialog*>("LabelTemplateWindow");
    if (label_template) phone_line = label_template->findChild<QLabel*>("透明标签1")->text().toStdString();
    return true;
  };
  tick(a);
  click("图形按钮1");
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(phone_line, "客服热线：400-800-1234");
}

TEST_F(LabelPrintTest, AQrPictureLoadedByHandGoesOnEveryLabelOfTheRun) {
  const std::string a = add_local("111", "毛巾");
  const std::string b = add_local("222", "牙刷");
  // The symbol is enlarged four times and saved at JPEG quality 100 before the window loads it as
  // a file.
  const QImage symbol = QImage::fromData(make_qr_image("HAND-MADE", 0, 4, 1.0), "BMP");
  const std::string file = (tdb.run_dir() / "qr.jpg").string();
  ASSERT_TRUE(symbol.convertToFormat(QImage::Format_RGB32)
                  .scaled(symbol.width() * 4, symbol.height() * 4)
                  .save(QString::fromStdString(file), "JPG", 100));
  open();
  choose_logo();
  // Unticking 选择框3 shows 按钮2, which loads the picture by hand.
  click_box("选择框3");
  tsv.files.answers.push_back(file);
  click("按钮2");
  EXPECT_FALSE(control<QLabel>("图片框2")->pixmap().isNull());
  tick(a);
  tick(b);
  click("图形按钮1");
  EXPECT_EQ(decoded_jobs(), (std::vector<std::string>{"HAND-MADE", "HAND-MADE"}));
  EXPECT_EQ(toast.last_text(), "打印完毕！");
}

TEST_F(LabelPrintTest, TheSmallSizePrintsNothingButADoubleClickStillPrintsTheQrPicture) {
  const std::string a = add_local("111", "毛巾");
  open();
  choose_logo();
  // With the second size chosen, neither the print button nor the menu prints anything or shows a
  // toast.
  click_box("单选框2");
  EXPECT_FALSE(control<QRadioButton>("单选框1")->isChecked());
  tick(a);
  click("图形按钮1");
  list()->setCurrentItem(row_of(a));
  menu_item("打印出二维码");
  EXPECT_TRUE(jobs().empty());
  EXPECT_EQ(toast.last_text(), "");

  // A picture loaded by hand prints alone, whatever the size, and stays.
  const QImage symbol = QImage::fromData(make_qr_image("DOUBLE", 0, 4, 1.0), "BMP");
  const std::string file = (tdb.run_dir() / "qr.jpg").string();
  ASSERT_TRUE(symbol.convertToFormat(QImage::Format_RGB32)
                  .scaled(symbol.width() * 4, symbol.height() * 4)
                  .save(QString::fromStdString(file), "JPG", 100));
  click_box("选择框3");
  tsv.files.answers.push_back(file);
  click("按钮2");
  // A double click prints the loaded picture alone to the label printer, and the picture stays in
  // the box.
  QTest::mouseDClick(control<QLabel>("图片框2"), Qt::LeftButton);
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(jobs()[0].printer, "LabelPrinter");
  EXPECT_EQ(decoded_jobs(), std::vector<std::string>{"DOUBLE"});
  EXPECT_FALSE(control<QLabel>("图片框2")->pixmap().isNull());
}

TEST_F(LabelPrintTest, WithoutLogoOrPhoneOrSelectedRowNothingPrints) {
  const std::string a = add_local("111", "毛巾");
  open();
  tick(a);
  click("图形按钮1");
  EXPECT_EQ(toast.last_text(), "请选择logo文件和输入电话！");

  // A cancelled dialog before any choice leaves no logo.
  click("按钮1");
  click("图形按钮1");
  EXPECT_EQ(toast.last_text(), "请选择logo文件和输入电话！");

  choose_logo();
  control<TextBox>("编辑框1")->set_text("");
  click("图形按钮1");
  EXPECT_EQ(toast.last_text(), "请选择logo文件和输入电话！");

  // With no current row, the menu item shows its prompt, and no job or template dialog appears.
  list()->setCurrentItem(nullptr);
  menu_item("打印出二维码");
  EXPECT_EQ(toast.last_text(), "请选择一条数据打印");
  EXPECT_TRUE(jobs().empty());
  EXPECT_FALSE(window->findChild<QDialog*>("LabelTemplateWindow"));
}

TEST_F(LabelPrintTest, LabelsThatDidNotPrintAreNeverReportedAsPrinted) {
  struct Case {
    const char* name;
    std::string label_printer;
    std::string system_default;
    // A count of 1 lets the first job through (1 > 0, leaving 0) and refuses the second, so one
    // job is recorded and the message says one label printed; 99 never refuses across three
    // labels.
    int accepted;  // jobs the printer takes before it refuses
    size_t jobs;
    std::string message;
  };
  const Case kCases[] = {
      {"unknown label printer", "Zebra-GK888t", "LabelPrinter", 99, 0,
       "找不到标签打印机“Zebra-GK888t”，标签没有打印！\n请在系统设置中选择标签打印机。"},
      {"printer refuses the first job", "LabelPrinter", "LabelPrinter", 0, 0,
       "打印机“LabelPrinter”没有接受打印任务，标签没有打印！"},
      {"printer refuses the second job", "LabelPrinter", "LabelPrinter", 1, 1,
       "打印机“LabelPrinter”没有接受打印任务，已打印 1 张，其余标签没有打印！"},
      {"no printer at all", "", "", 99, 0, "没有可用的打印机，标签没有打印！"},
  };
  const std::string a = add_local("111", "毛巾");
  const std::string b = add_local("222", "牙刷");
  const std::string c = add_local("333", "香皂");
  open();
  choose_logo();
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    jobs().clear();
    tsv.messages.shown.clear();
    // Showing an empty toast clears last_text, so the check below sees that this case showed no
    // "printed" toast.
    toast.show("");
    ShopSettings(tdb.run_dir()).set_label_printer(k.label_printer);
    printer.system_default = k.system_default;
    printer.installed = {"TicketPrinter", "LabelPrinter"};
    printer.choose_default_printer("TicketPrinter");
    // An empty default stands for a machine with no printers at all.
    if (k.system_default.empty()) printer.installed.clear();
    int accepted = k.accepted;
    printer.on_start = [&] { return accepted-- > 0; };
    for (const std::string& id : {a, b, c}) tick(id);
    click("图形按钮1");

    EXPECT_EQ(jobs().size(), k.jobs);
    EXPECT_EQ(messages(), std::vector<std::string>{k.message});
    if (!tsv.messages.shown.empty()) {
      EXPECT_EQ(tsv.messages.shown[0].title, "温馨提示：");
    }
    EXPECT_EQ(toast.last_text(), "");
    EXPECT_FALSE(window->findChild<QDialog*>("LabelTemplateWindow"));
  }

  // The QR-only label says so too.
  jobs().clear();
  tsv.messages.shown.clear();
  ShopSettings(tdb.run_dir()).set_label_printer("LabelPrinter");
  printer.installed = {"TicketPrinter", "LabelPrinter"};
  // Refusing every job checks the QR-only path's message as well.
  printer.on_start = [] { return false; };
  list()->setCurrentItem(row_of(a));
  menu_item("打印出二维码");
  EXPECT_EQ(messages(),
            std::vector<std::string>{"打印机“LabelPrinter”没有接受打印任务，标签没有打印！"});
}

TEST_F(LabelPrintTest, GoodsGoneSinceListingAreNamedAndTheOthersStillPrint) {
  const std::string a = add_local("111", "毛巾");
  const std::string b = add_local("222", "牙刷");
  const std::string c = add_local("333", "香皂");
  open();
  choose_logo();
  for (const std::string& id : {a, b, c}) tick(id);
  // Goods b is deleted after it was listed and ticked; its id is named in one message, the others
  // still print, and no completion toast is shown.
  tdb.exec("delete from spzj where spzjid2=" + b);
  click("图形按钮1");
  EXPECT_EQ(decoded_jobs(), (std::vector<std::string>{"111", "333"}));
  EXPECT_EQ(messages(), std::vector<std::string>{"以下商品没有找到或读取失败，没有打印：ID " + b});
  EXPECT_EQ(toast.last_text(), "");
}

// The tick items themselves are the shared ones (window_parts_test).
TEST_F(LabelPrintTest, TheListMenuTicksTheGoodsList) {
  const std::string a = add_local("111", "毛巾");
  const std::string b = add_local("222", "牙刷");
  open();
  // The select-all box stays hidden, yet it follows the menu's ticking.
  auto* all = control<QCheckBox>("选择框4");
  EXPECT_TRUE(all->isHidden());
  menu_item("全选");
  for (const std::string& id : {a, b}) EXPECT_EQ(row_of(id)->checkState(0), Qt::Checked);
  EXPECT_TRUE(all->isChecked());
}

TEST_F(LabelPrintTest, OpeningRenewsTheConnectionsAndClosesTheReplacedOnes) {
  // Weak pointers let the test see whether the connections held before opening were released,
  // without keeping them alive.
  std::vector<std::weak_ptr<DbConnection>> before;
  DbSlot* db_slots[] = {&tsv.databases.store_db, &tsv.databases.lookup_db,
                     &tsv.databases.spare_db, &tsv.databases.shop_db};
  for (DbSlot* slot : db_slots) before.push_back(slot->get());
  const int connections = connections_to_test_databases();

  // Each open replaces all four slots' connections. After three opens and closes, every first
  // connection has expired, yet each slot still holds a live one.
  for (int i = 0; i < 3; ++i) {
    open();
    window.reset();
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(before[i].expired());
    EXPECT_TRUE(db_slots[i]->get());
  }
  // The server lets a closed connection go as soon as it reads the client's
  // goodbye; give it that moment (the check below tells whether it came).
  static_cast<void>(
      QTest::qWaitFor([&] { return connections_to_test_databases() == connections; }, 10000));
  // The wait's result is ignored; this check reports whether the server's session count came back
  // to where it started.
  EXPECT_EQ(connections_to_test_databases(), connections);
}

TEST_F(LabelPrintTest, TheTillOpensTheWindowByItsName) {
  // Registering by name lets the window list open it. on_open counts the rows as it opens, showing
  // that the list is already filled by then.
  register_label_windows(tsv.windows, services);
  add_local("111", "毛巾");
  std::size_t rows = 0;
  tsv.opener.on_open = [&](QDialog& opened) {
    rows = opened.findChild<QTreeWidget*>("超级列表框1")->topLevelItemCount();
  };
  EXPECT_TRUE(tsv.windows.open(goods_names::kLabelPrintWindow, nullptr));
  EXPECT_EQ(tsv.opener.opened, std::vector<std::string>{"LabelPrintWindow"});
  EXPECT_EQ(rows, 1u);
}

}  // namespace
}  // namespace kasvel
