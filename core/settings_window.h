#pragma once
// The shop's settings on five pages: the shop (name, phones, the points
// rule, card prefix, stock alarm), the tickets (footer texts, ticket and
// label printers, the shop's QR picture), cross-border payment pages, the
// payment QR pictures, and the till's switches (ticket printing and the
// cash drawer, the pole display and its port, order reminders, customs
// data). Every value is read from viru.ini when the window opens and all are
// written back by "保存"; the till then shows the new shop details.

#include "database.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;

namespace kasvel {

struct Services;
class TextBox;
class TillWindow;
class WindowRegistry;

// The names of the goods categories in the order they were added; nothing
// when they cannot be read. The goods module answers it: the start-up
// services know no subsystem.
using CategoryNames = std::function<std::optional<std::vector<std::string>>(const DbHandle&)>;

class SettingsWindow : public QDialog {
  Q_OBJECT

 public:
  enum class QrPicture { Alipay, Wechat };

  // `till` is the till the window was opened from (nullptr: none); it shows
  // the saved shop details and gets the keyboard back when the window goes.
  SettingsWindow(Services& services, CategoryNames categories, TillWindow* till,
                 QWidget* parent = nullptr);
  ~SettingsWindow() override;

  void load_settings();
  // Shows page `n` (1 to 5, as the page buttons) and hides the others.
  void show_settings_page(int n);
  // "编辑框EX7" = amount × ratio, rounded to a whole number.
  void update_points_example();
  // The payment QR picture from a file the user picks; a cancelled dialog
  // keeps the picture chosen before.
  void choose_qr_picture(QrPicture which);
  void open_run_directory();
  void save_settings();
  // The "申请使用" links: the window goes without saving and the about
  // window opens.
  void open_about_window();

 private:
  void create_controls();
  void create_shop_page(QWidget* page);
  void create_ticket_page(QWidget* page);
  void create_crossborder_page(QWidget* page);
  void create_payment_page(QWidget* page);
  void create_global_page(QWidget* page);
  // The goods categories offered in "组合框EX3", read once the window is
  // shown; the box then shows the stored category again.
  void load_goods_categories();
  void show_picture(QLabel* preview, const std::string& file);
  // What each setting shows in: its box and how it is read and written.
  struct TextSetting;
  struct FlagSetting;
  static const TextSetting kShopTexts[];
  static const TextSetting kPaymentPages[];
  static const FlagSetting kFlags[];

  Services& m_services;
  CategoryNames m_categories;
  QPointer<TillWindow> m_till;
  std::vector<QWidget*> m_pages;
  QComboBox* m_ticket_printer = nullptr;
  QComboBox* m_label_printer = nullptr;
  QComboBox* m_customs_category = nullptr;
  QFrame* m_frame = nullptr;                   // "窗口EX1"
  QLabel* m_title = nullptr;                   // "标题"
  TextBox* m_shop_name = nullptr;              // "编辑框EX1"
  TextBox* m_custom_content1 = nullptr;        // "编辑框EX2"
  TextBox* m_custom_content2 = nullptr;        // "编辑框EX3"
  TextBox* m_custom_content3 = nullptr;        // "编辑框EX4"
  TextBox* m_service_phone = nullptr;          // "编辑框EX5"
  TextBox* m_points_amount = nullptr;          // "编辑框EX6"
  TextBox* m_points_example = nullptr;         // "编辑框EX7"
  TextBox* m_points_ratio = nullptr;           // "编辑框EX8"
  TextBox* m_card_prefix = nullptr;            // "编辑框EX9"
  TextBox* m_hotline = nullptr;                // "编辑框EX10"
  TextBox* m_stock_alarm_level = nullptr;      // "编辑框EX11"
  TextBox* m_shop_address = nullptr;           // "编辑框EX12"
  TextBox* m_alipay_page = nullptr;            // "支付宝支付地址"
  TextBox* m_second_alipay_page = nullptr;     // "支付宝支付地址1"
  TextBox* m_wechat_page = nullptr;            // "微信支付地址"
  TextBox* m_alipay_file = nullptr;            // "编辑框1"
  TextBox* m_wechat_file = nullptr;            // "编辑框2"
  TextBox* m_sync_account = nullptr;           // "同步帐号"
  TextBox* m_sync_password = nullptr;          // "同步密码"
  TextBox* m_display_port = nullptr;           // "com端口号"
  QCheckBox* m_start_animation = nullptr;      // "选择框EX1"
  QCheckBox* m_stock_alarm = nullptr;          // "选择框EX2"
  QCheckBox* m_ticket_printing = nullptr;      // "选择框EX3"
  QCheckBox* m_card_payment_points = nullptr;  // "选择框EX4"
  QCheckBox* m_order_notices = nullptr;        // "选择框EX5"
  QCheckBox* m_local_database = nullptr;       // "选择框EX6"
  QCheckBox* m_offline_qr_payment = nullptr;   // "选择框EX7"
  QCheckBox* m_customer_display = nullptr;     // "选择框EX8"
  QCheckBox* m_customs_id = nullptr;           // "选择框EX9"
  QLabel* m_shop_qr_picture = nullptr;         // "图片框EX1"
  QLabel* m_alipay_picture = nullptr;          // "图片框EX2"
  QLabel* m_wechat_picture = nullptr;          // "图片框EX3"
  // The payment code pictures as stored or chosen since: "编辑框1" and
  // "编辑框2" only show them.
  std::string m_chosen_alipay_file;
  std::string m_chosen_wechat_file;
  // The order-synchronisation account as stored, saved again as it was:
  // "同步帐号" and "同步密码" only show it.
  struct SyncAccount {
    std::string account;
    std::string password;
  } m_sync;
  bool m_saving = false;
};

// Adds SettingsWindow; the window it is opened from is its till, when that
// is one.
void register_settings_window(WindowRegistry& windows, Services& services,
                              CategoryNames categories);

}  // namespace kasvel
