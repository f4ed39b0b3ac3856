#include "cashier_window.h"

#include "cart_model.h"
#include "clock.h"
#include "customer_display.h"
#include "no_code_sale.h"
#include "qt_text.h"
#include "sale_rules.h"
#include "numbers.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "text_box.h"
#include "texts.h"
#include "till_widgets.h"
#include "version.h"
#include "till_window_names.h"
#include "window_parts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <vector>

namespace kasvel {
namespace {

// The window is designed for 1147 × 834; the placement moves the areas to
// the real size.
constexpr int kDesignWidth = 1147;
constexpr int kDesignHeight = 834;

// Width 0: the column exists (the checkout reads it) but is not shown.
constexpr int kCartWidths[kCartColumns] = {200, 200, 100, 80, 100, 0, 120, 0, 0, 0, 0, 0};

// Each area carries its own look: a style sheet on the window would make
// every control, the cart included, paint through the style-sheet engine,
// which costs the till time at every scan.
constexpr const char* kSideBarStyle = R"(
#图片框1 { background: #1f3b57; }
QLabel { color: white; background: transparent; }
QPushButton { color: white; background: #2f5f8a; border: 1px solid #4a7bab;
              border-radius: 4px; font-size: 16px; }
QPushButton:checked { background: #e08a1e; }
QPushButton:disabled { color: #8aa; }
)";
constexpr const char* kMenuBarStyle = R"(
#图片框2 { background: #2c5378; }
QLabel { color: white; background: transparent; font-size: 17px; }
)";
constexpr const char* kAreaStyle =
    "#图片框3, #图片框4 { background: #eef3f8; border: 1px solid #b8c8d8; border-radius: 4px; }";
constexpr const char* kSettleStyle = R"(
#图片框5 { background: #d9352b; border-radius: 4px; }
#透明标签3 { color: white; background: transparent; font-size: 34px; font-weight: bold; }
)";
constexpr const char* kCornerButtonStyle =
    "color: white; background: transparent; border: none; font-size: 18px;";

// Holds the repaints of widgets while alive, and lets them through again
// without the whole repaint that setUpdatesEnabled(true) asks for: the
// caller repaints what changed. A widget held already stays held.
class HeldRepaints {
 public:
  explicit HeldRepaints(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets)
      if (!w->testAttribute(Qt::WA_UpdatesDisabled)) {
        w->setAttribute(Qt::WA_UpdatesDisabled);
        m_held.push_back(w);
      }
  }
  ~HeldRepaints() {
    for (QWidget* w : m_held) w->setAttribute(Qt::WA_UpdatesDisabled, false);
  }
  HeldRepaints(const HeldRepaints&) = delete;
  HeldRepaints& operator=(const HeldRepaints&) = delete;

 private:
  std::vector<QWidget*> m_held;
};

