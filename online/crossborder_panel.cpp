#include "crossborder_panel.h"

#include "crossborder_line_window.h"
#include "database.h"
#include "look_up_failure.h"
#include "other_fee_window.h"
#include "qt_text.h"
#include "shop_connection.h"
#include "text_box.h"
#include "texts.h"
#include "toast_window.h"
#include "till_widgets.h"
#include "online_window_names.h"
#include "window_parts.h"
#include "window_read.h"

#include <QBuffer>
#include <QComboBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace kasvel {

// What the picture worker shares with the panel: the page on show (a
// worker's pictures count only while it is the same) and the panel itself,
// taken away before the panel goes so that nothing is handed to it after.
struct CrossBorderPanel::PageFeed {
  std::mutex mutex;
  CrossBorderPanel* panel = nullptr;
  std::atomic<int> generation{0};
};

namespace {

constexpr int kTileSide = 120;
constexpr int kTileTop = 16;
constexpr int kTileStep = 128;
constexpr const char* kWaitingText = "正在获取ID号以及数据,请稍等...";
constexpr const char* kCartTitles[] = {"ID", "商品名称", "数量", "售价", "总计", "SKU"};
// Width 0: the column is kept (the order reads it) but not shown.
constexpr int kCartWidths[] = {0, 200, 60, 90, 90, 0};

constexpr const char* kStyle = R"(
QLabel[tile="text"] { font-size: 15px; background: white; border: 1px solid #c8d4e0;
                      padding: 4px; }
QLabel[tile="picture"] { background: white; border: 1px solid #c8d4e0; }
#线上结算 { background: #d9352b; border-radius: 4px; color: white; font-size: 20px;
            padding-left: 12px; }
#透明标签17 { color: white; font-size: 26px; font-weight: bold; }
#透明标签18, #透明标签19 { font-size: 16px; }
#跨境商品购物车lb { font-size: 15px; }
)";

// A goods picture longer than this shows no picture: real ones are a few
// hundred kilobytes, and the till must not hold whatever a server sends.
constexpr qint64 kMaxPictureBytes = 4 << 20;

// A goods picture made small enough for its tile on the worker: a large
// picture is decoded at the tile's size where the format allows it, so that
// memory follows the tile, not the picture's own size.
QImage tile_picture(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kTileSide || size.height() > kTileSide))
    reader.setScaledSize(size.scaled(kTileSide, kTileSide, Qt::KeepAspectRatio));
  QImage picture = reader.read();
  if (picture.width() > kTileSide || picture.height() > kTileSide)
    picture = picture.scaled(kTileSide, kTileSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return picture;
}

QPushButton* picture_button(const char* name, const char* caption, QWidget* parent,
                            const QRect& place) {
  QPushButton* b = make_till_button(name, caption, parent, place);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

bool left_release_inside(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  auto* widget = qobject_cast<QWidget*>(watched);
  return mouse->button() == Qt::LeftButton && widget &&
         widget->rect().contains(mouse->position().toPoint());
}

}  // namespace

CrossBorderPanel::CrossBorderPanel(Services& services, QWidget& till)
    : TillPanel(&till), m_services(services), m_feed(std::make_shared<PageFeed>()) {
  m_feed->panel = this;
  // One picture worker: the fetches of a page run one after the other, and
  // a page turned meanwhile waits for the fetch under way only.
  m_fetcher.setMaxThreadCount(1);
  setObjectName("分组框1");
  setGeometry(216, 0, 920, 704);
  // Over the till's cart: nothing of it shows through.
  setAutoFillBackground(true);
  setStyleSheet(kStyle);
  create_tiles();
  create_paging_controls();
  create_cart_area();
  connect_controls();
  m_cart.set_on_change([this] { show_cart(); });
  hide();
}

CrossBorderPanel::~CrossBorderPanel() {
  {
    std::lock_guard lock(m_feed->mutex);
    m_feed->panel = nullptr;
  }
  ++m_feed->generation;
  m_fetcher.waitForDone();
}

void CrossBorderPanel::create_tiles() {
  const char* const pictures[] = {"图片框8", "图片框9", "图片框10", "图片框11", "图片框12"};
  const char* const texts[] = {"透1", "透2", "透3", "透4", "透5"};
  for (int k = 0; k < kTilesPerPage; ++k) {
    const int top = kTileTop + k * kTileStep;
    QLabel* picture = make_till_label(pictures[k], {}, this, QRect(8, top, kTileSide, kTileSide));
    picture->setProperty("tag", QString::number(k + 1));
    picture->setProperty("tile", "picture");
    picture->setAlignment(Qt::AlignCenter);
    QLabel* text = make_till_label(texts[k], kWaitingText, this, QRect(136, top, 180, kTileSide));
    text->setProperty("tile", "text");
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel* l : {picture, text}) {
      l->setCursor(Qt::PointingHandCursor);
      l->installEventFilter(this);
    }
    m_tile_pictures[static_cast<std::size_t>(k)] = picture;
    m_tile_texts[static_cast<std::size_t>(k)] = text;
  }
}

