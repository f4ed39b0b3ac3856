#pragma once
// The lines of the cart and their arithmetic. A line is a record of named
// fields; its prices, quantities and points are Figures: numbers read by the
// leading-number rule that keep the text they were entered or written as,
// so that what the cashier sees is what is summed and what is stored.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace kasvel {

// A number of the sale. Its value is read from its text by the
// leading-number rule. An entered number (a price read from the goods, a
// quantity typed) keeps its text as given: "12.50" is shown and stored as
// "12.50". A computed number is written with number_text and its value is
// read back from that text, so every next step goes on from what is shown
// and every till reaches the same figures.
class Figure {
 public:
  Figure() = default;
  Figure(std::string text);  // NOLINT: an entered text is a figure
  Figure(const char* text) : Figure(std::string(text)) {}  // NOLINT
  // A computed number, through its text.
  static Figure of(double value);

  double value() const { return m_value; }
  const std::string& text() const { return m_text; }
  bool empty() const { return m_text.empty(); }
  bool operator==(const Figure& other) const { return m_text == other.m_text; }

 private:
  std::string m_text;
  double m_value = 0;
};

std::ostream& operator<<(std::ostream& out, const Figure& figure);

// One line of the cart.
struct CartLine {
  std::string barcode;   // "商品条码"
  std::string name;      // "商品名称"
  Figure base_price;     // "原价"
  Figure factor;         // "折扣"
  Figure quantity;       // "数量"
  Figure price;          // "现价": base price × factor
  Figure subtotal;       // "小计": price × quantity
  std::string goods_id;  // "id"
  Figure stock;          // "现有库存"
  Figure cost;           // "商品进价"
  Figure points;         // "积分"; 0 for goods that earn none
  std::string category;  // "分类"
  bool operator==(const CartLine&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CartLine& line);

// The columns in which lists show a line, in this order.
enum CartColumn : int {
  kBarcodeColumn = 0,     // "商品条码"
  kNameColumn = 1,        // "商品名称"
  kBasePriceColumn = 2,   // "原价"
  kFactorColumn = 3,      // "折扣"
  kQuantityColumn = 4,    // "数量"
  kPriceColumn = 5,       // "现价"
  kSubtotalColumn = 6,    // "小计"
  kGoodsIdColumn = 7,     // "id"
  kStockColumn = 8,       // "现有库存"
  kCostColumn = 9,        // "商品进价"
  kPointsColumn = 10,     // "积分"
  kCategoryColumn = 11,   // "分类"
  kCartColumns = 12
};

// The text of a line in one column, and a line's field set from a column's
// text (nothing for a column out of range).
const std::string& cart_cell(const CartLine& line, int column);
void set_cart_cell(CartLine& line, int column, std::string text);

// Current price, subtotal and, for a line that earns points, its points.
// `points_ratio` is asked once per line that earns points (the ratio is a
// setting the owner may change between two lines).
void recalculate_line(CartLine& line, const std::function<double()>& points_ratio);

// The points of a line: subtotal × ratio, rounded half away from zero.
Figure points_for(double subtotal, double ratio);

// Sum of one figure as the cart sums it: a running sum that starts empty
// and passes each partial sum through the number form. Empty for no lines.
Figure running_sum(const std::vector<CartLine>& lines, Figure CartLine::*field);

}  // namespace kasvel
