// The staff windows: registration, the list with its editor, and the salary
// window with its sheet, on the test's database with doubles for boxes,
// toasts and the printer.

#include "member_window_fixture.h"
#include "new_staff_window.h"
#include "password_hash.h"
#include "staff_accounts.h"
#include "staff_edit_window.h"
#include "staff_list_window.h"
#include "staff_performance_window.h"
#include "staff_rules.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <memory>
#include <regex>

namespace kasvel {
namespace {

using namespace test;

class StaffWindowsTest : public MemberWindowFixture {
 protected:
  // Adds an employee with a hashed password; its row id.
  std::string add_staff(const std::string& name, const std::string& rights = "员工权限",
                        const std::string& password = "123") {
    // Every added employee gets job number 100200 and the same fixed fields. Only the name, the
    // rights and the password vary, and the password is stored through hash_password.
    tdb.exec("insert into hydl set gh1='100200',xm1=" + sql_text(name) +
             ",mm1=" + sql_text(hash_password(password)) + ",xb1='女',sfz1='110',zz1='北京路',"
             "glylx1=" + sql_text(rights) + ",zw1='店员',rzsj1='2016-01-02',gz1='3000',"
             "byxsje1='0',bysxjs1='0',bygzts1='0',ljxsje1='0',ljzzts1='0'");
    return tdb.scalar("select max(dlid1) from hydl");
  }
  std::string count() { return tdb.scalar("select count(*) from hydl"); }
  // Checks a password through log_in_staff on the store connection, so a hash written by a window
  // is verified by the login code itself.
  bool password_is(const std::string& name, const std::string& password) {
    return log_in_staff(tsv.databases.store_db, name, password).result ==
           StaffLogin::Result::LoggedIn;
  }
  // A registration form filled with an employee's values.
  std::unique_ptr<NewStaffWindow> new_staff(const std::string& name) {
    // Only shown, not read through show_and_read. 编辑框1, 编辑框6, 编辑框8 and 编辑框10 to 编辑框15 keep their
    // defaults.
    auto w = std::make_unique<NewStaffWindow>(tsv.services);
    w->show();
    box(*w, "编辑框2")->set_text(name);
    // The quote must reach the hash as typed; the registration test below logs in with it.
    box(*w, "编辑框3")->set_text("pw'1");
    box(*w, "编辑框4")->set_text("110101");
    box(*w, "编辑框5")->set_text("南京路");
    box(*w, "编辑框7")->set_text("店员");
    box(*w, "编辑框9")->set_text("2800");
    return w;
  }
  static QTreeWidget* list(const QWidget& w) { return find<QTreeWidget>(w, "超级列表框1"); }
};

TEST_F(StaffWindowsTest, RegistrationStartsWithTheFormDefaults) {
  auto w = std::make_unique<NewStaffWindow>(tsv.services);
  EXPECT_EQ(w->windowTitle().toStdString(), "好邻居   员工注册");
  // The generated job number is six digits.
  EXPECT_TRUE(std::regex_match(text(*w, "编辑框1"), std::regex("[0-9]{6}")));
  EXPECT_EQ(text(*w, "编辑框6"), "员工权限");
  EXPECT_EQ(text(*w, "编辑框8"), "2016-08-11");
  for (const char* b : {"编辑框10", "编辑框11", "编辑框12", "编辑框13", "编辑框14"})
    EXPECT_EQ(text(*w, b), "0") << b;
  // 编辑框15 mirrors the radio buttons: 男 by default and 女 once 单选框2 is clicked.
  EXPECT_EQ(text(*w, "编辑框15"), "男");
  find<QRadioButton>(*w, "单选框2")->click();
  EXPECT_EQ(text(*w, "编辑框15"), "女");
}

TEST_F(StaffWindowsTest, EveryTypedBoxIsRequired) {
  // The boxes beyond the window's edge ("编辑框10" on) only show what the
  // form holds: they are tested below.
  for (int n = 1; n <= 9; ++n) {
    const std::string name = "编辑框" + std::to_string(n);
    SCOPED_TRACE(name);
    auto w = new_staff("小王");
    // Emptying any one of 编辑框1 to 编辑框9 refuses the save with the same toast and keeps the form
    // open. That includes the generated job number in 编辑框1.
    box(*w, name.c_str())->set_text("");
    click(*w, "图形按钮2");
    EXPECT_EQ(tsv.toast.last_text(), "请输入完整内容，不得有空数据！");
    EXPECT_TRUE(w->isVisible());
  }
  // None of the nine attempts stored a row.
  EXPECT_EQ(count(), "0");
}

TEST_F(StaffWindowsTest, TheReservedAccountIsRefusedByBothButtons) {
  struct Case {
    const char* name;
    const char* button;
    bool refused;
  };
  // The login finds "Admin " as admin: every form of it is refused.
  const Case cases[] = {
      {"admin", "图形按钮2", true},  {"admin", "按钮2", true},   {"Admin ", "按钮2", true},
      {" ADMIN", "图形按钮2", true}, {"xadmin", "按钮2", false}, {"admin2", "图形按钮2", false},
  };
  // Both 图形按钮2 and 按钮2 save. Admin is matched ignoring case and surrounding blanks, while names
  // that merely contain it are ordinary and close the form.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.name + "] " + c.button);
    tsv.messages.shown.clear();
    auto w = new_staff(c.name);
    click(*w, c.button);
    if (c.refused) {
      ASSERT_EQ(tsv.messages.shown.size(), 1u);
      EXPECT_EQ(tsv.messages.shown[0].text, "您不能注册成管理员帐号！");
      EXPECT_TRUE(w->isVisible());
    } else {
      EXPECT_TRUE(tsv.messages.shown.empty());
      EXPECT_FALSE(w->isVisible());
    }
  }
  // Only the two names that merely contain admin were stored, in the order they were sent.
  EXPECT_EQ(tdb.scalar("select group_concat(xm1 order by dlid1) from hydl"), "xadmin,admin2");
}

TEST_F(StaffWindowsTest, OnlyAnAdministratorGivesTheAdministratorsRights) {
  struct Case {
    const char* role;
    const char* rights;
    bool stored;
  };
  const Case cases[] = {
      {"收银员", "管理员", false},
      // The database takes it for "管理员" (trailing blanks do not count), and
      // the till's status line shows it so.
      {"收银员", "管理员 ", false},
      {"收银员", "管理员   ", false},
      {"收银员", "店长", true},
      // An account that such rights were given to earlier is no administrator.
      {"管理员 ", "管理员", false},
      {"管理员 ", "管理员 ", false},
      {"管理员", "管理员", true},
      {"管理员", "管理员 ", true},
  };
  // Each case starts with no rows and the given session role. Only the exact role 管理员 may give
  // administrator rights, and rights typed with trailing blanks count as 管理员. A role with a
  // trailing blank is refused even though the rights text would pass.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.role + "] gives [" + c.rights + "]");
    tdb.exec("delete from hydl");
    tsv.session.role = c.role;
    auto w = new_staff("小王");
    box(*w, "编辑框6")->set_text(c.rights);
    click(*w, "按钮2");
    EXPECT_EQ(count(), c.stored ? "1" : "0");
    // A refused form stays open and a stored one closes.
    EXPECT_EQ(w->isVisible(), !c.stored);
    if (!c.stored) {
      EXPECT_EQ(tsv.toast.last_text(), "只有管理员才能授予管理员权限！");
    }
  }
}

