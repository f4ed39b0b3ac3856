#include "product_manager_window.h"

#include "database.h"
#include "first_read.h"
#include "goods_form.h"
#include "look_up_failure.h"
#include "message_box.h"
#include "till_widgets.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "shop_settings.h"
#include "text_box.h"
#include "window_parts.h"
#include "window_read.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <string>
#include <tuple>
#include <vector>

namespace kasvel {
namespace {

constexpr const char* kChooseGoods = "请选择一个商品后再操作！";

// What the search box is matched against; each entry of the search kind box
// carries its kind, so the search goes by what was chosen, not by a caption.
enum class SearchKind { Barcode, Name };

// List columns: id, barcode, name, status flag.
constexpr int kIdColumn = 0;
constexpr int kBarcodeColumn = 1;
constexpr int kNameColumn = 2;
constexpr int kStatusColumn = 3;

// The picture buttons hidden while the list loads.
// The panel: two columns of captioned boxes right of the list.
constexpr GoodsGrid kPanelGrid{.left_x = 366, .right_x = 636, .label_width = 80, .box_width = 170,
                               .top = 96, .row_step = 42, .row_height = 30};

bool ask_yes(MessageBox& messages, const char* text, Icon icon = Icon::Question) {
  return messages.ask(text, kNoticeTitle, Buttons::YesNo, icon) == answer::kYes;
}

}  // namespace

ProductManagerWindow::ProductManagerWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("ProductManagerWindow");
  setFixedSize(904, 540);
  create_controls();
  connect_controls();
  set_shop_title(*this, m_services.settings(), "管理商品");
  m_drag_start = -1;
  m_search->setFocus();
  read_once_shown(*this, [this] { fill_goods_list(); });
}

void ProductManagerWindow::create_controls() {
  m_list = new QTreeWidget(this);
  m_list->setObjectName("超级列表框1");
  m_list->setGeometry(0, 0, 352, 424);
  m_list->setRootIsDecorated(false);
  m_list->setHeaderLabels({"序列", "条码", "品名", "启用状态"});
  // The columns share the list's width, the name taking what the others
  // leave: wider columns would hide the name behind a horizontal scroll bar.
  m_list->header()->setStretchLastSection(false);
  m_list->header()->setMinimumSectionSize(40);
  m_list->header()->resizeSection(kIdColumn, 52);
  m_list->header()->resizeSection(kBarcodeColumn, 108);
  m_list->header()->resizeSection(kStatusColumn, 68);
  m_list->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  // Several rows may be highlighted at once by drag-ticking.
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  m_list->viewport()->installEventFilter(this);

  m_search_kind = new QComboBox(this);
  m_search_kind->setObjectName("组合框1");
  m_search_kind->addItem("条码查找", static_cast<int>(SearchKind::Barcode));
  m_search_kind->addItem("品名查找", static_cast<int>(SearchKind::Name));
  m_search_kind->setCurrentIndex(0);
  m_search_kind->setGeometry(4, 432, 96, kPanelGrid.row_height);
  m_search = new TextBox("编辑框1", this);
  m_search->setGeometry(104, 432, 176, kPanelGrid.row_height);
  m_search_picture =
      make_picture_button(this, "图形按钮6", "查询", {284, 432, 64, kPanelGrid.row_height});
  m_search_button = make_button(this, "按钮1", "查询", {284, 470, 64, kPanelGrid.row_height});

  // Lies outside the visible area; it follows "全选" and "取消".
  m_all = new QCheckBox(this);
  m_all->setObjectName("选择框1");
  m_all->setGeometry(1000, 10, 20, 20);

  m_menu = new QMenu(this);
  m_menu->setObjectName("shan");
  m_menu->addAction("删除选择的商品");
  add_tick_actions(*m_menu, *m_list, *m_all, kIdColumn);

  create_panel();
}

