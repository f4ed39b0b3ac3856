#include "member_manager_window.h"

#include "close_blocker.h"
#include "first_read.h"
#include "list_export.h"
#include "look_up_failure.h"
#include "member_rules.h"
#include "please_wait_window.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "services.h"
#include "shop_settings.h"
#include "window_parts.h"
#include "text_box.h"
#include "till_widgets.h"
#include "toast_window.h"
#include "people_window_names.h"
#include "window_read.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace kasvel {
namespace {

// The search kinds of "组合框1", each item keeping its own.
enum class SearchBy { Card, Name };
constexpr const char* kSearchByCard = "卡号查找";
constexpr const char* kSearchByName = "姓名查找";
constexpr const char* kLoading = "正在获取全部会员，请耐心等待......";
constexpr const char* kNoMemberLoaded = "无数据，请双击左侧会员后再进行操作！";

// The list: a running number, then the member's columns. Each row keeps its
// member's row id as its line key: the texts it shows are never read back.
struct ListColumn {
  const char* title;
  int width;
  std::string Member::*field;  // none for the running number
};
const ListColumn kListColumns[] = {
    {"序列", 60, nullptr},
    {"卡号", 150, &Member::card},
    {"姓名", 80, &Member::name},
    {"会员分类", 100, &Member::member_class},
    {"会员电话", 130, &Member::phone},
    {"余额", 80, &Member::balance},
    {"积分", 80, &Member::points},
    {"身份证", 200, &Member::id_number},
    {"联系地址", 200, &Member::address},
};
constexpr int kListColumnCount = static_cast<int>(std::size(kListColumns));

// The panel's boxes below the class row, and the column each shows.
struct PanelBox {
  const char* box;
  std::string Member::*field;
  const char* caption;
  bool editable;
};
const PanelBox kPanelBoxes[] = {
    {"编辑框2", &Member::card, "会员卡号：", true},
    {"编辑框3", &Member::name, "会员姓名：", true},
    {"编辑框4", &Member::phone, "会员电话：", true},
    {"编辑框5", &Member::balance, "余    额：", false},
    {"编辑框6", &Member::points, "积    分：", false},
    {"编辑框7", &Member::id_number, "身 份 证：", true},
    {"编辑框9", &Member::address, "联系地址：", true},
};

// How often the label shows how far the rows have got while they are made:
// often enough to be seen moving, seldom enough to cost nothing beside them.
constexpr std::chrono::milliseconds kProgressEvery{100};

constexpr const char* kManagerStyle = R"(
QDialog { background: #f4f7fb; }
QLineEdit, QComboBox { font-size: 15px; }
QLabel, QPushButton, QGroupBox { font-size: 14px; }
#图形按钮2 { background: #2f7d32; color: white; font-weight: bold; }
#图形按钮4 { background: #d9352b; color: white; font-weight: bold; }
)";


std::string progress_text(std::size_t total, std::size_t done) {
  return std::string(kLoading) + "共：" + std::to_string(total) + "条数据，已获取：" +
         std::to_string(done) + "条数据";
}

// The list's rows of the members a read found, made away from the window
// thread: an item that is in no tree yet is plain data, touching no widget,
// so the read's own thread converts every member (the bulk of the work for
// a hundred thousand), and the window thread only hands the rows to the
// list.
struct MemberListRows {
  std::size_t found = 0;  // rows the statement found
  std::vector<std::unique_ptr<QTreeWidgetItem>> rows;
};

// Makes the rows of `members`, telling `found` how many there are as soon
// as the statement has answered and counting the rows made in `made`.
std::optional<MemberListRows> member_list_rows(MemberRows members, std::atomic<std::size_t>& found,
                                               std::atomic<std::size_t>& made) {
  if (!members.ok()) return std::nullopt;
  MemberListRows out;
  out.found = members.size();
  found = out.found;
  out.rows.reserve(out.found);
  for (Member m; members.next(m);) {
    auto item = std::make_unique<QTreeWidgetItem>();
    // The last column first: an item grows its columns to the one set, so
    // setting them in order would regrow them once per column.
    for (int k = kListColumnCount - 1; k > 0; --k) item->setText(k, qs(m.*kListColumns[k].field));
    item->setText(0, QString::number(out.rows.size() + 1));
    item->setCheckState(0, Qt::Unchecked);
    set_line_key(*item, m.id);
    out.rows.push_back(std::move(item));
    ++made;
  }
  return out;
}

}  // namespace

