// The settings window against a viru.ini written in GBK as shops' files are:
// every key shown in its control and written back, list boxes that keep
// exactly the stored text, the points example, and the till told afterwards.

#include "fake_till.h"
#include "first_read.h"
#include "gbk.h"
#include "info_windows.h"
#include "ini_file.h"
#include "settings_window.h"
#include "shop_settings.h"
#include "test_services.h"
#include "text_box.h"
#include "toast_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kasvel {
namespace {

using namespace test;

// Every key the window shows, with the control that shows it and a value.
struct Key {
  // The key under [shop] in viru.ini, written there and read back with exactly this spelling.
  const char* key;
  const char* control;  // a text box, or "" for keys shown otherwise
  const char* value;
};
// The values differ from one another, so a key saved into another key's place shows up in the
// read-back. This order is not the save order, which SavesTheKeysInTheirOrder checks.
const Key kKeys[] = {
    {"Name", "编辑框EX1", "好邻居超市"},
    {"Custom content1", "编辑框EX2", "谢谢惠顾"},
    {"Custom content2", "编辑框EX3", "欢迎再来"},
    {"Custom content3", "编辑框EX4", "保留小票"},
    {"Customer service phone", "编辑框EX5", "400-800"},
    {"Amount of money", "编辑框EX6", "100"},
    {"Numerical 1", "编辑框EX8", "0.5"},
    {"Integral", "编辑框EX7", "77"},  // stored, even when it is not the product
    {"Vipname", "编辑框EX9", "HLJ"},
    {"Joining hot line", "编辑框EX10", "021-1"},
    {"Inventory alarm", "编辑框EX11", "5"},
    {"Shop address", "编辑框EX12", "南京路1号"},
    {"Alipay to pay", "支付宝支付地址", "http://pay.example/ali"},
    {"Alipay to pay too", "支付宝支付地址1", "http://pay.example/ali2"},
    {"WeChat payment address", "微信支付地址", "http://pay.example/wx"},
    {"Alipay two-dimensional code", "编辑框1", "zfb.jpg"},
    {"Micro channel two-dimensional code", "编辑框2", "wx.jpg"},
    {"TBZH", "同步帐号", "sync01"},
    {"TBMM", "同步密码", "s3cret"},
    {"Customer display COM", "com端口号", "2"},
    {"Inventory alarm off", "", "真"},
    {"Flash Pro", "", "假"},
    {"Small ticket printing", "", "真"},
    {"HYKKKJJF", "", "假"},
    {"Notifications of orders", "", "真"},
    {"Notif", "", "假"},
    {"Customer display", "", "真"},
    {"sfzyz", "", "真"},
    {"Small ticket printer1", "", "POS"},
    {"Label printer1", "", "pdf:labels"},
    {"sfzyzfl", "", "进口奶粉"},
};

class SettingsWindowTest : public ::testing::Test {
 protected:
  // The two installed printers become the items of 组合框EX1, which is why that box counts 2 in the
  // first test.
  void SetUp() override {
    register_info_windows(tsv.windows, tsv.services);
    tsv.printer.installed = {"POS-80", "TM-T88"};
  }

  std::filesystem::path ini() const { return tdb.run_dir() / "viru.ini"; }
  // Writes viru.ini in GBK, [shop] with these lines.
  void write_ini(const std::string& lines) const {
    // The file is opened in binary mode so the "\r\n" line ends reach it unchanged. The conversion
    // result is dereferenced, so every text given here must have a GBK form.
    std::ofstream(ini(), std::ios::binary) << *utf8_to_gbk("[shop]\r\n" + lines);
  }
  // Console has no control in the window. It is written so the first test can see that saving
  // keeps a key the window does not show.
  void write_all_keys() const {
    std::string lines;
    for (const Key& k : kKeys) lines += std::string(k.key) + "=" + k.value + "\r\n";
    lines += "Console=假\r\n";
    write_ini(lines);
  }
  std::string read(const char* key) const { return read_profile(ini(), "shop", key); }

  // The category reader returns the fixture's categories at the moment the window calls it, so a
  // test that resets them before open gives the window no category list. run_first_reads fills the
  // controls from viru.ini before the test looks at them.
  std::unique_ptr<SettingsWindow> open(FakeTill* till = nullptr) {
    auto w = std::make_unique<SettingsWindow>(
        tsv.services, [this](const DbHandle&) { return categories; }, till);
    w->show();
    run_first_reads(*w);
    return w;
  }