TEST_F(StaffWindowsTest, TheRightsAreStoredWithoutTheBlanksAroundThem) {
  struct Case {
    bool edit;  // the edit window, else the registration
    const char* typed;
    const char* stored;
  };
  // The database ignores trailing blanks when it compares: "管理员 " would
  // be the administrator's rights to it but to no one else.
  const Case kCases[] = {
      {false, "管理员 ", "管理员"},    {true, "管理员 ", "管理员"},
      {false, " 店长\t", "店长"},      {true, "\r\n店长", "店长"},
      {false, "管理员　", "管理员"},   {true, "　管理员 　", "管理员"},
      {true, " 员工 权限 ", "员工 权限"},
  };
  // An administrator's session, so giving 管理员 is allowed and only the trimming is tested.
  tsv.session.role = "管理员";
  // Both windows trim ASCII blanks, tabs, line breaks and the full-width space at both ends, while
  // a blank inside the text stays.
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.edit ? "edit [" : "registration [") + c.typed + "]");
    tdb.exec("delete from hydl");
    std::unique_ptr<QDialog> w;
    if (c.edit) {
      w = std::make_unique<StaffEditWindow>(
          tsv.services, staff_by_id(tsv.databases.store_db, add_staff("张三")).staff);
      w->show();
    } else {
      w = new_staff("小王");
    }
    box(*w, "编辑框6")->set_text(c.typed);
    click(*w, "按钮2");
    EXPECT_FALSE(w->isVisible());
    // The brackets expose any blank left at either end.
    EXPECT_EQ(tdb.scalar("select concat('[',glylx1,']') from hydl"),
              std::string("[") + c.stored + "]");
  }
}

