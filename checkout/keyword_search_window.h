#pragma once
// Goods found by a word of their name, for goods without a readable code.

#include "cart.h"

#include <QDialog>

#include <vector>

class QTreeWidget;

namespace kasvel {

class TillSale;
class TextBox;

class KeywordSearchWindow : public QDialog {
  Q_OBJECT

 public:
  explicit KeywordSearchWindow(TillSale& cashier);

  void search_goods_by_keyword();
  void price_keyword_lines();
  // A double click: the goods into the cart; the window stays for more.
  void take_keyword_line();
  void done(int result) override;

 private:
  TillSale& m_cashier;
  std::vector<CartLine> m_lines;  // the goods found, as the list shows them
  QTreeWidget* m_list;
  TextBox* m_keyword;
  bool m_closed = false;
  int m_entered_line = -1;  // the cart line the last goods taken went into
};

}  // namespace kasvel