void ProductManagerWindow::create_panel() {
  m_form = make_goods_editor(this, kProductManagerBoxes, &m_quantity,
                             "组合框2", "组合框3", kPanelGrid, "图形按钮3");
  m_form.boxes.remark->setGeometry(kPanelGrid.left_x, kPanelGrid.row_y(8),
                                   904 - kPanelGrid.left_x - 14, kPanelGrid.row_height);

  m_form.flags = new GoodsFlags(this);
  const GoodsGrid& g = kPanelGrid;
  place_goods_flags(this, *m_form.flags,
                    {{{g.right_x, g.row_y(6)}, {g.left_x, g.row_y(7)}, {g.right_x, g.row_y(7)}},
                     g.label_width, g.label_width + 4, g.label_width + 70, g.row_height});

  m_increase = make_picture_button(this, "图形按钮5", "加库存", {kPanelGrid.right_x, 8, 124, 36});
  m_decrease =
      make_picture_button(this, "图形按钮4", "减库存", {kPanelGrid.right_x + 130, 8, 124, 36});
  m_quantity->setGeometry(kPanelGrid.right_x, 52, 254, kPanelGrid.row_height);
  m_save = make_picture_button(this, "图形按钮1", "保存", {kPanelGrid.right_x, 490, 124, 40});
  m_delete =
      make_picture_button(this, "图形按钮2", "删除", {kPanelGrid.right_x + 130, 490, 124, 40});
}

void ProductManagerWindow::connect_controls() {
  connect_clicks(this, {m_search_picture, m_search_button}, [this] { search_goods(); });
  connect(m_save, &QPushButton::clicked, this, [this] { save_goods_panel(); });
  connect(m_delete, &QPushButton::clicked, this, [this] { delete_selected_goods(); });
  connect(m_increase, &QPushButton::clicked, this,
          [this] { move_goods_stock(StockDirection::Increase); });
  connect(m_decrease, &QPushButton::clicked, this,
          [this] { move_goods_stock(StockDirection::Decrease); });

  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { show_selected_goods(); });
  // The click that ends a left click ends a drag as well.
  connect(m_list, &QTreeWidget::itemClicked, this, [this] { m_dragging = false; });
  connect(m_list, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_menu->popup(m_list->viewport()->mapToGlobal(at)); });

  const QList<QAction*> actions = m_menu->actions();
  connect(actions[0], &QAction::triggered, this, [this] { delete_ticked_goods(); });
}

// --- the list -------------------------------------------------------------------

void ProductManagerWindow::set_list_row(QTreeWidgetItem* item, const GoodsRow& row) {
  // The list acts on the goods a line stands for, whatever its cells show.
  set_line_key(*item, row.id);
  item->setText(kIdColumn, qs(row.id));
  item->setText(kBarcodeColumn, qs(row.barcode));
  item->setText(kNameColumn, qs(row.name));
  item->setText(kStatusColumn, qs(row.status));
}

bool ProductManagerWindow::list_goods(const GoodsRead& read) {
  // The whole table (a shop may have a hundred thousand goods) or a search
  // over it: read apart, on a connection of its own.
  ReadConnections own(m_services.databases);
  const GoodsRows rows = read_apart(m_services, own, [&] { return read(own.store(), own.rows); });
  if (!rows) {
    // An empty list would read as "no goods": the rows listed stay.
    tell_look_up_failure(m_services.messages, "商品", own.store());
    return false;
  }
  m_list->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows->size()));
  for (const GoodsRow& row : *rows) {
    auto* item = new QTreeWidgetItem();
    set_list_row(item, row);
    item->setCheckState(kIdColumn, Qt::Unchecked);
    items.append(item);
  }
  m_list->addTopLevelItems(items);
  return true;
}