TEST_F(StaffWindowsTest, TheBoxesBeyondTheWindowsEdgeOnlyShowWhatIsSaved) {
  // The stored fields behind 编辑框15 and 编辑框10 to 编辑框14, in that order, for the single row.
  const char* kValues = "select concat_ws('|',xb1,byxsje1,bysxjs1,bygzts1,ljxsje1,ljzzts1) from hydl";
  for (const bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit" : "registration");
    tdb.exec("delete from hydl");
    std::unique_ptr<QDialog> w;
    if (edit) {
      const std::string id = add_staff("张三");
      // Non-zero values, so that keeping them can be told apart from resetting them to 0.
      tdb.exec("update hydl set byxsje1='120.5',bysxjs1='3',bygzts1='2',ljxsje1='900',"
               "ljzzts1='40' where dlid1=" + id);
      w = std::make_unique<StaffEditWindow>(tsv.services,
                                            staff_by_id(tsv.databases.store_db, id).staff);
      w->show();
    } else {
      w = new_staff("小王");
    }
    const std::string shown = text(*w, "编辑框15") + "|" + text(*w, "编辑框10") + "|" +
                              text(*w, "编辑框11") + "|" + text(*w, "编辑框12") + "|" +
                              text(*w, "编辑框13") + "|" + text(*w, "编辑框14");
    EXPECT_EQ(shown, edit ? "女|120.5|3|2|900|40" : "男|0|0|0|0|0");
    // The Tab key reaches them beyond the edge; what is typed there is not
    // what the employee's row holds.
    for (int n = 10; n <= 14; ++n)
      box(*w, ("编辑框" + std::to_string(n)).c_str())->set_text("99999");
    // 编辑框15 gets the other sex, yet the saved sex stays the stored or radio-chosen one, as the
    // check below shows.
    box(*w, "编辑框15")->set_text(edit ? "男" : "女");
    click(*w, "按钮2");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(tdb.scalar(kValues), edit ? "女|120.5|3|2|900|40" : "男|0|0|0|0|0");
  }
  // The radio buttons choose the sex saved.
  tdb.exec("delete from hydl");
  auto w = new_staff("小王");
  // Unlike typing into 编辑框15, clicking 单选框2 changes the sex that is saved.
  find<QRadioButton>(*w, "单选框2")->click();
  click(*w, "按钮2");
  EXPECT_EQ(tdb.scalar(kValues), "女|0|0|0|0|0");
}

TEST_F(StaffWindowsTest, RegistrationStoresAHashThatTheLoginAccepts) {
  auto w = new_staff("小王");
  const std::string job_number = text(*w, "编辑框1");
  click(*w, "图形按钮2");
  // The toast names the job number that the form generated into 编辑框1.
  EXPECT_EQ(tsv.toast.last_text(), "恭喜,注册成功！您的帐号(工号)为：" + job_number);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(tdb.scalar("select concat_ws('|',gh1,xm1,xb1,sfz1,zz1,glylx1,zw1,rzsj1,gz1,"
                       "byxsje1,bysxjs1,bygzts1,ljxsje1,ljzzts1) from hydl"),
            job_number + "|小王|男|110101|南京路|员工权限|店员|2016-08-11|2800|0|0|0|0|0");
  // The raw password must not appear in mm1, while the login accepts it and rejects a near miss.
  const std::string stored = tdb.scalar("select mm1 from hydl");
  EXPECT_EQ(stored.find("pw'1"), std::string::npos);
  EXPECT_TRUE(password_is("小王", "pw'1"));
  EXPECT_FALSE(password_is("小王", "pw'2"));

  // A second employee of the same name is another row.
  click(*new_staff("小王"), "图形按钮2");
  // The temporary form from new_staff is destroyed only after its click has saved, so its row
  // counts here.
  EXPECT_EQ(count(), "2");
}