// Picture buttons of the till: they never take the focus from the barcode
// box, and show a hand over them.
QPushButton* picture_button(const QString& name, const QString& caption, QWidget* parent,
                            const QRect& place) {
  QPushButton* b = make_till_button(name, caption, parent, place);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

CashierWindow::CashierWindow(Services& services, std::function<void()> end_program,
                             QWidget* parent)
    : TillWindow(parent, Qt::Window | Qt::FramelessWindowHint),
      m_services(services),
      m_end_program(std::move(end_program)),
      m_printer(services.printer) {
  setObjectName("CashierWindow");
  resize(kDesignWidth, kDesignHeight);
  QPalette window_colours = palette();
  window_colours.setColor(QPalette::Window, QColor(0xf4, 0xf7, 0xfb));
  setPalette(window_colours);
  create_controls();
  m_sale.set_observer(this);
  create_menus();
  connect_controls();
  init_cashier_window();
  // Frameless and maximised; without a window manager (a kiosk session) the
  // state alone does not size the window, so the screen's size is taken too.
  if (QScreen* s = screen()) setGeometry(s->availableGeometry());
  layout_cashier_window();
  setWindowState(Qt::WindowMaximized);
}

CashierWindow::~CashierWindow() {
  // Destroyed by any means: the hook goes and the program ends with it.
  if (!m_exiting) {
    m_exiting = true;
    remove_keyboard_hook();
    if (m_end_program) m_end_program();
  }
  m_sale.set_observer(nullptr);
  // The cart list reads the sale's lines through its model: both go before
  // the sale does, not with the window's other children after it.
  delete m_cart;
  m_cart = nullptr;
  delete m_cart_model;
  m_cart_model = nullptr;
}

void CashierWindow::create_controls() {
  create_side_bar();
  create_menu_bar();
  create_cart();
  create_item_entry_area();
  create_member_area();
  create_settle_area();
  create_panels();
  create_hidden_values();
  // Above the menu strip and the panels.
  m_announcement = make_till_label("透明标签1", "系统公告", this, QRect(221, 0, 926, 32));
  m_announcement->setStyleSheet("color: #ffe9a8; background: transparent; font-size: 14px;");
  m_close = picture_button("图形按钮15", "×", this, QRect(1112, 0, 35, 32));
  m_minimise = picture_button("图形按钮11", "—", this, QRect(1077, 0, 35, 32));
  for (QPushButton* b : {m_close, m_minimise}) b->setStyleSheet(kCornerButtonStyle);
  m_clock = new QTimer(this);
  m_clock->setObjectName("时钟1");
}

void CashierWindow::create_side_bar() {
  m_side_bar = make_till_label("图片框1", {}, this, QRect(0, 0, 216, kDesignHeight));
  m_side_bar->setStyleSheet(kSideBarStyle);
  m_logo = make_till_label("图片框7", {}, m_side_bar, QRect(0, 0, 216, 80));
  m_logo->setAlignment(Qt::AlignCenter);
  m_logo->setCursor(Qt::PointingHandCursor);
  const struct {
    const char* name;
    const char* caption;
    bool checkable;
    QPushButton** member;
  } buttons[] = {{"图形按钮4", "注册会员", false, &m_register_member},
                 {"图形按钮6", "跨境商城", true, &m_cross_border_button},
                 {"图形按钮7", "退货模式", true, &m_return_mode},
                 {"图形按钮9", "挂单列表", true, &m_held_orders_button},
                 {"图形按钮10", "系统设置", false, &m_settings_button},
                 {"图形按钮19", "快捷键帮助", false, &m_help_button}};
  int top = 92;
  for (const auto& b : buttons) {
    // 250 wide from x −24: the pictures overhang the bar on the left.
    *b.member = picture_button(b.name, b.caption, m_side_bar, QRect(-24, top, 250, 50));
    (*b.member)->setCheckable(b.checkable);
    top += 60;
  }
  const QRect status(11, 0, 205, 22);
  m_connection = make_till_label("透明标签20", "连接状态：自动获取中", m_side_bar, status);
  m_shop_label = make_till_label("透明标签12", "商店名称：自动获取中", m_side_bar, status);
  m_cashier_label = make_till_label("透明标签13", "收 银 员：自动获取中", m_side_bar, status);
  m_role_label = make_till_label("透明标签14", "账号权限：自动获取中", m_side_bar, status);
  m_version = make_till_label("透明标签50", {}, m_side_bar, QRect(0, 0, 216, 22));
  m_clock_label = make_till_label("透明标签15", {}, m_side_bar, QRect(0, 0, 216, 22));
  for (QLabel* l : {m_version, m_clock_label}) l->setAlignment(Qt::AlignCenter);
}

void CashierWindow::create_menu_bar() {
  m_menu_bar = make_till_label("图片框2", {}, this, QRect(216, 0, kDesignWidth - 216, 80));
  m_menu_bar->setStyleSheet(kMenuBarStyle);
  // Each label of the strip, its caption and the menu it raises.
  const struct {
    const char* name;
    const char* text;
    const char* menu;
  } labels[] = {{"透明标签110", "会员管理", "会员管理"},  {"透明标签111", "员工管理", "员工管理"},
                {"透明标签16", "活动管理", "活动管理"},   {"透明标签112", "商品管理", "商品管理"},
                {"透明标签114", "销售查询", "销售查询"},  {"透明标签115", "A4打印", "A4打印管理"},
                {"透明标签215", "关于", "系统设置"},      {"透明标签113", "订单同步", "同步订单st"}};
  int left = 20;
  for (const auto& l : labels) {
    QLabel* menu_label = make_till_label(l.name, l.text, m_menu_bar, QRect(left, 40, 96, 32));
    menu_label->setAlignment(Qt::AlignCenter);
    menu_label->installEventFilter(this);
    m_menu_labels.push_back({menu_label, l.menu});
    left += 100;
  }
  // The last one: only its lower 8 pixels lie inside the strip.
  m_sync_label = m_menu_labels.back().label;
  m_sync_label->move(m_sync_label->x(), -24);
  for (const MenuLabel& l : m_menu_labels)
    if (l.label != m_sync_label) l.label->setCursor(Qt::PointingHandCursor);
}

void CashierWindow::create_cart() {
  m_cart_model = new CartModel(m_sale, this);
  m_cart = new QTreeView(this);
  m_cart->setObjectName("超级列表框1");
  m_cart->setGeometry(216, 80, kDesignWidth - 216, kDesignHeight - 300);
  m_cart->setModel(m_cart_model);
  QFont cart_font = m_cart->font();
  cart_font.setPixelSize(16);
  m_cart->setFont(cart_font);
  m_cart->setRootIsDecorated(false);
  m_cart->setItemsExpandable(false);
  m_cart->setUniformRowHeights(true);
  m_cart->setSelectionMode(QAbstractItemView::SingleSelection);
  m_cart->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_cart->header()->setStretchLastSection(false);
  for (int c = 0; c < kCartColumns; ++c) {
    if (kCartWidths[c] == 0)
      m_cart->setColumnHidden(c, true);
    else
      m_cart->setColumnWidth(c, kCartWidths[c]);
  }
}

void CashierWindow::create_item_entry_area() {
  m_item_entry_area = make_till_label("图片框3", {}, this, QRect(221, 664, 301, 104));
  m_item_entry_area->setStyleSheet(kAreaStyle);
  m_entry_mode = new QComboBox(m_item_entry_area);
  m_entry_mode->setObjectName("组合框1");
  m_entry_mode->addItem("条  码", static_cast<int>(EntryMode::Barcode));
  m_entry_mode->addItem("拼音码", static_cast<int>(EntryMode::Pinyin));
  m_entry_mode->addItem("关键字", static_cast<int>(EntryMode::Keyword));
  m_entry_mode->setGeometry(8, 10, 90, 34);
  m_barcode = new TextBox("编辑框1", m_item_entry_area);
  m_barcode->setGeometry(104, 10, 188, 34);
  m_barcode->setPlaceholderText("扫描或输入条码");
  make_till_label({}, "无码收银：", m_item_entry_area, QRect(8, 60, 90, 34));
  m_no_code_amount = new TextBox("编辑框2", m_item_entry_area);
  m_no_code_amount->setGeometry(104, 60, 110, 34);
  m_no_code_button =
      picture_button("图形按钮12", "收银", m_item_entry_area, QRect(220, 60, 72, 34));
}

void CashierWindow::create_member_area() {
  m_member_area = make_till_label("图片框4", {}, this, QRect(542, 664, 334, 104));
  m_member_area->setStyleSheet(kAreaStyle);
  m_card = new TextBox("编辑框3", m_member_area);
  m_card->setGeometry(8, 8, 230, 32);
  m_card->setPlaceholderText("会员卡号");
  m_clear_member = picture_button("图形按钮13", "清除", m_member_area, QRect(244, 8, 82, 32));
  m_member_name = make_till_label("透明标签5", "姓名", m_member_area, QRect(8, 46, 110, 24));
  m_member_buttons[0] = picture_button("图形按钮1", "…", m_member_area, QRect(118, 46, 24, 24));
  m_member_class =
      make_till_label("透明标签7", "普通客户", m_member_area, QRect(160, 46, 166, 24));
  make_till_label({}, "余额", m_member_area, QRect(8, 74, 36, 24));
  m_member_balance = make_till_label("透明标签8", "0", m_member_area, QRect(44, 74, 90, 24));
  m_member_buttons[1] = picture_button("图形按钮2", "…", m_member_area, QRect(136, 74, 24, 24));
  make_till_label({}, "积分", m_member_area, QRect(170, 74, 36, 24));
  m_member_points = make_till_label("透明标签10", "0", m_member_area, QRect(206, 74, 90, 24));
  m_member_buttons[2] = picture_button("图形按钮3", "…", m_member_area, QRect(300, 74, 24, 24));
}

void CashierWindow::create_settle_area() {
  m_settle_area = make_till_label("图片框5", {}, this, QRect(kDesignWidth - 312, kDesignHeight - 64, 312, 64));
  m_settle_area->setCursor(Qt::PointingHandCursor);
  m_settle_area->setStyleSheet(kSettleStyle);
  m_settle_area->installEventFilter(this);
  m_total = make_till_label("透明标签3", "￥0", m_settle_area, QRect(10, 4, 292, 56));
  m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_total->installEventFilter(this);

  const int row = 80 + (kDesignHeight - 300) + 15;
  m_order_caption = make_till_label("透明标签160", "销售单号：", this, QRect(231, row, 90, 30));
  m_order_number = make_till_label("透明标签11", "单号", this, QRect(321, row, 300, 30));
  m_order_number->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_delete_line = picture_button("图形按钮14", "删除商品", this,
                                 QRect(kDesignWidth - 140, row, 120, 30));
  m_item_count = make_till_label("透明标签2", "共计 0 件商品", this,
                       QRect(kDesignWidth - 470, row, 300, 30));
  m_item_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont row_font = font();
  row_font.setPixelSize(16);
  for (QLabel* l : {m_order_caption, m_order_number, m_item_count}) l->setFont(row_font);
  m_order_picture = make_till_label("图片框13", {}, this, QRect(976, 872, 120, 100));
  m_order_picture->setAlignment(Qt::AlignCenter);
  // Held for the receipt; the cashier does not need to see it.
  m_shop_picture = make_till_label("图片框6", {}, this, QRect(976, 980, 120, 100));
  m_shop_picture->hide();
  // Right of the design area: entries of their own for two windows that the
  // menus reach as well.
  m_order_query_button = picture_button("图形按钮5", "销售单查询", this, QRect(1152, 100, 110, 36));
  m_product_edit_button = picture_button("图形按钮8", "编辑产品", this, QRect(1152, 144, 110, 36));
}

void CashierWindow::create_panels() {
  m_held_orders = new QGroupBox("挂单列表", this);
  m_held_orders->setObjectName("分组框3");
  m_held_orders->setGeometry(216, 92, 592, 240);
  m_held_list = new QTreeWidget(m_held_orders);
  m_held_list->setObjectName("超级列表框2");
  m_held_list->setGeometry(8, 24, 576, 208);
  m_held_list->setRootIsDecorated(false);
  m_held_orders->hide();

  // The web shop's panel, from the subsystem that has it; laid over the cart
  // and hidden until the side bar's toggle turns it on.
  m_cross_border = dynamic_cast<TillPanel*>(
      m_services.windows.make_panel(till_windows::kCrossBorderPanel, *this));
  if (m_cross_border) {
    m_cross_border->setGeometry(216, 80, kDesignWidth - 216, kDesignHeight);
    m_cross_border->hide();
  }
}

void CashierWindow::create_hidden_values() {
  // Buttons without a face: the barcode box's default button, and the steps
  // other parts of the program press.
  const struct {
    const char* name;
    void (CashierWindow::*routine)();
    QPushButton** member;
  } buttons[] = {{"按钮1", &CashierWindow::add_goods_to_cart, &m_entry_button},
                 {"按钮4", &CashierWindow::start_new_sale, nullptr},
                 {"按钮6", &CashierWindow::recalculate_cart, nullptr}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(this);
    button->setObjectName(b.name);
    button->hide();
    if (b.routine) connect(button, &QPushButton::clicked, this, b.routine);
    if (b.member) *b.member = button;
  }
}

void CashierWindow::connect_controls() {
  connect(m_close, &QPushButton::clicked, this, &CashierWindow::close_cashier_window);
  connect(m_minimise, &QPushButton::clicked, this, [this] { setWindowState(Qt::WindowMinimized); });
  connect(m_clock, &QTimer::timeout, this, &CashierWindow::update_cashier_clock);
  connect(m_delete_line, &QPushButton::clicked, this, &CashierWindow::delete_cart_line);
  connect(m_cart->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &CashierWindow::show_total_on_display);
  connect(m_cart, &QTreeView::doubleClicked, this, [this] { open_line_edit(); });
  m_logo->installEventFilter(this);
  // Enter in the barcode box presses the entry button (its default button).
  connect(m_barcode, &QLineEdit::returnPressed, m_entry_button, &QPushButton::click);
  connect(m_entry_mode, &QComboBox::activated, this, &CashierWindow::choose_entry_mode);
  m_barcode->installEventFilter(this);
  m_card->installEventFilter(this);
  // What the cashier types into the sale's boxes is the sale's at once.
  connect(m_card, &TextBox::changed, this, [this] { m_sale.set_member_card(m_card->text_utf8()); });
  connect(m_no_code_amount, &TextBox::changed, this,
          [this] { m_sale.set_no_code_amount(m_no_code_amount->text_utf8()); });
  m_cart->installEventFilter(this);

  namespace names = till_windows;
  connect(m_register_member, &QPushButton::clicked, this,
          [this] { open_window(names::kNewMemberWindow); });
  connect(m_cross_border_button, &QPushButton::clicked, this,
          &CashierWindow::toggle_cross_border_panel);
  connect_held_orders();
  connect(m_settings_button, &QPushButton::clicked, this,
          [this] { open_window(names::kSettingsWindow, true); });
  connect(m_help_button, &QPushButton::clicked, this,
          [this] { m_services.windows.show(names::kShortcutHelpWindow, this); });
  connect_clicks(this, {m_member_buttons[0], m_member_buttons[1], m_member_buttons[2]},
                 [this] { open_window(names::kMemberServiceWindow); });
  connect(m_clear_member, &QPushButton::clicked, this, &CashierWindow::reset_member_of_sale);
  connect(m_no_code_button, &QPushButton::clicked, this, &CashierWindow::no_code_sale);
  connect(m_order_query_button, &QPushButton::clicked, this,
          [this] { open_window(names::kSalesOrderQueryWindow); });
  connect(m_product_edit_button, &QPushButton::clicked, this,
          [this] { open_window(names::kProductEditWindow, true); });
}

void CashierWindow::init_cashier_window() {
  m_version->setText(QString("程序版本:") + kProgramVersion);
  QPixmap logo;
  logo.loadFromData(QByteArray::fromStdString(
      read_file_bytes(m_services.session.file("pclogo.jpg")).value_or("")));
  if (!logo.isNull())
    m_logo->setPixmap(logo.scaled(m_logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  set_shop_title(*this, m_services.settings(), "主窗口");
  m_announcement->setText(qs("系统公告：" + m_services.status.announcement));
  start_new_sale();
  m_clock->start(1000);
  show_shop_details();
  start_side_programs();
  install_hotkeys();
  // The cashier starts scanning at once.
  m_barcode->setFocus();
}

void CashierWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  activateWindow();
}

void CashierWindow::start_side_programs() {
  // Neither program is watched; a missing file is passed over in silence.
  const ShopSettings settings = m_services.settings();
  const struct {
    bool on;
    const char* program;
  } programs[] = {{settings.stock_alarm_on(), "stalvio"}, {settings.order_notices_on(), "tixo"}};
  for (const auto& p : programs) {
    if (!p.on) continue;
    const std::string path = m_services.session.file(p.program).string();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) m_services.processes.start_detached(path, {});
  }
}

void CashierWindow::show_shop_details() {
  load_shop_picture();
  m_shop_label->setText(qs("商店名称：" + m_services.settings().shop_name()));
  m_cashier_label->setText(qs("收 银 员：" + m_services.session.cashier));
  m_role_label->setText(qs("账号权限：" + m_services.session.role));
}

void CashierWindow::load_shop_picture() {
  m_shop_qr =
      QByteArray::fromStdString(read_file_bytes(m_services.session.file("1.jpg")).value_or(""));
  QPixmap picture;
  picture.loadFromData(m_shop_qr);
  m_shop_picture->setPixmap(picture);
}

void CashierWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_cashier_window();
}

