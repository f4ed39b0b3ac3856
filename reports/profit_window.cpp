/*
 * Builds the profit report dialog and runs its queries through run_query. Each query gets a number
 * and is marked as its group's newest. The first query still reading shows the busy state, and
 * each query starts a worker on the store database whose answer goes to show_profit. The list
 * takes only the newest query's lines, and each group's sum boxes only that group's newest sums,
 * so answers arriving out of order never overwrite newer ones. The all-sales query runs once the
 * dialog is first shown, and again on refresh.
 */
#include "profit_window.h"

#include "first_read.h"
#include "numbers.h"
#include "report_window_parts.h"
#include "text_box.h"
#include "text_table_model.h"
#include "till_widgets.h"
#include "window_parts.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace kasvel {
namespace {

const QStringList kListTitles = {"商品条码", "品名", "数量", "进价", "售价", "实收", "利润"};
// The workbook names the second column differently from the list.
const std::vector<std::string> kExportTitles = {"商品条码", "商品名称", "数量", "进价",
                                                "售价",     "实收",     "利润"};

// The sum boxes of a group: name and caption of its purchase, price and
// profit box.
struct SumBox {
  const char* name;
  const char* caption;
};
// Row 0 is kAllGroup and row 1 kSelectionGroup, matching the Group indices of m_sums; the columns
// are purchase, price and profit.
constexpr SumBox kSumBoxes[2][3] = {
    {{"编辑框2", "商品总进价："}, {"编辑框1", "商品总售价："}, {"编辑框3", "商品总利润："}},
    {{"编辑框8", "单品查进价："}, {"编辑框7", "单品查售价："}, {"编辑框6", "单品查利润："}},
};

// A sum as its box shows it: " 元" alone when nothing was summed.
QString sum_text(bool any, double sum) {
  return (any ? QString::fromStdString(number_text(sum)) : QString()) + " 元";
}

}  // namespace

ProfitWindow::ProfitWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("ProfitWindow");
  setFixedSize(798, 612);
  apply_report_look(this);
  set_shop_title(*this, m_services.settings(), "利润计算");
  create_controls();
  read_once_shown(*this, [this] { query_all(); });
}

// Raises the stop flag handed to the workers, so reads still running can tell the window has
// closed.
ProfitWindow::~ProfitWindow() { *m_stop = true; }

void ProfitWindow::create_controls() {
  m_model = new TextTableModel(kListTitles, this);
  m_list = make_report_list(this, m_model, {150, 150, 60, 100, 100, 100, 100}, {10, 10, 778, 330});

  for (int g = 0; g < kGroups; ++g)
    for (int k = 0; k < 3; ++k) {
      const SumBox& box = kSumBoxes[g][k];
      // Box k of group g sits at x 10+262k, y 352+42g; for example the selection group's profit
      // caption sits at (534, 394).
      const int x = 10 + k * 262;
      const int y = 352 + g * 42;
      make_report_caption(this, nullptr, QString::fromUtf8(box.caption), {x, y, 110, 34});
      m_sums[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)] =
          make_figure_box(this, box.name, {x + 112, y, 140, 34}, m_list);
    }

  int y = 444;
  make_report_caption(this, nullptr, "条码查询：", {10, y, 100, 36});
  m_barcode = new TextBox("编辑框4", this);
  m_barcode->setGeometry(112, y, 200, 36);
  const ButtonPair barcode_query =
      make_report_buttons(this, "按钮1", "图形按钮1", "查询", {320, y, 90, 36});
  make_report_caption(this, nullptr, "销售单查询：", {420, y, 110, 36});
  m_order = new TextBox("编辑框5", this);
  m_order->setGeometry(532, y, 160, 36);
  const ButtonPair order_query =
      make_report_buttons(this, "按钮2", "图形按钮2", "查询", {698, y, 90, 36});

  y = 496;
  const QDate today = today_by(m_services.clock);
  make_report_caption(this, nullptr, "开始时间：", {10, y, 100, 36});
  m_start =
      make_date_picker(this, "日期框1", QDate(today.year(), today.month(), 1), {112, y, 170, 36});
  make_report_caption(this, nullptr, "结束时间：", {290, y, 100, 36});
  m_end = make_date_picker(this, "日期框2", today, {392, y, 170, 36});
  QPushButton* range_query =
      make_report_picture_button(this, "图形按钮5", "查询", {570, y, 90, 36});

  y = 552;
  const ButtonPair refresh =
      make_report_buttons(this, "超级按钮1", "图形按钮3", "刷新", {440, y, 160, 44});
  const ButtonPair export_buttons =
      make_report_buttons(this, "超级按钮2", "图形按钮4", "导出excel", {618, y, 170, 44});

  connect_clicks(this, barcode_query, [this] { query_barcode(); });
  connect_clicks(this, order_query, [this] { query_order(); });
  connect(range_query, &QPushButton::clicked, this, [this] { query_range(); });
  connect_clicks(this, refresh, [this] { query_all(); });
  connect_clicks(this, export_buttons, [this] { export_profit(); });
  keep_range_bound(m_start, m_start_text);
  keep_range_bound(m_end, m_end_text);
}