MemberManagerWindow::MemberManagerWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("MemberManagerWindow");
  setFixedSize(877, 539);
  setStyleSheet(kManagerStyle);
  create_controls();
  connect_controls();
  set_shop_title(*this, m_services.settings(), "会员管理");
  m_search->setFocus();
  read_once_shown(*this, [this] { load_member_list(); });
}

void MemberManagerWindow::create_controls() {
  m_search_kind = new QComboBox(this);
  m_search_kind->setObjectName("组合框1");
  m_search_kind->addItem(kSearchByCard, static_cast<int>(SearchBy::Card));
  m_search_kind->addItem(kSearchByName, static_cast<int>(SearchBy::Name));
  m_search_kind->setCurrentIndex(0);
  m_search_kind->setGeometry(8, 8, 104, 34);
  m_search = make_till_box("编辑框1", this, {118, 8, 300, 34});
  m_search_button = make_till_button("图形按钮6", "查询", this, {424, 8, 104, 34});
  m_progress = make_till_label("透明标签1", {}, this, {8, 46, 520, 22});

  m_list = new QTreeWidget(this);
  m_list->setObjectName("超级列表框1");
  m_list->setGeometry(8, 72, 520, 459);
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setColumnCount(kListColumnCount);
  QStringList titles;
  for (const ListColumn& c : kListColumns) titles << QString::fromUtf8(c.title);
  m_list->setHeaderLabels(titles);
  m_list->header()->setStretchLastSection(false);
  for (int k = 0; k < kListColumnCount; ++k) m_list->header()->resizeSection(k, kListColumns[k].width);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);

  m_menu = new QMenu(this);
  m_menu->setObjectName("菜单");
  for (const char* item : {"批量删除选中会员", "全选", "反选", "取消"})
    m_menu->addAction(QString::fromUtf8(item))->setObjectName(QString::fromUtf8(item));

  create_panel();
  m_export = make_till_button("图形按钮1", "导出到Excel", this, {536, 490, 160, 40});
  m_import = make_till_button("图形按钮3", "从Excel导入", this, {708, 490, 160, 40});
  set_loaded_buttons_shown(false);
}

void MemberManagerWindow::create_panel() {
  auto* panel = new QGroupBox("会员信息", this);
  panel->setObjectName("分组框1");
  panel->setGeometry(536, 4, 332, 478);
  constexpr int kLabelX = 12;
  constexpr int kBoxX = 100;
  constexpr int kBoxWidth = 220;
  constexpr int kStep = 46;
  int y = 28;
  auto add_row = [&](const char* caption, const char* name) {
    make_till_label({}, QString::fromUtf8(caption), panel, {kLabelX, y, kBoxX - kLabelX, 34});
    TextBox* b = make_till_box(name, panel, {kBoxX, y, kBoxWidth, 34});
    y += kStep;
    return b;
  };
  auto add_box = [&](const PanelBox& p) {
    TextBox* b = add_row(p.caption, p.box);
    b->setEnabled(p.editable);
    // Balance and points are only shown: "0" until a member is loaded.
    if (!p.editable) b->set_text("0");
    m_panel.push_back({b, p.field, p.editable});
    return b;
  };
  m_card = add_box(kPanelBoxes[0]);
  make_till_label({}, "会员分类：", panel, {kLabelX, y, kBoxX - kLabelX, 34});
  m_class = new QComboBox(panel);
  m_class->setObjectName("组合框2");
  m_class->setGeometry(kBoxX, y, 140, 34);
  m_class->setEnabled(false);
  m_factor = make_till_box("编辑框8", panel, {kBoxX + 146, y, kBoxWidth - 146, 34});
  m_factor->setEnabled(false);
  y += kStep;
  for (std::size_t i = 1; i < std::size(kPanelBoxes); ++i) add_box(kPanelBoxes[i]);

  m_save = make_till_button("图形按钮2", "保存修改", panel, {kLabelX, y + 8, 150, 44});
  m_delete = make_till_button("图形按钮4", "删除会员", panel, {kLabelX + 158, y + 8, 150, 44});
  // Shows the row id of the loaded member; the panel works from m_loaded.
  m_id = make_till_box("会员ID", this, {0, 0, 10, 10});
  m_id->hide();
}