void CashierWindow::layout_cashier_window() {
  if (!m_side_bar) return;
  const int W = width();
  const int H = height();
  auto place = [](QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(left, top, width, height);
  };
  auto move_top = [](QWidget* w, int top, int width) { w->setGeometry(w->x(), top, width, w->height()); };

  place(m_side_bar, 0, 0, m_side_bar->width(), H);
  const QRect side = m_side_bar->geometry();
  place(m_menu_bar, side.x() + side.width(), side.y(), W, m_menu_bar->height());
  const QRect bar = m_menu_bar->geometry();
  place(m_cart, bar.x(), bar.y() + bar.height(), bar.width() - 216, side.height() - 300);
  if (m_cross_border) {
    place(m_cross_border, bar.x(), bar.y() + bar.height(), bar.width() - 216, side.height());
    m_cross_border->place_controls(W);
  }
  const QRect cart = m_cart->geometry();
  const int cart_bottom = cart.y() + cart.height();
  m_item_entry_area->move(cart.x() + 5, cart_bottom + 50);
  const QRect entry = m_item_entry_area->geometry();
  place(m_announcement, entry.x(), 0, cart.width(), m_announcement->height());
  m_member_area->move(entry.x() + entry.width() + 20, entry.y());
  m_settle_area->move(W - 312, H - 64);
  const int side_bottom = side.y() + side.height();
  place(m_clock_label, side.x(), side_bottom - 25, side.width(), m_clock_label->height());
  move_top(m_shop_label, side_bottom - 140, side.width());
  move_top(m_connection, side_bottom - 166, side.width());
  move_top(m_cashier_label, side_bottom - 116, side.width());
  move_top(m_role_label, side_bottom - 92, side.width());
  move_top(m_version, side_bottom - 49, side.width());
  const int side_right = side.x() + side.width();
  m_order_number->move(side_right + 105, cart_bottom + 15);
  m_order_caption->move(side_right + 15, cart_bottom + 15);
  m_delete_line->move(W - 140, cart_bottom + 15);
  m_item_count->move(m_delete_line->x() - 330, m_delete_line->y());
  m_close->move(W - 35, 0);
  m_minimise->move(m_close->x() - 35, m_close->y());
  m_held_orders->move(m_held_orders_button->x() + 240, m_held_orders_button->y() - 180);
}

