/*
 * Drives MemberClassWindow, which adds member classes, each a name and a discount factor in an
 * hyfl row, and changes the factor of the class chosen in its combo box. Tests fill the boxes and
 * click buttons as a cashier would, then check the toast, the class_added signal, whether the
 * window closed, and the hyfl rows through classes(). SetUp seeds two classes, one name containing
 * the other, so a choice must land on the exact class.
 */
#include "member_class_window.h"
#include "member_window_fixture.h"

#include <QComboBox>
#include <QSignalSpy>

#include <memory>

namespace kasvel {
namespace {

using namespace test;

class MemberClassWindowTest : public MemberWindowFixture {
 protected:
  void SetUp() override {
    MemberWindowFixture::SetUp();
    // Inserted in this order, so list index 0 is 金卡会员 and index 1 is 金卡, as later tests rely on.
    tdb.exec("insert into hyfl set flmc5='金卡会员', hyzk5='0.7'");
    tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  }
  std::unique_ptr<MemberClassWindow> open() {
    auto w = std::make_unique<MemberClassWindow>(tsv.services);
    show_and_read(*w);
    return w;
  }
  // Chooses a class from the list as the cashier does.
  static void choose(MemberClassWindow& w, int index) {
    auto* classes = find<QComboBox>(w, "组合框1");
    classes->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated; the window reacts to activated, which is what
    // fills the factor and id boxes.
    emit classes->activated(index);
  }
  std::string classes() {
    // Rows in id order as name=factor, so additions, changes and repeated names all show up in
    // place.
    return tdb.scalar("select group_concat(concat(flmc5,'=',hyzk5) order by hyflid) from hyfl");
  }
};

TEST_F(MemberClassWindowTest, AddsAClassAsTyped) {
  struct Case {
    const char* name;
    const char* factor;
    const char* toast;
    bool added;
  };
  // The factor must read as a number above zero; a name already used is added as one more row, not
  // refused.
  const Case cases[] = {
      {"", "0.9", "请填写完整，不得为空！", false},
      {"银卡", "", "请填写完整，不得为空！", false},
      // A factor the till cannot price with: the box names what it wants.
      {"银卡", "9折", "会员折扣必须是大于0的数字，如：0.8", false},
      {"银卡", "abc", "会员折扣必须是大于0的数字，如：0.8", false},
      {"银卡", "0", "会员折扣必须是大于0的数字，如：0.8", false},
      {"银卡", "-0.8", "会员折扣必须是大于0的数字，如：0.8", false},
      {"银卡", "0.9", "恭喜！添加成功！", true},
      {"金卡", "0.85", "恭喜！添加成功！", true},  // a name already used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.factor);
    // A fresh window per case, because a successful add closes it.
    auto w = open();
    EXPECT_EQ(w->windowTitle().toStdString(), "好邻居   会员分类新增、修改");
    QSignalSpy added(w.get(), &MemberClassWindow::class_added);
    box(*w, "编辑框1")->set_text(c.name);
    box(*w, "编辑框2")->set_text(c.factor);
    click(*w, "图形按钮1");
    EXPECT_EQ(toast.last_text(), c.toast);
    EXPECT_EQ(added.count(), c.added ? 1 : 0);
    EXPECT_EQ(w->isVisible(), !c.added);
  }
  EXPECT_EQ(classes(), "金卡会员=0.7,金卡=0.8,银卡=0.9,金卡=0.85");
}

TEST_F(MemberClassWindowTest, ChangesTheFactorOfTheChosenClass) {
  auto w = open();
  // Nothing chosen when the window opens.
  EXPECT_EQ(find<QComboBox>(*w, "组合框1")->currentText().toStdString(), "");
  EXPECT_EQ(text(*w, "编辑框3"), "");
  EXPECT_EQ(text(*w, "编辑框4"), "");
  click(*w, "图形按钮3");
  EXPECT_EQ(toast.last_text(), "请选择一个用户组！");

  choose(*w, 1);  // 金卡, whose name the other class contains
  EXPECT_EQ(text(*w, "编辑框3"), "0.8");
  EXPECT_EQ(text(*w, "编辑框4"), tdb.scalar("select hyflid from hyfl where flmc5='金卡'"));
  box(*w, "编辑框3")->set_text("");
  click(*w, "图形按钮3");
  EXPECT_EQ(toast.last_text(), "必须输入一个折扣才可以修改，如：0.8");

  for (const char* factor : {"abc", "0", "-1", "8折"}) {
    SCOPED_TRACE(factor);
    box(*w, "编辑框3")->set_text(factor);
    click(*w, "图形按钮3");
    EXPECT_EQ(toast.last_text(), "会员折扣必须是大于0的数字，如：0.8");
    // A refused factor writes nothing: both rows stay as seeded.
    EXPECT_EQ(classes(), "金卡会员=0.7,金卡=0.8");
  }

  box(*w, "编辑框3")->set_text("0.75");
  click(*w, "图形按钮3");
  EXPECT_EQ(toast.last_text(), "修改成功！");
  EXPECT_EQ(classes(), "金卡会员=0.7,金卡=0.75");
  // The list is loaded again, nothing chosen; the boxes keep what was written.
  EXPECT_EQ(find<QComboBox>(*w, "组合框1")->currentText().toStdString(), "");
  EXPECT_EQ(text(*w, "编辑框3"), "0.75");
}

TEST_F(MemberClassWindowTest, ARepeatedNameStandsForItsFirstClass) {
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.85'");
  auto w = open();
  ASSERT_EQ(find<QComboBox>(*w, "组合框1")->count(), 3);
  choose(*w, 0);
  EXPECT_EQ(text(*w, "编辑框3"), "0.7");
  choose(*w, 2);  // the second 金卡
  // With two classes named 金卡, choosing the second still shows the first's factor 0.8 and the
  // smallest id, and the change goes to that first row while the 0.85 row stays.
  EXPECT_EQ(text(*w, "编辑框3"), "0.8");
  EXPECT_EQ(text(*w, "编辑框4"),
            tdb.scalar("select min(hyflid) from hyfl where flmc5='金卡'"));
  box(*w, "编辑框3")->set_text("0.75");
  click(*w, "图形按钮3");
  EXPECT_EQ(toast.last_text(), "修改成功！");
  EXPECT_EQ(classes(), "金卡会员=0.7,金卡=0.75,金卡=0.85");
}

// "编辑框4" only shows the chosen class's id: whatever is written into it,
// a change goes to the class chosen.
TEST_F(MemberClassWindowTest, TheHiddenIdBoxIsNeverReadBack) {
  // Another class's real id, then an empty text, are written into the id box; both times the
  // change still reaches 金卡.
  const std::string other = tdb.scalar("select hyflid from hyfl where flmc5='金卡会员'");
  for (const std::string& written : {other, std::string()}) {
    SCOPED_TRACE(written);
    // Reset each iteration, since the previous one changed it to 0.75.
    tdb.exec("update hyfl set hyzk5='0.8' where flmc5='金卡'");
    auto w = open();
    choose(*w, 1);
    box(*w, "编辑框4")->set_text(written);
    box(*w, "编辑框3")->set_text("0.75");
    click(*w, "图形按钮3");
    EXPECT_EQ(toast.last_text(), "修改成功！");
    EXPECT_EQ(classes(), "金卡会员=0.7,金卡=0.75");
  }
}

TEST_F(MemberClassWindowTest, AChangeThatMatchesNoClassFails) {
  struct Case {
    const char* what;
    const char* before;
  };
  const Case cases[] = {
      {"no class looked up yet", nullptr},
      {"the class was deleted elsewhere", "delete from hyfl where flmc5='金卡'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = open();
    if (c.before) {
      choose(*w, 1);
      tdb.exec(c.before);
    } else {
      // Selected without the list's choice handler: the id box stays empty.
      find<QComboBox>(*w, "组合框1")->setCurrentIndex(1);
      box(*w, "编辑框3")->set_text("0.5");
    }
    click(*w, "图形按钮3");
    EXPECT_EQ(toast.last_text(), "修改失败！");
  }
  // The first case wrote nothing and the second deleted 金卡, so only the seeded 金卡会员 is left
  // unchanged.
  EXPECT_EQ(classes(), "金卡会员=0.7");
}

}  // namespace
}  // namespace kasvel
