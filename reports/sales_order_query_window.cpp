#include "sales_order_query_window.h"

#include "look_up_failure.h"
#include "order_reprint.h"
#include "report_window_parts.h"
#include "sales_line_lists.h"
#include "text_table_model.h"
#include "till_widgets.h"
#include "window_parts.h"
#include "window_read.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace kasvel {
namespace {

const QStringList kOrderTitles = {"销售单号", "商品条码", "商品名称",   "原价",       "折扣",
                             "购买数量", "现价",     "小计",       "实收款",     "会员姓名",
                             "会员等级", "会员卡余额", "会员卡积分", "销售时间", "收银员姓名",
                             "会员卡号", "付款方式"};
const std::vector<int> kOrderWidths = {200, 160, 180, 80,  50,  80,  80,  80, 100,
                                  80,  80,  100, 100, 200, 100, 100, 100};

struct CopyItem {
  const char* text;
  SalesLineColumn column;
};
constexpr CopyItem kCopyItems[] = {{"复制销售单号", kLineOrder},
                                   {"复制商品条码", kLineBarcode},
                                   {"复制商品名称", kLineName},
                                   {"复制会员卡号", kLineCard}};

}  // namespace

SalesOrderQueryWindow::SalesOrderQueryWindow(Services& services, QByteArray shop_picture,
                                             QWidget* parent)
    : QDialog(parent),
      m_services(services),
      m_shop_picture(std::move(shop_picture)),
      m_print_unit(services.printer) {
  setObjectName("SalesOrderQueryWindow");
  setFixedSize(929, 459);
  apply_report_look(this);
  set_shop_title(*this, m_services.settings(), "查看单品销售记录");
  create_controls();
  m_barcode->setFocus();
  m_order->clear();  // the focus rule, also before the window is shown
}

void SalesOrderQueryWindow::create_controls() {
  m_model = new TextTableModel(kOrderTitles, this);
  m_list = make_report_list(this, m_model, kOrderWidths, {10, 10, 909, 360});

  const int y = 390;
  make_report_caption(this, nullptr, "商品条码查询：", {10, y, 130, 40});
  m_barcode = new QLineEdit(this);
  m_barcode->setObjectName("编辑框1");
  m_barcode->setGeometry(140, y, 220, 40);
  make_report_caption(this, nullptr, "销售单号查询：", {380, y, 130, 40});
  m_order = new QLineEdit("```", this);
  m_order->setObjectName("编辑框2");
  m_order->setGeometry(510, y, 240, 40);
  connect_clicks(this, make_report_buttons(this, "按钮1", "图形按钮1", "查询", {770, y, 149, 40}),
                 [this] { query_sales_lines(); });
  m_barcode->installEventFilter(this);
  m_order->installEventFilter(this);

  m_menu = new QMenu(this);
  m_menu->setObjectName("菜单");
  QAction* print = m_menu->addAction("打印选中单");
  print->setObjectName("打印选中单");
  connect(print, &QAction::triggered, this, [this] { reprint_sales_receipt(); });
  m_menu->addSeparator();
  QMenu* copy = m_menu->addMenu("操作");
  copy->setObjectName("操作");
  for (const CopyItem& item : kCopyItems) {
    QAction* action = copy->addAction(QString::fromUtf8(item.text));
    action->setObjectName(QString::fromUtf8(item.text));
    const int column = static_cast<int>(item.column);
    connect(action, &QAction::triggered, this, [this, column] { copy_current_cell(*m_list, column); });
  }
  connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (m_list->indexAt(at).isValid()) m_menu->popup(m_list->viewport()->mapToGlobal(at));
  });
}

bool SalesOrderQueryWindow::eventFilter(QObject* watched, QEvent* event) {
  // One search text at a time: the box that takes the focus empties the
  // other.
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_barcode) m_order->clear();
    if (watched == m_order) m_barcode->clear();
  }
  return QDialog::eventFilter(watched, event);
}

void SalesOrderQueryWindow::query_sales_lines() {
  const DbHandle db = m_services.databases.store_db;
  const std::string barcode = m_barcode->text().toStdString();
  const std::string order = m_order->text().toStdString();
  // Serving the windows while it waits: on a link that has just died the
  // till stays drawn, with the notice up, until the link is given up.
  std::optional<TextTable> lines = read_waiting(m_services, [&] {
    return barcode.empty() ? sales_lines_of_order(db, order) : sales_lines_of_barcode(db, barcode);
  });
  if (!lines) {
    // An empty list would read as "no such sale". The lines listed before
    // stay (a receipt may still be printed from them), and so does the text
    // typed, chosen in its box, for another query once the database answers;
    // the box taking the focus empties only the other, empty one.
    tell_look_up_failure(m_services.messages, kSalesRecords, db);
    QLineEdit* typed = barcode.empty() ? m_order : m_barcode;
    typed->setFocus();
    typed->selectAll();
    return;
  }
  m_model->set_table(std::make_shared<const TextTable>(std::move(*lines)));
  m_barcode->clear();
  m_order->clear();
  m_barcode->setFocus();
}

std::optional<std::size_t> SalesOrderQueryWindow::chosen_line() const {
  const QModelIndexList rows = m_list->selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  return static_cast<std::size_t>(rows.first().row());
}

void SalesOrderQueryWindow::reprint_sales_receipt() {
  std::shared_ptr<const TextTable> lines = m_model->table();
  if (!lines) lines = std::make_shared<const TextTable>(kSalesLineColumns);
  kasvel::reprint_sales_receipt(m_print_unit, m_services.settings(), m_shop_picture, *lines,
                                chosen_line(), m_services.session.cashier);
}

}  // namespace kasvel