void CashierWindow::update_cashier_clock() {
  m_clock_label->setText(qs(long_date_time_text(m_services.clock.now())));
  const ProgramStatus& status = m_services.status;
  if (!status.connection_text.empty()) {
    m_connection->setText(qs(status.connection_text));
    // The side bar's style sheet sets label colours, so the colour goes in
    // as a style of the label's own; only a change re-styles it.
    const QString colour = status.online ? "color: #00ff00;" : "color: #ff0000;";
    if (m_connection->styleSheet() != colour) m_connection->setStyleSheet(colour);
  }
}

void CashierWindow::close_cashier_window() {
  if (!m_sale.empty() &&
      m_services.messages.ask("还有未结账的订单，是否进行结账？", "有未完成的订单",
                              Buttons::YesNo, Icon::None) == answer::kYes) {
    // Paying from here skips the customs-data step of the settle key.
    open_window(till_windows::kPaymentWindow);
    return;
  }
  exit_program();
}

void CashierWindow::exit_program() {
  // Reached from the close button, the menu and the window's own
  // destruction; the second arrival must not destroy anything twice.
  if (m_exiting) return;
  m_exiting = true;
  remove_keyboard_hook();
  m_clock->stop();
  hide();
  deleteLater();
  if (m_end_program) m_end_program();
}

