// Parcel tracking against a loopback tracking service that records every
// request: the two requests with their encoded parameters and headers, the
// steps listed in order, bad answers, the empty-number check, and the
// till's menu entry that opens the window.

#include "cashier_fixture.h"
#include "file_http_server.h"
#include "parcel_tracking_window.h"
#include "shop_settings.h"
#include "test_database.h"
#include "test_services.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kasvel::test {
namespace {

const char* const kStepsTail = "&id=1&valicode=&temp=0.4082573023624718";

// The path helpers take parts that are already percent-encoded, so each case states the exact
// encoding the window must send; FileHttpServer files are keyed by the whole path with its query,
// so any other encoding finds no answer.
QString company_path(const QString& encoded_number) {
  return "/autonumber/autoComNum?text=" + encoded_number;
}
QString steps_path(const QString& encoded_code, const QString& encoded_number) {
  return "/query?type=" + encoded_code + "&postid=" + encoded_number + kStepsTail;
}

// The company code goes in as the only element of the "auto" array; an empty array, or an "auto"
// that is not an array, leaves the code empty, as the bad-answer cases show.
QByteArray company_answer(const QString& code) {
  return QJsonDocument(QJsonObject{{"auto", QJsonArray{QJsonObject{{"comCode", code}}}}})
      .toJson();
}

// A tracking answer of `count` steps, step i at "2026-12-0x 10:i" in place i.
QByteArray steps_answer(int count) {
  // Step i gets minute i padded to two digits: i = 7 gives "2026-12-10 10:07:00" and "…第7站…", the
  // same formulas the order test compares each row against.
  QJsonArray data;
  for (int i = 0; i < count; ++i)
    data.append(QJsonObject{{"time", QString("2026-12-10 10:%1:00").arg(i, 2, 10, QChar('0'))},
                            {"context", QString("【杭州市】第%1站 快件已到达").arg(i)}});
  return QJsonDocument(QJsonObject{{"message", "ok"}, {"status", "200"}, {"data", data}})
      .toJson();
}

class ParcelTrackingTest : public ::testing::Test {
 protected:
  // The settings are written before the window is constructed, so its caption and the service
  // address it queries both come from them.
  void SetUp() override {
    ShopSettings settings(tdb.run_dir());
    settings.set_shop_name("百货店");
    settings.set_parcel_tracking_address(service.url("/").toStdString());
    window = std::make_unique<ParcelTrackingWindow>(tsv.services);
    window->show();
  }

