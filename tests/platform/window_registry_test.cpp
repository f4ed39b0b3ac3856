// The registry's parts (a name that stands for the window cast for it when
// asked) and the entries of the till's menus in the order they stand.

#include "recording_opener.h"
#include "window_registry.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

namespace kasvel {
namespace {

using test::RecordingOpener;

TEST(WindowRegistryParts, APartOpensTheWindowCastForItAtTheTimeItIsAskedFor) {
  RecordingOpener opener;
  WindowRegistry windows(opener);
  std::vector<std::string> asked;
  windows.on_request = [&](const std::string& name) { asked.push_back(name); };
  windows.add_alias("till:member", "MemberWindow");
  EXPECT_FALSE(windows.has("till:member"));  // nothing plays it yet
  EXPECT_FALSE(windows.open("till:member"));

  int made = 0;
  windows.add("MemberWindow", [&](QWidget*) {
    ++made;
    return new QDialog;
  });
  EXPECT_TRUE(windows.has("till:member"));
  EXPECT_EQ(windows.names(), std::vector<std::string>{"MemberWindow"});
  EXPECT_TRUE(windows.open("till:member"));
  EXPECT_EQ(made, 1);
  // Named as the window that plays the part; asked for as the part.
  EXPECT_EQ(opener.opened, std::vector<std::string>{"MemberWindow"});
  EXPECT_EQ(asked, (std::vector<std::string>{"till:member", "till:member"}));

  // A window registered as the part itself goes first.
  windows.add("till:member", [](QWidget*) {
    auto* d = new QDialog;
    d->setObjectName("OwnMemberWindow");
    return d;
  });
  EXPECT_TRUE(windows.open("till:member"));
  EXPECT_EQ(opener.opened.back(), "OwnMemberWindow");
  EXPECT_EQ(made, 1);
}

TEST(WindowRegistryParts, APanelIsCastTheSameWay) {
  RecordingOpener opener;
  WindowRegistry windows(opener);
  windows.add_alias("till:panel", "ShopPanel");
  QWidget host;
  EXPECT_FALSE(windows.has_panel("till:panel"));
  EXPECT_EQ(windows.make_panel("till:panel", host), nullptr);
  windows.add_panel("ShopPanel", [](QWidget& h) { return new QWidget(&h); });
  EXPECT_TRUE(windows.has_panel("till:panel"));
  QWidget* panel = windows.make_panel("till:panel", host);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parent(), &host);
}

TEST(WindowRegistryMenus, EntriesStandByGroupAndPlaceAndALaterOneReplacesItsTwin) {
  RecordingOpener opener;
  WindowRegistry windows(opener);
  windows.add_menu_entries({
      {{"甲", 2, 10}, "c"},
      {{"乙", 1, 10}, "other menu"},
      {{"甲", 1, 20, "-sub"}, "b", opens("B")},
      {{"甲", 1, 10}, "a"},
  });
  windows.add_menu_entries({{{"甲", 1, 30}, "b", opens("B2"), true}});
  std::vector<std::string> captions;
  for (const MenuEntry& e : windows.menu_entries("甲")) captions.push_back(e.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"a", "b", "c"}));
  const MenuEntry b = windows.menu_entries("甲")[1];
  EXPECT_EQ(b.does.target, "B2");
  EXPECT_TRUE(b.administrator);
  EXPECT_EQ(b.at.submenu, "");
  EXPECT_TRUE(windows.menu_entries("丙").empty());
}

}  // namespace
}  // namespace kasvel
