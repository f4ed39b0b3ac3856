// The web-user windows of a cross-border order on the test shop database:
// the login by name or card, binding a card, the registration with the
// shop's password format, and the consignee data with their region ids.
// A fake order stands in for the order window and records what it is told.

#include "online_window_names.h"
#include "online_windows.h"
#include "shop_settings.h"
#include "sql_quote.h"
#include "test_database.h"
#include "test_services.h"
#include "text_box.h"
#include "web_user_order.h"
#include "web_users.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace kasvel::test {
namespace {

// Records each call the windows make on the order: the card and name it is told, the user id, and
// counts of loads, hides and shows. The tests set `has_address` and `loaded` to steer what the
// windows see. Card and name start as the text a registration answered with no leaves in place, so
// an unchanged value shows the order was never told of a user.
class FakeOrder : public QWidget, public WebUserOrder {
 public:
  // Both values are kept as UTF-8 std::string so the tests can compare them with plain string
  // literals.
  void set_web_user(const QString& card, const QString& user_name) override {
    this->card = card.toStdString();
    name = user_name.toStdString();
  }
  void set_web_user_id(const QString& user_id) override { id = user_id.toStdString(); }
  QString web_user_name() const override { return QString::fromStdString(name); }
  QString web_user_id() const override { return QString::fromStdString(id); }
  bool has_web_user_address() const override { return has_address; }
  // Counts every hand-back to the order and answers with `loaded`, which lets a test act out a
  // buyer whose data could not be read.
  bool load_web_user_for_order() override {
    ++loads;
    return loaded;
  }
  void hide_order_submit() override { ++hides; }
  void show_order_submit_when_complete() override { ++shows; }

  // Public so that test bodies can reset and inspect them between table cases, since one FakeOrder
  // lives for the whole test.
  std::string card = "未获取到数据，请登录！";
  std::string name = "未获取到数据，请登录！";
  std::string id;
  bool has_address = false;
  bool loaded = true;  // what a load answers
  int loads = 0, hides = 0, shows = 0;
};

class WebUserWindowsTest : public ::testing::Test {
 protected:
  // Registers the online windows, then hooks the opener. Each time a window opens, its object name
  // is looked up in `steps` and the matching lambda drives it while it is open. The map is read at
  // open time, so a test may add or replace steps after SetUp, before the open call.
  void SetUp() override {
    register_online_windows(tsv.windows, tsv.services);
    tsv.opener.on_open = [this](QDialog& window) {
      const auto step = steps.find(window.objectName().toStdString());
      if (step != steps.end()) step->second(window);
    };
  }

  void add_user(const std::string& name, const std::string& card) {
    tdb.exec("insert into " + tdb.shop_name() + ".ecs_users set user_name=" + sql_text(name) +
             ", email=" + sql_text(name + "@mail.cn") + ", user_card=" + sql_text(card));
  }
  // A parent of 0 marks a province. Types 1, 2 and 3 are used here for province, city and
  // district, as ConsigneeTest::SetUp builds them.
  void add_region(int id, int parent, const std::string& name, int type) {
    tdb.exec("insert into " + tdb.shop_name() + ".ecs_region set region_id=" + std::to_string(id) +
             ", parent_id=" + sql_text(std::to_string(parent)) + ", region_name=" + sql_text(name) +
             ", region_type=" + sql_text(std::to_string(type)));
  }
  std::string shop(const std::string& sql) const { return tdb.scalar(sql); }