  // A missing child fails the current test with the object name that was looked for, and null is
  // returned.
  template <typename T>
  T* find(const char* name) const {
    T* w = window->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QComboBox* number() const { return find<QComboBox>("组合框1"); }
  QTreeWidget* list() const { return find<QTreeWidget>("超级列表框1"); }
  // The edit text is set directly and the button clicked; without a button name this is 图形按钮1, one
  // of the two buttons that refuse an empty number.
  void query(const QString& text, const char* button = "图形按钮1") {
    number()->setEditText(text);
    find<QPushButton>(button)->click();
  }
  std::vector<std::pair<QString, QString>> shown_steps() const {
    std::vector<std::pair<QString, QString>> rows;
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
      rows.emplace_back(list()->topLevelItem(i)->text(0), list()->topLevelItem(i)->text(1));
    return rows;
  }
  QStringList combo_items() const {
    QStringList items;
    for (int i = 0; i < number()->count(); ++i) items << number()->itemText(i);
    return items;
  }

  // Members are built top to bottom, so tdb exists before tsv takes it; they are destroyed in
  // reverse, so the window goes first and the server it talks to outlives it.
  TestDatabase tdb;
  TestServices tsv{tdb};
  FileHttpServer service;
  std::unique_ptr<ParcelTrackingWindow> window;
};

TEST_F(ParcelTrackingTest, TheCaptionNamesTheShop) {
  EXPECT_EQ(window->windowTitle(), "百货店   快递100查询");
  EXPECT_EQ(window->size(), QSize(588, 403));
  EXPECT_EQ(list()->headerItem()->text(0), "时间");
  EXPECT_EQ(list()->headerItem()->text(1), "地点和跟踪进度");
}

TEST_F(ParcelTrackingTest, TheTwoRequestsCarryTheEncodedNumberAndCompanyAndBrowserHeaders) {
  struct Case {
    const char* name;
    QString number;
    QString encoded_number;
    QString code;
    QString encoded_code;
  };
  // The hostile case has a space, "&", "#", "+" and a Chinese character in the number, and a
  // company code that would add a postid parameter if it were not encoded.
  const Case kCases[] = {
      {"plain", "YT1234567890", "YT1234567890", "yuantong", "yuantong"},
      // A typed "&" or "#" must not end the parameter, nor a crafted
      // company code add parameters of its own.
      {"hostile", "A&B #1+中", "A%26B%20%231%2B%E4%B8%AD", "yt&postid=9", "yt%26postid%3D9"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Clearing the recorded requests per case keeps indexes 0 and 1 for this case's company and
    // steps requests.
    service.requests.clear();
    service.files[company_path(c.encoded_number)].body = company_answer(c.code);
    service.files[steps_path(c.encoded_code, c.encoded_number)].body = steps_answer(2);
    query(c.number);
    ASSERT_EQ(service.requests.size(), 2u);
    EXPECT_EQ(service.requests[0].path, company_path(c.encoded_number));
    EXPECT_EQ(service.requests[1].path, steps_path(c.encoded_code, c.encoded_number));
    for (const auto& sent : service.requests) {
      // Each request's Referer is the full address of that same request.
      EXPECT_EQ(sent.header("Referer"), service.url(sent.path).toLatin1());
      EXPECT_EQ(sent.header("Accept"), "*/*");
      EXPECT_EQ(sent.header("Accept-Language"), "zh-cn");
      EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
      EXPECT_TRUE(sent.header("User-Agent").startsWith("Mozilla/5.0"));
    }
    // The UTF-8 answer reaches the list as readable Chinese.
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(list()->topLevelItem(0)->text(1), "【杭州市】第0站 快件已到达");
    EXPECT_TRUE(tsv.messages.shown.empty());
  }
}

TEST_F(ParcelTrackingTest, TwentyStepsAreListedInOrderAndEachQueryAddsItsNumber) {
  service.files[company_path("SF100")].body = company_answer("shunfeng");
  service.files[steps_path("shunfeng", "SF100")].body = steps_answer(20);
  query("SF100");
  // The cashier is told to wait while the window waits for the service.
  EXPECT_EQ(tsv.please_wait.shows, 1);
  // The wait notice has been shown once and hidden again by the time the click returns.
  EXPECT_FALSE(tsv.please_wait.visible);
  const auto rows = shown_steps();
  ASSERT_EQ(rows.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].first, QString("2026-12-10 10:%1:00").arg(i, 2, 10, QChar('0')));
    EXPECT_EQ(rows[i].second, QString("【杭州市】第%1站 快件已到达").arg(i));
  }
  // The same number again: listed twice, the steps replaced by the new answer.
  service.files[steps_path("shunfeng", "SF100")].body = steps_answer(3);
  // 按钮2 also adds the number, so a repeated number appears twice in the combo while the list holds
  // only the newest answer.
  query("SF100", "按钮2");
  EXPECT_EQ(combo_items(), (QStringList{"SF100", "SF100"}));
  EXPECT_EQ(shown_steps().size(), 3u);
  EXPECT_EQ(number()->currentText(), "SF100");
}

TEST_F(ParcelTrackingTest, TheNumberTypedIsTheNumberAskedFor) {
  // Keys are typed, not set, because the combo autocompletes from earlier numbers, ignoring case
  // by default. Typing "GOOD1" after "GOOD123" has been added must still send "GOOD1", and
  // "good12" must not become an upper-case item.
  for (const char* typed : {"GOOD123", "GOOD1", "good12"}) {
    SCOPED_TRACE(typed);
    service.requests.clear();
    QLineEdit* edit = number()->lineEdit();
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    find<QPushButton>("图形按钮1")->click();
    ASSERT_FALSE(service.requests.empty());
    EXPECT_EQ(service.requests[0].path.toStdString(), company_path(typed).toStdString());
    EXPECT_EQ(number()->currentText().toStdString(), typed);
  }
}

TEST_F(ParcelTrackingTest, ABadAnswerLeavesAnEmptyListAndSaysWhy) {
  // With no company code found, the steps request carries an empty type, so every bad case ends at
  // this one path.
  const QString unknown = steps_path("", "X1");
  struct Case {
    const char* name;
    QByteArray company_status;
    QByteArray company_body;
    QByteArray steps_status;
    QByteArray steps_body;
    std::string message;
  };
  const Case kCases[] = {
      {"unknown number", "200 OK", R"({"auto":[]})", "200 OK",
       R"({"message":"快递公司参数异常：单号不存在或者已经过期","status":"201","data":[]})",
       "没有查到这个快递单号的跟踪信息，请核对单号！"},
      {"not JSON", "200 OK", "<html>busy</html>", "200 OK", "<html>busy</html>",
       "快递查询服务的应答无法识别，请稍后再试！"},
      {"tracking answer fails", "200 OK", R"({"auto":[]})", "500 Internal Server Error", "",
       "快递查询服务出错（HTTP 500），请稍后再试！"},
      {"company answer fails", "500 Internal Server Error", "", "200 OK", R"({"data":[]})",
       "快递查询服务出错（HTTP 500），请稍后再试！"},
      {"data of another shape", "200 OK", R"({"auto":"none"})", "200 OK",
       R"({"data":{"time":"1"}})", "没有查到这个快递单号的跟踪信息，请核对单号！"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    service.requests.clear();
    tsv.messages.shown.clear();
    // Each request path gets its own status line and body, so either request can be made to fail
    // alone.
    service.files[company_path("X1")] = {.body = c.company_body, .status = c.company_status};
    service.files[unknown] = {.body = c.steps_body, .status = c.steps_status};
    // A stale row is added before each query, showing that a failed query clears the list rather
    // than only adding nothing.
    new QTreeWidgetItem(list(), {"old", "step"});
    query("X1");
    // The tracking request is sent also without a company.
    ASSERT_EQ(service.requests.size(), 2u);
    EXPECT_EQ(service.requests[1].path, unknown);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    EXPECT_EQ(tsv.messages.shown[0].text, c.message);
    EXPECT_EQ(tsv.messages.shown[0].title, "信息：");
  }
  // No service at all.
  tsv.messages.shown.clear();
  // With the server closed the connection itself fails, which has its own message.
  service.close();
  query("X1");
  EXPECT_EQ(list()->topLevelItemCount(), 0);
  EXPECT_EQ(tsv.messages.last_text(), "连接不上快递查询服务，请检查网络后再试！");
}

TEST_F(ParcelTrackingTest, TheCheckedButtonsRefuseAnEmptyNumberAndTheirTwinAsksAnyway) {
  // Each empty query shows exactly one Ok message; afterwards nothing has been sent and no item
  // added.
  for (const char* button : {"图形按钮1", "按钮2"}) {
    SCOPED_TRACE(button);
    tsv.messages.shown.clear();
    query("", button);
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    EXPECT_EQ(tsv.messages.shown[0].text, "请输入正确的快递单号！");
    EXPECT_EQ(tsv.messages.shown[0].title, "信息：");
    EXPECT_EQ(tsv.messages.shown[0].buttons, Buttons::Ok);
  }
  EXPECT_TRUE(service.requests.empty());
  EXPECT_EQ(number()->count(), 0);

  // "按钮1" asks the service with the empty text.
  service.files[company_path("")].body = R"({"auto":[]})";
  service.files[steps_path("", "")].body = R"({"data":[]})";
  query("", "按钮1");
  ASSERT_EQ(service.requests.size(), 2u);
  EXPECT_EQ(service.requests[0].path, company_path(""));
  EXPECT_EQ(service.requests[1].path, steps_path("", ""));
  EXPECT_EQ(combo_items(), QStringList{""});
}

using ParcelTrackingMenuTest = CashierFixture;

TEST_F(ParcelTrackingMenuTest, TheTillsMenuEntryOpensTheWindow) {
  CashierWindow& till = open();
  QAction* entry = nullptr;
  // The till's actions are scanned by object name; if several match, the last one found is used.
  for (QAction* a : till.findChildren<QAction*>())
    if (a->objectName() == "快递100查询") entry = a;
  ASSERT_NE(entry, nullptr);
  // on_open runs while the dialog is open and checks its type; opener.opened records the opened
  // class names in order.
  opener.on_open = [](QDialog& d) { EXPECT_NE(dynamic_cast<ParcelTrackingWindow*>(&d), nullptr); };
  entry->trigger();
  EXPECT_EQ(opener.opened, std::vector<std::string>{"ParcelTrackingWindow"});
}

}  // namespace
}  // namespace kasvel::test
