/*
 * Lets the cashier pick one of several goods that share a scanned barcode. The constructor builds
 * a twelve-column list, fills m_lines with a cart line for each goods that
 * offered_in_barcode_choice admits, then prices and shows them. When exactly one line is left, it
 * is entered at once and the dialog is done inside the constructor; took_single_row tells the
 * caller not to open it. The button adds the selected line to the sale and closes, while a double
 * click enters it and keeps the window open. However the window ends, done calls the till's
 * after_choice_window once.
 */
#include "barcode_choice_window.h"

#include "till_sale.h"
#include "item_entry.h"
#include "numbers.h"
#include "shop_settings.h"
#include "text_box.h"
#include "window_parts.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace kasvel {
namespace {

// One title per cart column, in the column order that cart_cell reads.
const char* const kTitles[kCartColumns] = {"商品条码", "商品名称", "原价", "折扣",
                                           "数量",     "现价",     "小计", "id",
                                           "现有库存", "进货价",   "积分", "分类"};
// A width of 0 hides the column: only barcode, name, original price and stock show, and the other
// cells stay in the row.
const int kWidths[kCartColumns] = {200, 400, 100, 0, 0, 0, 0, 0, 120, 0, 0, 0};

}  // namespace

void price_choice_lines(std::vector<CartLine>& lines) {
  for (CartLine& line : lines) {
    // The price is set first because the subtotal uses it: base 10, factor 0.9 and quantity 2 give
    // a price of 9 and a subtotal of 18.
    line.price = Figure::of(line.base_price.value() * line.factor.value());
    line.subtotal = Figure::of(line.price.value() * line.quantity.value());
  }
}

void show_choice_lines(QTreeWidget* list, const std::vector<CartLine>& lines) {
  // Clearing first keeps row i equal to m_lines[i], which is the index the take methods read back.
  list->clear();
  const int columns = list->columnCount();
  for (const CartLine& line : lines) {
    auto* item = new QTreeWidgetItem(list);
    for (int c = 0; c < columns; ++c) item->setText(c, QString::fromStdString(cart_cell(line, c)));
  }
}

void set_up_choice_list(QTreeWidget* list, const char* const titles[], const int widths[],
                        int columns) {
  list->setColumnCount(columns);
  QStringList t;
  for (int c = 0; c < columns; ++c) t << titles[c];
  // Flat rows with single whole-row selection, so currentItem names exactly one line.
  list->setHeaderLabels(t);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int c = 0; c < columns; ++c) {
    if (widths[c] == 0)
      list->setColumnHidden(c, true);
    else
      list->setColumnWidth(c, widths[c]);
  }
}

BarcodeChoiceWindow::BarcodeChoiceWindow(TillSale& cashier,
                                         const std::vector<GoodsRow>& goods)
    : QDialog(nullptr), m_cashier(cashier) {
  setObjectName("BarcodeChoiceWindow");
  set_shop_title(*this, m_cashier.services().settings(), "商品一码多品选择窗口");
  resize(892, 438);
  m_list = new QTreeWidget(this);
  m_list->setObjectName("超级列表框1");
  m_list->setGeometry(2, 2, 888, 409);
  set_up_choice_list(m_list, kTitles, kWidths, kCartColumns);
  auto* take = new QPushButton("按钮", this);
  take->setObjectName("按钮1");
  take->setGeometry(790, 412, 100, 24);
  connect(take, &QPushButton::clicked, this, &BarcodeChoiceWindow::take_choice_line);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this,
          &BarcodeChoiceWindow::take_choice_line_and_stay);
  // Pricing shows the list again and may close the window, so it must come after filling.
  fill_barcode_choice(goods);
  price_barcode_choice();
}

void BarcodeChoiceWindow::fill_barcode_choice(const std::vector<GoodsRow>& goods) {
  m_lines.clear();
  // One context, read once, prices every goods on offer.
  EntryContext context = m_cashier.entry_context();
  for (const GoodsRow& g : goods)
    if (offered_in_barcode_choice(g)) m_lines.push_back(cart_line_for(g, EntryWay::Choice, context));
  show_choice_lines(m_list, m_lines);
}

void BarcodeChoiceWindow::price_barcode_choice() {
  price_choice_lines(m_lines);
  show_choice_lines(m_list, m_lines);
  // The first row is preselected so the button takes it without a click; an empty list selects
  // nothing.
  if (!m_lines.empty()) m_list->setCurrentItem(m_list->topLevelItem(0));
  // A single line is entered through the till and done is called before the window is ever shown.
  if (m_lines.size() == 1) {
    m_took_single = true;
    m_entered_line = m_cashier.enter_line(m_lines.front());
    done(QDialog::Accepted);
  }
}

void BarcodeChoiceWindow::take_choice_line() {
  // Into the sale only: closing the window brings the till back to scanning.
  const int index = m_list->indexOfTopLevelItem(m_list->currentItem());
  if (index >= 0) {
    const EntryContext context = m_cashier.entry_context();
    // Goes straight into the sale with the return mode and points ratio, not through enter_line.
    m_entered_line = m_cashier.sale().add_line(m_lines[static_cast<std::size_t>(index)],
                                               context.return_mode, context.points_ratio);
  }
  done(QDialog::Accepted);
}

void BarcodeChoiceWindow::take_choice_line_and_stay() {
  const int index = m_list->indexOfTopLevelItem(m_list->currentItem());
  // Each double click overwrites m_entered_line, so done reports the last goods taken.
  if (index >= 0) m_entered_line = m_cashier.enter_line(m_lines[static_cast<std::size_t>(index)]);
}

void BarcodeChoiceWindow::done(int result) {
  // However the window closes, the till goes back to scanning.
  if (!m_closed) {
    m_closed = true;
    // True empties the barcode box; m_entered_line stays -1 if nothing was taken.
    m_cashier.after_choice_window(true, m_entered_line);
  }
  QDialog::done(result);
}

}  // namespace kasvel