void CrossBorderPanel::create_paging_controls() {
  m_first_page = picture_button("图形按钮18", "首页", this, QRect(8, 656, 150, 30));
  m_previous_page = picture_button("图形按钮16", "上一页", this, QRect(168, 656, 150, 30));
  m_next_page = picture_button("图形按钮17", "下一页", this, QRect(328, 656, 150, 30));
  m_categories = new QComboBox(this);
  m_categories->setObjectName("跨境分级目录");
  m_categories->setGeometry(488, 656, 240, 28);
  m_categories->setPlaceholderText("选择商品分类");
  m_search = make_till_box("跨境产品搜索框", this, QRect(472, 536, 320, 30));
  m_search->setPlaceholderText("搜索跨境商品名称");
  m_search_button = picture_button("图形按钮21", "搜索", this, QRect(796, 536, 120, 30));
  // The list behind the tiles: one line per goods, its tile text and its
  // picture's address.
  m_goods_list = new QTreeWidget(this);
  m_goods_list->setObjectName("超级列表框3");
  m_goods_list->setGeometry(984, 224, 568, 352);
  m_goods_list->setHeaderLabels({"ID", "图片地址"});
  m_goods_list->hide();
}

void CrossBorderPanel::create_cart_area() {
  m_cart_list = new QTreeWidget(this);
  m_cart_list->setObjectName("跨境商品购物车lb");
  m_cart_list->setGeometry(472, 7, 448, 457);
  m_cart_list->setColumnCount(6);
  QStringList titles;
  for (const char* t : kCartTitles) titles << t;
  m_cart_list->setHeaderLabels(titles);
  m_cart_list->setRootIsDecorated(false);
  m_cart_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_cart_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_cart_list->setContextMenuPolicy(Qt::CustomContextMenu);
  m_cart_list->header()->setStretchLastSection(false);
  for (int c = 0; c < 6; ++c) {
    if (kCartWidths[c] == 0)
      m_cart_list->setColumnHidden(c, true);
    else
      m_cart_list->setColumnWidth(c, kCartWidths[c]);
  }
  m_item_count = make_till_label("透明标签19", "正在获取...", this, QRect(472, 464, 448, 32));
  m_order_number = make_till_label("透明标签18", "正在获取...", this, QRect(472, 496, 448, 32));
  m_order_number->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_scan = make_till_box("码上购物检测框", this, QRect(472, 568, 320, 30));
  m_scan->setPlaceholderText("扫描商城商品二维码");
  m_other_fee = picture_button("图形按钮20", "其他费用", this, QRect(796, 568, 120, 30));
  m_scan_button = make_till_button("码上购物检测框按钮", "按钮", this, QRect(832, 456, 80, 32));
  m_scan_button->hide();
  m_settle_area = make_till_label("线上结算", "跨境结算", this, QRect(472, 600, 448, 48));
  m_settle_area->setCursor(Qt::PointingHandCursor);
  m_total = make_till_label("透明标签17", "0 元", m_settle_area, QRect(200, 8, 240, 32));
  m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QWidget* w : {static_cast<QWidget*>(m_settle_area), static_cast<QWidget*>(m_total)})
    w->installEventFilter(this);
}

void CrossBorderPanel::connect_controls() {
  connect(m_first_page, &QPushButton::clicked, this, [this] { show_first_crossborder_page(); });
  connect(m_previous_page, &QPushButton::clicked, this,
          [this] { show_previous_crossborder_page(); });
  connect(m_next_page, &QPushButton::clicked, this, [this] { show_next_crossborder_page(); });
  connect(m_search_button, &QPushButton::clicked, this, [this] { search_crossborder_goods(); });
  connect(m_other_fee, &QPushButton::clicked, this, [this] { open_other_fee_window(); });
  connect(m_scan_button, &QPushButton::clicked, this, [this] { add_scanned_crossborder_goods(); });
  connect(m_categories, &QComboBox::activated, this,
          [this](int index) { load_crossborder_category_goods(index); });
  // Enter in the scan box presses the scan button (its default button while
  // the box has the focus); in the search box it searches.
  connect(m_scan, &QLineEdit::returnPressed, m_scan_button, &QPushButton::click);
  connect(m_search, &QLineEdit::returnPressed, m_search_button, &QPushButton::click);
  select_all_on_click(*m_scan);
  select_all_on_click(*m_search);
  connect(m_cart_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (m_list_menu) m_list_menu->popup(m_cart_list->viewport()->mapToGlobal(at));
  });
}

