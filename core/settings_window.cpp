/*
 * A settings dialog that shows the shop's stored settings on five pages of controls, switched by
 * page buttons, and writes them back on 保存. Most text boxes and check boxes are bound to
 * ShopSettings getter and setter pointers through the kShopTexts, kPaymentPages and kFlags tables,
 * so loading and saving walk the same tables in the same order. The remaining values are read and
 * written one by one. load_settings fills the controls at construction, and the goods categories
 * are read only once the window shows. save_settings writes through one ShopSettings and closes
 * only when every value was written.
 */
#include "settings_window.h"

#include "first_read.h"
#include "look_up_failure.h"
#include "numbers.h"
#include "please_wait_window.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "run_directory.h"
#include "services.h"
#include "shop_settings.h"
#include "text_box.h"
#include "till_widgets.h"
#include "till_window.h"
#include "toast_window.h"
#include "window_names.h"
#include "window_parts.h"
#include "window_read.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace kasvel {
namespace {

std::string_view flag_text(const QCheckBox* box) {
  // Turns a check box into the on or off text that the flag setters take.
  return box->isChecked() ? kSettingOn : kSettingOff;
}

// Shows the stored text in a list box: the item of exactly that text when
// there is one, else the text itself (a printer not installed now, a "pdf:"
// folder, a category deleted since, or nothing at all). Never a first item
// that merely begins like it.
void show_choice(QComboBox* box, const std::string& text) {
  const int i = box->findText(qs(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
  // An index of -1 clears the selection, so the edit text set next is what shows and what
  // currentText later returns for saving.
  box->setCurrentIndex(i);
  if (i < 0) box->setEditText(qs(text));
}

// A list box whose text may also be typed: no completion (it would turn a
// typed "POS" into a listed "POS-80"), and typing adds no item.
QComboBox* make_choice_box(const char* name, QWidget* parent, const QRect& place) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setGeometry(place);
  // Editable so that a stored name with no matching item can still be shown and then saved back
  // unchanged.
  box->setEditable(true);
  box->setCompleter(nullptr);
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

QLabel* make_note(const char* text, QWidget* parent, const QRect& place) {
  QLabel* note = make_till_label({}, QString::fromUtf8(text), parent, place);
  // The note property is matched by the note rule of kSettingsStyle, which gives the small red
  // text.
  note->setProperty("note", true);
  note->setWordWrap(true);
  return note;
}

QLabel* make_caption(const char* text, QWidget* parent, const QRect& place) {
  QLabel* label = make_till_label({}, QString::fromUtf8(text), parent, place);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

QCheckBox* make_check(const char* name, QWidget* parent, const QRect& place) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setGeometry(place);
  return box;
}

QLabel* make_picture(const char* name, QWidget* parent, const QRect& place) {
  QLabel* picture = make_till_label(QString::fromUtf8(name), {}, parent, place);
  // The picture property gives the dashed preview frame of kSettingsStyle; centring keeps a scaled
  // picture in the middle.
  picture->setProperty("picture", true);
  picture->setAlignment(Qt::AlignCenter);
  return picture;
}

QLabel* make_link(const char* name, const char* text, QWidget* parent, const QRect& place) {
  // The target is only "#": callers act on linkActivated, whatever the target.
  return make_till_label(QString::fromUtf8(name),
                         QStringLiteral("<a href=\"#\">%1</a>").arg(QString::fromUtf8(text)),
                         parent, place);
}

constexpr int kRow = 42;
constexpr int kRowHeight = 30;
// Rows start 8 px down and are 42 px apart, leaving 12 px between the 30 px boxes; row 3 starts at
// y 134.
int row_y(int r) { return 8 + r * kRow; }

// Rules pick widgets by object name and by the page, note and picture properties, so a renamed
// object loses its style.
constexpr const char* kSettingsStyle = R"(
#窗口EX1 { background: #eef3f9; border: 1px solid #9fb3c8; }
#标题 { font-size: 17px; font-weight: bold; color: #1f3b5a; }
QFrame[page="true"] { background: white; border: 1px solid #c9d6e3; }
QLabel { font-size: 14px; }
QLabel[note="true"] { font-size: 12px; color: #c62828; }
QLabel[picture="true"] { border: 1px dashed #9fb3c8; background: #fafafa; }
QLineEdit, QComboBox { font-size: 14px; }
QPushButton { font-size: 14px; }
#超级按钮EX1 { background: #2f7d32; color: white; font-weight: bold; }
)";

const char* const kQrFilter = "JPG 或 BMP 图片 (*.jpg *.jpeg *.bmp)";

}  // namespace

// A text key and the box that shows it: a key of its own, or one of the
// receipt's custom lines.
struct SettingsWindow::TextSetting {
  // A pointer to the window member holding the box, so the static tables can name boxes before any
  // window exists.
  TextBox* SettingsWindow::*box;
  std::string (ShopSettings::*read)() const;
  void (ShopSettings::*write)(std::string_view) const;
  int custom_line = 0;  // 1 to 3 instead of `read` and `write`
};

namespace {

std::string setting_text(const ShopSettings& s, int custom_line,
                         std::string (ShopSettings::*read)() const) {
  // A nonzero custom line selects the custom content accessor; the member pointer is then not
  // used, and the tables leave it null.
  return custom_line ? s.custom_content(custom_line) : (s.*read)();
}

void write_setting_text(const ShopSettings& s, int custom_line,
                        void (ShopSettings::*write)(std::string_view) const,
                        std::string_view text) {
  // Same choice as setting_text, so a custom line is written where it was read from.
  if (custom_line)
    s.set_custom_content(custom_line, text);
  else
    (s.*write)(text);
}

// Short names for the tables below.
using Shop = ShopSettings;
using Window = SettingsWindow;

}  // namespace

// The shop's texts, in the order they are shown and then saved.
const Window::TextSetting Window::kShopTexts[] = {
    {&Window::m_shop_name, &Shop::shop_name, &Shop::set_shop_name},
    {&Window::m_custom_content1, nullptr, nullptr, 1},
    {&Window::m_custom_content2, nullptr, nullptr, 2},
    {&Window::m_custom_content3, nullptr, nullptr, 3},
    {&Window::m_service_phone, &Shop::service_phone, &Shop::set_service_phone},
    // The amount and the ratio come before the points: showing each of them
    // works the example out, and the stored points then stand.
    {&Window::m_points_amount, &Shop::points_example_amount, &Shop::set_points_example_amount},
    {&Window::m_points_ratio, &Shop::points_ratio_text, &Shop::set_points_ratio},
    {&Window::m_points_example, &Shop::points_example_points, &Shop::set_points_example_points},
    {&Window::m_card_prefix, &Shop::card_number_prefix, &Shop::set_card_number_prefix},
    {&Window::m_hotline, &Shop::joining_hotline, &Shop::set_joining_hotline},
    {&Window::m_stock_alarm_level, &Shop::stock_alarm_level, &Shop::set_stock_alarm_level},
    {&Window::m_shop_address, &Shop::shop_address, &Shop::set_shop_address},
};

// The payment pages, saved after the shop's texts.
const Window::TextSetting Window::kPaymentPages[] = {
    {&Window::m_alipay_page, &Shop::alipay_page, &Shop::set_alipay_page},
    {&Window::m_second_alipay_page, &Shop::second_alipay_page, &Shop::set_second_alipay_page},
    {&Window::m_wechat_page, &Shop::wechat_page, &Shop::set_wechat_page},
};

// A flag and the check box that shows it, checked for "真".
struct SettingsWindow::FlagSetting {
  // Reading gives a bool but writing takes text, which save_settings makes with flag_text.
  QCheckBox* SettingsWindow::*box;
  bool (ShopSettings::*on)() const;
  void (ShopSettings::*write)(std::string_view) const;
};

// In the order they are saved.
const Window::FlagSetting Window::kFlags[] = {
    {&Window::m_stock_alarm, &Shop::stock_alarm_on, &Shop::set_stock_alarm},
    {&Window::m_start_animation, &Shop::start_animation_on, &Shop::set_start_animation},
    {&Window::m_ticket_printing, &Shop::ticket_printing_on, &Shop::set_ticket_printing},
    {&Window::m_card_payment_points, &Shop::card_payment_earns_points,
     &Shop::set_card_payment_earns_points},
    {&Window::m_order_notices, &Shop::order_notices_on, &Shop::set_order_notices},
    {&Window::m_offline_qr_payment, &Shop::offline_qr_payment_on, &Shop::set_offline_qr_payment},
};

SettingsWindow::SettingsWindow(Services& services, CategoryNames categories, TillWindow* till,
                               QWidget* parent)
    : QDialog(parent), m_services(services), m_categories(std::move(categories)), m_till(till) {
  setObjectName("SettingsWindow");
  setFixedSize(632, 420);
  setStyleSheet(kSettingsStyle);
  // create_controls must run first: load_settings fills the controls it makes. The categories are
  // read through read_once_shown, only after the window shows.
  create_controls();
  load_settings();
  read_once_shown(*this, [this] { load_goods_categories(); });
}

SettingsWindow::~SettingsWindow() {
  // Closing the settings gives the keyboard back to the barcode box of the till that opened them,
  // when there is one.
  if (m_till) m_till->focus_barcode_box();
}

void SettingsWindow::create_controls() {
  m_frame = new QFrame(this);
  m_frame->setObjectName("窗口EX1");
  // The frame fills the dialog and takes the background and border of the 窗口EX1 rule in the style
  // sheet.
  m_frame->setGeometry(rect());
  m_title = make_till_label("标题", {}, m_frame, {16, 6, 600, 28});
  m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  const char* const page_buttons[][2] = {{"按钮EX1", "店铺设置"},
                                         {"按钮EX2", "小票设置"},
                                         {"按钮EX3", "跨境设置"},
                                         {"按钮EX4", "支付设置"},
                                         {"按钮EX5", "全局设置"}};
  // Five page buttons, 98 px apart from x 16; button i shows page i + 1, since show_settings_page
  // counts from 1. All pages share one place, and only one is visible at a time.
  for (int i = 0; i < 5; ++i) {
    QPushButton* page_button =
        make_till_button(QString::fromUtf8(page_buttons[i][0]),
                         QString::fromUtf8(page_buttons[i][1]), this, {16 + i * 98, 40, 92, 34});
    connect(page_button, &QPushButton::clicked, this, [this, i] { show_settings_page(i + 1); });
    auto* page = new QFrame(this);
    page->setObjectName(QStringLiteral("分组框EX%1").arg(i + 1));
    page->setProperty("page", true);
    page->setGeometry(16, 84, 600, 312);
    // m_pages keeps the button order, so m_pages[0] is page 1.
    m_pages.push_back(page);
  }
  connect(make_till_button("超级按钮EX1", "保存", this, {516, 40, 100, 34}), &QPushButton::clicked,
          this, &SettingsWindow::save_settings);

  // The builders need their page frames, so they run after the loop that makes them.
  create_shop_page(m_pages[0]);
  create_ticket_page(m_pages[1]);
  create_crossborder_page(m_pages[2]);
  create_payment_page(m_pages[3]);
  create_global_page(m_pages[4]);

  // Beside the window, out of sight: the database mode (switched in the
  // login window), the order-synchronisation account, which the window
  // keeps as stored (m_sync; the boxes only show it), and the backup.
  make_caption("使用本地数据库存储：", this, {660, 40, 170, kRowHeight});
  m_local_database = make_check("选择框EX6", this, {832, 40, 30, kRowHeight});
  // Disabled: it only shows the stored mode, and save_settings never writes it.
  m_local_database->setEnabled(false);
  make_caption("同步帐号：", this, {660, 80, 170, kRowHeight});
  m_sync_account = make_till_box("同步帐号", this, {832, 80, 160, kRowHeight});
  make_caption("同步密码：", this, {660, 120, 170, kRowHeight});
  // A password is never shown as it stands.
  m_sync_password = make_till_box("同步密码", this, {832, 120, 160, kRowHeight});
  m_sync_password->setEchoMode(QLineEdit::Password);
  make_till_button("超级按钮EX2", "一键备份数据库", this, {660, 160, 160, 40});
}

void SettingsWindow::create_shop_page(QWidget* p) {
  make_caption("商店名称：", p, {0, row_y(0), 110, kRowHeight});
  m_shop_name = make_till_box("编辑框EX1", p, {114, row_y(0), 220, kRowHeight});
  make_note("* 小票打印显示顶部，请输入7个汉字！", p, {342, row_y(0), 250, kRowHeight});
  make_caption("客服电话：", p, {0, row_y(1), 110, kRowHeight});
  m_service_phone = make_till_box("编辑框EX5", p, {114, row_y(1), 220, kRowHeight});
  make_note("* 小票打印显示底部！", p, {342, row_y(1), 250, kRowHeight});
  make_caption("加盟热线：", p, {0, row_y(2), 110, kRowHeight});
  m_hotline = make_till_box("编辑框EX10", p, {114, row_y(2), 220, kRowHeight});

  make_caption("会员积分设定：", p, {0, row_y(3), 110, kRowHeight});
  m_points_amount = make_till_box("编辑框EX6", p, {114, row_y(3), 70, kRowHeight});
  make_till_label({}, "元 ×", p, {190, row_y(3), 40, kRowHeight});
  m_points_ratio = make_till_box("编辑框EX8", p, {230, row_y(3), 60, kRowHeight});
  // 0.1 shows only until load_settings puts the stored ratio in.
  m_points_ratio->setText("0.1");
  make_till_label({}, "比例", p, {294, row_y(3), 36, kRowHeight});
  make_till_label({}, " ＝ ", p, {330, row_y(3), 30, kRowHeight});
  m_points_example = make_till_box("编辑框EX7", p, {360, row_y(3), 70, kRowHeight});
  make_till_label({}, "实获积分", p, {436, row_y(3), 80, kRowHeight});
  // Both factors feed update_points_example, so the example follows any edit of either.
  for (TextBox* b : {m_points_amount, m_points_ratio})
    connect(b, &TextBox::changed, this, [this] { update_points_example(); });

  make_caption("店铺地址：", p, {0, row_y(4), 110, kRowHeight});
  m_shop_address = make_till_box("编辑框EX12", p, {114, row_y(4), 470, kRowHeight});
  make_caption("会员卡前缀：", p, {0, row_y(5), 110, kRowHeight});
  m_card_prefix = make_till_box("编辑框EX9", p, {114, row_y(5), 220, kRowHeight});
  make_note("* 生成会员卡号的前缀", p, {342, row_y(5), 250, kRowHeight});
  make_caption("库存低于等于：", p, {0, row_y(6), 110, kRowHeight});
  m_stock_alarm_level = make_till_box("编辑框EX11", p, {114, row_y(6), 80, kRowHeight});
  make_caption("自提示：", p, {200, row_y(6), 70, kRowHeight});
  m_stock_alarm = make_check("选择框EX2", p, {274, row_y(6), 30, kRowHeight});
}

void SettingsWindow::create_ticket_page(QWidget* p) {
  make_caption("自定义内容1：", p, {0, row_y(0), 110, kRowHeight});
  m_custom_content1 = make_till_box("编辑框EX2", p, {114, row_y(0), 300, kRowHeight});
  make_caption("自定义内容2：", p, {0, row_y(1), 110, kRowHeight});
  m_custom_content2 = make_till_box("编辑框EX3", p, {114, row_y(1), 300, kRowHeight});
  make_caption("自定义内容3：", p, {0, row_y(2), 110, kRowHeight});
  m_custom_content3 = make_till_box("编辑框EX4", p, {114, row_y(2), 300, kRowHeight});
  // The note sits 32 px under the third line, which is why the printer rows below are moved down
  // by 20 px.
  make_note("* 限制每行12个字，多出的字请在下方输入框输入！", p, {114, row_y(2) + 32, 300, 20});
  make_caption("小票打印机：", p, {0, row_y(3) + 20, 110, kRowHeight});
  m_ticket_printer = make_choice_box("组合框EX1", p, {114, row_y(3) + 20, 300, kRowHeight});
  make_caption("标签打印机：", p, {0, row_y(4) + 20, 110, kRowHeight});
  m_label_printer = make_choice_box("组合框EX2", p, {114, row_y(4) + 20, 300, kRowHeight});

  // The preview of the shop QR picture, which load_settings always reads from 1.jpg.
  m_shop_qr_picture = make_picture("图片框EX1", p, {450, 8, 130, 130});
  make_note("二维码请放到程序根目录下，文件名请更名为括号内的格式【1.jpg】图片为jpg格式！", p,
            {430, 142, 165, 96});
  connect(make_till_button("按钮EX6", "打开存放目录", p, {440, 250, 150, 36}),
          &QPushButton::clicked, this, &SettingsWindow::open_run_directory);
}

void SettingsWindow::create_crossborder_page(QWidget* p) {
  make_caption("跨境支付宝支付地址：", p, {0, row_y(0), 170, kRowHeight});
  m_alipay_page = make_till_box("支付宝支付地址", p, {174, row_y(0), 410, kRowHeight});
  make_caption("本地支付宝支付地址：", p, {0, row_y(1), 170, kRowHeight});
  m_second_alipay_page = make_till_box("支付宝支付地址1", p, {174, row_y(1), 330, kRowHeight});
  QLabel* alipay_link = make_link("标签EX26", "申请使用", p, {512, row_y(1), 80, kRowHeight});
  make_caption("跨境微信支付地址：", p, {0, row_y(2), 170, kRowHeight});
  m_wechat_page = make_till_box("微信支付地址", p, {174, row_y(2), 410, kRowHeight});
  make_caption("本地微信支付地址：", p, {0, row_y(3), 170, kRowHeight});
  // Not offered yet: neither shown from nor saved to the settings.
  TextBox* wechat_local = make_till_box("微信支付地址1", p, {174, row_y(3), 330, kRowHeight});
  wechat_local->setText("正在测试，暂不开放！");
  wechat_local->setReadOnly(true);
  QLabel* wechat_link = make_link("标签EX27", "申请使用", p, {512, row_y(3), 80, kRowHeight});
  // Both apply links close this window and open the about window.
  for (QLabel* link : {alipay_link, wechat_link})
    connect(link, &QLabel::linkActivated, this, [this] { open_about_window(); });
}

void SettingsWindow::create_payment_page(QWidget* p) {
  QPushButton* alipay = make_till_button(
      "超级按钮EX3", "  支付宝付款\n\n  二维码选择\n\n不支持PNG格式", p, {20, 30, 130, 150});
  m_alipay_picture = make_picture("图片框EX2", p, {158, 30, 130, 150});
  QPushButton* wechat = make_till_button(
      "超级按钮EX4", "   微信付款\n\n  二维码选择\n\n不支持PNG格式", p, {310, 30, 130, 150});
  m_wechat_picture = make_picture("图片框EX3", p, {448, 30, 130, 150});
  // Beyond the page's right edge, they show the chosen files, which the
  // window keeps (m_chosen_alipay_file, m_chosen_wechat_file).
  m_alipay_file = make_till_box("编辑框1", p, {700, 30, 300, kRowHeight});
  m_wechat_file = make_till_box("编辑框2", p, {700, 70, 300, kRowHeight});
  // Each button chooses the file for its own provider through choose_qr_picture.
  connect(alipay, &QPushButton::clicked, this, [this] { choose_qr_picture(QrPicture::Alipay); });
  connect(wechat, &QPushButton::clicked, this, [this] { choose_qr_picture(QrPicture::Wechat); });
}

void SettingsWindow::create_global_page(QWidget* p) {
  const struct {
    const char* caption;
    const char* box;
    // Points at the window field so the loop can store each new check box in it.
    QCheckBox** member;
  } checks[] = {{"会员余额扣款加积分：", "选择框EX4", &m_card_payment_points},
                {"启用启动动画：", "选择框EX1", &m_start_animation},
                {"跨境本地付款：", "选择框EX7", &m_offline_qr_payment},
                {"全局小票打印：", "选择框EX3", &m_ticket_printing},
                {"是否启用订单提醒：", "选择框EX5", &m_order_notices},
                {"是否启用客户显器：", "选择框EX8", &m_customer_display}};
  // Two columns: even i at x 0, odd i at x 300, one row per pair; i = 5, the customer display box,
  // lands at x 300 in row 2.
  for (int i = 0; i < 6; ++i) {
    const int x = i % 2 == 0 ? 0 : 300;
    const int y = row_y(i / 2);
    make_caption(checks[i].caption, p, {x, y, 170, kRowHeight});
    *checks[i].member = make_check(checks[i].box, p, {x + 176, y, 30, kRowHeight});
  }
  // The port sits in the right column of row 3, under the customer display check box.
  make_caption("端口号：", p, {300, row_y(3), 170, kRowHeight});
  m_display_port = make_till_box("com端口号", p, {476, row_y(3), 60, kRowHeight});
  make_note("请输入端口整数，如：1", p, {300, row_y(3) + 32, 280, 20});
  make_caption("是否启用分类身份证：", p, {0, row_y(5), 170, kRowHeight});
  m_customs_id = make_check("选择框EX9", p, {176, row_y(5), 30, kRowHeight});
  // Filled by load_goods_categories; until then it shows only the stored text.
  m_customs_category = make_choice_box("组合框EX3", p, {210, row_y(5), 200, kRowHeight});
  make_note("选择一个分类或者留空", p, {418, row_y(5), 170, kRowHeight});
}

void SettingsWindow::show_picture(QLabel* preview, const std::string& file) {
  QPixmap picture;
  // Files are relative to the run directory; an empty name loads nothing and leaves the preview
  // empty.
  if (!file.empty())
    if (auto bytes = read_file_bytes(m_services.session.run_dir / file))
      picture.loadFromData(QByteArray::fromStdString(*bytes));
  // A missing or unreadable picture leaves the preview empty.
  preview->setPixmap(picture.isNull() ? picture
                                      : picture.scaled(preview->size(), Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
}

void SettingsWindow::load_settings() {
  // Without this, all five page frames, which share one place, would show at once.
  show_settings_page(1);
  // One snapshot of the settings serves the whole load.
  const ShopSettings s = m_services.settings();
  set_shop_title(*this, s, "系统设置");
  // The window title, read back after set_shop_title, is copied to the frame and the title label.
  m_frame->setWindowTitle(windowTitle());
  m_title->setText(windowTitle());

  for (const TextSetting& t : kShopTexts)
    (this->*t.box)->set_text(setting_text(s, t.custom_line, t.read));
  // The shop QR preview always comes from the fixed file 1.jpg in the run directory, as the note
  // on the ticket page asks.
  show_picture(m_shop_qr_picture, "1.jpg");
  for (const FlagSetting& f : kFlags) (this->*f.box)->setChecked((s.*f.on)());
  // Checked for local storage, the reverse of remote_mode.
  m_local_database->setChecked(!s.remote_mode());
  m_customer_display->setChecked(s.customer_display_on());
  m_customs_id->setChecked(s.customs_id_on());
  show_choice(m_customs_category, s.customs_category());
  m_display_port->set_text(s.customer_display_port());

  // The chosen files are kept apart from the boxes; saving writes these members, not the box
  // texts.
  m_chosen_wechat_file = s.wechat_picture();
  m_wechat_file->set_text(m_chosen_wechat_file);
  show_picture(m_wechat_picture, m_chosen_wechat_file);
  m_chosen_alipay_file = s.alipay_picture();
  m_alipay_file->set_text(m_chosen_alipay_file);
  show_picture(m_alipay_picture, m_chosen_alipay_file);

  // Saving writes m_sync, so text typed into the two sync boxes is never stored.
  m_sync = {s.sync_account(), s.sync_password()};
  m_sync_account->set_text(m_sync.account);
  m_sync_password->set_text(m_sync.password);
  for (const TextSetting& t : kPaymentPages)
    (this->*t.box)->set_text(setting_text(s, t.custom_line, t.read));

  // Both lists get the installed printers; show_choice then selects each stored name, or shows it
  // as text when it is not installed.
  const std::vector<std::string> printers = m_services.printer.printer_names();
  for (QComboBox* list : {m_ticket_printer, m_label_printer})
    for (const std::string& name : printers) list->addItem(qs(name));
  show_choice(m_ticket_printer, s.ticket_printer());
  show_choice(m_label_printer, s.label_printer());
}

void SettingsWindow::load_goods_categories() {
  // Without the categories the box shows the stored category as text; a
  // read that failed is told, so that an empty list is not taken for a shop
  // without categories.
  if (!m_categories) return;
  // The whole table: read apart, on a connection of its own.
  ReadConnections own(m_services.databases);
  const auto categories =
      read_apart(m_services, own, [&own, read = m_categories] { return read(own.store()); });
  if (categories) {
    // Clearing first keeps a repeated read from listing names twice.
    m_customs_category->clear();
    for (const std::string& name : *categories) m_customs_category->addItem(qs(name));
  } else {
    tell_look_up_failure(m_services.messages, "商品分类", own.store());
  }
  // Clearing and refilling change the box's text, so the stored category is read afresh and shown
  // again, whether or not the read worked.
  show_choice(m_customs_category, m_services.settings().customs_category());
}

void SettingsWindow::show_settings_page(int n) {
  // n counts from 1; a number outside 1 to 5 hides every page.
  for (std::size_t i = 0; i < m_pages.size(); ++i)
    m_pages[i]->setVisible(static_cast<int>(i) + 1 == n);
}

void SettingsWindow::update_points_example() {
  // Example: amount 25 and ratio 0.1 give 2.5, which round_half_away turns into 3.
  const double points =
      text_to_number(m_points_amount->text_utf8()) * text_to_number(m_points_ratio->text_utf8());
  m_points_example->set_text(number_text(round_half_away(points)));
}

void SettingsWindow::choose_qr_picture(QrPicture which) {
  const bool alipay = which == QrPicture::Alipay;
  const std::string file = m_services.files.open_file_name(
      this, alipay ? "选择支付宝收款二维码" : "选择微信收款二维码", kQrFilter);
  // An empty name leaves the earlier choice, its box and its preview untouched.
  if (file.empty()) return;
  (alipay ? m_chosen_alipay_file : m_chosen_wechat_file) = file;
  (alipay ? m_alipay_file : m_wechat_file)->set_text(file);
  // The member, the visible box and the preview change together, so saving writes what the preview
  // shows.
  show_picture(alipay ? m_alipay_picture : m_wechat_picture, file);
}

void SettingsWindow::open_run_directory() {
  m_services.processes.open_document(m_services.session.run_dir.string());
}

void SettingsWindow::save_settings() {
  // A save entered again while one is still running returns at once.
  const ReentryGuard hold(m_saving);
  if (!hold) return;
  // all_written is asked of the same ShopSettings that every write below went through.
  const ShopSettings s = m_services.settings();
  for (const TextSetting& t : kShopTexts)
    write_setting_text(s, t.custom_line, t.write, (this->*t.box)->text_utf8());
  for (const TextSetting& t : kPaymentPages)
    write_setting_text(s, t.custom_line, t.write, (this->*t.box)->text_utf8());
  // Flags are written as the on or off text that flag_text gives.
  for (const FlagSetting& f : kFlags) (s.*f.write)(flag_text(this->*f.box));
  // A pole display switched off keeps no port.
  const bool display = m_customer_display->isChecked();
  s.set_customer_display(flag_text(m_customer_display));
  s.set_customer_display_port(display ? m_display_port->text_utf8() : "0");
  s.set_alipay_picture(m_chosen_alipay_file);
  s.set_wechat_picture(m_chosen_wechat_file);
  s.set_sync_account(m_sync.account);
  s.set_sync_password(m_sync.password);
  // currentText is the listed or the typed name, so a printer not installed now, shown by
  // show_choice, is saved back as it was.
  s.set_ticket_printer(m_ticket_printer->currentText().toStdString());
  s.set_label_printer(m_label_printer->currentText().toStdString());
  s.set_customs_id(flag_text(m_customs_id));
  s.set_customs_category(m_customs_category->currentText().toStdString());
  if (!s.all_written()) {
    // The window keeps every value, so a second press tries again.
    m_services.messages.tell(
        "设置没有全部保存：viru.ini 无法写入，或有的文字无法保存（如表情符号）。请检查后再保存！",
        kNoticeTitle, Icon::Warning);
    return;
  }
  // The toast and the close come only after every value was written.
  m_services.toast.show("保存成功！");
  accept();
  // After the dialog is accepted, the till, when there is one, shows the shop details again.
  if (m_till) m_till->show_shop_details();
}

void SettingsWindow::open_about_window() {
  // The settings close unsaved before the about window opens with the till as its opener.
  reject();
  m_services.windows.open(window_names::kAboutWindow, m_till.data());
}

void register_settings_window(WindowRegistry& windows, Services& services,
                              CategoryNames categories) {
  windows.add(std::string(window_names::kSettingsWindow),
              [&services, categories](QWidget* from) -> QDialog* {
                // Each open builds a new window. An opener that is no TillWindow gives a null
                // till, so the steps that touch the till are skipped.
                return new SettingsWindow(services, categories, dynamic_cast<TillWindow*>(from));
              });
  windows.add_menu_entries(
      {{{"系统设置", 1, 10}, "设置", opens(window_names::kSettingsWindow), true}});
}

}  // namespace kasvel
