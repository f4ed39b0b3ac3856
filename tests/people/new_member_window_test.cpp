/*
 * Drives the new-member registration window against the test database. Each test opens the window
 * through the fixture's services, fills its boxes and class combo box, and clicks its buttons. It
 * then checks the toast, whether the window is still visible, and the rows of xzhy. Classes are
 * inserted into hyfl before open(), so the window finds them when show_and_read shows it and reads
 * its data. The class window and the card prefix are reached through the fixture's opener and shop
 * settings, so a test can script what happens inside them.
 */
#include "member_class_window.h"
#include "member_window_fixture.h"
#include "new_member_window.h"

#include <QComboBox>
#include <QTest>

#include <memory>
#include <regex>

namespace kasvel {
namespace {

using namespace test;

class NewMemberWindowTest : public MemberWindowFixture {
 protected:
  // Builds the window on the fixture's services and lets show_and_read display it and load its
  // data. The caller owns the returned window, and destroying it ends the window.
  std::unique_ptr<NewMemberWindow> open() {
    auto w = std::make_unique<NewMemberWindow>(tsv.services);
    show_and_read(*w);
    return w;
  }
  // The combo box's current text as a std::string, so gtest can compare it with a literal.
  static std::string class_text(const NewMemberWindow& w) {
    return find<QComboBox>(w, "组合框1")->currentText().toStdString();
  }
  // The whole xzhy table as one string: one line per row in xzhyid6 order, with fields joined by
  // '|'. The fields come in the order that 编辑框1, 组合框1, 编辑框2, 编辑框3, 编辑框4, 编辑框5, 编辑框6 and 编辑框7 fill
  // them, as the expected strings below show.
  std::string members() {
    return tdb.scalar(
        "select group_concat(concat_ws('|',hykh6,hyfl6,hyxm6,hydh6,ye6,jf6,hysr6,lxdz6) "
        "order by xzhyid6 separator '\\n') from xzhy");
  }
};

TEST_F(NewMemberWindowTest, RegistersWhatTheBoxesHoldWithNothingOnTheCard) {
  // Inserted in this order, the first class becomes the combo box's default, so its factor 0.7
  // shows as "0.7折".
  tdb.exec("insert into hyfl set flmc5='白金卡', hyzk5='0.7'");
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  struct Case {
    const char* card;
    const char* toast;
    bool closes;
  };
  // The same form is sent four times and only the card text differs. An empty card is refused and
  // the window stays open. A card of two blanks is taken as it is, and a card already stored is
  // taken again.
  const Case cases[] = {
      {"", "卡号不得为空！！！", false},
      {"  ", "恭喜！添加成功！", true},     // only the empty text is refused
      {"VIP1", "恭喜！添加成功！", true},
      {"VIP1", "恭喜！添加成功！", true},   // a card given out already is added again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.card + "]");
    // A fresh window per case, so each case starts from the defaults checked below.
    auto w = open();
    EXPECT_EQ(w->windowTitle().toStdString(), "好邻居   注册新会员");
    EXPECT_EQ(class_text(*w), "白金卡");
    EXPECT_EQ(text(*w, "编辑框8"), "0.7折");
    // Both boxes start at 0 and are stored as 0. 编辑框4 is disabled, so it can't be typed into.
    EXPECT_EQ(text(*w, "编辑框4"), "0");
    EXPECT_EQ(text(*w, "编辑框5"), "0");
    EXPECT_FALSE(box(*w, "编辑框4")->isEnabled());
    box(*w, "编辑框1")->set_text(c.card);
    // Index 1 is 金卡, so every stored row carries the second class rather than the default.
    find<QComboBox>(*w, "组合框1")->setCurrentIndex(1);
    // The quote in the name must reach the row unchanged, as the expected members() string shows.
    box(*w, "编辑框2")->set_text("张'三");
    box(*w, "编辑框3")->set_text("139");
    box(*w, "编辑框6")->set_text("110");
    box(*w, "编辑框7")->set_text("北京路");
    click(*w, "图形按钮2");
    EXPECT_EQ(toast.last_text(), c.toast);
    // A refused form keeps the window visible for another try, and an accepted one closes it.
    EXPECT_EQ(w->isVisible(), !c.closes);
  }
  // Three rows only: the refused empty card wrote nothing, the blank card keeps its blanks, and
  // the repeated card is a second row.
  EXPECT_EQ(members(),
            "  |金卡|张'三|139|0|0|110|北京路\n"
            "VIP1|金卡|张'三|139|0|0|110|北京路\n"
            "VIP1|金卡|张'三|139|0|0|110|北京路");
}

TEST_F(NewMemberWindowTest, ShowsTheFactorOfExactlyTheChosenClass) {
  tdb.exec("insert into hyfl set flmc5='白金卡', hyzk5='0.7'");
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  auto w = open();
  auto* classes = find<QComboBox>(*w, "组合框1");
  EXPECT_EQ(classes->count(), 2);
  classes->setCurrentIndex(1);
  EXPECT_EQ(text(*w, "编辑框8"), "0.8折");  // not the factor of 白金卡, which contains it
  // Switching back shows that the factor follows every change of the selection, not only the
  // first.
  classes->setCurrentIndex(0);
  EXPECT_EQ(text(*w, "编辑框8"), "0.7折");
}

TEST_F(NewMemberWindowTest, ARepeatedClassNameShowsTheFactorTheTillGivesThatName) {
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  tdb.exec("insert into hyfl set flmc5='白金卡', hyzk5='0.7'");
  // Two classes named 金卡 with factors 0.8 and 0.9, inserted around 白金卡.
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.9'");
  auto w = open();
  auto* classes = find<QComboBox>(*w, "组合框1");
  // Both 金卡 rows are offered, in insertion order, so 白金卡 is at index 1 and the second 金卡 at index
  // 2.
  ASSERT_EQ(classes->count(), 3);
  classes->setCurrentIndex(1);
  EXPECT_EQ(text(*w, "编辑框8"), "0.7折");
  // A member is stored with the name only; the first class of that name is
  // the one whose factor the member pays.
  classes->setCurrentIndex(2);
  // Index 2 is the 金卡 stored with 0.9, yet 0.8 shows: the factor of the first class of that name.
  EXPECT_EQ(text(*w, "编辑框8"), "0.8折");
}

// With hyfl empty, both the combo box and the factor box are empty, and a member is still saved
// with an empty class.
TEST_F(NewMemberWindowTest, WithoutClassesTheMemberGetsAnEmptyClass) {
  auto w = open();
  EXPECT_EQ(class_text(*w), "");
  EXPECT_EQ(text(*w, "编辑框8"), "");
  box(*w, "编辑框1")->set_text("VIP2");
  click(*w, "图形按钮2");
  // Name, phone and the last two text fields are empty, while the two numeric fields keep their 0
  // defaults.
  EXPECT_EQ(members(), "VIP2||||0|0||");
}

TEST_F(NewMemberWindowTest, ACardScannedWhileNoBoxHasTheFocusKeepsEveryCharacter) {
  auto w = open();
  // The cashier clicked beside the boxes: no box has the focus.
  if (QWidget* focused = w->focusWidget()) focused->clearFocus();
  // From here on, a key sent to the window reaches the window itself and not a box.
  ASSERT_EQ(w->focusWidget(), nullptr);
  for (const char c : std::string("VIP012345678")) {
    // Each key goes where the focus is when it arrives, as a scanner's do.
    QWidget* target = w->focusWidget() ? w->focusWidget() : w.get();
    QTest::keyClick(target, c);
  }
  // The first key that reaches the window moves the focus to 编辑框1 and is kept, so the remaining
  // keys follow it there and no character is lost.
  EXPECT_EQ(w->focusWidget(), box(*w, "编辑框1"));
  EXPECT_EQ(text(*w, "编辑框1"), "VIP012345678");
  click(*w, "图形按钮2");
  EXPECT_EQ(toast.last_text(), "恭喜！添加成功！");
  EXPECT_EQ(members(), "VIP012345678||||0|0||");
}

TEST_F(NewMemberWindowTest, GeneratesCardsFromTheShopsPrefix) {
  struct Case {
    const char* prefix;
    const char* form;
  };
  // An empty prefix gives nine bare digits, and a prefix with non-ASCII letters and a dash stands
  // unchanged before the nine digits.
  const Case cases[] = {{"VIP", "VIP[0-9]{9}"}, {"", "[0-9]{9}"}, {"会员-", "会员-[0-9]{9}"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    // The prefix is written to the settings in the test's run directory before the window opens,
    // so each case's window sees its own prefix.
    ShopSettings(tdb.run_dir()).set_card_number_prefix(c.prefix);
    auto w = open();
    box(*w, "编辑框1")->set_text("typed");
    // 图形按钮6 overwrites whatever 编辑框1 holds, here the typed text.
    click(*w, "图形按钮6");
    const std::string first = text(*w, "编辑框1");
    EXPECT_TRUE(std::regex_match(first, std::regex(c.form))) << first;
    click(*w, "图形按钮6");  // replaces the number generated before
    EXPECT_TRUE(std::regex_match(text(*w, "编辑框1"), std::regex(c.form)));
  }
}

TEST_F(NewMemberWindowTest, AFailedInsertKeepsTheWindowForAnotherTry) {
  auto w = open();
  box(*w, "编辑框1")->set_text("VIP3");
  box(*w, "编辑框2")->set_text("王芳");
  // Renaming the table makes the insert fail while the connection stays up; renaming it back lets
  // the same form succeed.
  tdb.exec("rename table xzhy to xzhy_away");
  click(*w, "图形按钮2");
  EXPECT_EQ(toast.last_text(), "添加失败！");
  EXPECT_TRUE(w->isVisible());
  // The typed values stay in the boxes, so the second click sends them again unchanged.
  EXPECT_EQ(text(*w, "编辑框2"), "王芳");
  tdb.exec("rename table xzhy_away to xzhy");
  click(*w, "图形按钮2");
  EXPECT_EQ(toast.last_text(), "恭喜！添加成功！");
  // Only the second attempt wrote a row.
  EXPECT_EQ(members(), "VIP3||王芳||0|0||");
}

TEST_F(NewMemberWindowTest, AClassAddedInTheClassWindowIsOfferedAtOnce) {
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  auto w = open();
  // Runs inside the class window when the opener shows it. It types a class name and factor and
  // clicks 图形按钮1, which the checks below show stores the class.
  tsv.opener.on_open = [](QDialog& classes) {
    box(classes, "编辑框1")->set_text("钻石卡");
    box(classes, "编辑框2")->set_text("0.5");
    click(classes, "图形按钮1");
  };
  // 图形按钮3 opens the class window through the opener. When that returns, the combo box is filled
  // again from hyfl.
  click(*w, "图形按钮3");
  EXPECT_EQ(tsv.opener.opened, std::vector<std::string>{"MemberClassWindow"});
  auto* classes = find<QComboBox>(*w, "组合框1");
  ASSERT_EQ(classes->count(), 2);
  EXPECT_EQ(classes->itemText(1).toStdString(), "钻石卡");
  EXPECT_EQ(class_text(*w), "金卡");  // the first class is selected again
  // The factor box follows the reselected first class.
  EXPECT_EQ(text(*w, "编辑框8"), "0.8折");
}

}  // namespace
}  // namespace kasvel
