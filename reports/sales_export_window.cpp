#include "sales_export_window.h"

#include "clock.h"
#include "look_up_failure.h"
#include "report_window_parts.h"
#include "sales_line_lists.h"
#include "text_table_model.h"
#include "till_widgets.h"
#include "window_parts.h"
#include "window_read.h"

#include <QDateEdit>
#include <QTableView>

namespace kasvel {
namespace {

const std::vector<std::string> kTitles = {
    "销售单号", "商品条码", "商品名称", "原价",     "折扣",     "数量",   "现价",
    "小计",     "实收款",   "会员姓名", "会员等级", "余额",     "积分",   "销售时间",
    "收银员",   "会员卡号", "付款方式", "商品分类", "供货商"};
const std::vector<int> kWidths = {180, 180, 380, 80,  80,  80,  100, 100, 100, 100,
                                  100, 100, 100, 280, 100, 120, 100, 150, 150};

QStringList title_list() {
  QStringList titles;
  for (const std::string& t : kTitles) titles << QString::fromStdString(t);
  return titles;
}

}  // namespace

SalesExportWindow::SalesExportWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("SalesExportWindow");
  setFixedSize(866, 534);
  apply_report_look(this);
  set_shop_title(*this, m_services.settings(), "销售产品数据导出");

  const QDate today = today_by(services.clock);
  const int y = 10;
  make_report_caption(this, nullptr, "开始日期：", {10, y, 100, 40});
  // The month so far, as the other range reports start.
  m_start = make_date_picker(this, "日期框1", QDate(today.year(), today.month(), 1),
                             {110, y, 170, 40});
  make_report_caption(this, nullptr, "结束日期：", {300, y, 100, 40});
  m_end = make_date_picker(this, "日期框2", today, {400, y, 170, 40});
  QPushButton* load = make_report_picture_button(this, "图形按钮2", "查询", {590, y, 120, 40});
  QPushButton* export_button =
      make_report_picture_button(this, "图形按钮1", "导出到excel", {720, y, 136, 40});

  m_model = new TextTableModel(title_list(), this);
  m_list = make_report_list(this, m_model, kWidths, {10, 60, 846, 464});

  connect(load, &QPushButton::clicked, this, [this] { load_sales_export_lines(); });
  connect(export_button, &QPushButton::clicked, this, [this] { export_sales_lines(); });
  keep_range_bound(m_start, m_start_text);
  keep_range_bound(m_end, m_end_text);
}

void SalesExportWindow::load_sales_export_lines() {
  // A range may hold a year of sales lines: they are read and made into the
  // list on a thread and connections of their own while the windows are
  // served, the notice counting the lines made; only the list is put in
  // here.
  ReadConnections own(m_services.databases);
  const DbHandle sales_db = own.store();
  const DbHandle goods_db = own.lookup();
  SalesExportLines read =
      read_apart(m_services, own, [&, start = m_start_text, end = m_end_text] {
        return sales_export_lines(sales_db, goods_db, start, end, &own.rows);
      });
  // A failed query leaves the list as it was, and says so: an export now
  // would write the list shown before.
  if (!read.lines) {
    if (read.goods_failed)
      tell_look_up_failure(m_services.messages, "商品", goods_db);
    else
      tell_look_up_failure(m_services.messages, kSalesRecords, sales_db);
    return;
  }
  m_model->set_table(std::make_shared<const TextTable>(std::move(*read.lines)));
}

void SalesExportWindow::export_sales_lines() {
  // Named by the moment of the export, so two exports do not meet.
  export_report_list(m_services, *this, *m_model, kTitles, ExportNotice::Toast,
                     long_date_time_text(m_services.clock.now()));
}

}  // namespace kasvel
