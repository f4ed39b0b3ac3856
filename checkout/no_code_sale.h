#pragma once
// Selling goods without a barcode as a bare amount: the amount typed into
// the till's no-code box, a remark asked for in a small window, one sales
// row, a short ticket, a new sale. The cart plays no part in it (its lines
// are not sold, stock and points stay) but the new sale empties it.

#include <QDialog>

namespace kasvel {

class TillSale;
class TextBox;

// Asks for the remark of a no-code sale, kept as the sale's no-code remark.
// However the window is closed, the remark in its box is kept.
class NoCodeRemarkWindow : public QDialog {
  Q_OBJECT

 public:
  explicit NoCodeRemarkWindow(TillSale& cashier, QWidget* parent = nullptr);
  ~NoCodeRemarkWindow() override;

  // The remark so far ("无码收银" when there is none) into the box.
  void load_no_code_remark();
  // Keeps the remark and closes the window ("确定", Enter).
  void confirm_no_code_remark();
  // The box's text into the sale's remark (an emptied box: an empty remark).
  void keep_no_code_remark();

 private:
  TillSale& m_cashier;
  TextBox* m_remark = nullptr;
};

// The no-code button: refuses an empty or zero amount, else asks for the
// remark and records the sale. `recording` is the till's own mark of a
// no-code sale running: the button does nothing until it has ended.
void start_no_code_sale(TillSale& cashier, bool& recording);

// Stores the sales row first; only a stored sale prints its ticket (when
// [shop] "Small ticket printing" is "真"), and it starts the new sale. A sale
// that could not be stored is reported and keeps its amount and remark. A
// sale that may have been stored is reported, prints nothing and starts the
// new sale all the same, so that it cannot be recorded twice.
void record_no_code_sale(TillSale& cashier, bool& recording);

}  // namespace kasvel
