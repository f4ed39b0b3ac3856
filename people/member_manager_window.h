#pragma once
// The administrator's view of all members: a ticked list of every member,
// searched by a part of the card number or of the name; one member loaded
// into an edit panel to save or delete; batch delete of the ticked members;
// export of the list to a workbook and import of members from one.
//
// The panel addresses its member by row id, the line key of the list row
// that was double-clicked: card numbers repeat, and a look-up by card could load,
// save or delete another member than the one chosen. Balance and points are
// shown but never written here: they change through recharges, points
// adjustments and sales, which a save of values loaded earlier would undo.

#include "members.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class QPushButton;

namespace kasvel {

struct Services;
class TextBox;

class MemberManagerWindow : public QDialog {
  Q_OBJECT

 public:
  explicit MemberManagerWindow(Services& services, QWidget* parent = nullptr);

  // Reloads the whole list: the window's first read once it is on screen,
  // and after a change or an import.
  void load_member_list();
  void search_members();
  // Loads the member of this list row into the panel, by its row id.
  void load_member_for_edit(QTreeWidgetItem* row);
  // Shows the factor of the class chosen in the panel, "" for a class that
  // has no row.
  void show_class_factor();
  void save_member_panel();
  void delete_loaded_member();
  void delete_ticked_members();
  void tick_all();
  void untick_all();
  void invert_ticks();
  void export_member_list();
  void import_members_from_workbook();

  // The row id of the member loaded into the panel, "" when none is.
  std::string loaded_member_id() const;

 private:
  void create_controls();
  void create_panel();
  void connect_controls();
  // The members a list shows, read on the connection given.
  using MemberRead = std::function<MemberRows(const DbHandle& db)>;
  // Fills the list from the members `read` gives, read and made into rows
  // apart from the window thread on a connection of its own (read_apart)
  // while the window is served and the label counts the rows; a read that
  // fails is told and leaves the list, its count and the search box as
  // they were (false).
  bool list_members(const MemberRead& read);
  void show_member_classes(const std::string& member_class);
  void empty_panel();
  Member panel_member() const;
  // The buttons that act on the list: hidden until the window's first load
  // has run, whatever it gave.
  void set_loaded_buttons_shown(bool shown);

  Services& m_services;
  bool m_busy = false;
  // The member as the panel was filled from it, none when it is empty: its
  // id is the row a save or delete goes to. The hidden box "会员ID" only
  // shows that id.
  Member m_loaded;

  QTreeWidget* m_list = nullptr;
  QComboBox* m_search_kind = nullptr;
  TextBox* m_search = nullptr;
  QLabel* m_progress = nullptr;
  // The panel's boxes of member fields, each with the field it shows and
  // whether the panel saves it.
  struct PanelField {
    TextBox* box;
    std::string Member::*field;
    bool editable;
  };
  std::vector<PanelField> m_panel;
  TextBox* m_card = nullptr;  // "编辑框2"
  QComboBox* m_class = nullptr;
  TextBox* m_factor = nullptr;
  TextBox* m_id = nullptr;
  QMenu* m_menu = nullptr;
  QPushButton* m_search_button = nullptr;  // "图形按钮6"
  QPushButton* m_export = nullptr;         // "图形按钮1"
  QPushButton* m_import = nullptr;         // "图形按钮3"
  QPushButton* m_save = nullptr;           // "图形按钮2"
  QPushButton* m_delete = nullptr;         // "图形按钮4"
};

}  // namespace kasvel