TEST_F(StaffWindowsTest, TheListShowsEveryEmployeeButNoPassword) {
  add_staff("张三");
  add_staff("李四", "管理员");
  StaffListWindow w(tsv.services);
  show_and_read(w);
  EXPECT_EQ(w.windowTitle().toStdString(), "好邻居   员工管理窗口");
  QTreeWidget* l = list(w);
  ASSERT_EQ(l->columnCount(), 16);
  // Column 2 is titled 密码, but its cells stay empty, as the empty field after the name in the row
  // below shows.
  EXPECT_EQ(l->headerItem()->text(2).toStdString(), "密码");
  EXPECT_EQ(l->columnWidth(5), 180);
  ASSERT_EQ(l->topLevelItemCount(), 2);
  QStringList row;
  // Columns 1 to 15 of the second employee; column 0 is left out.
  for (int i = 1; i < 16; ++i) row << l->topLevelItem(1)->text(i);
  EXPECT_EQ(row.join('|').toStdString(),
            "李四||100200|女|110|北京路|管理员|店员|2016-01-02|3000|0|0|0|0|0");
}

TEST_F(StaffWindowsTest, ADoubleClickOnAnEmployeeOpensItsEditor) {
  add_staff("张三");
  StaffListWindow w(tsv.services);
  show_and_read(w);
  QTreeWidget* l = list(w);
  // Empty space of the list opens nothing.
  QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, QPoint(200, 300));
  EXPECT_TRUE(tsv.opener.opened.empty());

  std::string shown;
  // The editor shows the row's id and name, an empty password box, the stored sex 女 with 单选框2
  // checked, the rights and the salary.
  tsv.opener.on_open = [&](QDialog& e) {
    shown = text(e, "ID") + "|" + text(e, "编辑框2") + "|[" + text(e, "编辑框3") + "]|" +
            text(e, "编辑框15") + "|" + text(e, "编辑框6") + "|" + text(e, "编辑框9");
    EXPECT_TRUE(find<QRadioButton>(e, "单选框2")->isChecked());
  };
  const QRect r = l->visualItemRect(l->topLevelItem(0));
  // A click before the double-click selects the row, as a user's would.
  QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
  ASSERT_EQ(tsv.opener.opened, std::vector<std::string>{"StaffEditWindow"});
  // The password box shows nothing, never the stored hash.
  EXPECT_EQ(shown, tdb.scalar("select max(dlid1) from hydl") + "|张三|[]|女|员工权限|3000");
}