// ----- the till's side -----

void CrossBorderPanel::set_panel_on(bool on) {
  if (!on) {
    hide();
    return;
  }
  show();
  m_goods.clear();
  m_picture_addresses.clear();
  m_goods_list->clear();
  m_categories->clear();
  m_scan->setFocus();
  m_cart.start_order(new_crossborder_order_number(m_services.clock));
  // The shop's connection is opened afresh for the panel, then the goods on
  // sale and the categories are read, all apart while the till is served:
  // on a dead link the connect and the reads each wait out their time, and
  // the till stood still for as long. A failed connect keeps the connection
  // there, and a list that cannot be read is told once the notice has gone,
  // and stays empty; the categories are not asked of a database that just
  // failed.
  ReadConnections own(m_services.databases);
  bool goods_read = false;
  std::optional<std::vector<ShopCategory>> categories;
  {
    PleaseWait wait(m_services.please_wait, m_services.databases);
    renew_shop_connection(m_services, wait);
    goods_read = load_crossborder_goods_on_sale(wait, own);
    if (goods_read) categories = load_crossborder_categories(wait, own);
  }
  if (!goods_read)
    tell_look_up_failure(m_services.messages, "跨境商品", own.shop());
  else
    show_crossborder_categories(categories, own.shop());
}

bool CrossBorderPanel::load_crossborder_goods_on_sale(PleaseWait& wait, ReadConnections& own) {
  ShopGoodsRows goods;
  wait.run_apart([&] { goods = shop_goods_on_sale(own.shop(), &own.rows); },
                 [&own] { return rows_read_text(own.rows); });
  // No tile is left with goods of the list before.
  show_goods_list(goods ? std::move(*goods) : std::vector<ShopGoods>{});
  return goods.has_value();
}

std::optional<std::vector<ShopCategory>> CrossBorderPanel::load_crossborder_categories(
    PleaseWait& wait, ReadConnections& own) {
  std::optional<std::vector<ShopCategory>> categories;
  wait.run_apart([&] { categories = shop_categories(own.shop()); });
  return categories;
}

void CrossBorderPanel::place_controls(int till_width) {
  // The cart column stands at the right, whole and a little in from the
  // till's edge or the panel's, whichever comes first.
  constexpr int kCartWidth = 448, kMargin = 8;
  const int right = std::min(width(), till_width - x());
  const int cart_left = std::max(472, right - kCartWidth - kMargin);
  for (QWidget* w : {static_cast<QWidget*>(m_cart_list), static_cast<QWidget*>(m_settle_area),
                     static_cast<QWidget*>(m_order_number), static_cast<QWidget*>(m_item_count),
                     static_cast<QWidget*>(m_scan), static_cast<QWidget*>(m_search)})
    w->move(cart_left, w->y());
  for (QWidget* w : {m_other_fee, m_search_button}) w->move(cart_left + 321, w->y());
}

void CrossBorderPanel::take_list_menu(QMenu& menu) {
  m_list_menu = &menu;
  // The panel's own entries, each made here and wired to its step as it is
  // made. The names keep the grave accent of the form; the captions do not
  // show it.
  struct Entry {
    const char* name;
    const char* caption;
    void (CrossBorderPanel::*step)();
  };
  static constexpr Entry kEntries[] = {
      {"`编辑商品", "编辑商品", &CrossBorderPanel::edit_crossborder_cart_line},
      {"`删除商品", "删除商品", &CrossBorderPanel::delete_crossborder_cart_line},
      {"`清空购物车", "清空购物车", &CrossBorderPanel::clear_crossborder_cart}};
  for (const Entry& e : kEntries) {
    QAction* action = menu.addAction(QString::fromUtf8(e.caption));
    action->setObjectName(QString::fromUtf8(e.name));
    connect(action, &QAction::triggered, this, e.step);
  }
}

void CrossBorderPanel::start_new_crossborder_order() {
  m_cart.start_order(new_crossborder_order_number(m_services.clock));
}

void CrossBorderPanel::renew_crossborder_order_number() {
  m_cart.set_order_number(new_crossborder_order_number(m_services.clock));
}

// ----- the goods and the pages -----

