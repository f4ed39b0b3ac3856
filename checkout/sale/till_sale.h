#pragma once
// The till as the other checkout windows see it: the sale it owns and shows,
// the steps that follow a change of the cart, and the till's devices. A
// window that works on the sale (payment, line edit, discounts, the goods
// choice lists, customs data, the no-code remark) takes a TillSale&, never
// the CashierWindow: what the till does inside stays its own.

#include "item_entry.h"
#include "sale.h"
#include "services.h"

#include <QByteArray>

class QWidget;

namespace kasvel {

class PrintUnit;
class SerialPort;

class TillSale {
 public:
  virtual ~TillSale() = default;

  virtual Sale& sale() = 0;
  virtual const Sale& sale() const = 0;
  virtual Services& services() const = 0;
  // The till's window, as the parent of the windows it opens.
  virtual QWidget& till_widget() = 0;

  // What the next line needs to be priced: member, return mode, ratio.
  virtual EntryContext entry_context() const = 0;
  // Goods entered at the till: the line into the sale (merged and priced
  // there, for this till's return mode and points ratio), the line it went
  // into in view, the barcode box given the keyboard, the display told.
  // Returns that line's index.
  virtual int enter_line(const CartLine& line) = 0;
  // Every line priced again, the totals summed, the display told.
  virtual void recalculate_cart() = 0;
  // Closing steps of the two goods choice windows: entry mode back to
  // barcode, the focus (and, after the barcode choice, an empty box), the
  // cart settled as after an entry. `entered_line`: the line the window's
  // last entry went into (-1 for none), which stays in view when settling
  // moves no line.
  virtual void after_choice_window(bool empty_barcode_box, int entered_line) = 0;
  virtual void start_new_sale() = 0;
  // Back to an ordinary customer.
  virtual void reset_member_of_sale() = 0;
  // Looks up the member of the sale's card and shows them with their
  // class's discount.
  virtual void show_member_on_cashier() = 0;
  virtual void focus_barcode_box() = 0;
  virtual void focus_no_code_amount() = 0;

  // The till's ticket-printer unit ("打印机1") and customer-display port
  // ("端口1"), and the pictures every ticket of the sale prints.
  virtual PrintUnit& print_unit() = 0;
  virtual SerialPort& display_port() = 0;
  virtual const QByteArray& shop_qr_picture() const = 0;
  virtual const QByteArray& order_qr_picture() const = 0;
};

}  // namespace kasvel