void CashierWindow::closeEvent(QCloseEvent* event) {
  // Closed by the desktop (not the close button): no question, as for any
  // other destruction of the window.
  event->accept();
  exit_program();
}

void CashierWindow::remove_keyboard_hook() { m_services.keyboard.remove(); }

// ----- showing the sale -----

void CashierWindow::line_added(int index) { m_cart_model->line_added(index); }

void CashierWindow::line_changed(int index) { m_cart_model->line_changed(index); }

void CashierWindow::line_removing(int index) { m_cart_model->line_removing(index); }

void CashierWindow::line_removed(int) { m_cart_model->line_removed(); }

void CashierWindow::lines_cleared() {
  // Where the rows stand while the list still has them. When they all fit
  // (no scroll bar comes or goes), that strip is all the emptied list
  // changes: the header and the blank below the rows stay as drawn.
  QWidget* rows_area = m_cart->viewport();
  QRect stood;
  if (m_cart_model->rowCount() > 0 && !m_cart->verticalScrollBar()->isVisible()) {
    const QRect last = m_cart->visualRect(m_cart_model->index(m_cart_model->rowCount() - 1, 0));
    stood = QRect(0, 0, rows_area->width(), last.bottom() + 1) & rows_area->rect();
  }
  {
    // The current line goes with the rows: no cashier moved in the cart, so
    // the display is not told the total, and keeps what the step that
    // emptied the cart showed (a paid sale's change).
    const QSignalBlocker quiet(m_cart->selectionModel());
    m_cart_model->lines_cleared();
  }
  // Laid out now rather than on the list's own zero timer: the emptied list
  // is then drawn with the labels the new sale changes, in one repaint of
  // the window instead of two. The layout repaints the whole list and its
  // header; only the strip of the rows is drawn again.
  if (stood.isEmpty()) {
    m_cart->doItemsLayout();
    return;
  }
  {
    const HeldRepaints held({rows_area, m_cart->header()->viewport()});
    m_cart->doItemsLayout();
  }
  rows_area->update(stood);
}