ShopGoodsRows CrossBorderPanel::read_shop_goods(
    const std::function<ShopGoodsRows(const DbHandle&)>& read) {
  const DbHandle db = m_services.databases.shop_db;
  ShopGoodsRows rows = read_waiting(m_services, [&] { return read(db); });
  if (!rows) tell_look_up_failure(m_services.messages, "跨境商品", db);
  return rows;
}

bool CrossBorderPanel::list_shop_goods(const std::function<ShopGoodsRows(const DbHandle&)>& read) {
  // A search over the whole goods table: read apart, on a connection of its
  // own. A list that could not be read is told, not shown as "no goods":
  // the goods and the page shown stay.
  ReadConnections own(m_services.databases);
  const ShopGoodsRows rows = read_apart(m_services, own, [&] { return read(own.shop()); });
  if (!rows) {
    tell_look_up_failure(m_services.messages, "跨境商品", own.shop());
    return false;
  }
  show_goods_list(*rows);
  return true;
}

void CrossBorderPanel::show_crossborder_categories(
    const std::optional<std::vector<ShopCategory>>& categories, const DbHandle& read_on) {
  if (!categories) {
    tell_look_up_failure(m_services.messages, "跨境商品分类", read_on);
    return;
  }
  m_categories->clear();
  // The caption shows the id and the name; the entry keeps the id it
  // chooses, so a name holding "@" or a caption worded otherwise still
  // lists the goods of the category chosen.
  for (const ShopCategory& c : *categories)
    m_categories->addItem(qs(c.id + "@" + c.name), qs(c.id));
  m_categories->setCurrentIndex(-1);
}

void CrossBorderPanel::load_crossborder_category_goods(int index) {
  const std::string category = m_categories->itemData(index).toString().toStdString();
  list_shop_goods([category](const DbHandle& db) { return shop_goods_of_category(db, category); });
}

void CrossBorderPanel::search_crossborder_goods() {
  const std::string text = m_search->text_utf8();
  // The words typed stay for another try when the search could not be run.
  if (!list_shop_goods([text](const DbHandle& db) { return shop_goods_named_like(db, text); }))
    return;
  m_search->set_text("");
  m_scan->setFocus();
}

void CrossBorderPanel::show_goods_list(std::vector<ShopGoods> goods) {
  m_goods = std::move(goods);
  // The web address is read once for the list: it is the same for all.
  const std::string web_address = m_services.settings().shop_web_address();
  m_picture_addresses.clear();
  m_picture_addresses.reserve(m_goods.size());
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(m_goods.size()));
  for (const ShopGoods& goods : m_goods) {
    m_picture_addresses.push_back(picture_address(web_address, goods.picture));
    items.append(new QTreeWidgetItem({qs(tile_text(goods)), qs(m_picture_addresses.back())}));
  }
  m_goods_list->clear();
  m_goods_list->addTopLevelItems(items);
  reset_crossborder_paging();
}

void CrossBorderPanel::reset_crossborder_paging() {
  m_paging.reset(static_cast<int>(m_goods.size()));
  // A list without goods shows none: tiles left from the list before would
  // offer goods that are not in this one.
  if (m_goods.empty())
    show_page(-1);
  else
    show_next_crossborder_page();
}

void CrossBorderPanel::show_first_crossborder_page() { reset_crossborder_paging(); }

void CrossBorderPanel::show_next_crossborder_page() {
  if (const std::optional<int> first = m_paging.next()) show_page(*first);
}

void CrossBorderPanel::show_previous_crossborder_page() {
  if (const std::optional<int> first = m_paging.previous()) show_page(*first);
}

void CrossBorderPanel::show_page(int first) {
  const int generation = ++m_feed->generation;
  std::array<QString, kTilesPerPage> addresses;
  for (int k = 0; k < kTilesPerPage; ++k) {
    const auto row = static_cast<std::size_t>(first + k);
    const bool shown = first >= 0 && row < m_goods.size();
    m_tile_goods_ids[static_cast<std::size_t>(k)] = shown ? m_goods[row].id : std::string();
    m_tile_texts[static_cast<std::size_t>(k)]->setText(shown ? qs(tile_text(m_goods[row])) : QString());
    m_tile_pictures[static_cast<std::size_t>(k)]->clear();
    if (shown) addresses[static_cast<std::size_t>(k)] = qs(m_picture_addresses[row]);
  }
  if (first < 0) {
    emit page_drawn();
    return;
  }
  m_fetcher.start([feed = m_feed, http = &m_services.http, addresses, generation] {
    for (int k = 0; k < kTilesPerPage; ++k) {
      if (feed->generation != generation) return;  // another page is on show
      const QString& address = addresses[static_cast<std::size_t>(k)];
      const QImage picture =
          tile_picture(address.isEmpty() ? QByteArray() : http->get_at_most(address, kMaxPictureBytes));
      std::lock_guard lock(feed->mutex);
      if (!feed->panel) return;
      QMetaObject::invokeMethod(
          feed->panel,
          [panel = feed->panel, generation, k, picture] {
            panel->show_tile_picture(generation, k, picture);
          },
          Qt::QueuedConnection);
    }
  });
}

