#pragma once
// The till: the window a cashier works in after login. It shows the sale in
// progress (the cart list, the order number, the totals, the member of the
// sale); the other checkout windows read the sale through its values and
// change it through its functions.

#include "cart.h"
#include "customs_data.h"
#include "item_entry.h"
#include "print_jobs.h"
#include "serial_port.h"
#include "services.h"
#include "ticket_layout.h"
#include "till_member.h"
#include "till_window.h"

#include <QByteArray>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kasvel {

class LoginWindow;
class TextBox;

// The member of the sale as the till shows it.
struct MemberOfSale {
  std::string card;                        // "编辑框3"; "" for none
  std::string id;                          // xzhyid6, kept out of sight in "会员ID"
  std::string name = "姓名";               // "透明标签5"
  std::string member_class = "普通客户";   // "透明标签7"
  std::string balance = "0";               // "透明标签8"
  std::string points = "0";                // "透明标签10"
  std::string discount = "1";              // the class's discount factor
  // A member counts as loaded while the class does not read "普通客户".
  bool loaded() const;
};

// The member as tickets print it.
TicketMember ticket_member(const MemberOfSale& member);

class CashierWindow : public TillWindow, public TillMember {
  Q_OBJECT

 public:
  // `login` is the hidden login window the till copies its announcement and
  // connection state from, and ends with; none when the till runs alone.
  explicit CashierWindow(Services& services, LoginWindow* login = nullptr,
                         QWidget* parent = nullptr);
  ~CashierWindow() override;

  Services& services() const { return m_services; }

  // Creation steps that run once the controls exist.
  void init_cashier_window();
  // Places the areas for the window's present size.
  void layout_cashier_window();
  void update_cashier_clock();
  // The close button: asks about an unpaid cart first.
  void close_cashier_window();
  // Removes the keyboard hook, destroys this window and the login window,
  // which ends the program. Runs once, however it is reached.
  void exit_program();

  // Cart.
  void recalculate_cart();
  void count_cart_items();
  void sum_cart_total();
  void sum_cart_points();
  void delete_cart_line();
  void start_new_sale();
  void show_total_on_display();

  // Item entry.
  void add_goods_to_cart();
  void merge_cart_lines();
  void choose_entry_mode();
  void recall_last_entry(int key);
  // What the next line needs to be priced: member, return mode, ratio.
  EntryContext entry_context() const;
  bool return_mode() const;
  // Closing steps of the two choice windows: entry mode back to barcode,
  // focus (and, after the barcode choice, an empty box), merge, recalculate.
  void after_choice_window(bool empty_barcode_box);

  // Member of the sale.
  void show_member_on_cashier();
  void load_member_discount();
  void reset_member_of_sale();
  MemberOfSale member_of_sale() const;
  bool member_loaded() const { return member_of_sale().loaded(); }
  // Shows the member's points as stored after a sale.
  void show_member_points(const std::string& points);
  // TillMember: what the member windows hand over.
  std::string member_card() const override;
  std::string member_id() const override;
  void hand_over_member(const std::string& card, const std::string& member_id) override;

  // The cart's lines as texts, and writing them back. The list shows these
  // lines; a write redraws only the cells whose text changed.
  const std::vector<CartRow>& cart_rows() const { return m_lines; }
  void set_cart_row(int index, const CartRow& row);
  void set_cart_rows(const std::vector<CartRow>& rows);
  int add_cart_row(const CartRow& row);
  int cart_line_count() const { return static_cast<int>(m_lines.size()); }
  // Scrolls the cart so that the line is in view.
  void show_cart_line(int index);

  // Values that follow from the last count and sum ("" for an empty cart).
  const std::string& total_due() const { return m_total_due; }
  const std::string& cart_item_count() const { return m_cart_item_count; }
  // The texts the till shows for them: "共计 N 件商品" and "￥…".
  std::string item_count_text() const;
  std::string total_text() const;
  // The sale's points as last summed ("" for an empty cart).
  std::string points_earned() const;
  // The sum over the lines of "原价" × "数量" ("" for an empty cart).
  std::string original_total() const;
  // The code of the last entry ("条码上一次扫码记录").
  std::string last_entry() const;
  std::string order_number() const;
  // The BMP bytes of the order number's QR picture and of the shop picture.
  const QByteArray& order_qr_picture() const;
  const QByteArray& shop_qr_picture() const { return m_shop_qr; }
  // Reloads the shop picture from 1.jpg (after the settings are saved).
  void load_shop_picture();

  // Menus by their name ("会员管理", …), for the labels that raise them.
  QMenu* menu(const QString& name) const;
  // Opens a window of another module by class name; `admin` entries go
  // through the administrator gate first. False when nothing opened.
  bool open_window(std::string_view name, bool admin = false);
  // The about window, from the menu and the logo; the barcode box has the
  // focus again once it is closed.
  void open_about_window();

  bool exiting() const { return m_exiting; }

  // The buyer's customs texts of the sale in progress: filled by the customs
  // window, written into the sales rows of the customs category.
  CustomsData& customs() { return m_customs; }

  // The no-code sale's amount box ("编辑框2" of the item-entry area) and
  // its remark, kept out of sight in "无码备注".
  TextBox& no_code_amount_box() const { return *m_no_code_amount; }
  TextBox& no_code_remark_box() const { return *m_no_code_remark; }
  void focus_barcode_box();