void CashierWindow::totals_changed() {
  set_label_text(m_item_count, qs(item_count_text(m_sale)));
  set_label_text(m_total, qs(total_text(m_sale)));
}

void CashierWindow::member_changed() {
  const TicketMember shown = ticket_member(m_sale);
  if (m_card->text_utf8() != shown.card) m_card->set_text(shown.card);
  set_label_text(m_member_name, qs(shown.name));
  set_label_text(m_member_class, qs(shown.member_class));
  set_label_text(m_member_balance, qs(shown.balance));
  set_label_text(m_member_points, qs(shown.points));
}

void CashierWindow::order_number_changed() {
  m_order_number->setText(qs(m_sale.order_number()));
  renew_order_picture();
}

void CashierWindow::no_code_entry_changed() {
  if (m_no_code_amount->text_utf8() != m_sale.no_code_amount())
    m_no_code_amount->set_text(m_sale.no_code_amount());
}

void CashierWindow::show_cart_line(int index) {
  if (index >= 0 && index < m_sale.line_count()) m_cart->scrollTo(m_cart_model->index(index, 0));
}

void CashierWindow::set_label_text(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

// ----- the cart -----

void CashierWindow::recalculate_cart() {
  // The ratio is read once for the whole cart, not once per line.
  m_sale.recalculate(m_services.settings().points_ratio());
  m_barcode->setFocus();
  show_customer_display("0.00");
}

int CashierWindow::selected_cart_line() const {
  const QModelIndexList selected = m_cart->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.front().row();
}

void CashierWindow::delete_cart_line() {
  const int selected = selected_cart_line();
  if (selected >= 0) m_sale.remove_line(selected);
  m_barcode->setFocus();
}

void CashierWindow::show_total_on_display() { show_customer_display(m_sale.total_due().text()); }

void CashierWindow::show_customer_display(const std::string& text) {
  send_to_display_when_on(m_port, m_services.messages, m_services.settings(), text, lamp::kCart);
}

void CashierWindow::start_new_sale() { m_sale.start(document_number(m_services.clock.now())); }

// ----- entries served by other parts of the checkout -----

void CashierWindow::settle_sale() {
  switch (settle_step(m_sale, m_services.settings())) {
    case SettleStep::Nothing:
      return;
    case SettleStep::CustomsWindow:
      open_window(till_windows::kCustomsIdWindow);
      return;
    case SettleStep::PaymentNoCustoms:
      m_sale.customs().clear();
      break;
    case SettleStep::Payment:
      break;
  }
  open_window(till_windows::kPaymentWindow);
}

void CashierWindow::set_cashier_controls_enabled(bool enabled) {
  // The controls a cashier sells with; they are locked while the computer
  // is offline. The no-code amount too: a code scanned into it while locked
  // would be sold as an amount once the lock lifts.
  std::vector<QWidget*> controls = {
      m_register_member, m_order_query_button, m_cross_border_button, m_return_mode,
      m_product_edit_button, m_held_orders_button, m_settings_button, m_help_button};
  for (const MenuLabel& l : m_menu_labels)
    if (l.label != m_sync_label) controls.push_back(l.label);
  controls.insert(controls.end(),
                  {m_no_code_button, m_clear_member, m_member_buttons[0], m_member_buttons[1],
                   m_member_buttons[2], m_total, m_settle_area, m_barcode, m_entry_mode,
                   m_delete_line, m_cart, m_no_code_amount});
  const bool was_locked = !m_barcode->isEnabled();
  // Locking: the till takes the keyboard from the control that had it
  // before that goes, or Qt would hand it to the next box still enabled
  // (the member card box), where a scan would change the sale's member.
  if (!enabled && !was_locked &&
      std::find(controls.begin(), controls.end(), focusWidget()) != controls.end())
    setFocus();
  for (QWidget* w : controls) w->setEnabled(enabled);
  // As at a new sale, the cashier scans on. Only when the lock lifts: this
  // is called every second while online, and the cashier may have put the
  // focus elsewhere meanwhile.
  if (enabled && was_locked) m_barcode->setFocus();
}

bool CashierWindow::locked_offline() {
  if (m_barcode->isEnabled()) return false;
  if (!m_services.network.is_online()) return true;
  set_cashier_controls_enabled(true);
  return false;
}

void CashierWindow::keyPressEvent(QKeyEvent* event) {
  // Keys a control still enabled (the web shop's panel) left unused come
  // here as well: only those typed while the till holds the keyboard count.
  if (m_barcode->isEnabled() || !hasFocus()) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (locked_offline())
    refuse_key_while_locked(*event);
  else
    begin_entry_with(*event);
}

void CashierWindow::refuse_key_while_locked(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
    m_services.toast.show("网络已断开，收银已暂停：刚才扫描或输入的内容没有录入！", 500);
}

void CashierWindow::give_keys_to_entry() {
  if (m_barcode->isEnabled())
    m_barcode->setFocus();
  else
    setFocus();
}

void CashierWindow::toggle_cross_border_panel(bool on) {
  if (m_cross_border) m_cross_border->set_panel_on(on);
  if (!on) m_barcode->setFocus();
}

void CashierWindow::focus_barcode_box() { m_barcode->setFocus(); }
void CashierWindow::focus_no_code_amount() { m_no_code_amount->setFocus(); }

void CashierWindow::no_code_sale() { start_no_code_sale(*this, m_recording_no_code_sale); }

}  // namespace kasvel
