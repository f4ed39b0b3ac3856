/*
 * Lists every sale by reusing the shared sales-list window with its own captions and object names,
 * adding export buttons below it. One background read of the whole sales table starts after the
 * window is first shown, and its result comes back to show_sales_totals, which fills the list or
 * reports the failure.
 */
#include "sales_totals_window.h"

#include "first_read.h"
#include "report_window_parts.h"
#include "till_widgets.h"

namespace kasvel {
namespace {

const SalesListLook kTotalsLook{
    .class_name = "SalesTotalsWindow",
    .height = 566,
    .title = "销售总计",
    .count_caption = "销售总单：",
    .amount_caption = "销售金额：",
    .menu_name = "销售总计菜单",
    .copy_item = "复制销售单号",
    .other_value = "透明标签13",
    .other_caption = "透明标签14",
};

}  // namespace

SalesTotalsWindow::SalesTotalsWindow(Services& services, QWidget* parent)
    : SalesListWindow(services, kTotalsLook, parent) {
  const int y = kOwnControlsTop;
  add_export_buttons({600, y + 4, 180, 44}, ExportNotice::MessageBox);
  read_once_shown(*this, [this] { compute_sales_totals(); });
}

// Raising the stop flag tells a read still running that the window is going away.
SalesTotalsWindow::~SalesTotalsWindow() { *m_stop = true; }

void SalesTotalsWindow::compute_sales_totals() {
  run_report_worker<ReportRead<SalesList>>(
      this, m_stop, m_services.databases.store_db,
      [](const DbHandle& db, const std::atomic<bool>& stop) {
        // This callable gets only the handle and stop flag it is given and never touches `this`.
        return report_read(all_sales(db, stop), kSalesRecords, db);
      },
      [this](ReportRead<SalesList>& read) { show_sales_totals(read); });
}

void SalesTotalsWindow::show_sales_totals(ReportRead<SalesList>& read) {
  // Not "0 单" for a table that could not be read: the boxes stay empty.
  if (!read.list) {
    tell_look_up_failure(m_services.messages, read.failure);
    return;
  }
  show_sales(std::move(*read.list));
  // The signal goes out only after a successful read, never on failure.
  emit sales_totals_shown();
}

}  // namespace kasvel
