/*
 * Maps cart columns onto CartLine fields and does the line arithmetic. A fixed table of member
 * pointers, one per column, lets cart_cell and set_cart_cell reach a field by column index.
 * Recalculation and sums build every computed figure through Figure::of.
 */
#include "cart.h"

#include "numbers.h"

#include <ostream>

namespace kasvel {
namespace {

// The line's field shown in each column.
struct CartCell {
  std::string CartLine::*text = nullptr;
  Figure CartLine::*figure = nullptr;
};
// Each entry sets exactly one pointer: text columns point at a string, numeric columns at a
// Figure.
constexpr CartCell kCartCells[kCartColumns] = {
    {&CartLine::barcode, nullptr},  {&CartLine::name, nullptr},
    {nullptr, &CartLine::base_price}, {nullptr, &CartLine::factor},
    {nullptr, &CartLine::quantity}, {nullptr, &CartLine::price},
    {nullptr, &CartLine::subtotal}, {&CartLine::goods_id, nullptr},
    {nullptr, &CartLine::stock},    {nullptr, &CartLine::cost},
    {nullptr, &CartLine::points},   {&CartLine::category, nullptr}};

}  // namespace

// The value is parsed from m_text after the move, which works because m_text is declared before
// m_value.
Figure::Figure(std::string text) : m_text(std::move(text)), m_value(text_to_number(m_text)) {}

Figure Figure::of(double value) { return Figure(number_text(value)); }

std::ostream& operator<<(std::ostream& out, const Figure& figure) {
  return out << '"' << figure.text() << '"';
}

std::ostream& operator<<(std::ostream& out, const CartLine& line) {
  out << '{';
  for (int c = 0; c < kCartColumns; ++c) out << (c ? "," : "") << '"' << cart_cell(line, c) << '"';
  return out << '}';
}

const std::string& cart_cell(const CartLine& line, int column) {
  static const std::string none;
  if (column < 0 || column >= kCartColumns) return none;
  const CartCell& cell = kCartCells[column];
  return cell.text ? line.*cell.text : (line.*cell.figure).text();
}

void set_cart_cell(CartLine& line, int column, std::string text) {
  if (column < 0 || column >= kCartColumns) return;
  const CartCell& cell = kCartCells[column];
  if (cell.text)
    line.*cell.text = std::move(text);
  else
    line.*cell.figure = Figure(std::move(text));
}

void recalculate_line(CartLine& line, const std::function<double()>& points_ratio) {
  // For example, a base of 10 and a factor of 0.85 give a price of 8.5, and a quantity of 3 then
  // gives a subtotal of 25.5. Each step reads its input back from the previous figure's text.
  line.price = Figure::of(line.base_price.value() * line.factor.value());
  line.subtotal = Figure::of(line.price.value() * line.quantity.value());
  // Points of 0 mark goods that earn none; they stay 0 whatever the line
  // becomes.
  if (!near_zero(line.points.value())) line.points = points_for(line.subtotal.value(), points_ratio());
}

Figure points_for(double subtotal, double ratio) {
  return Figure::of(round_half_away(subtotal * ratio, 0));
}

Figure running_sum(const std::vector<CartLine>& lines, Figure CartLine::*field) {
  Figure sum;
  // The sum starts as an empty Figure with value 0, and each partial sum is rewritten through
  // number_text. With no lines the result stays empty.
  for (const CartLine& line : lines) sum = Figure::of((line.*field).value() + sum.value());
  return sum;
}

}  // namespace kasvel
