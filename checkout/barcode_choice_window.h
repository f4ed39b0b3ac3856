#pragma once
// The choice offered when several goods share the scanned barcode.

#include "cart.h"
#include "goods_tables.h"

#include <QDialog>

#include <vector>

class QTreeWidget;

namespace kasvel {

class TillSale;

class BarcodeChoiceWindow : public QDialog {
  Q_OBJECT

 public:
  // Fills the list from `goods`, the goods of the scanned code as the scan
  // read them. When only one goods remains on offer it goes straight into
  // the cart and the window is done before it is ever shown
  // (took_single_row).
  BarcodeChoiceWindow(TillSale& cashier, const std::vector<GoodsRow>& goods);

  void fill_barcode_choice(const std::vector<GoodsRow>& goods);
  void price_barcode_choice();
  // The button: the chosen goods into the cart, and the window closes.
  void take_choice_line();
  // A double click: the goods into the cart; the window stays for more.
  void take_choice_line_and_stay();

  bool took_single_row() const { return m_took_single; }
  void done(int result) override;

 private:
  TillSale& m_cashier;
  std::vector<CartLine> m_lines;  // the goods on offer, as the list shows them
  QTreeWidget* m_list;
  bool m_took_single = false;
  bool m_closed = false;
  int m_entered_line = -1;  // the cart line the last goods taken went into
};

// The prices of a choice list's lines: current price = base price × factor,
// subtotal = current price × quantity (the goods as entered, factor 1).
void price_choice_lines(std::vector<CartLine>& lines);
// The lines in the list, one row each, in as many columns as it has.
void show_choice_lines(QTreeWidget* list, const std::vector<CartLine>& lines);

// Twelve-column rows of a choice list, shown with the given titles and
// widths (width 0: present, not shown).
void set_up_choice_list(QTreeWidget* list, const char* const titles[], const int widths[],
                        int columns);

}  // namespace kasvel