TEST_F(StaffWindowsTest, SavingKeepsOrReplacesThePasswordAndRefillsTheList) {
  const std::string id = add_staff("张三", "员工权限", "old");
  StaffListWindow w(tsv.services);
  show_and_read(w);
  // The spy exists before any edit, so each save's reload can be awaited.
  QSignalSpy reloaded(&w, &StaffListWindow::staff_list_reloaded);
  struct Case {
    const char* name;
    const char* password;  // typed into the empty password box
    const char* logs_in_with;
  };
  // An empty password box keeps the old password, and a typed one replaces it, quote included.
  const Case cases[] = {{"张三丰", "", "old"}, {"张三", "new'pw", "new'pw"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list(w)->setCurrentItem(list(w)->topLevelItem(0));
    tsv.opener.on_open = [&](QDialog& e) {
      box(e, "编辑框2")->set_text(c.name);
      box(e, "编辑框3")->set_text(c.password);
      box(e, "编辑框9")->set_text("3500");
      click(e, "图形按钮2");
      EXPECT_EQ(tsv.toast.last_text(), "修改成功！");
      EXPECT_FALSE(e.isVisible());
    };
    // open_staff_editor opens the editor for the current item through the opener, which runs
    // on_open inside it.
    w.open_staff_editor();
    // The list is read again on a worker and shows the change once it is back.
    ASSERT_TRUE(reloaded.wait(10000));
    ASSERT_EQ(list(w)->topLevelItemCount(), 1);
    EXPECT_EQ(list(w)->topLevelItem(0)->text(1).toStdString(), c.name);
    EXPECT_EQ(list(w)->topLevelItem(0)->text(10).toStdString(), "3500");
    // The second case renames the row back and logs in with the new password under that name.
    EXPECT_TRUE(password_is(c.name, c.logs_in_with));
  }
  // The id, sex and address are unchanged after both saves.
  EXPECT_EQ(tdb.scalar("select concat(dlid1,xb1,zz1) from hydl"), id + "女北京路");
}

TEST_F(StaffWindowsTest, SavingRefusesWhatNoEditMayDo) {
  const std::string id = add_staff("张三");
  struct Case {
    const char* role;
    const char* name;
    const char* rights;
    bool row_gone;
    const char* message;  // in a message box
    const char* toast;
  };
  // An admin name in any case or spacing is refused by a message box. Giving 管理员 rights without
  // the exact role 管理员 is refused by a toast. A row deleted before the save is reported as 修改失败！.
  // In every case the window stays open.
  const Case cases[] = {
      {"管理员", "admin", "员工权限", false, "无法修改为管理员帐号！", ""},
      {"管理员", " Admin", "员工权限", false, "无法修改为管理员帐号！", ""},
      {"收银员", "张三", "管理员", false, "", "只有管理员才能授予管理员权限！"},
      {"收银员", "张三", "管理员 ", false, "", "只有管理员才能授予管理员权限！"},
      {"管理员 ", "张三", "管理员", false, "", "只有管理员才能授予管理员权限！"},
      {"管理员", "张三", "员工权限", true, "", "修改失败！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.rights);
    tsv.session.role = c.role;
    tsv.messages.shown.clear();
    if (c.row_gone) tdb.exec("delete from hydl");
    // The editor gets only the id and the name. The last case shows that a save needs the row with
    // that id to still exist.
    StaffMember staff;
    staff.id = id;
    staff.name = "张三";
    StaffEditWindow e(tsv.services, staff);
    e.show();
    box(e, "编辑框2")->set_text(c.name);
    box(e, "编辑框6")->set_text(c.rights);
    click(e, "按钮2");
    EXPECT_TRUE(e.isVisible());
    if (*c.message) {
      ASSERT_EQ(tsv.messages.shown.size(), 1u);
      EXPECT_EQ(tsv.messages.shown[0].text, c.message);
    } else {
      EXPECT_EQ(tsv.toast.last_text(), c.toast);
    }
    // After each refusal the row still holds its name and rights.
    if (!c.row_gone) {
      EXPECT_EQ(tdb.scalar("select concat('[',xm1,'|',glylx1,']') from hydl"), "[张三|员工权限]");
    }
  }
}

TEST_F(StaffWindowsTest, DeletingGoesByTheStoredRights) {
  struct Case {
    const char* stored_rights;
    const char* rights_box;
    int answer;
    bool deleted;
    const char* toast;
  };
  // Deleting goes by the rights stored in the row, not by the edited 编辑框6. A stored 管理员 is never
  // deleted, and a stored employee is deleted whatever the box says. No to the question deletes
  // nothing and shows no toast.
  const Case cases[] = {
      {"员工权限", "员工权限", answer::kYes, true, "恭喜！删除成功！"},
      {"员工权限", "员工权限", answer::kNo, false, ""},
      {"管理员", "管理员", answer::kYes, false, "此帐号为管理员帐号，无法删除！"},
      // An administrator's row whose rights box was edited stays.
      {"管理员", "员工权限", answer::kYes, false, "此帐号为管理员帐号，无法删除！"},
      // Nor does a rights box edited to say administrator keep the employee.
      {"员工权限", "管理员", answer::kYes, true, "恭喜！删除成功！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored_rights) + " / " + c.rights_box);
    tdb.exec("delete from hydl");
    const std::string id = add_staff("张三", c.stored_rights, "");
    tsv.toast.texts.clear();
    tsv.messages.script({c.answer});
    StaffListWindow list_window(tsv.services);
    show_and_read(list_window);
    list(list_window)->setCurrentItem(list(list_window)->topLevelItem(0));
    tsv.opener.on_open = [&](QDialog& e) {
      // The password box is always empty: it no longer stops a deletion.
      EXPECT_EQ(text(e, "编辑框3"), "");
      box(e, "编辑框6")->set_text(c.rights_box);
      click(e, "图形按钮3");
      EXPECT_EQ(e.isVisible(), !c.deleted);
    };
    list_window.open_staff_editor();
    EXPECT_EQ(count(), c.deleted ? "0" : "1");
    EXPECT_EQ(tsv.toast.last_text(), c.toast);
    // Cleared so the next case's message checks start from nothing.
    tsv.messages.shown.clear();
  }
}

TEST_F(StaffWindowsTest, StaffChangesAreRefusedWithoutAUsableId) {
  add_staff("张三");
  StaffMember staff;
  // An empty id, an id holding SQL text and a non-numeric id each give NoRow for both saving and
  // deleting, and the one row stays.
  for (const char* id : {"", "1 or 1=1", "abc"}) {
    SCOPED_TRACE(id);
    staff.id = id;
    EXPECT_EQ(save_staff(tsv.databases.store_db, staff, "", RightsGiver::Administrator),
              StaffChange::NoRow);
    EXPECT_EQ(delete_staff(tsv.databases.store_db, id), StaffChange::NoRow);
  }
  EXPECT_EQ(count(), "1");
}

TEST_F(StaffWindowsTest, AListClosedBeforeItsWorkerEndsIsNotWritten) {
  add_staff("张三");
  auto w = std::make_unique<StaffListWindow>(tsv.services);
  show_and_read(*w);
  // Starts the reload on a worker thread and returns that thread. The list is still empty because
  // the result arrives later.
  QThread* worker = w->reload_staff_list_in_background();
  EXPECT_EQ(list(*w)->topLevelItemCount(), 0);
  // Destroys the window while the worker may still be running.
  w.reset();
  worker->wait();
  // Delivers any queued result and any deferred deletes. Passing means the late result reached no
  // destroyed list and nothing crashed.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SUCCEED();
}

TEST(NetPay, AddsTheSixItemsByTheNumberRules) {
  struct Case {
    PayItems items;
    const char* net;
  };
  // net_pay adds six items. Full-width digits count as digits, a leading number is taken from text
  // such as 12.5元, empty or unreadable items count as 0, and no trailing zeros are printed. Row
  // four: 12.5+0+0+7+0.1+0.2 = 19.8.
  const Case cases[] = {
      {{"3000", "100", "-30", "200", "0", "-23.34"}, "3246.66"},
      {{"3000", "100", "-30", "200", "0", "26.66"}, "3296.66"},  // 50 more
      {{"３０００", "１００", "0", "0", "0", "0"}, "3100"},       // full-width digits
      {{"12.5元", "", "abc", " 7", "0.1", "0.2"}, "19.8"},
      {{"0", "0", "0", "0", "0", "0"}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.net);
    EXPECT_EQ(net_pay(c.items), c.net);
  }
}

TEST_F(StaffWindowsTest, TheSalaryWindowTakesTheEmployeeOfTheLineNotItsText) {
  const std::string first = add_staff("张三");
  const std::string second = add_staff("李四");
  tdb.exec("update hydl set gh1='300400',gz1='4000' where dlid1=" + second);
  StaffPerformanceWindow w(tsv.services);
  show_and_read(w);
  ASSERT_EQ(list(w)->topLevelItemCount(), 2);
  QTreeWidgetItem* line = list(w)->topLevelItem(0);
  // The first line is given the second employee's id and name, yet the window must still show the
  // first employee it read for that line.
  line->setText(0, QString::fromStdString(second));
  line->setText(1, "李四");
  list(w)->setCurrentItem(line);
  // show_staff_salary_basis fills the boxes for the current line from what was read for it.
  w.show_staff_salary_basis();
  // id, 编辑框2 and 编辑框11 show the first employee, 编辑框13 the job number and 编辑框10 the base salary.
  EXPECT_EQ(text(w, "id") + "|" + text(w, "编辑框2") + "|" + text(w, "编辑框11") + "|" +
                text(w, "编辑框13") + "|" + text(w, "编辑框10"),
            first + "|张三|张三|100200|3000");
}

// The employee's boxes and the net pay only show what the window read and
// summed: texts written there are not printed.
TEST_F(StaffWindowsTest, TheSalarySheetPrintsTheEmployeeAsReadNotWhatTheBoxesShow) {
  add_staff("张三");
  ShopSettings settings(tdb.run_dir());
  // 真 turns ticket printing on; the last test turns it off with 假.
  settings.set_ticket_printing("真");
  StaffPerformanceWindow w(tsv.services);
  show_and_read(w);
  list(w)->setCurrentItem(list(w)->topLevelItem(0));
  w.show_staff_salary_basis();
  // Overwrites every employee box and the net pay in 编辑框1 with another name.
  for (const char* name : {"编辑框2", "编辑框11", "编辑框13", "编辑框12", "编辑框1"})
    box(w, name)->set_text("李四");
  click(w, "图形按钮15");
  ASSERT_EQ(tsv.printer.jobs.size(), 1u);
  const std::vector<std::string> printed = tsv.printer.jobs[0].texts();
  ASSERT_GE(printed.size(), 12u);
  EXPECT_EQ((std::vector<std::string>{printed[0], printed[2], printed[3], printed[4], printed[11]}),
            (std::vector<std::string>{"   好邻居-张三工资单", "入职时间：2016-01-02", "姓名：张三",
                                      "工号：100200", "实获工资：3000元"}));
}

TEST_F(StaffWindowsTest, TheSalaryWindowComputesAndPrintsTheSheet) {
  const std::string id = add_staff("张三");
  ShopSettings settings(tdb.run_dir());
  settings.set_ticket_printing("真");
  settings.set_ticket_printer("TicketPrinter");
  StaffPerformanceWindow w(tsv.services);
  show_and_read(w);
  EXPECT_EQ(w.windowTitle().toStdString(), "好邻居   员工业绩(工资单打印)");
  ASSERT_EQ(list(w)->topLevelItemCount(), 1);
  // Items typed before any employee is chosen: the net pay is their sum alone, 100-30+200-23.34 =
  // 246.66.
  box(w, "编辑框14")->set_text("100");
  box(w, "编辑框6")->set_text("-30");
  box(w, "编辑框7")->set_text("200");
  box(w, "编辑框9")->set_text("-23.34");
  EXPECT_EQ(text(w, "编辑框1"), "246.66");
  list(w)->setCurrentItem(list(w)->topLevelItem(0));
  // Choosing the employee adds the 3000 base salary, giving 3246.66.
  w.show_staff_salary_basis();
  EXPECT_EQ(text(w, "id"), id);
  EXPECT_EQ(text(w, "编辑框13"), "100200");
  EXPECT_EQ(text(w, "编辑框1"), "3246.66");

  click(w, "图形按钮15");
  ASSERT_EQ(tsv.printer.jobs.size(), 1u);
  EXPECT_EQ(tsv.printer.jobs[0].printer, "TicketPrinter");
  // A rule of 27 dashes separates the parts, and two lines of 26 spaces leave room for the stamp.
  const std::string rule(27, '-');
  const std::string stamp(26, ' ');
  const std::vector<std::string> expected = {
      "   好邻居-张三工资单", "基本工资：3000元", "入职时间：2016-01-02", "姓名：张三",
      "工号：100200",        "考勤：100元",      "绩效：-30元",          "补贴：200元",
      "奖金：0元",           "其他扣款：-23.34元", rule,                  "实获工资：3246.66元",
      rule,                  "财务盖章区：",     stamp,                  stamp,
      rule};
  EXPECT_EQ(tsv.printer.jobs[0].texts(), expected);

  // With ticket printing off the button does nothing.
  settings.set_ticket_printing("假");
  click(w, "图形按钮15");
  // The job count stays at one.
  EXPECT_EQ(tsv.printer.jobs.size(), 1u);
}

}  // namespace
}  // namespace kasvel