bool ProductManagerWindow::fill_goods_list() {
  // No button of the window may start work on a half-filled list.
  QPushButton* const buttons[] = {m_search_picture, m_save,     m_delete,
                                  m_increase,       m_decrease, m_form.peek};
  for (QPushButton* b : buttons) b->hide();
  const bool listed = list_goods(
      [](const DbHandle& db, std::atomic<std::size_t>& made) { return all_goods(db, &made); });
  for (QPushButton* b : buttons) b->show();
  return listed;
}

void ProductManagerWindow::search_goods() {
  const std::string text = m_search->text_utf8();
  bool listed = false;
  if (text.empty()) {
    // An empty search lists all goods, whichever kind is chosen.
    listed = fill_goods_list();
  } else if (m_search_kind->currentData().toInt() == static_cast<int>(SearchKind::Name)) {
    listed = list_goods([&text](const DbHandle& db, std::atomic<std::size_t>&) {
      return goods_name_contains(db, text);
    });
  } else {
    // A barcode is matched whole: % and _ in it match only themselves.
    listed = list_goods([&text](const DbHandle& db, std::atomic<std::size_t>&) {
      return goods_by_barcode(db, text);
    });
  }
  // A search that could not be run keeps its words for another try.
  if (listed) empty_search_box();
}

// --- drag-ticking ------------------------------------------------------------------

int ProductManagerWindow::row_at(const QPoint& position) const {
  QTreeWidgetItem* item = m_list->itemAt(position);
  return item ? m_list->indexOfTopLevelItem(item) : -1;
}

void ProductManagerWindow::select_row(int row, bool selected) {
  if (QTreeWidgetItem* item = m_list->topLevelItem(row)) item->setSelected(selected);
}

// Every row the pointer passes is ticked; moving back towards the start row
// shrinks the highlighted run, while the ticks stay.
void ProductManagerWindow::drag_over(int row) {
  if (row < 0) return;
  if (row == m_drag_start) select_row(m_drag_last, false);
  if (m_drag_start < row && m_drag_last > row) select_row(m_drag_last, false);
  if (m_drag_start >= row && m_drag_last < row) select_row(m_drag_last, false);
  m_drag_last = row;
  select_row(row, true);
  m_list->topLevelItem(row)->setCheckState(kIdColumn, Qt::Checked);
}