  // EXPECT rather than ASSERT, because a gtest fatal assertion can only be used in a function
  // returning void. A missing widget is reported by its name and still returned as nullptr.
  template <typename T>
  static T* find(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void type(QWidget& window, const char* box, const std::string& text) {
    find<TextBox>(window, box)->set_text(text);
  }
  static void click(QWidget& window, const char* button) {
    find<QPushButton>(window, button)->click();
  }
  // Matches by the shown item text. The ASSERT returns only from choose, so a step that calls it
  // carries on after a failure.
  static void choose(QWidget& window, const char* list, const char* item) {
    auto* combo = find<QComboBox>(window, list);
    const int index = combo->findText(QString::fromUtf8(item));
    ASSERT_GE(index, 0) << item;
    combo->setCurrentIndex(index);
  }
  static std::string text_of(QWidget& window, const char* label) {
    return find<QLabel>(window, label)->text().toStdString();
  }
  static std::vector<std::string> items(QWidget& window, const char* list) {
    auto* combo = find<QComboBox>(window, list);
    std::vector<std::string> out;
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
    return out;
  }

  // Opens the login, types `typed` in the mode `mode` and logs in; what the
  // login window showed is recorded in `login_result`.
  void log_in(const char* mode, const std::string& typed) {
    // `mode` and `typed` are copied into the step. The step runs inside the open call below: it
    // picks the mode, types, logs in, then reads result and visibility. A login that finished on
    // its own is already hidden; otherwise the step rejects it so the open call can return.
    steps["WebLoginWindow"] = [=, this](QDialog& window) {
      choose(window, "组合框1", mode);
      type(window, "编辑框1", typed);
      click(window, "图形按钮1");
      login_result = window.result();
      login_closed = !window.isVisible();
      if (window.isVisible()) window.reject();  // the close box
    };
    // The order is the window's target. Every later step it opens, such as the card binding or
    // consignee window, reaches this same FakeOrder.
    ASSERT_TRUE(tsv.windows.open(online_names::kWebLoginWindow, &order));
  }

  TestDatabase tdb;
  TestServices tsv{tdb};
  FakeOrder order;
  std::map<std::string, std::function<void(QDialog&)>> steps;
  int login_result = -1;
  bool login_closed = false;
  bool register_closed = false;
};

// The % and _ cases check that wildcard characters typed by the cashier match nobody. "tom"
// finding Tom checks that the order is told the stored spelling. A user without a card (李四) gets
// the binding window and the login stays open.
TEST_F(WebUserWindowsTest, LoginFindsOnlyTheExactNameOrCard) {
  add_user("张三", "8001");
  add_user("李四", "");
  add_user("Tom", "8003");
  struct Case {
    const char* mode;
    std::string typed;
    std::string toast;       // "" for none
    std::string name, card;  // what the order was told ("" for nothing)
    bool closed;             // the login finished at once
    bool bind_offered;
  } const kCases[] = {
      {"用户名：", "张三", "", "张三", "8001", true, false},
      {"用户名：", "tom", "", "Tom", "8003", true, false},  // the stored name
      {"用户名：", "李四", "未检测到绑定的会员卡，请在弹出窗口进行绑定，否则将会自动退出登录！",
       "李四", "", false, true},
      {"用户名：", "王五", "自动登录失败！", "", "", false, false},
      {"用户名：", "", "请输入网站登录名！", "", "", false, false},
      {"用户名：", "%", "自动登录失败！", "", "", false, false},
      {"用户名：", "张_", "自动登录失败！", "", "", false, false},
      {"会员卡：", "8001", "", "张三", "8001", true, false},
      {"会员卡：", "9999", "自动登录失败！", "", "", false, false},
      {"会员卡：", "", "请输入会员卡！", "", "", false, false},
      {"会员卡：", "%", "自动登录失败！", "", "", false, false},
      {"会员卡：", "800_", "自动登录失败！", "", "", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.mode) + c.typed);
    // The order and the recorders persist across iterations, so each case starts from an empty
    // state.
    order.name = order.card = order.id = "";
    order.loads = 0;
    tsv.toast.texts.clear();
    tsv.opener.opened.clear();
    log_in(c.mode, c.typed);
    // Only the first toast counts, so a later toast from a follow-up window cannot mask the
    // expected one.
    EXPECT_EQ(tsv.toast.texts.empty() ? "" : tsv.toast.texts.front(), c.toast);
    EXPECT_EQ(order.name, c.name);
    EXPECT_EQ(order.card, c.card);
    // An id must be set exactly when a name was.
    EXPECT_EQ(order.id.empty(), c.name.empty());
    EXPECT_EQ(login_closed, c.closed);
    EXPECT_EQ(std::count(tsv.opener.opened.begin(), tsv.opener.opened.end(), "BindCardWindow"),
              c.bind_offered ? 1 : 0);
    // Every closing hands over to the order, whatever happened.
    EXPECT_EQ(order.loads, 1);
  }
  EXPECT_EQ(tsv.toast.last_width(), 300);
}

TEST_F(WebUserWindowsTest, TheModeChosenNotTheTextItShowsDecidesTheLookUp) {
  add_user("张三", "8001");
  struct Case {
    int mode;  // the item chosen: 0 card, 1 user name
    const char* typed;
  };
  // The chosen index, not the caption, selects card (0) or name (1). The captions are reworded
  // before choosing, so a look-up keyed on caption text would find nothing.
  for (const Case& c : {Case{0, "8001"}, Case{1, "张三"}}) {
    SCOPED_TRACE(c.typed);
    order.name = order.card = "";
    // Captures `c` by reference, which holds because the open call runs within this iteration.
    steps["WebLoginWindow"] = [&](QDialog& window) {
      auto* modes = find<QComboBox>(window, "组合框1");
      // Captions worded otherwise, as another edition of the form might.
      modes->setItemText(0, "卡号");
      modes->setItemText(1, "登录名");
      modes->setCurrentIndex(c.mode);
      type(window, "编辑框1", c.typed);
      click(window, "图形按钮1");
    };
    ASSERT_TRUE(tsv.windows.open(online_names::kWebLoginWindow, &order));
    EXPECT_EQ(order.name, "张三");
    EXPECT_EQ(order.card, "8001");
  }
}

// 李四 has no card, so logging in opens the binding window. Its step first presses with the box
// empty and expects a refusal with the window still open, then binds 8888.
TEST_F(WebUserWindowsTest, ABoundCardEndsTheLoginAndIsStoredOnTheUsersRow) {
  add_user("张三", "");
  add_user("李四", "");
  steps["BindCardWindow"] = [this](QDialog& window) {
    click(window, "按钮1");  // empty: refused
    EXPECT_EQ(tsv.toast.last_text(), "请输入需绑定的卡号！");
    EXPECT_TRUE(window.isVisible());
    type(window, "编辑框1", "8888");
    click(window, "按钮1");
    EXPECT_EQ(tsv.toast.last_text(), "绑定成功！");
  };
  log_in("用户名：", "李四");
  EXPECT_TRUE(login_closed);
  EXPECT_EQ(login_result, QDialog::Accepted);
  // Only user 2 (李四, by insertion order) gets the card; user 1 stays without one.
  EXPECT_EQ(shop("select user_card from " + tdb.shop_name() + ".ecs_users where user_id=2"), "8888");
  EXPECT_EQ(shop("select user_card from " + tdb.shop_name() + ".ecs_users where user_id=1"), "");
  EXPECT_EQ(order.card, "8888");
  EXPECT_EQ(order.name, "李四");
  EXPECT_EQ(order.id, "2");
}

// A buyer whose data could not be read has no address as far as anyone
// knows: one may be stored, so none is asked for.
TEST_F(WebUserWindowsTest, ClosingTheLoginAsksForAnAddressOnlyWhenNoneIsKnown) {
  // The consignee window is asked for only when the buyer was read and has no address. A failed
  // read counts as "address unknown", so nothing is asked.
  add_user("张三", "8001");
  struct Case {
    const char* what;
    bool loaded;
    bool address;
    bool asked;
  };
  const Case kCases[] = {
      {"no address", true, false, true},
      {"an address", true, true, false},
      {"the buyer not read", false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    order.loaded = c.loaded;
    order.has_address = c.address;
    tsv.opener.opened.clear();
    log_in("用户名：", "张三");
    // The opener lists windows in opening order, so the consignee window must follow the login.
    const std::vector<std::string> expected =
        c.asked ? std::vector<std::string>{"WebLoginWindow", "LoginConsigneeWindow"}
                : std::vector<std::string>{"WebLoginWindow"};
    EXPECT_EQ(tsv.opener.opened, expected);
  }
}

// The password is encoded as GBK before hashing and the digest is compared as upper-case hex. A
// character with no GBK form yields nullopt rather than a digest.
TEST_F(WebUserWindowsTest, PasswordsAreStoredAsTheShopsUpperCaseMd5OfGbkBytes) {
  struct Case {
    std::string password;
    std::string digest;
  } const kCases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"密码", "D2293E30F0C964C5F6242486AA8A483C"},  // GBK C3 DC C2 EB
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(web_shop_password_digest(c.password), c.digest);
  }
  EXPECT_EQ(web_shop_password_digest("😀"), std::nullopt);
}