  template <class T>
  static T* find(const QWidget& w, const char* name) {
    // Controls are found by object name, and the names are UTF-8 literals.
    T* c = w.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static std::string text(const QWidget& w, const char* name) {
    return find<TextBox>(w, name)->text_utf8();
  }
  static std::string choice(const QWidget& w, const char* name) {
    return find<QComboBox>(w, name)->currentText().toStdString();
  }

  TestDatabase tdb;
  TestServices tsv{tdb};
  // The second item is a prefix of the third, so selecting index 1 shows an exact match rather
  // than the first item that begins with the stored text.
  std::optional<std::vector<std::string>> categories =
      std::vector<std::string>{"食品", "进口奶粉", "进口奶粉罐"};
};

TEST_F(SettingsWindowTest, ShowsEveryKeyAndWritesItBackUnchanged) {
  write_all_keys();
  auto w = open();
  // The title is the stored Name, then three spaces, then a fixed suffix.
  EXPECT_EQ(w->windowTitle().toStdString(), "好邻居超市   系统设置");
  EXPECT_EQ(w->size(), QSize(632, 420));
  for (const Key& k : kKeys) {
    // Keys shown by tick boxes or list boxes are checked through those controls further down.
    if (!*k.control) continue;
    SCOPED_TRACE(k.key);
    EXPECT_EQ(text(*w, k.control), k.value);
  }
  const struct {
    const char* box;
    bool checked;
  } checks[] = {{"选择框EX1", false}, {"选择框EX2", true}, {"选择框EX3", true},
                {"选择框EX4", false}, {"选择框EX5", true}, {"选择框EX6", true},
                {"选择框EX7", false}, {"选择框EX8", true}, {"选择框EX9", true}};
  for (const auto& c : checks) EXPECT_EQ(find<QCheckBox>(*w, c.box)->isChecked(), c.checked) << c.box;
  // Stored values that are not listed stay as they are.
  EXPECT_EQ(choice(*w, "组合框EX1"), "POS");
  EXPECT_EQ(choice(*w, "组合框EX2"), "pdf:labels");
  EXPECT_EQ(choice(*w, "组合框EX3"), "进口奶粉");
  // Only the two installed printers are items; the stored "POS" is shown without becoming one.
  EXPECT_EQ(find<QComboBox>(*w, "组合框EX1")->count(), 2);
  EXPECT_EQ(find<QComboBox>(*w, "组合框EX3")->count(), 3);
  // This box shows a fixed text and holds no key.
  EXPECT_EQ(text(*w, "微信支付地址1"), "正在测试，暂不开放！");
  EXPECT_EQ(find<TextBox>(*w, "同步密码")->echoMode(), QLineEdit::Password);
  // Only the first page is shown.
  EXPECT_TRUE(find<QWidget>(*w, "分组框EX1")->isVisible());
  EXPECT_FALSE(find<QWidget>(*w, "分组框EX3")->isVisible());
  // Clicking 按钮EX3 swaps the pages: 分组框EX3 appears and 分组框EX1 hides.
  find<QPushButton>(*w, "按钮EX3")->click();
  EXPECT_TRUE(find<QWidget>(*w, "分组框EX3")->isVisible());
  EXPECT_FALSE(find<QWidget>(*w, "分组框EX1")->isVisible());

  // 超级按钮EX1 saves, and the toast reports the save.
  find<QPushButton>(*w, "超级按钮EX1")->click();
  EXPECT_EQ(tsv.toast.last_text(), "保存成功！");
  for (const Key& k : kKeys) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(read(k.key), k.value);
  }
  EXPECT_EQ(read("Console"), "假");
}

TEST_F(SettingsWindowTest, SavesTheKeysInTheirOrder) {
  // Only Name is stored, so every other key is written from the form's defaults.
  write_ini("Name=店\r\n");
  auto w = open();
  // Unticking 选择框EX8 turns Customer display to 假, and the port then saves as "0" in place of the
  // "3" typed.
  find<QCheckBox>(*w, "选择框EX8")->setChecked(false);
  find<TextBox>(*w, "com端口号")->set_text("3");
  find<QPushButton>(*w, "超级按钮EX1")->click();
  // The whole file is read as raw bytes and decoded once. The text before each '=' is then
  // collected in line order; the [shop] header has no '=' and is skipped.
  std::ifstream f(ini(), std::ios::binary);
  std::stringstream raw;
  raw << f.rdbuf();
  std::vector<std::string> keys;
  std::istringstream lines(gbk_to_utf8(raw.str()));
  for (std::string line; std::getline(lines, line);)
    if (auto eq = line.find('='); eq != std::string::npos) keys.push_back(line.substr(0, eq));
  const std::vector<std::string> expected = {
      "Name", "Custom content1", "Custom content2", "Custom content3", "Customer service phone",
      "Amount of money", "Numerical 1", "Integral", "Vipname", "Joining hot line",
      "Inventory alarm", "Shop address", "Alipay to pay", "Alipay to pay too",
      "WeChat payment address", "Inventory alarm off", "Flash Pro", "Small ticket printing",
      "HYKKKJJF", "Notifications of orders", "Notif", "Customer display",
      "Customer display COM", "Alipay two-dimensional code",
      "Micro channel two-dimensional code", "TBZH", "TBMM", "Small ticket printer1",
      "Label printer1", "sfzyz", "sfzyzfl"};
  // This order differs from kKeys: Customer display COM follows Customer display, and the picture
  // and sync keys come after it.
  EXPECT_EQ(keys, expected);
  // A pole display switched off keeps no port.
  EXPECT_EQ(read("Customer display"), "假");
  EXPECT_EQ(read("Customer display COM"), "0");
  // The ratio's form value, as nothing was stored.
  EXPECT_EQ(read("Numerical 1"), "");
}

TEST_F(SettingsWindowTest, ListBoxesSelectOnlyTheExactStoredText) {
  struct Case {
    const char* stored_printer;
    const char* stored_category;
    // When false, categories is reset before open, and it stays reset for every case after, which
    // is why this case comes last.
    bool categories_readable;
    const char* printer_shown;
    int printer_index;
    const char* category_shown;
    int category_index;
  };
  // Trace: POS-80 matches item 0 exactly. POS begins like POS-80 but gets index -1 and is still
  // shown. 进口 begins like two categories and gets -1. TM-T88 is item 1. With no category list, 奶粉
  // is shown at -1.
  const Case cases[] = {
      {"POS-80", "进口奶粉", true, "POS-80", 0, "进口奶粉", 1},
      {"POS", "", true, "POS", -1, "", -1},          // no first item that begins like it
      {"", "进口", true, "", -1, "进口", -1},
      {"TM-T88", "奶粉", false, "TM-T88", 1, "奶粉", -1},  // categories unreadable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored_printer) + " / " + c.stored_category);
    write_ini(std::string("Small ticket printer1=") + c.stored_printer +
              "\r\nsfzyzfl=" + c.stored_category + "\r\n");
    if (!c.categories_readable) categories.reset();
    auto w = open();
    EXPECT_EQ(choice(*w, "组合框EX1"), c.printer_shown);
    EXPECT_EQ(find<QComboBox>(*w, "组合框EX1")->currentIndex(), c.printer_index);
    EXPECT_EQ(choice(*w, "组合框EX3"), c.category_shown);
    EXPECT_EQ(find<QComboBox>(*w, "组合框EX3")->currentIndex(), c.category_index);
    // Saving writes the stored text back whether or not an item was selected.
    find<QPushButton>(*w, "超级按钮EX1")->click();
    EXPECT_EQ(read("Small ticket printer1"), c.stored_printer);
    EXPECT_EQ(read("sfzyzfl"), c.stored_category);
  }
}

TEST_F(SettingsWindowTest, ThePointsExampleFollowsAmountAndRatio) {
  struct Case {
    const char* amount;
    const char* ratio;
    const char* points;
  };
  // Trace: 100×0.1 gives 10. 25×0.1 is 2.5, shown as 3, and -25 gives -3, so halves go away from
  // zero. Text that is no number gives 0. Full-width digits read as 100, giving 50. An empty ratio
  // gives 0.
  const Case cases[] = {
      {"100", "0.1", "10"}, {"25", "0.1", "3"},     {"-25", "0.1", "-3"},
      {"abc", "0.1", "0"},  {"１００", "0.5", "50"}, {"100元", "", "0"},
  };
  write_ini("Name=店\r\n");
  auto w = open();
  // Nothing is stored for Numerical 1, so the ratio box starts empty.
  EXPECT_EQ(text(*w, "编辑框EX8"), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.amount) + " x " + c.ratio);
    find<TextBox>(*w, "编辑框EX6")->set_text(c.amount);
    find<TextBox>(*w, "编辑框EX8")->set_text(c.ratio);
    // The points box follows each set_text at once, with no save.
    EXPECT_EQ(text(*w, "编辑框EX7"), c.points);
  }
}

