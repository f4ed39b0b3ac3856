#pragma once
// Changing one line of the cart by hand: its factor or a reduction of its
// unit price, its current price, quantity and subtotal, and marking it as a
// gift. Opened modally by a double click on a cart line; OK hands the edit
// to the sale, which keeps it summed.

#include "cart.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kasvel {

class TillSale;
class TextBox;

class LineEditWindow : public QDialog {
  Q_OBJECT

 public:
  // Works on cart line `row` of the cashier window.
  LineEditWindow(TillSale& cashier, int row);

  void load_line_edit();
  // Current price from the base price and the factor or reduction, then the
  // subtotal from the quantity.
  void recompute_line_edit();
  // OK: refuses empty boxes, else writes the line and closes.
  void commit_line_edit();
  // The spin control: quantity up (+1) or down (-1).
  void spin_quantity(int step);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void connect_controls();
  void choose_mode(bool discount);
  void toggle_gift(bool ticked);
  void show_subtotal_from_price();
  // The subtotal as the label "透明标签6" shows it and OK hands it over: the
  // one the cashier typed into "xiaoji", or the one worked out there.
  void take_subtotal(const QString& subtotal);
  bool discount_mode() const;
  std::string text(const TextBox* box) const;

  TillSale& m_cashier;
  int m_row;
  // The line as it was when the window opened (the window is modal: it is
  // the line OK changes).
  CartLine m_line;
  std::string m_subtotal_text;  // as "透明标签6" shows it
  QLabel* m_base_price = nullptr;
  QLabel* m_subtotal_label = nullptr;
  QCheckBox* m_gift = nullptr;
  QPushButton* m_ok = nullptr;  // "图形按钮11"
  QRadioButton* m_discount = nullptr;
  QRadioButton* m_reduction = nullptr;
  TextBox* m_factor = nullptr;
  TextBox* m_price = nullptr;
  TextBox* m_quantity = nullptr;
  TextBox* m_subtotal = nullptr;
  bool m_releasing = false;
};

}  // namespace kasvel
