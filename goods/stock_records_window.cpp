/*
 * A fixed-size dialog listing stock-move records in nine columns, with a barcode box, an
 * operation-number box and two buttons that both run query_stock_records. The query reads on a
 * connection of its own through read_apart, searches by barcode when that box is filled and by
 * operation number otherwise, and replaces the list only when the read succeeded.
 */
#include "stock_records_window.h"

#include "database.h"
#include "goods_form.h"
#include "look_up_failure.h"
#include "qt_text.h"
#include "shop_settings.h"
#include "stock_records.h"
#include "text_box.h"
#include "window_parts.h"
#include "window_read.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace kasvel {
namespace {

struct ListColumn {
  const char* title;
  int width;
};

// Titles and widths in column order; the order must match the fields each list row is built from
// in query_stock_records.
constexpr ListColumn kColumns[] = {
    {"商品条码", 150}, {"商品名称", 200}, {"进货价", 80},
    {"销售价", 80},    {"进货库存", 80},  {"商品状态", 80},
    {"进货/退货时间", 200}, {"收银员", 100}, {"操作单号", 200},
};


}  // namespace

StockRecordsWindow::StockRecordsWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("StockRecordsWindow");
  setFixedSize(929, 442);
  set_shop_title(*this, m_services.settings(), "单品进货记录");

  m_list = new QTreeWidget(this);
  m_list->setObjectName("超级列表框1");
  m_list->setGeometry(0, 0, 928, 352);
  m_list->setRootIsDecorated(false);
  QStringList titles;
  for (const ListColumn& c : kColumns) titles << c.title;
  m_list->setHeaderLabels(titles);
  // The loop runs over kColumns, so a column added there gets its title and width alike.
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
    m_list->header()->resizeSection(i, kColumns[i].width);

  make_label(this, "商品条码查询：", {10, 380, 110, 30});
  m_barcode = new TextBox("编辑框1", this);
  m_barcode->setGeometry(125, 380, 220, 30);
  make_label(this, "操作单号查询：", {360, 380, 110, 30});
  m_number = new TextBox("编辑框2", this);
  m_number->setGeometry(475, 380, 220, 30);
  QPushButton* query = make_button(this, "按钮1", "查询", {720, 378, 100, 34});
  // The picture button lies on the plain button's exact rectangle; both are connected so either
  // click queries.
  QPushButton* picture = make_picture_button(this, "图形按钮1", "查询", {720, 378, 100, 34});

  connect(query, &QPushButton::clicked, this, [this] { query_stock_records(); });
  connect(picture, &QPushButton::clicked, this, [this] { query_stock_records(); });

  m_barcode->set_text(QString());
  m_number->set_text(QString());
  m_barcode->setFocus();
}

void StockRecordsWindow::query_stock_records() {
  const std::string barcode = m_barcode->text_utf8();
  const std::string number = m_number->text_utf8();
  // A search over the whole table of stock moves: read apart, on a
  // connection of its own.
  ReadConnections own(m_services.databases);
  const StockRecords records = read_apart(m_services, own, [&] {
    // The barcode wins: with both boxes filled the number is ignored, and with both empty the
    // number search runs with an empty number.
    return barcode.empty() ? stock_records_by_number(own.store(), number)
                           : stock_records_by_barcode(own.store(), barcode);
  });
  if (!records) {
    // An empty list would read as "no records": the records listed stay,
    // and so does what was typed.
    tell_look_up_failure(m_services.messages, "库存记录", own.store());
    return;
  }
  // Cleared only after a successful read, so a failure leaves the earlier rows.
  m_list->clear();
  for (const StockRecord& r : *records)
    new QTreeWidgetItem(m_list, {qs(r.barcode), qs(r.name), qs(r.purchase_price),
                                 qs(r.sale_price), qs(r.quantity), qs(r.status), qs(r.time),
                                 qs(r.operator_name), qs(r.number)});
  // Both boxes are emptied and focus returns to the barcode box, ready for the next search.
  m_barcode->set_text(QString());
  m_number->set_text(QString());
  m_barcode->setFocus();
}

}  // namespace kasvel