  // While offline the controls a cashier sells with are locked.
  void set_cashier_controls_enabled(bool enabled) override;

  // Held orders: F6 and the menu item "商品挂单" hold the cart (nothing for
  // an empty one); the side-bar button "图形按钮9" shows the panel of held
  // orders, and a double click on one takes it back into the cart.
  void hold_cart();
  // Writes the cart into guadan and starts a new sale; false (with a
  // message, the cart kept) when the rows could not all be written.
  bool save_held_order();
  void toggle_held_orders();
  void list_held_orders();
  void restore_held_order();

  // The line edit window for the selected cart line (the cart's double
  // click), and the uniform discount window (F8); both modal.
  void open_line_edit();
  void open_uniform_discount();

  // The delivery slip of the cart on the ticket printer, after a Yes/No
  // question: paid online, or cash on delivery.
  void print_delivery_slip(bool online_paid);

  // Hot keys: every key press of the program, with the modifier pressed last
  // and the key's virtual-key code.
  void dispatch_hotkey(int modifier, int key);
  // F12: the payment window straight away (no customs data step).
  void settle_by_key();
  // F10: the till as a picture in pmkz.jpg.
  void take_screenshot();

  // Hands the sale to payment (the total label and the settle area):
  // through the customs data window first when the cart holds customs goods.
  void settle_sale();

  // The window's ticket-printer unit ("打印机1") and customer-display port
  // ("端口1").
  PrintUnit& print_unit() { return m_printer; }
  SerialPort& display_port() { return m_port; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void create_side_bar();
  void create_menu_bar();
  void create_cart();
  void create_item_entry_area();
  void create_member_area();
  void create_settle_area();
  void create_panels();
  void create_hidden_values();
  void create_menus();
  void connect_controls();
  void start_side_programs();
  void remove_keyboard_hook();
  void install_hotkeys();
  bool sale_keys_allowed() const;
  void no_code_sale();
  void connect_held_orders();
  // The order number's QR picture for the number now shown.
  // The order number changed: its QR picture is drawn when it is first
  // needed, and shown once the window thread is free again (a new sale
  // follows every commit and must not keep the cashier waiting).
  void renew_order_picture();
  void show_order_picture();
  // Writes the texts of `row` into the list's line `index` where they differ.
  void show_cart_cells(int index, const CartRow& row);
  // Sets a label's text unless it already reads so (no repaint for nothing).
  static void set_label_text(QLabel* label, const QString& text);
  void show_customer_display(const std::string& text);

  QLabel* m_side_bar = nullptr;
  QLabel* m_menu_bar = nullptr;
  QLabel* m_logo = nullptr;
  QTreeWidget* m_cart = nullptr;
  QLabel* m_item_entry_area = nullptr;
  QLabel* m_member_area = nullptr;
  QLabel* m_settle_area = nullptr;
  QGroupBox* m_held_orders = nullptr;
  QGroupBox* m_cross_border = nullptr;
  QComboBox* m_entry_mode = nullptr;
  TextBox* m_barcode = nullptr;
  TextBox* m_card = nullptr;
  TextBox* m_points_earned = nullptr;
  QLabel* m_announcement = nullptr;
  QLabel* m_order_caption = nullptr;
  QLabel* m_order_number = nullptr;
  QLabel* m_item_count = nullptr;
  QLabel* m_total = nullptr;
  QLabel* m_clock_label = nullptr;
  QLabel* m_shop_label = nullptr;
  QLabel* m_connection = nullptr;
  QLabel* m_cashier_label = nullptr;
  QLabel* m_role_label = nullptr;
  QLabel* m_version = nullptr;
  QLabel* m_shop_picture = nullptr;
  QLabel* m_order_picture = nullptr;
  QPushButton* m_delete_line = nullptr;
  QPushButton* m_close = nullptr;
  QPushButton* m_minimise = nullptr;
  QTimer* m_clock = nullptr;
  TextBox* m_member_id = nullptr;
  TextBox* m_last_entry = nullptr;
  TextBox* m_no_code_amount = nullptr;
  TextBox* m_no_code_remark = nullptr;
  QLabel* m_member_name = nullptr;
  QLabel* m_member_class = nullptr;
  QLabel* m_member_balance = nullptr;
  QLabel* m_member_points = nullptr;
  QPushButton* m_return_mode = nullptr;
  std::vector<QMenu*> m_menus;
  std::vector<CartRow> m_lines;  // what the cart list shows
  std::string m_total_due;
  std::string m_cart_item_count;
  std::string m_member_discount = "1";
  CustomsData m_customs;
  mutable QByteArray m_order_qr;
  mutable std::string m_order_qr_number;  // the order number m_order_qr shows
  bool m_order_picture_due = false;
  QByteArray m_shop_qr;
  bool m_exiting = false;
  bool m_holding = false;
  // A hold whose outcome nobody could learn: pressed again for the same
  // cart, it is sent again with its time, so that it is stored once.
  struct UnsettledHold {
    std::string number;
    std::string time;
    std::vector<CartRow> lines;
  };
  std::optional<UnsettledHold> m_unsettled_hold;
  Services& m_services;
  LoginWindow* m_login;
  PrintUnit m_printer;
  QtSerialPort m_port;
};

}  // namespace kasvel