bool ProductManagerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_list->viewport()) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        m_drag_start = row_at(mouse->position().toPoint());
        m_drag_last = -1;
        m_dragging = true;
      }
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (m_dragging && (mouse->buttons() & Qt::LeftButton)) {
        drag_over(row_at(mouse->position().toPoint()));
        // The list's own drag selection would fight the run drawn here.
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_dragging = false;
      break;
    case QEvent::MouseButtonDblClick:
      // A double-click beside the rows chooses no goods: the panel empties.
      if (row_at(static_cast<QMouseEvent*>(event)->position().toPoint()) < 0)
        show_selected_goods();
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

// --- the panel -----------------------------------------------------------------------

bool ProductManagerWindow::goods_shown() const {
  return !m_form.boxes.barcode->text().isEmpty() && !m_loaded.id.empty();
}

void ProductManagerWindow::empty_search_box() {
  m_search->setFocus();
  m_search->set_text(QString());
}

void ProductManagerWindow::empty_panel() {
  empty_goods_form(goods_form(), false);
  m_quantity->set_text(QString());
  m_form.flags->clear();
  m_loaded = GoodsRow();
}

void ProductManagerWindow::show_selected_goods() {
  QTreeWidgetItem* chosen = m_list->currentItem();
  if (chosen && !chosen->isSelected()) chosen = nullptr;
  if (!chosen && !m_list->selectedItems().isEmpty()) chosen = m_list->selectedItems().first();
  show_goods(chosen ? line_key(*chosen) : std::string());
}

void ProductManagerWindow::show_goods(std::string id) {
  const std::optional<GoodsEditorRead> read =
      read_for_goods_editor(m_services, [&](const DbHandle& db) { return goods_by_id(db, id); });
  // No answer (told): the panel stays with the goods it shows, which are
  // the goods a save, a delete or a stock move goes to.
  if (!read) return;
  fill_goods_name_boxes(goods_form(), *read);
  if (!read->goods->empty()) {
    m_loaded = read->goods->front();
    show_goods_form(goods_form(), m_loaded);
    // The list row shows what is stored now.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
      if (line_key(*m_list->topLevelItem(i)) == m_loaded.id)
        set_list_row(m_list->topLevelItem(i), m_loaded);
  } else {
    // No such goods (deleted meanwhile, no row chosen): a panel left
    // showing other goods would save or delete those.
    empty_panel();
  }
  empty_search_box();
}

void ProductManagerWindow::save_goods_panel() {
  ReentryGuard busy(m_busy);
  if (!busy) return;
  if (!goods_shown()) {
    m_services.toast.show(kChooseGoods);
    return;
  }
  const std::string question = "您确定要保存[" + m_form.boxes.name->text_utf8() + "]吗？";
  if (m_services.messages.ask(question, kNoticeTitle, Buttons::YesNo, Icon::Question) != answer::kYes)
    return;
  const bool saved = save_goods_form(m_services, m_loaded, goods_form());
  empty_search_box();
  if (saved) show_goods(m_loaded.id);
}

void ProductManagerWindow::delete_selected_goods() {
  ReentryGuard busy(m_busy);
  if (!busy) return;
  if (!goods_shown()) return;
  if (!ask_yes(m_services.messages, "您确定要删除这个商品吗？") || m_form.boxes.name->text().isEmpty()) return;
  const std::string id = m_loaded.id;
  bool deleted = false;
  {
    const DbHandle db = m_services.databases.store_db;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { deleted = delete_goods(db, id); });
  }
  if (deleted) {
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i)
      if (line_key(*m_list->topLevelItem(i)) == id) delete m_list->takeTopLevelItem(i);
    m_services.toast.show("恭喜！删除成功！");
    empty_panel();
    fill_goods_list();
  } else {
    m_services.toast.show("抱歉！删除失败！");
  }
  empty_search_box();
}

void ProductManagerWindow::delete_ticked_goods() {
  ReentryGuard busy(m_busy);
  if (!busy) return;
  if (!ask_yes(m_services.messages, "确定将选择的产品删除吗？")) return;
  if (!ask_yes(m_services.messages, "再次确认下，误操作自行承担后果！不删除请取消！", Icon::Warning)) return;
  std::vector<std::string> ticked;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = m_list->topLevelItem(i);
    if (item->checkState(kIdColumn) == Qt::Checked) ticked.push_back(line_key(*item));
  }
  int failed = 0;
  bool shown_deleted = false;
  {
    const DbHandle db = m_services.databases.store_db;
    const std::string shown = m_loaded.id;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] {
      for (const std::string& id : ticked) {
        // A row another till deleted meanwhile counts as not deleted: the
        // user is told, the loop goes on.
        if (!delete_goods(db, id)) ++failed;
        else if (id == shown) shown_deleted = true;
      }
    });
  }
  if (shown_deleted) empty_panel();
  if (failed == 0)
    m_services.toast.show("批量删除商品成功！");
  else
    m_services.toast.show("有" + std::to_string(failed) + "个商品删除失败！");
  fill_goods_list();
}

void ProductManagerWindow::move_goods_stock(StockDirection direction) {
  if (m_form.boxes.barcode->text().isEmpty()) return;  // no goods shown
  if (m_loaded.id.empty()) {
    // A barcode typed into the empty panel names no goods row.
    m_services.toast.show(kChooseGoods);
    return;
  }
  StockMoveForm form;
  form.goods_id = m_loaded.id;
  form.goods = goods_form();
  form.quantity = m_quantity;
  form.needs_barcode = true;
  form.running = &m_moving_stock;
  form.after_move = [this] {
    empty_search_box();
    show_goods(m_loaded.id);
  };
  move_stock(m_services, form, direction);
}

}  // namespace kasvel