class RegistrationTest : public WebUserWindowsTest {
 protected:
  // Fills the registration and presses the button, answering the question
  // with `answer`; the consignee window, when it opens, runs `consignee`.
  void register_user(int answer, std::function<void(QDialog&)> consignee = {}) {
    // A consignee step is installed only when one is passed. Otherwise an entry left from an
    // earlier call stays in `steps`.
    if (consignee) steps["RegisterConsigneeWindow"] = std::move(consignee);
    // The password is entered by simulated key presses, as typed by hand. The question's answer is
    // scripted before the click, so the confirmation receives `answer`.
    steps["WebRegisterWindow"] = [=, this](QDialog& window) {
      type(window, "编辑框1", "小明");
      QTest::keyClicks(find<TextBox>(window, "编辑框2"), "abc");
      type(window, "编辑框6", "6001");
      tsv.messages.script({answer});
      click(window, "图形按钮1");
      register_closed = !window.isVisible();
      if (window.isVisible()) window.reject();
    };
    ASSERT_TRUE(tsv.windows.open(online_names::kWebRegisterWindow, &order));
  }
  // All rows as name|password|email|card, joined with commas, so a duplicate row would show up as
  // a second entry.
  std::string users() const {
    return shop("select group_concat(concat_ws('|', user_name, password, email, user_card)) from " +
                tdb.shop_name() + ".ecs_users");
  }
};

