/*
 * Builds the part that the sales list windows share and fills it from a sales list. The
 * constructor lays out a table, two figure boxes, six payment totals and a copy menu, taking names
 * and captions from a SalesListLook. list_sales reads a list on its own connection through
 * read_apart and passes it to show_sales. show_sales writes the boxes, totals and table, and keeps
 * the box texts for order_count_text and amount_text. Export writes the first four columns under
 * their titles.
 */
#include "sales_list_window.h"

#include "look_up_failure.h"
#include "numbers.h"
#include "report_window_parts.h"
#include "text_table_model.h"
#include "till_widgets.h"
#include "window_parts.h"
#include "window_read.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace kasvel {
namespace {

// The fifth title appears only when the look asks for the id column. Its width of 0 hides it, and
// the export titles stop at four, so that column is never exported.
const QStringList kSalesListTitles = {"销售单号", "实收", "销售时间", "支付方式", "sfxx"};
const std::vector<std::string> kSalesExportTitles = {"销售单号", "实收", "销售时间", "支付方式"};

// The payment kinds in the order of PaymentKind: caption label, its text,
// value label. The other kinds' labels differ between the windows.
struct TotalLabels {
  const char* caption;
  const char* text;
  const char* value;
};
// create_common_controls indexes this by k, so the order must follow PaymentKind. For
// PaymentKind::Other the look's label names are used instead of the null ones here.
constexpr TotalLabels kTotalLabels[] = {
    {"透明标签3", "现金支付：", "透明标签4"},   {"透明标签6", "支付宝付款：", "透明标签5"},
    {"透明标签8", "银联卡付款：", "透明标签7"}, {"透明标签10", "会员卡付款：", "透明标签9"},
    {"透明标签12", "微信付款：", "透明标签11"}, {nullptr, "无码收银：", nullptr},
};

QString money(double value) { return QString::fromStdString(number_text(value)) + " 元"; }

}  // namespace

SalesListWindow::SalesListWindow(Services& services, const SalesListLook& look, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName(look.class_name);
  setFixedSize(800, look.height);
  apply_report_look(this);
  set_shop_title(*this, services.settings(), look.title);
  create_common_controls(look);
}

void SalesListWindow::create_common_controls(const SalesListLook& look) {
  // mid(0, 4) drops the hidden fifth title when there is no id column, so the titles and the
  // widths below both stay four long.
  m_model = new TextTableModel(look.id_number_column ? kSalesListTitles : kSalesListTitles.mid(0, 4), this);
  std::vector<int> widths = {200, 150, 230, 180};
  if (look.id_number_column) widths.push_back(0);
  m_list = make_report_list(this, m_model, widths, {10, 56, 780, 320});

  make_report_caption(this, nullptr, QString::fromUtf8(look.count_caption), {10, 12, 130, 32});
  m_count = make_figure_box(this, "编辑框1", {140, 12, 170, 32}, m_list);
  make_report_caption(this, nullptr, QString::fromUtf8(look.amount_caption), {320, 12, 130, 32});
  m_amount = make_figure_box(this, "编辑框2", {450, 12, 170, 32}, m_list);

  for (std::size_t k = 0; k < kPaymentKindCount; ++k) {
    const TotalLabels& t = kTotalLabels[k];
    const bool other = k == static_cast<std::size_t>(PaymentKind::Other);
    // Totals sit three to a row, 260 apart and 42 rows down. For example, k = 4 lands at x 270 (10
    // + 1 * 260) and y 430 (388 + 1 * 42).
    const int x = 10 + static_cast<int>(k % 3) * 260;
    const int y = 388 + static_cast<int>(k / 3) * 42;
    make_report_caption(this, other ? look.other_caption : t.caption, QString::fromUtf8(t.text),
                        {x, y, 110, 34});
    QLabel* value = make_till_label(QString::fromUtf8(other ? look.other_value : t.value), {}, this,
                                    {x + 112, y, 140, 34});
    value->setProperty("total", true);
    m_totals.push_back(value);
  }

  m_menu = new QMenu(this);
  m_menu->setObjectName(QString::fromUtf8(look.menu_name));
  QAction* copy = m_menu->addAction(QString::fromUtf8(look.copy_item));
  copy->setObjectName(QString::fromUtf8(look.copy_item));
  connect(copy, &QAction::triggered, this, [this] { copy_selected_order(); });
  // The list reports the request position in viewport coordinates, so it is mapped from the
  // viewport to the screen.
  connect(m_list, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_menu->popup(m_list->viewport()->mapToGlobal(at)); });
}

void SalesListWindow::show_sales(SalesList list) {
  // The texts are kept so that order_count_text and amount_text return exactly what the boxes
  // show.
  m_count_text = std::to_string(list.orders.rows()) + " 单";
  // Without orders the amount is left out, not written as 0.
  m_amount_text = list.orders.empty() ? std::string(" 元") : money(list.amount).toStdString();
  m_count->setText(QString::fromStdString(m_count_text));
  m_amount->setText(QString::fromStdString(m_amount_text));
  // m_totals has one label per payment kind, in kind order, so list.totals[k] lands on the label
  // for its kind.
  for (std::size_t k = 0; k < kPaymentKindCount; ++k) m_totals[k]->setText(money(list.totals[k]));
  // The orders are moved into the model last, after their row count and emptiness have been read.
  m_model->set_table(std::make_shared<const TextTable>(std::move(list.orders)));
}

void SalesListWindow::list_sales(const SalesRead& read) {
  ReadConnections own(m_services.databases);
  // Made here, opened by the read's first statement on its own thread.
  const DbHandle db = own.store();
  // The lambda refers to db and own by reference; both live in this frame while read_apart
  // produces its result.
  std::optional<SalesList> list = read_apart(m_services, own, [&] { return read(db, own.rows); });
  if (!list) {
    tell_look_up_failure(m_services.messages, kSalesRecords, db);
    return;
  }
  show_sales(std::move(*list));
}

void SalesListWindow::copy_selected_order() const { copy_current_cell(*m_list, kSalesOrderColumn); }

std::shared_ptr<const TextTable> SalesListWindow::shown_orders() const {
  // Before the first list the model has no table. An empty table with the sales list columns is
  // returned instead, so callers never receive null.
  if (auto shown = m_model->table()) return shown;
  return std::make_shared<const TextTable>(kSalesListColumns);
}

std::string SalesListWindow::order_count_text() const { return m_count_text; }
std::string SalesListWindow::amount_text() const { return m_amount_text; }

void SalesListWindow::add_export_buttons(const QRect& place, ExportNotice notice) {
  connect_clicks(this, make_report_buttons(this, "按钮2", "图形按钮2", "导出到excel", place),
                 [this, notice] { export_sales(notice); });
}

void SalesListWindow::export_sales(ExportNotice notice) {
  // notice chooses how the export tells the user it is done, as each window passes it through
  // add_export_buttons.
  export_report_list(m_services, *this, *m_model, kSalesExportTitles, notice);
}

}  // namespace kasvel