void MemberManagerWindow::set_loaded_buttons_shown(bool shown) {
  for (QPushButton* b : {m_save, m_delete, m_search_button}) b->setVisible(shown);
}

void MemberManagerWindow::connect_controls() {
  connect(m_search_button, &QPushButton::clicked, this, [this] { search_members(); });
  connect(m_save, &QPushButton::clicked, this, [this] { save_member_panel(); });
  connect(m_delete, &QPushButton::clicked, this, [this] { delete_loaded_member(); });
  connect(m_export, &QPushButton::clicked, this, [this] { export_member_list(); });
  connect(m_import, &QPushButton::clicked, this, [this] { import_members_from_workbook(); });
  connect(m_search, &QLineEdit::returnPressed, this, [this] { search_members(); });
  connect(m_list, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* row) { load_member_for_edit(row); });
  connect(m_list, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_menu->popup(m_list->viewport()->mapToGlobal(at)); });
  connect(m_class, &QComboBox::currentIndexChanged, this, [this] { show_class_factor(); });
  const QList<QAction*> actions = m_menu->actions();
  connect(actions[0], &QAction::triggered, this, [this] { delete_ticked_members(); });
  connect(actions[1], &QAction::triggered, this, [this] { tick_all(); });
  connect(actions[2], &QAction::triggered, this, [this] { invert_ticks(); });
  connect(actions[3], &QAction::triggered, this, [this] { untick_all(); });
}

// --- the list ---------------------------------------------------------------------

bool MemberManagerWindow::list_members(const MemberRead& read) {
  const QString shown = m_progress->text();
  m_progress->setText(kLoading);
  // The window is served while the rows are read and made: closing it now
  // would take the list away under them.
  CloseBlocker blocker(*this);
  ReadConnections own(m_services.databases);
  // The label counts the rows made against those found, as the read goes on.
  std::atomic<std::size_t> found{0};
  QTimer progress;
  progress.setInterval(kProgressEvery);
  connect(&progress, &QTimer::timeout, this, [&] {
    if (const std::size_t total = found) m_progress->setText(qs(progress_text(total, own.rows)));
  });
  progress.start();
  std::optional<MemberListRows> made = read_apart(
      m_services, own, [&] { return member_list_rows(read(own.store()), found, own.rows); });
  progress.stop();
  if (!made) {
    // The list, its count and the search box stay as they were.
    m_progress->setText(shown);
    tell_look_up_failure(m_services.messages, "会员", own.store());
    return false;
  }
  m_list->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(made->rows.size()));
  for (std::unique_ptr<QTreeWidgetItem>& row : made->rows) items.push_back(row.release());
  m_list->addTopLevelItems(items);
  m_progress->setText(qs(progress_text(made->found, static_cast<std::size_t>(items.size()))));
  return true;
}