TEST_F(RegistrationTest, TheBoxesPrefillTheMailOnlyAndThePasswordIsMaskedAndEditable) {
  ShopSettings(tdb.run_dir()).set_web_user_mail_domain("shop.cn");
  steps["WebRegisterWindow"] = [](QDialog& window) {
    auto* account = find<TextBox>(window, "编辑框1");
    auto* password = find<TextBox>(window, "编辑框2");
    QTest::keyClicks(account, "wang");
    EXPECT_EQ(find<TextBox>(window, "编辑框3")->text_utf8(), "wang@shop.cn");
    EXPECT_EQ(password->text_utf8(), "");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    QTest::keyClicks(password, "ab1[");
    for (const char* refused : {"中", " ", "!"}) {  // not in what the shop accepts
      // A hand-built key event with code 0 carries only the text, so the box sees the characters
      // through its key handling.
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(refused));
      QApplication::sendEvent(password, &key);
    }
    QTest::keyClick(password, Qt::Key_Backspace);
    EXPECT_EQ(password->text_utf8(), "ab1");
    click(window, "超级按钮1");
    EXPECT_EQ(password->text_utf8(), "");
    account->set_text("");
    EXPECT_EQ(find<TextBox>(window, "编辑框3")->text_utf8(), "");
  };
  ASSERT_TRUE(tsv.windows.open(online_names::kWebRegisterWindow, &order));
}

