#pragma once
// Sales lines with their purchase price and profit, for one barcode, one
// order, a date range or all sales, with the sums of purchase prices, list
// prices and profits; exported to a workbook.
//
// Every query reads on a thread of its own and a connection of its own, so
// that the list of all sales, which the window reads once it is on screen,
// never holds the window up nor the till's connection; a query asked for
// while another still reads replaces it in the list. The please-wait notice
// shows while any query reads (after its delay). The list and the sums
// shown stay until a query's answer replaces them: a query the database did
// not answer is told, and changes nothing.

#include "please_wait.h"
#include "report_worker.h"
#include "sales_reports.h"
#include "services.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QDateEdit;
class QLineEdit;
class QTableView;

namespace kasvel {

class TextBox;
class TextTableModel;

class ProfitWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ProfitWindow(Services& services, QWidget* parent = nullptr);
  ~ProfitWindow() override;

  // The four queries. The barcode and order queries take their box's text
  // and empty the box; the text comes back when the query fails.
  void query_barcode();
  void query_order();
  void query_range();
  void query_all();

  // The bounds of the date query ("2016-8-1"), made from the pickers.
  const std::string& range_start_text() const { return m_start_text; }
  const std::string& range_end_text() const { return m_end_text; }

 signals:
  // A query's lines and sums are shown.
  void profit_shown();

 private:
  // The sums each query fills: all sales, or the selection (barcode, order,
  // date range).
  enum Group { kAllGroup, kSelectionGroup, kGroups };
  using Read = std::function<std::optional<ProfitList>(const DbHandle&, const std::atomic<bool>&)>;
  using TypedRead = std::optional<ProfitList> (*)(const DbHandle&, std::string_view);
  // The box a query took its text from, and the text.
  struct Typed {
    TextBox* box = nullptr;
    QString text;
  };

  void create_controls();
  void query_typed(TextBox& box, TypedRead read);
  void run_query(Group group, Read read, const Typed& typed);
  void show_profit(int query, Group group, ReportRead<ProfitList>& read, const Typed& typed);
  void export_profit();

  Services& m_services;
  TextTableModel* m_model = nullptr;
  QTableView* m_list = nullptr;
  TextBox* m_barcode = nullptr;
  TextBox* m_order = nullptr;
  QDateEdit* m_start = nullptr;
  QDateEdit* m_end = nullptr;
  // Purchase, price and profit boxes of each group.
  std::array<std::array<QLineEdit*, 3>, kGroups> m_sums{};
  std::string m_start_text;
  std::string m_end_text;

  int m_last_query = 0;                  // the one the list shows
  std::array<int, kGroups> m_last_of{};  // the one each group's boxes show
  int m_reading = 0;                     // queries still reading
  std::unique_ptr<NoticeForRead> m_reading_notice;  // while they read
  StopFlag m_stop = make_stop_flag();
};

}  // namespace kasvel
