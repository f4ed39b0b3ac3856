/*
 * Builds the date-range sales report on the shared SalesListWindow frame. The start picker begins
 * on the first of the current month and the end picker on today. keep_range_bound keeps the two
 * text bounds in step with every pick. The picture query button then runs list_sales with a reader
 * that asks sales_between for those bounds and counts the lines it reads.
 */
#include "date_range_sales_window.h"

#include "report_window_parts.h"
#include "till_widgets.h"

#include <QDateEdit>
#include <QLabel>

namespace kasvel {
namespace {

const SalesListLook kLook{
    .class_name = "DateRangeSalesWindow",
    .height = 571,
    .title = "销售日期段查询",
    .count_caption = "销售总单：",
    .amount_caption = "销售金额：",
    .menu_name = "销售日期查询菜单",
    .copy_item = "复制销售单号",
    .other_value = "透明标签15",
    .other_caption = "透明标签16",
};

}  // namespace

DateRangeSalesWindow::DateRangeSalesWindow(Services& services, QWidget* parent)
    : SalesListWindow(services, kLook, parent) {
  const int y = kOwnControlsTop;
  const QDate today = today_by(services.clock);
  // The month so far: what a shop looks at most.
  make_report_caption(this, "透明标签13", "开始时间：", {10, y + 4, 90, 36});
  m_start = make_date_picker(this, "日期框1", QDate(today.year(), today.month(), 1),
                             {100, y + 4, 170, 36});
  make_report_caption(this, "透明标签14", "结束时间：", {280, y + 4, 90, 36});
  m_end = make_date_picker(this, "日期框2", today, {370, y + 4, 170, 36});

  // Only the picture button queries; the plain one under it, the export
  // and the refresh have no action.
  make_till_button("按钮1", "查询", this, {560, y + 2, 120, 40});
  QPushButton* query = make_report_picture_button(this, "图形按钮1", "查询", {560, y + 2, 120, 40});
  make_till_label("透明标签17", "只支持一个月内查询", this, {100, y + 48, 300, 32});
  make_till_button("按钮3", "刷新", this, {560, y + 46, 100, 38});
  make_report_picture_button(this, "图形按钮3", "刷新", {560, y + 46, 100, 38});
  make_till_button("按钮2", "导出到excel", this, {670, y + 46, 120, 38});
  make_report_picture_button(this, "图形按钮2", "导出到excel", {670, y + 46, 120, 38});
  connect(query, &QPushButton::clicked, this, [this] { query_range_sales(); });

  // Binding once here fills m_start_text and m_end_text with the default days before any pick, and
  // keeps them following every later change.
  keep_range_bound(m_start, m_start_text);
  keep_range_bound(m_end, m_end_text);
}

void DateRangeSalesWindow::query_range_sales() {
  // The reader captures its own copies of the bounds as they are at the click, so a pick made
  // while the query reads does not change what it asks for.
  list_sales([start = m_start_text, end = m_end_text](const DbHandle& db,
                                                     std::atomic<std::size_t>& lines_read) {
    return sales_between(db, start, end, &lines_read);
  });
}

}  // namespace kasvel