TEST_F(RegistrationTest, NoStoresNothingAndYesStoresTheUserAndAsksForTheConsignee) {
  register_user(answer::kNo);
  EXPECT_EQ(users(), "");
  EXPECT_EQ(tsv.messages.last_text(), "确定注册 小明 这个帐号吗？");
  EXPECT_EQ(order.name, "未获取到数据，请登录！");

  // The consignee window closed without storing: the registration stays.
  register_user(answer::kYes, [](QDialog&) {});
  // The stored password is the digest of "abc" that the digest test expects. The registration
  // window stays open because the consignee window closed without storing.
  EXPECT_EQ(users(), "小明|900150983CD24FB0D6963F7D28E17F72|小明@qq.com|6001");
  EXPECT_EQ(order.name, "小明");
  EXPECT_EQ(order.card, "6001");
  EXPECT_EQ(order.id, "1");
  EXPECT_EQ(tsv.toast.last_text(), "你好，请出示身份证！");
  EXPECT_EQ(tsv.opener.opened.back(), "RegisterConsigneeWindow");
  EXPECT_FALSE(register_closed);
}

// With only the account filled in, the required-fields toast appears and no question is asked, so
// nothing reaches the database.
TEST_F(RegistrationTest, EmptyBoxesAndALostCommitAnswerAreHandled) {
  steps["WebRegisterWindow"] = [this](QDialog& window) {
    type(window, "编辑框1", "小明");
    click(window, "图形按钮1");
    EXPECT_EQ(tsv.toast.last_text(), "全部为必填项，不得为空！");
    EXPECT_TRUE(tsv.messages.shown.empty());
  };
  ASSERT_TRUE(tsv.windows.open(online_names::kWebRegisterWindow, &order));
  EXPECT_EQ(users(), "");

  // The row was committed but the answer lost: found again, stored once.
  steps.erase("WebRegisterWindow");
  // On the shop's connection, which the window opens afresh.
  tsv.databases.shop_db.get()->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
  // The fault is armed on the shop connection before the window opens. The registration must find
  // the committed row again: users() shows exactly one row, and the order submit is never hidden.
  register_user(answer::kYes, [](QDialog&) {});
  EXPECT_EQ(users(), "小明|900150983CD24FB0D6963F7D28E17F72|小明@qq.com|6001");
  EXPECT_EQ(order.name, "小明");
  EXPECT_EQ(order.hides, 0);
}

// Region tree: 广东(1)→广州(3)→城区(5), and 浙江(2)→杭州(4)→城区(6), 西湖(7). Two districts share a name, so
// only the chosen id tells them apart.
class ConsigneeTest : public WebUserWindowsTest {
 protected:
  void SetUp() override {
    WebUserWindowsTest::SetUp();
    add_user("张三", "8001");
    add_region(1, 0, "广东", 1);
    add_region(2, 0, "浙江", 1);
    add_region(3, 1, "广州", 2);
    add_region(4, 2, "杭州", 2);
    add_region(5, 3, "城区", 3);
    add_region(6, 4, "城区", 3);
    add_region(7, 4, "西湖", 3);
  }
  // Fills consignee, id number and address. The phone box keeps what the window prefilled.
  void fill(QDialog& window) {
    type(window, "编辑框1", "张三收");
    type(window, "编辑框4", "110101199001011234");
    type(window, "编辑框3", "某路1号");
  }
  // 张三 has a card, and the order defaults to a loaded buyer without an address. So the login's
  // closing opens LoginConsigneeWindow, which `step` drives.
  void open_after_login(std::function<void(QDialog&)> step) {
    steps["LoginConsigneeWindow"] = std::move(step);
    log_in("用户名：", "张三");
  }
  std::string addresses() const {
    return shop("select group_concat(concat_ws('|', user_id, consignee, email, country, province, "
                "city, district, address, tel, shenfen) order by address_id) from " +
                tdb.shop_name() + ".ecs_user_address");
  }
};