void ProfitWindow::query_barcode() { query_typed(*m_barcode, profit_of_barcode); }

void ProfitWindow::query_order() { query_typed(*m_order, profit_of_order); }

void ProfitWindow::query_typed(TextBox& box, TypedRead read) {
  // The text is taken and the box emptied before the read starts, so Typed keeps both for
  // show_profit to restore if the read fails.
  const Typed typed{&box, box.text()};
  box.set_text(QString());
  run_query(
      kSelectionGroup,
      [text = typed.text.toStdString(), read](const DbHandle& db, const std::atomic<bool>&) {
        return read(db, text);
      },
      typed);
}

void ProfitWindow::query_range() {
  run_query(kSelectionGroup,
            [start = m_start_text, end = m_end_text](const DbHandle& db, const std::atomic<bool>&) {
              return profit_between(db, start, end);
            },
            Typed{});
}

void ProfitWindow::query_all() {
  run_query(kAllGroup,
            [](const DbHandle& db, const std::atomic<bool>& stop) { return all_profit(db, stop); },
            Typed{});
}

void ProfitWindow::run_query(Group group, Read read, const Typed& typed) {
  // Each query gets a number one above the last, so a higher number always means asked for later.
  const int query = ++m_last_query;
  m_last_of[static_cast<std::size_t>(group)] = query;
  // Only the first of overlapping queries sets the busy cursor and the notice; show_profit removes
  // them when the count falls back to zero.
  if (m_reading++ == 0) {
    setCursor(Qt::BusyCursor);
    m_reading_notice = std::make_unique<NoticeForRead>(m_services.please_wait);
  }
  run_report_worker<ReportRead<ProfitList>>(
      this, m_stop, m_services.databases.store_db,
      [read](const DbHandle& db, const std::atomic<bool>& stop) {
        return report_read(read(db, stop), kSalesRecords, db);
      },
      [this, query, group, typed](ReportRead<ProfitList>& read) {
        show_profit(query, group, read, typed);
      });
}

void ProfitWindow::show_profit(int query, Group group, ReportRead<ProfitList>& read,
                               const Typed& typed) {
  // The count drops for every answer, failed or not, so the cursor and the notice go once the last
  // reading query answers.
  if (--m_reading == 0) {
    unsetCursor();
    m_reading_notice.reset();
  }
  if (!read.list) {
    // The list and the sums stay as they were, and the text typed comes
    // back to its box for another query, unless something was typed there
    // meanwhile.
    tell_look_up_failure(m_services.messages, read.failure);
    if (typed.box && typed.box->text().isEmpty()) typed.box->set_text(typed.text);
    return;
  }
  ProfitList& list = *read.list;
  const bool any = !list.lines.empty();
  // A query asked for later of the same group has the boxes; one asked for
  // later of any group has the list.
  if (m_last_of[static_cast<std::size_t>(group)] == query) {
    auto& boxes = m_sums[static_cast<std::size_t>(group)];
    boxes[0]->setText(sum_text(any, list.purchase));
    boxes[1]->setText(sum_text(any, list.price));
    boxes[2]->setText(sum_text(any, list.profit));
  }
  // Example: all-sales query 1 runs and barcode query 2 is asked. If 1 answers last, it still
  // fills the all-sales boxes, since m_last_of[kAllGroup] is 1, but not the list, since
  // m_last_query is 2.
  if (m_last_query == query)
    m_model->set_table(std::make_shared<const TextTable>(std::move(list.lines)));
  // Emitted for every answered query, including one whose lines and sums were not taken.
  emit profit_shown();
}

void ProfitWindow::export_profit() {
  export_report_list(m_services, *this, *m_model, kExportTitles, ExportNotice::MessageBox);
}

}  // namespace kasvel
