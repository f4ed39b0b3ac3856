#pragma once
// The till: the window a cashier works in after login. It owns the sale in
// progress (a Sale) and shows it: the cart list, the order number, the
// totals, the member of the sale. Other windows know it only as a TillSale
// (the checkout windows), a TillMember (the member windows) or a TillWindow
// (the login); everything else here is the till's own.

#include "held_orders.h"
#include "menu_entry.h"
#include "print_jobs.h"
#include "serial_port.h"
#include "services.h"
#include "till_member.h"
#include "till_panel.h"
#include "till_sale.h"
#include "till_window.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QTreeView;
class QTreeWidget;

namespace kasvel {

class CartModel;
class TextBox;
class WindowRegistry;
struct MemberClassLookup;

namespace test {
struct TillProbe;
}

class CashierWindow : public TillWindow,
                      public TillMember,
                      public TillSale,
                      private SaleObserver {
  Q_OBJECT

 public:
  // `end_program` ends the program when the till goes (the login window
  // owns the program's life); none when the till runs alone.
  explicit CashierWindow(Services& services, std::function<void()> end_program = {},
                         QWidget* parent = nullptr);
  ~CashierWindow() override;

  // TillSale: what the other checkout windows work on.
  Sale& sale() override { return m_sale; }
  const Sale& sale() const override { return m_sale; }
  Services& services() const override { return m_services; }
  QWidget& till_widget() override { return *this; }
  EntryContext entry_context() const override;
  int enter_line(const CartLine& line) override;
  void recalculate_cart() override;
  void after_choice_window(bool empty_barcode_box, int entered_line) override;
  void start_new_sale() override;
  void reset_member_of_sale() override;
  void show_member_on_cashier() override;
  void focus_barcode_box() override;
  void focus_no_code_amount() override;
  PrintUnit& print_unit() override { return m_printer; }
  SerialPort& display_port() override { return m_port; }
  const QByteArray& shop_qr_picture() const override { return m_shop_qr; }
  const QByteArray& order_qr_picture() const override;

  // TillMember: what the member windows hand over.
  std::string member_card() const override;
  std::string member_id() const override;
  void hand_over_member(const std::string& card, const std::string& member_id) override;

  // TillWindow: while offline the controls a cashier sells with are locked;
  // saved settings show at once.
  void set_cashier_controls_enabled(bool enabled) override;
  void show_shop_details() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // While the offline lock is on the till holds the keyboard itself: the
  // keys come here.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Tests run the steps that the till's controls, menus and keys run.
  friend struct test::TillProbe;
  // Registers the till's own menu entries with their steps
  // (till_menu_entries).
  friend void register_till_menu_entries(WindowRegistry& windows);

  // ----- creation -----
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
  void connect_held_orders();
  // Creation steps that run once the controls exist.
  void init_cashier_window();
  void start_side_programs();
  void install_hotkeys();
  // Places the areas for the window's present size.
  void layout_cashier_window();
  void update_cashier_clock();
  // Loads the shop picture from 1.jpg.
  void load_shop_picture();

  // ----- ending -----
  // The close button: asks about an unpaid cart first.
  void close_cashier_window();
  // Removes the keyboard hook, destroys this window and ends the program.
  // Runs once, however it is reached.
  void exit_program();
  void remove_keyboard_hook();

  // ----- the cart -----
  // The line selected in the cart, -1 for none.
  int selected_cart_line() const;
  void delete_cart_line();
  void show_total_on_display();
  void show_customer_display(const std::string& text);

  // ----- item entry -----
  // What the barcode box's text is looked up as. Each entry of the mode box
  // carries its mode: the till decides by it, never by the caption shown.
  enum class EntryMode { Barcode, Pinyin, Keyword };
  EntryMode entry_mode() const;
  // Shows the mode in the mode box without running the box's own handler.
  void select_entry_mode(EntryMode mode);
  void open_keyword_search();
  void add_goods_to_cart();
  // A look-up of `what` (商品, 会员) the database did not answer: the
  // cashier is told why, never shown it as not found.
  void tell_look_up_failed(const std::string& what, const DbHandle& db);
  void choose_entry_mode();
  void recall_last_entry(int key);
  // After goods were entered or the cart settled: the line in view, the
  // barcode box given the keyboard, the display told.
  void after_entry(int shown_line);
  // A printable key that reached another control begins an entry in the
  // barcode box, its character included; false for any other key.
  bool begin_entry_with(const QKeyEvent& key);
  bool return_mode() const;
  void no_code_sale();

  // ----- the member of the sale -----
  void load_member_discount();
  void apply_member_discount(const MemberClassLookup& discount);
  // Looks up the holder of the sale's card, the member `preferred` first
  // when several share it, and shows them with their class's discount.
  void look_up_member(const std::string& preferred);

  // ----- navigation -----
  // A menu of the entries registered for it (WindowRegistry::menu_entries).
  QMenu* create_menu(const char* name);
  // The till's own entries, each pointing at the step it runs (HostStep),
  // so that no entry the till registers lacks its step.
  static const std::vector<MenuEntry>& till_menu_entries();
  // An entry the program registered for the till's menus
  // (WindowRegistry::menu_entries), behind its administrator gate; a step
  // of the till's own runs through the pointer its entry holds.
  void choose_menu_entry(const MenuEntry& entry);
  // Opens a window of another module by class name; `admin` entries go
  // through the administrator gate first. False when nothing opened.
  bool open_window(std::string_view name, bool admin = false);
  // The about window, from the menu and the logo; the barcode box has the
  // focus again once it is closed.
  void open_about_window();
  // Hands the sale to payment (the total label and the settle area):
  // through the customs data window first when the cart holds customs goods.
  void settle_sale();

  // The side-bar toggle of the cross-border panel.
  void toggle_cross_border_panel(bool on);

  // ----- held orders -----
  // F6 and the menu item "商品挂单" hold the cart (nothing for an empty
  // one); the side-bar button "图形按钮9" shows the panel of held orders,
  // and a double click on one takes it back into the cart.
  void hold_cart();
  // Writes the cart into guadan and starts a new sale; false (with a
  // message, the cart kept) when the rows could not all be written. A sale
  // whose earlier sending's outcome is unknown is held only once that
  // sending is found out: stored, the cashier is told and a new sale
  // starts, nothing held; not stored, it is held as a new sale; not found
  // out, nothing is held.
  bool save_held_order();
  void toggle_held_orders();
  void list_held_orders();
  void restore_held_order();
  // Finds out a taking whose answer was lost, and puts its lines into the
  // cart if it was committed; false while it still cannot be told.
  bool settle_unsettled_taking();
  // Puts the rows taken back into the cart under their order number.
  void take_back_rows(const std::vector<HeldRow>& rows);
  // Runs `work` on the window thread as a sale waits on the network: the
  // windows served meanwhile and the please-wait notice up once it lasts.
  void wait_serving(const std::function<void()>& work);

  // ----- windows on the sale -----
  // The line edit window for the selected cart line (the cart's double
  // click), and the uniform discount window (F8); both modal.
  void open_line_edit();
  void open_uniform_discount();
  // The delivery slip of the cart on the ticket printer, after a Yes/No
  // question: paid online, or cash on delivery.
  void print_delivery_slip(bool online_paid);
  void print_online_paid_slip();
  void print_cash_on_delivery_slip();

  // ----- hot keys -----
  // Every key press of the program, with the modifier pressed last and the
  // key's virtual-key code.
  void dispatch_hotkey(int modifier, int key);
  bool sale_keys_allowed();

  // ----- the offline lock -----
  // Whether the offline lock is on. The network is seen once a second; a
  // key typed since it came back lifts the lock at once, so the key and the
  // rest of its scan go into the barcode box.
  bool locked_offline();
  // A key that reached the till while it is locked goes into no box: a
  // code left in a box would sell once the lock lifts. The cashier is told
  // at the Enter that ends a scan.
  void refuse_key_while_locked(const QKeyEvent& key);
  // The barcode box, or the till itself while its boxes are locked.
  void give_keys_to_entry();
  // F12: the payment window straight away (no customs data step).
  void settle_by_key();
  // F10: the till as a picture in pmkz.jpg.
  void take_screenshot();

  // ----- showing the sale (SaleObserver) -----
  void line_added(int index) override;
  void line_changed(int index) override;
  void line_removing(int index) override;
  void line_removed(int index) override;
  void lines_cleared() override;
  void totals_changed() override;
  void member_changed() override;
  void order_number_changed() override;
  void no_code_entry_changed() override;
  // Scrolls the cart so that the line is in view.
  void show_cart_line(int index);
  // Sets a label's text unless it already reads so (no repaint for nothing).
  static void set_label_text(QLabel* label, const QString& text);
  // The order number changed: its QR picture is drawn on a worker and shown
  // when it is ready (a new sale follows every commit and must not keep the
  // cashier waiting); the receipt draws it itself if it is not ready yet.
  void renew_order_picture();

  QLabel* m_side_bar = nullptr;
  QLabel* m_menu_bar = nullptr;
  QLabel* m_logo = nullptr;
  CartModel* m_cart_model = nullptr;  // the sale's lines, for m_cart
  QTreeView* m_cart = nullptr;
  QLabel* m_item_entry_area = nullptr;
  QLabel* m_member_area = nullptr;
  QLabel* m_settle_area = nullptr;
  QGroupBox* m_held_orders = nullptr;
  QTreeWidget* m_held_list = nullptr;   // "超级列表框2"
  TillPanel* m_cross_border = nullptr;  // none when the program has no such panel
  QComboBox* m_entry_mode = nullptr;
  TextBox* m_barcode = nullptr;
  TextBox* m_card = nullptr;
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
  TextBox* m_no_code_amount = nullptr;
  QLabel* m_member_name = nullptr;
  QLabel* m_member_class = nullptr;
  QLabel* m_member_balance = nullptr;
  QLabel* m_member_points = nullptr;
  QPushButton* m_return_mode = nullptr;
  QPushButton* m_register_member = nullptr;
  QPushButton* m_cross_border_button = nullptr;
  QPushButton* m_held_orders_button = nullptr;
  QPushButton* m_settings_button = nullptr;
  QPushButton* m_help_button = nullptr;
  QPushButton* m_member_buttons[3] = {};  // "图形按钮1" to "图形按钮3"
  QPushButton* m_clear_member = nullptr;
  QPushButton* m_no_code_button = nullptr;
  QPushButton* m_order_query_button = nullptr;
  QPushButton* m_product_edit_button = nullptr;
  QPushButton* m_entry_button = nullptr;  // "按钮1", pressed by Enter in the barcode box
  // A label of the menu strip and the menu it raises.
  struct MenuLabel {
    QLabel* label;
    const char* menu_name;
    QMenu* menu = nullptr;  // once the menus are made
  };
  std::vector<MenuLabel> m_menu_labels;
  QLabel* m_sync_label = nullptr;  // "订单同步": not locked while offline
  Sale m_sale;
  std::string m_last_entry;  // the last code entered, for the Up key
  mutable QByteArray m_order_qr;
  mutable std::string m_order_qr_number;  // the order number m_order_qr shows
  int m_order_picture_generation = 0;     // of the picture last asked for
  QByteArray m_shop_qr;
  bool m_exiting = false;
  bool m_holding = false;
  // A hold whose outcome nobody could learn: pressed again for the same
  // cart, it is sent again with its time, so that it is stored once.
  struct UnsettledHold {
    std::string number;
    std::string time;
    std::vector<CartLine> lines;
    DbLink sent_on;  // the link it went on: ended before it is sent again
  };
  std::optional<UnsettledHold> m_unsettled_hold;
  // A taking back whose answer was lost and could not be found out yet: found
  // out before the panel lists the orders or another is taken back, and its
  // lines put into the cart if it was committed.
  std::optional<TakenRows> m_unsettled_taking;
  Services& m_services;
  std::function<void()> m_end_program;
  PrintUnit m_printer;
  QtSerialPort m_port;
  // A no-code sale runs to its end before the button does anything again.
  bool m_recording_no_code_sale = false;
};

// A step of the till's own that an entry of its menus points at
// (platform/menu_entry.h).
struct HostStep {
  void (CashierWindow::*run)();
};

}  // namespace kasvel