// Traced for 浙江/杭州/城区: province 2, city 4, district 6 are stored, not 5. The district under 广州 has
// the same name. Without a district the column is left empty.
TEST_F(ConsigneeTest, ADistrictNameUnderTwoCitiesStoresTheIdsChosen) {
  struct Case {
    const char* province;
    const char* city;
    const char* district;  // nullptr: none chosen
    std::string stored;
  } const kCases[] = {
      {"广东", "广州", "城区", "1|张三收|张三@mail.cn|1|1|3|5|某路1号|张三|110101199001011234"},
      {"浙江", "杭州", "城区", "1|张三收|张三@mail.cn|1|2|4|6|某路1号|张三|110101199001011234"},
      {"浙江", "杭州", nullptr, "1|张三收|张三@mail.cn|1|2|4||某路1号|张三|110101199001011234"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.city) + (c.district ? c.district : "-"));
    // The address table is emptied so each case's addresses() holds only its own row.
    tdb.exec("delete from " + tdb.shop_name() + ".ecs_user_address");
    order.shows = order.loads = 0;
    // The labels are overwritten with 99 after choosing; the stored 1|2|4|6 shows that the ids
    // come from the list choices.
    open_after_login([&, this](QDialog& window) {
      EXPECT_EQ(text_of(window, "yonghuID1"), "1");
      EXPECT_EQ(find<TextBox>(window, "编辑框2")->text_utf8(), "张三");  // phone: the name
      fill(window);
      choose(window, "组合框1", c.province);
      choose(window, "组合框2", c.city);
      if (c.district) choose(window, "组合框3", c.district);
      // The labels under the lists and the country only show the ids: what
      // they hold is not what is stored.
      for (const char* shown : {"标签1", "标签2", "标签3", "yonghuID7"})
        find<QLabel>(window, shown)->setText("99");
      click(window, "图形按钮1");
      EXPECT_FALSE(window.isVisible());
    });
    EXPECT_EQ(addresses(), c.stored);
    EXPECT_EQ(tsv.toast.last_text(), "提交报关信息成功，错误信息会延误收货时间！");
    EXPECT_EQ(order.shows, 1);
    EXPECT_EQ(order.loads, 2);  // the login's closing and the stored data
  }
}

// Choosing a province refills the city list with no city selected and empties the district list
// and both lower id labels. A submission without a city is then refused and nothing is stored.
TEST_F(ConsigneeTest, AProvinceChoiceEmptiesCityAndDistrict) {
  open_after_login([this](QDialog& window) {
    EXPECT_EQ(items(window, "组合框1"), (std::vector<std::string>{"广东", "浙江"}));
    choose(window, "组合框1", "浙江");
    choose(window, "组合框2", "杭州");
    EXPECT_EQ(items(window, "组合框3"), (std::vector<std::string>{"城区", "西湖"}));
    choose(window, "组合框3", "西湖");
    EXPECT_EQ(text_of(window, "标签3"), "7");
    choose(window, "组合框1", "广东");
    EXPECT_EQ(items(window, "组合框2"), (std::vector<std::string>{"广州"}));
    EXPECT_EQ(find<QComboBox>(window, "组合框2")->currentIndex(), -1);
    EXPECT_TRUE(items(window, "组合框3").empty());
    EXPECT_EQ(text_of(window, "标签1"), "1");
    EXPECT_EQ(text_of(window, "标签2"), "");
    EXPECT_EQ(text_of(window, "标签3"), "");
    // A city missing: refused.
    fill(window);
    click(window, "图形按钮1");
    EXPECT_EQ(tsv.toast.last_text(), "所有数据不得为空，请填写完整！必须真实无误！");
    window.reject();
  });
  EXPECT_EQ(addresses(), "");
}