void CrossBorderPanel::show_tile_picture(int generation, int tile, const QImage& picture) {
  if (generation != m_feed->generation) return;
  if (!picture.isNull())
    m_tile_pictures[static_cast<std::size_t>(tile)]->setPixmap(QPixmap::fromImage(picture));
  if (tile == kTilesPerPage - 1) emit page_drawn();
}

void CrossBorderPanel::confirm_crossborder_tile(int tile) {
  m_selected_goods_id = m_tile_goods_ids[static_cast<std::size_t>(tile)];
  if (m_services.messages.ask("确定将产品ID [" + m_selected_goods_id + "] 加入到购物车吗？",
                              kNoticeTitle, Buttons::YesNo, Icon::Question) == answer::kYes)
    add_crossborder_goods_by_id(m_selected_goods_id);
}

// ----- the cart -----

void CrossBorderPanel::add_crossborder_goods_by_id(const std::string& id) {
  const auto read = [&](const DbHandle& db) { return shop_goods_by_id(db, id); };
  if (const ShopGoodsRows found = read_shop_goods(read))
    for (const ShopGoods& goods : *found) m_cart.add_line(crossborder_line(goods, true));
  m_scan->setFocus();
}

void CrossBorderPanel::add_scanned_crossborder_goods() {
  if (const std::optional<std::string> id = scanned_goods_id(m_scan->text_utf8())) {
    const auto read = [&](const DbHandle& db) { return shop_goods_by_id(db, *id); };
    const ShopGoodsRows found = read_shop_goods(read);
    // The code scanned stays, to be scanned again.
    if (!found) return;
    for (const ShopGoods& goods : *found) m_cart.add_line(crossborder_line(goods, false));
  }
  m_scan->set_text("");
}

void CrossBorderPanel::show_cart() {
  m_cart_list->clear();
  QList<QTreeWidgetItem*> items;
  for (const CrossBorderLine& line : m_cart.lines())
    items.append(new QTreeWidgetItem({qs(line.id), qs(line.name), qs(line.quantity),
                                      qs(line.price), qs(line.subtotal), qs(line.sku)}));
  m_cart_list->addTopLevelItems(items);
  m_item_count->setText(qs(m_cart.item_count_text()));
  m_order_number->setText(qs(m_cart.order_number()));
  m_total->setText(qs(m_cart.total_text()));
}

int CrossBorderPanel::selected_cart_line() const {
  const QList<QTreeWidgetItem*> selected = m_cart_list->selectedItems();
  return selected.isEmpty() ? -1 : m_cart_list->indexOfTopLevelItem(selected.front());
}

void CrossBorderPanel::edit_crossborder_cart_line() {
  const int line = selected_cart_line();
  if (line < 0) return;
  CrossBorderLineWindow window(m_services, m_cart, line);
  m_services.opener.open_modal(window);
}

void CrossBorderPanel::delete_crossborder_cart_line() {
  m_cart.remove_line(selected_cart_line());
  m_scan->setFocus();
}

void CrossBorderPanel::clear_crossborder_cart() {
  if (m_services.messages.ask("确定清空购物车吗？", kNoticeTitle, Buttons::YesNo, Icon::Question) !=
      answer::kYes)
    return;
  start_new_crossborder_order();
  m_scan->setFocus();
}

void CrossBorderPanel::open_other_fee_window() {
  OtherFeeWindow window(m_services, m_cart);
  m_services.opener.open_modal(window);
}

void CrossBorderPanel::open_crossborder_order() {
  if (m_cart.empty()) {
    m_services.toast.show("购物车暂无数据，请选购后再结算！", 500);
    return;
  }
  m_services.windows.open(online_names::kCrossBorderOrderWindow, this);
}

bool CrossBorderPanel::eventFilter(QObject* watched, QEvent* event) {
  if (left_release_inside(watched, event)) {
    for (int k = 0; k < kTilesPerPage; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (watched == m_tile_pictures[i] || watched == m_tile_texts[i]) {
        confirm_crossborder_tile(k);
        return true;
      }
    }
    if (watched == m_settle_area || watched == m_total) {
      open_crossborder_order();
      return true;
    }
  }
  return TillPanel::eventFilter(watched, event);
}

}  // namespace kasvel