TEST_F(SettingsWindowTest, SavingRefreshesTheTillAndClosingGivesItTheKeyboard) {
  write_all_keys();
  FakeTill till;
  {
    // The window is destroyed at the end of this block, and closing it focuses the till's barcode
    // entry once.
    auto w = open(&till);
    find<TextBox>(*w, "编辑框EX1")->set_text("新店名");
    find<QPushButton>(*w, "超级按钮EX1")->click();
    // A save asks the till once to show its details, and the shared settings already hold the new
    // name.
    EXPECT_EQ(till.details_shown, 1);
    EXPECT_EQ(tsv.services.settings().shop_name(), "新店名");
  }
  EXPECT_EQ(till.barcode_focused, 1);
}

TEST_F(SettingsWindowTest, ATextViruIniCannotHoldIsNotReportedAsSaved) {
  write_all_keys();
  FakeTill till;
  auto w = open(&till);
  // GBK has no form for the emoji, so the save cannot convert this text.
  find<TextBox>(*w, "编辑框EX1")->set_text("小店😀");
  find<QPushButton>(*w, "超级按钮EX1")->click();
  // A message box replaces the toast; the window stays open, the till is not told, and the file
  // keeps the old Name.
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(till.details_shown, 0);
  EXPECT_EQ(read("Name"), "好邻居超市");
}