// Each list must be at least its chosen text's width plus 16 pixels for the arrow. Each must start
// at or after the previous list's right edge and end inside the window.
TEST_F(ConsigneeTest, EachRegionListIsAsWideAsItsLongestName) {
  add_region(8, 0, "新疆维吾尔自治区", 1);
  add_region(9, 8, "克孜勒苏柯尔克孜自治州", 2);
  add_region(10, 9, "阿克陶县某某某某区", 3);
  open_after_login([this](QDialog& window) {
    choose(window, "组合框1", "新疆维吾尔自治区");
    choose(window, "组合框2", "克孜勒苏柯尔克孜自治州");
    choose(window, "组合框3", "阿克陶县某某某某区");
    int right = 0;
    for (const char* name : {"组合框1", "组合框2", "组合框3"}) {
      SCOPED_TRACE(name);
      auto* list = find<QComboBox>(window, name);
      // The chosen name fits beside the arrow, and the lists do not overlap.
      EXPECT_GE(list->width(), list->fontMetrics().horizontalAdvance(list->currentText()) + 16);
      EXPECT_GE(list->x(), right);
      right = list->geometry().right();
      EXPECT_LE(right, window.width());
    }
    window.reject();
  });
}

TEST_F(ConsigneeTest, RegionCaptionsLieBesideTheirListsFromTheFirstShowing) {
  add_region(8, 0, "新疆维吾尔自治区", 1);
  open_after_login([this](QDialog& window) {
    // Nothing chosen yet: the row as the window first shows it, once the
    // lists have sized themselves to their items (a moment after filling).
    QTest::qWait(100);
    const char* const captions[] = {"透明标签7", "透明标签8", "透明标签9"};
    const char* const lists[] = {"组合框1", "组合框2", "组合框3"};
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(captions[k]);
      auto* caption = find<QLabel>(window, captions[k]);
      EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()));
      for (const char* list : lists)
        EXPECT_FALSE(caption->geometry().intersects(find<QComboBox>(window, list)->geometry()))
            << list;
      EXPECT_LE(find<QComboBox>(window, lists[k])->geometry().right(), window.width());
    }
    // The longest province shows whole.
    auto* province = find<QComboBox>(window, "组合框1");
    // sizeHint covers the longest item, so the widest province name fits without cutting.
    EXPECT_GE(province->width(), province->sizeHint().width());
    window.reject();
  });
}

// 王五 is not found, so the user-id label keeps its waiting text. Submitting is refused with the
// window still open, nothing is stored and the order submit is never shown.
TEST_F(ConsigneeTest, ASubmissionWithoutAUserIsRefused) {
  // The login found nobody; the order still names nobody.
  steps["LoginConsigneeWindow"] = [this](QDialog& window) {
    EXPECT_EQ(text_of(window, "yonghuID1"), "正在获取，请稍候...");
    fill(window);
    type(window, "编辑框2", "13800000000");
    choose(window, "组合框1", "广东");
    choose(window, "组合框2", "广州");
    click(window, "图形按钮1");
    EXPECT_EQ(tsv.toast.last_text(), "未找到网站用户，请先登录或注册后再提交！");
    EXPECT_TRUE(window.isVisible());
    window.reject();
  };
  log_in("用户名：", "王五");
  EXPECT_EQ(addresses(), "");
  EXPECT_EQ(order.shows, 0);
}

// 张三 from SetUp is user 1, so the new account is user 2. Storing the consignee data closes the
// registration window. No district is chosen, so that column is empty.
TEST_F(ConsigneeTest, StoredDataAfterARegistrationEndTheRegistration) {
  register_closed = false;
  steps["RegisterConsigneeWindow"] = [this](QDialog& window) {
    EXPECT_EQ(text_of(window, "yonghuID1"), "2");
    fill(window);
    choose(window, "组合框1", "广东");
    choose(window, "组合框2", "广州");
    click(window, "图形按钮1");
  };
  steps["WebRegisterWindow"] = [this](QDialog& window) {
    type(window, "编辑框1", "小明");
    QTest::keyClicks(find<TextBox>(window, "编辑框2"), "abc");
    type(window, "编辑框6", "6001");
    click(window, "图形按钮1");
    register_closed = !window.isVisible();
  };
  ASSERT_TRUE(tsv.windows.open(online_names::kWebRegisterWindow, &order));
  EXPECT_TRUE(register_closed);
  EXPECT_EQ(addresses(), "2|张三收|小明@qq.com|1|1|3||某路1号|小明|110101199001011234");
}

}  // namespace
}  // namespace kasvel::test
