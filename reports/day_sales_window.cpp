/*
 * Builds the one-day sales report on the SalesListWindow frame. A date picker starts on today, and
 * a hidden read-only box mirrors the picked day. The query buttons run list_sales with
 * sales_of_day for the picked day, and the export buttons confirm with a toast.
 */
#include "day_sales_window.h"

#include "report_window_parts.h"
#include "till_widgets.h"

#include <QDateEdit>
#include <QLineEdit>

namespace kasvel {
namespace {

const SalesListLook kDayLook{
    .class_name = "DaySalesWindow",
    .height = 561,
    .title = "指定销售统计",
    .count_caption = "销售总单：",
    .amount_caption = "销售金额：",
    .menu_name = "指定销售菜单",
    .copy_item = "复制销售单号",
    .other_value = "透明标签13",
    .other_caption = "透明标签14",
};

}  // namespace

DaySalesWindow::DaySalesWindow(Services& services, QWidget* parent)
    : SalesListWindow(services, kDayLook, parent) {
  const int y = kOwnControlsTop;
  make_report_caption(this, nullptr, "查询日期：", {110, y + 9, 106, 36});
  m_picker = make_date_picker(this, "日期框1", today_by(services.clock), {220, y + 9, 180, 36});
  // Shows the picked day as the query asks for it; the query takes it from
  // the picker.
  m_day = new QLineEdit(this);
  m_day->setObjectName("编辑框3");
  m_day->setReadOnly(true);
  m_day->hide();

  connect_clicks(this,
                 make_report_buttons(this, "按钮1", "图形按钮1", "查询", {420, y + 4, 160, 44}),
                 [this] { query_day_sales(); });
  add_export_buttons({600, y + 4, 180, 44}, ExportNotice::Toast);
  // The date set when the picker was created fired no connected slot, so the call after this fills
  // the hidden box for the starting day.
  connect(m_picker, &QDateEdit::dateChanged, this, [this] { make_day_text(); });

  make_day_text();
}

std::string DaySalesWindow::picked_day() const {
  const QDate d = m_picker->date();
  return sales_day_text(d.year(), d.month(), d.day());
}

void DaySalesWindow::make_day_text() { m_day->setText(QString::fromStdString(picked_day())); }

void DaySalesWindow::query_day_sales() {
  // The day is read from the picker at the click and copied into the reader.
  list_sales([day = picked_day()](const DbHandle& db, std::atomic<std::size_t>& lines_read) {
    return sales_of_day(db, day, false, &lines_read);
  });
}

}  // namespace kasvel