void MemberManagerWindow::load_member_list() {
  const bool listed = list_members([](const DbHandle& db) { return all_members(db); });
  // Whatever the load gave: a window opened while the database did not
  // answer searches, saves and deletes once it answers again, without being
  // closed and opened anew. Only the success text needs a list that was read.
  set_loaded_buttons_shown(true);
  m_class->setEnabled(true);
  if (listed) m_progress->setText("已经获取完成，执行成功！");
}

void MemberManagerWindow::search_members() {
  // Taken from the controls here: the read runs on a thread of its own.
  const std::string text = m_search->text_utf8();
  const auto by = static_cast<SearchBy>(m_search_kind->currentData().toInt());
  list_members([text, by](const DbHandle& db) {
    return by == SearchBy::Card ? members_card_contains(db, text) : members_name_contains(db, text);
  });
}

void MemberManagerWindow::tick_all() { set_all_ticks(*m_list, 0, true); }

void MemberManagerWindow::untick_all() { set_all_ticks(*m_list, 0, false); }

void MemberManagerWindow::invert_ticks() { kasvel::invert_ticks(*m_list, 0); }

// --- the panel ----------------------------------------------------------------------

std::string MemberManagerWindow::loaded_member_id() const { return m_loaded.id; }

void MemberManagerWindow::load_member_for_edit(QTreeWidgetItem* row) {
  if (!row) return;
  const DbHandle db = m_services.databases.store_db;
  const std::string id = line_key(*row);
  const MemberLookup found = read_waiting(m_services, [&] { return find_member_by_id(db, id); });
  if (found.found == Found::Failed) {
    // No answer: the panel stays as it was.
    tell_look_up_failure(m_services.messages, "会员", db);
    return;
  }
  if (found.found == Found::No) {
    // Deleted meanwhile: a panel left showing another member would save or
    // delete that one.
    empty_panel();
    m_services.toast.show("该会员已不存在！");
    return;
  }
  m_loaded = found.member;
  for (const PanelField& p : m_panel) p.box->set_text(m_loaded.*p.field);
  m_id->set_text(m_loaded.id);
  show_member_classes(m_loaded.member_class);
}

void MemberManagerWindow::show_member_classes(const std::string& member_class) {
  const DbHandle db = m_services.databases.store_db;
  const auto classes = read_waiting(m_services, [&db] { return all_member_classes(db); });
  // Without the classes the member's own class is still shown, alone.
  if (!classes) tell_look_up_failure(m_services.messages, "会员分类", db);
  {
    const QSignalBlocker quiet(m_class);
    if (classes) {
      m_class->clear();
      // Each name keeps its class's factor, as the till prices with it.
      for (const MemberClass& c : classes_as_named(*classes)) m_class->addItem(qs(c.name), qs(c.factor));
    }
    // The member's own class exactly: "金卡" is not "金卡会员". A class that
    // has no row stays the member's, shown as it is stored, without a factor.
    int index = m_class->findText(qs(member_class), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && !member_class.empty()) {
      m_class->addItem(qs(member_class));
      index = m_class->count() - 1;
    }
    m_class->setCurrentIndex(index);
  }
  show_class_factor();
}

void MemberManagerWindow::show_class_factor() {
  const QVariant factor = m_class->currentData();
  m_factor->set_text(factor.isValid() ? discount_text(factor.toString().toStdString()) : std::string());
}

void MemberManagerWindow::empty_panel() {
  for (const PanelField& p : m_panel) p.box->set_text(QString());
  {
    const QSignalBlocker quiet(m_class);
    m_class->clear();
  }
  m_factor->set_text(QString());
  m_id->set_text(QString());
  m_loaded = Member();
}

Member MemberManagerWindow::panel_member() const {
  Member m = m_loaded;
  for (const PanelField& p : m_panel)
    if (p.editable) m.*p.field = p.box->text_utf8();
  m.member_class = m_class->currentText().toStdString();
  return m;
}

