// Measures the sales export as the shop owner waits for it: 100,000 sales
// lines of one month over 5,000 goods, listed by the window's query button
// (lines, then their goods' category and supplier) and written to a
// workbook by its export button, until the file is written. Beside it, the
// yardstick in the same run, in turns: one bare SELECT of the same lines
// joined to their goods through the client library, written cell by cell
// with the same workbook library (libxlsxwriter, every cell a text cell).
// Prints min and median of 5 for both and the ratio of the medians.
//
// Needs a MariaDB server (bench/run.sh starts a throwaway one) and a screen
// (bench/run.sh starts Xvfb).

#include "bench_common.h"
#include "bench_services.h"
#include "database.h"
#include "gbk.h"
#include "sales_export_window.h"
#include "shop_settings.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>

#include <mysql.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kLines = 100000;
constexpr int kGoods = 5000;
constexpr int kRounds = 5;
DbHandle g_db;

bool prepare(const char* host, const char* schema) {
  g_db = fresh_database(host, schema, "bench_export");
  return g_db && add_month_of_sales(g_db, kGoods, kLines, 26);
}

const char* const kTitles[] = {"销售单号", "商品条码", "商品名称", "原价",     "折扣",
                               "数量",     "现价",     "小计",     "实收款",   "会员姓名",
                               "会员等级", "余额",     "积分",     "销售时间", "收银员",
                               "会员卡号", "付款方式", "商品分类", "供货商"};

// The yardstick: the lines and their goods in one statement, every cell
// written as text.
std::size_t bare_export(const std::string& file) {
  const std::string sql =
      "select x.xsdh7,x.sptm7,x.spmc7,x.yj7,x.zk7,x.sl7,x.xj7,x.xiaoji7,x.ssk7,x.hyxm7,x.hydj7,"
      "x.gsye7,x.gsjf7,x.xssj7,x.syyxm7,x.hykh7,x.fkfs7,g.fl2,g.ghs2 from xsdh x left join spzj g"
      " on g.tm2=x.sptm7 where x.xssj7>='2016-8-1' and x.xssj7<date_add('2016-8-31',interval 1"
      " day) order by x.xsdhid7";
  MYSQL* mysql = g_db->raw();
  mysql_real_query(mysql, sql.data(), sql.size());
  MYSQL_RES* res = mysql_store_result(mysql);
  if (!res) return 0;
  lxw_workbook* book = workbook_new(file.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* text = workbook_add_format(book);
  format_set_num_format(text, "@");
  for (lxw_col_t c = 0; c < 19; ++c) worksheet_write_string(sheet, 0, c, kTitles[c], text);
  lxw_row_t r = 1;
  while (MYSQL_ROW row = mysql_fetch_row(res)) {
    for (lxw_col_t c = 0; c < 19; ++c) {
      const std::string cell = gbk_to_utf8(row[c] ? row[c] : "");
      worksheet_write_string(sheet, r, c, cell.c_str(), text);
    }
    ++r;
  }
  mysql_free_result(res);
  workbook_close(book);
  return r - 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::printf("preparing %d sales lines...\n", kLines);
  if (!prepare_from_environment(prepare)) return 1;
  const std::filesystem::path run = std::filesystem::temp_directory_path() / "kasvel_export_bench";
  std::filesystem::create_directories(run);
  ShopSettings(run).set_shop_name("测试小店");
  BenchServices bench;
  bench.session.run_dir = run;
  bench.databases.store_db.replace(g_db);
  bench.databases.lookup_db.replace(db_connect(g_db->address().host.c_str(), "root", "",
                                               "bench_export", 3306));

  SalesExportWindow window(bench.services);
  window.findChild<QDateEdit*>("日期框1")->setDate(QDate(2016, 8, 1));
  window.findChild<QDateEdit*>("日期框2")->setDate(QDate(2016, 8, 31));
  window.show();
  QCoreApplication::processEvents();
  const std::string ours_file = (run / "ours.xlsx").string();
  const std::string bare_file = (run / "bare.xlsx").string();
  auto ours = [&] {
    window.findChild<QPushButton*>("图形按钮2")->click();
    QCoreApplication::processEvents();
    bench.files.answers = {ours_file};
    window.findChild<QPushButton*>("图形按钮1")->click();
    QCoreApplication::processEvents();
  };

  // A round first that is not counted: both then read from a warm server.
  ours();
  const std::size_t bare_lines = bare_export(bare_file);
  const int listed = window.findChild<QTableView*>("超级列表框1")->model()->rowCount();
  std::vector<double> ours_ms, bare_ms;
  QElapsedTimer clock;
  for (int round = 0; round < kRounds; ++round) {
    clock.start();
    ours();
    ours_ms.push_back(clock.nsecsElapsed() / 1e6);
    clock.start();
    bare_export(bare_file);
    bare_ms.push_back(clock.nsecsElapsed() / 1e6);
  }
  std::printf("%-14s %7s %9s %9s %9s %9s %7s\n", "", "lines", "ours min", "ours med", "bare min",
              "bare med", "ratio");
  std::printf("%-14s %7d %9.1f %9.1f %9.1f %9.1f %7.2f\n", "export month", listed,
              *std::min_element(ours_ms.begin(), ours_ms.end()), median(ours_ms),
              *std::min_element(bare_ms.begin(), bare_ms.end()), median(bare_ms),
              median(ours_ms) / median(bare_ms));
  if (static_cast<std::size_t>(listed) != bare_lines)
    std::printf("lines differ: %d listed, %zu bare\n", listed, bare_lines);

  bench.databases.store_db.replace(nullptr);
  bench.databases.lookup_db.replace(nullptr);
  db_execute(g_db, "drop database bench_export");
  std::filesystem::remove_all(run);
  return 0;
}
