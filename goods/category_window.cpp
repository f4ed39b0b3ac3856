#include "category_window.h"

#include "database.h"
#include "first_read.h"
#include "goods_form.h"
#include "look_up_failure.h"
#include "goods_tables.h"
#include "message_box.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "shop_settings.h"
#include "text_box.h"
#include "window_parts.h"
#include "window_read.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace kasvel {

CategoryWindow::CategoryWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("CategoryWindow");
  setFixedSize(626, 400);
  create_controls();
  set_shop_title(*this, m_services.settings(), "商品新增分类");
  read_once_shown(*this, [this] { reload_category_list(); });
}

void CategoryWindow::create_controls() {
  make_label(this, "分    类：", {20, 20, 80, 30});
  m_name = new TextBox("编辑框1", this);
  m_name->setGeometry(105, 20, 330, 30);
  // The plain button lies outside the visible area; the picture button is
  // the one the user sees.
  QPushButton* hidden_add = make_button(this, "按钮4", "新 增", {700, 20, 90, 30});
  QPushButton* add = make_picture_button(this, "图形按钮1", "新 增", {450, 20, 90, 30});

  m_list = new QTreeWidget(this);
  m_list->setObjectName("超级列表框1");
  m_list->setGeometry(10, 65, 606, 325);
  m_list->setRootIsDecorated(false);
  m_list->setHeaderLabels({"ID", "分类名称"});
  m_list->header()->resizeSection(0, 120);
  m_list->header()->resizeSection(1, 450);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);

  m_menu = new QMenu(this);
  m_menu->setObjectName("菜单");
  QAction* remove = m_menu->addAction("删除选择的分类");

  m_all = new QCheckBox(this);
  m_all->setObjectName("选择框1");
  m_all->setGeometry(700, 70, 20, 20);
  add_tick_actions(*m_menu, *m_list, *m_all, 0);

  connect(add, &QPushButton::clicked, this, [this] { add_category(); });
  connect(hidden_add, &QPushButton::clicked, this, [this] { add_category(); });
  connect(m_list, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { show_list_menu(at); });
  connect(remove, &QAction::triggered, this, [this] { delete_ticked_categories(); });
}

void CategoryWindow::show_list_menu(const QPoint& at) {
  m_menu->popup(m_list->viewport()->mapToGlobal(at));
}

void CategoryWindow::reload_category_list() {
  // The whole table: read apart, on a connection of its own.
  ReadConnections own(m_services.databases);
  const NamedRows rows = read_apart(m_services, own, [&] { return all_categories(own.store()); });
  if (!rows) {
    // An empty list would read as "no categories": the rows listed stay.
    tell_look_up_failure(m_services.messages, "商品分类", own.store());
    return;
  }
  m_list->clear();
  for (const NamedRow& row : *rows) {
    auto* item = new QTreeWidgetItem(m_list, {qs(row.id), qs(row.name)});
    set_line_key(*item, row.id);
    item->setCheckState(0, Qt::Unchecked);
  }
}

void CategoryWindow::add_category() {
  ReentryGuard busy(m_busy);
  if (!busy) return;
  const std::string name = m_name->text_utf8();
  if (name.empty()) {
    m_services.toast.show("数据不得为空！");
    return;
  }
  const DbHandle db = m_services.databases.store_db;
  bool inserted = false;
  {
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { inserted = insert_category(db, name).ok; });
  }
  if (!inserted) {
    m_services.toast.show("添加失败！");
    return;
  }
  m_services.toast.show("恭喜！添加成功！");
  m_name->set_text(QString());
  // The list here is left as it is (it shows the new name after the next
  // delete or opening); the goods windows' boxes are refilled now.
  emit category_added();
}

void CategoryWindow::delete_ticked_categories() {
  ReentryGuard busy(m_busy);
  if (!busy) return;
  if (m_services.messages.ask("确定将选择的分类删除吗？", kNoticeTitle, Buttons::YesNo,
                        Icon::Question) != answer::kYes)
    return;
  if (m_services.messages.ask("再次确认下，误操作自行承担后果！不删除请取消！", kNoticeTitle,
                        Buttons::YesNo, Icon::Warning) != answer::kYes)
    return;
  std::vector<std::string> ticked;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = m_list->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) ticked.push_back(line_key(*item));
  }
  int failed = 0;
  {
    const DbHandle db = m_services.databases.store_db;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] {
      // A row that is already gone (another till deleted it) or whose id is
      // unusable counts as not deleted: the user is told, the loop goes on.
      for (const std::string& id : ticked)
        if (!delete_category(db, id)) ++failed;
    });
  }
  if (failed == 0)
    m_services.toast.show("批量删除分类成功！");
  else
    m_services.toast.show("有" + std::to_string(failed) + "个分类删除失败！");
  reload_category_list();
}

}  // namespace kasvel
