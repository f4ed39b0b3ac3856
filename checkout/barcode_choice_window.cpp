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

const char* const kTitles[kCartColumns] = {"商品条码", "商品名称", "原价", "折扣",
                                           "数量",     "现价",     "小计", "id",
                                           "现有库存", "进货价",   "积分", "分类"};
const int kWidths[kCartColumns] = {200, 400, 100, 0, 0, 0, 0, 0, 120, 0, 0, 0};

}  // namespace

void price_choice_list(QTreeWidget* list) {
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list->topLevelItem(i);
    auto number = [item](int column) { return text_to_number(item->text(column).toStdString()); };
    item->setText(kPriceColumn, QString::fromStdString(
                                    number_text(number(kBasePriceColumn) * number(kFactorColumn))));
    item->setText(kSubtotalColumn, QString::fromStdString(
                                       number_text(number(kPriceColumn) * number(kQuantityColumn))));
  }
}

void set_up_choice_list(QTreeWidget* list, const char* const titles[], const int widths[],
                        int columns) {
  list->setColumnCount(columns);
  QStringList t;
  for (int c = 0; c < columns; ++c) t << titles[c];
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
  fill_barcode_choice(goods);
  price_barcode_choice();
}

void BarcodeChoiceWindow::fill_barcode_choice(const std::vector<GoodsRow>& goods) {
  m_list->clear();
  EntryContext context = m_cashier.entry_context();
  for (const GoodsRow& g : goods) {
    if (!offered_in_barcode_choice(g)) continue;
    CartRow row = cart_line_for(g, EntryWay::Choice, context);
    auto* item = new QTreeWidgetItem(m_list);
    for (int c = 0; c < kCartColumns; ++c) item->setText(c, QString::fromStdString(row[c]));
  }
}

void BarcodeChoiceWindow::price_barcode_choice() {
  price_choice_list(m_list);
  if (m_list->topLevelItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
  if (m_list->topLevelItemCount() == 1) {
    m_cashier.sale().add_line(row_at(0));
    m_took_single = true;
    m_cashier.merge_cart_lines();
    m_cashier.recalculate_cart();
    done(QDialog::Accepted);
  }
}

CartRow BarcodeChoiceWindow::row_at(int index) const {
  CartRow row;
  if (QTreeWidgetItem* item = m_list->topLevelItem(index))
    for (int c = 0; c < kCartColumns; ++c) row[c] = item->text(c).toStdString();
  return row;
}

void BarcodeChoiceWindow::take_choice_line() {
  int index = m_list->indexOfTopLevelItem(m_list->currentItem());
  if (index >= 0) m_cashier.sale().add_line(row_at(index));
  done(QDialog::Accepted);
}

void BarcodeChoiceWindow::take_choice_line_and_stay() {
  int index = m_list->indexOfTopLevelItem(m_list->currentItem());
  if (index < 0) return;
  m_cashier.sale().add_line(row_at(index));
  m_cashier.merge_cart_lines();
  m_cashier.recalculate_cart();
}

void BarcodeChoiceWindow::done(int result) {
  // However the window closes, the till goes back to scanning.
  if (!m_closed) {
    m_closed = true;
    m_cashier.after_choice_window(true);
  }
  QDialog::done(result);
}

}  // namespace kasvel