void MemberManagerWindow::save_member_panel() {
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  if (m_card->text().isEmpty() || m_loaded.id.empty()) {
    m_services.toast.show(kNoMemberLoaded);
    return;
  }
  if (m_services.messages.ask("是否修改会员信息？", kNoticeTitle, Buttons::YesNo, Icon::Question) !=
      answer::kYes)
    return;
  RowChange saved = RowChange::Failed;
  {
    const DbHandle db = m_services.databases.store_db;
    const Member edited = panel_member();
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { saved = change_member_details(db, m_loaded, edited); });
  }
  if (saved == RowChange::Done) {
    m_services.toast.show("修改成功！");
    empty_panel();
    load_member_list();
  } else {
    m_services.toast.show(saved == RowChange::NoRow ? "修改失败！该会员已不存在！" : "修改失败！");
  }
  m_search->setFocus();
}

void MemberManagerWindow::delete_loaded_member() {
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  if (m_services.messages.ask_with_default("您确定要删除这条信息吗？", kNoticeTitle, Buttons::YesNo,
                                           Icon::Question, answer::kNo) != answer::kYes)
    return;
  if (m_list->selectedItems().isEmpty()) return;
  // The member loaded into the panel, whichever row is selected; without
  // one, nothing is sent.
  const std::string id = m_loaded.id;
  RowChange deleted = RowChange::Failed;
  {
    const DbHandle db = m_services.databases.store_db;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { deleted = delete_member(db, id); });
  }
  if (deleted == RowChange::Done) {
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i)
      if (line_key(*m_list->topLevelItem(i)) == id) delete m_list->takeTopLevelItem(i);
    m_services.toast.show("恭喜！删除成功！");
    empty_panel();
    load_member_list();
  } else {
    m_services.toast.show("抱歉！删除失败！");
  }
  m_search->setFocus();
}

void MemberManagerWindow::delete_ticked_members() {
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  std::vector<std::string> ids;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = m_list->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) ids.push_back(line_key(*item));
  }
  if (ids.empty()) {
    m_services.toast.show("请先勾选要删除的会员！");
    return;
  }
  if (m_services.messages.ask_with_default("确定将选择的会员删除吗？", kNoticeTitle, Buttons::YesNo,
                                           Icon::Question, answer::kNo) != answer::kYes)
    return;
  if (m_services.messages.ask_with_default("再次确认下，误操作自行承担后果！不删除请取消！",
                                           kNoticeTitle, Buttons::YesNo, Icon::Warning,
                                           answer::kNo) != answer::kYes)
    return;
  std::size_t deleted = 0;
  // The panel's member may be among them.
  const std::string loaded = loaded_member_id();
  const bool loaded_ticked =
      !loaded.empty() && std::find(ids.begin(), ids.end(), loaded) != ids.end();
  bool loaded_gone = false;
  {
    const DbHandle db = m_services.databases.store_db;
    PleaseWait wait(m_services.please_wait, m_services.databases, PleaseWait::Show::AtOnce);
    wait.run_serving_windows([&] {
      deleted = delete_members(db, ids);
      loaded_gone = loaded_ticked && find_member_by_id(db, loaded).found == Found::No;
    });
  }
  if (loaded_gone) empty_panel();
  const std::size_t failed = ids.size() - std::min(deleted, ids.size());
  if (failed == 0)
    m_services.toast.show("批量删除会员成功！");
  else
    m_services.toast.show("有" + std::to_string(failed) + "个会员删除失败！");
  load_member_list();
}

// --- workbooks ------------------------------------------------------------------------

void MemberManagerWindow::export_member_list() {
  std::vector<std::string> titles;
  for (const ListColumn& c : kListColumns) titles.emplace_back(c.title);
  export_list_to_excel(m_services, *this, *m_list, titles, {}, ExportNotice::Toast);
}

void MemberManagerWindow::import_members_from_workbook() {
  // The import window asks for the workbook, stores its members and has
  // this list reloaded.
  m_services.windows.open(people_names::kMemberImportWindow, this);
}

}  // namespace kasvel