// The boxes beyond the window's and the page's edges only show what the
// window keeps: the payment code files chosen or stored, and the
// synchronisation account as stored. Texts written there are not saved.
TEST_F(SettingsWindowTest, SavesWhatTheBoxesOutOfSightShowNotWhatTheyHold) {
  write_all_keys();
  auto w = open();
  const std::string file = (tdb.run_dir() / "alipay.jpg").string();
  tsv.files.answers = {file};
  // 超级按钮EX3 takes the first answer from tsv.files as the Alipay picture.
  find<QPushButton>(*w, "超级按钮EX3")->click();
  struct Case {
    const char* box;
    const char* key;
    std::string saved;
  };
  const Case kCases[] = {{"编辑框1", "Alipay two-dimensional code", file},
                         {"编辑框2", "Micro channel two-dimensional code", "wx.jpg"},
                         {"同步帐号", "TBZH", "sync01"},
                         {"同步密码", "TBMM", "s3cret"}};
  // The same text is typed straight into every box.
  for (const Case& c : kCases) find<TextBox>(*w, c.box)->set_text("written");
  find<QPushButton>(*w, "超级按钮EX1")->click();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.box);
    // The saved value is the chosen file or the stored value, never the typed text.
    EXPECT_EQ(read(c.key), c.saved);
  }
}

TEST_F(SettingsWindowTest, PicturesLinksAndTheRunDirectory) {
  write_all_keys();
  QImage qr(40, 40, QImage::Format_RGB32);
  qr.fill(Qt::black);
  const std::string file = (tdb.run_dir() / "alipay.jpg").string();
  ASSERT_TRUE(qr.save(QString::fromStdString(file), "JPG"));
  // With 1.jpg present, 图片框EX1 has a picture.
  ASSERT_TRUE(qr.save(QString::fromStdString((tdb.run_dir() / "1.jpg").string()), "JPG"));
  auto w = open();
  EXPECT_FALSE(find<QLabel>(*w, "图片框EX1")->pixmap().isNull());
  EXPECT_TRUE(find<QLabel>(*w, "图片框EX2")->pixmap().isNull());  // zfb.jpg is missing

  // The first answer fills 编辑框1. The empty second answer stands for a cancelled choice.
  tsv.files.answers = {file, ""};
  find<QPushButton>(*w, "超级按钮EX3")->click();
  EXPECT_EQ(text(*w, "编辑框1"), file);
  EXPECT_FALSE(find<QLabel>(*w, "图片框EX2")->pixmap().isNull());
  find<QPushButton>(*w, "超级按钮EX4")->click();  // cancelled: nothing changes
  EXPECT_EQ(text(*w, "编辑框2"), "wx.jpg");

  // 按钮EX6 opens the run directory through the process service.
  find<QPushButton>(*w, "按钮EX6")->click();
  EXPECT_EQ(tsv.processes.documents, std::vector<std::string>{tdb.run_dir().string()});

  // "申请使用": the window goes without saving and the about window opens.
  emit find<QLabel>(*w, "标签EX26")->linkActivated("#");
  EXPECT_EQ(tsv.opener.opened, std::vector<std::string>{"AboutWindow"});
  EXPECT_FALSE(w->isVisible());
  // The picture chosen above was not saved.
  EXPECT_EQ(read("Alipay two-dimensional code"), "zfb.jpg");
}

}  // namespace
}  // namespace kasvel
