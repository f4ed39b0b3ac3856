// Measures two waits of the member administration beside the bare work in
// the same run, and prints the ratios:
// - the member manager's list of 100,000 members, from the reload until the
//   window is drawn, beside the bare SELECT through the client library plus
//   a plain QTreeWidget of the same columns filled and drawn;
// - an import of 10,000 members, from the click on the import button until
//   the report, beside the same rows in one bare multi-row insert.
//
// Meant for a 1920 × 1080 X screen (bench/run.sh starts Xvfb); needs a
// MariaDB server (bench/run.sh starts a throwaway one).

#include "bench_common.h"
#include "bench_services.h"
#include "first_read.h"
#include "gbk.h"
#include "member_import_window.h"
#include "member_manager_window.h"
#include "please_wait_window.h"
#include "run_directory.h"
#include "sql_quote.h"
#include "toast_window.h"
#include "workbook.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kMembers = 100000;
constexpr int kImported = 10000;
DbHandle g_db;
BenchServices* g_bench = nullptr;
std::filesystem::path g_workbook;

std::string card_of(int i) { return "M" + std::to_string(1000000 + i); }

// The values of member i, in the column order of kColumns.
constexpr const char* kColumns = "(hykh6,hyxm6,hyfl6,hydh6,ye6,jf6,hysr6,lxdz6)";
std::string member_values(int i) {
  return "(" + sql_text(card_of(i)) + "," + sql_text("会员" + std::to_string(i)) + ",'金卡'," +
         sql_text("138" + std::to_string(10000000 + i)) + ",'100.5','20'," +
         sql_text("1101011990" + std::to_string(10000000 + i)) + ",'北京路1号')";
}

bool insert_members(int count) {
  for (int start = 0; start < count; start += 1000) {
    std::string sql = std::string("insert into xzhy ") + kColumns + " values ";
    for (int i = start; i < std::min(count, start + 1000); ++i) sql += (i > start ? "," : "") + member_values(i);
    if (!db_execute(g_db, sql)) return false;
  }
  return true;
}

bool write_import_workbook() {
  TextWorkbookWriter book(g_workbook);
  const char* titles[] = {"卡号", "姓名", "会员分类", "会员电话", "余额", "积分", "身份证", "联系地址"};
  for (int k = 0; k < 8; ++k) book.write_text(0, k, titles[k]);
  for (int i = 0; i < kImported; ++i) {
    const std::string cells[] = {card_of(i), "会员" + std::to_string(i), "金卡",
                                 "138" + std::to_string(10000000 + i), "100.5", "20",
                                 "1101011990" + std::to_string(10000000 + i), "北京路1号"};
    for (int k = 0; k < 8; ++k) book.write_text(i + 1, k, cells[k]);
  }
  return book.close();
}

bool prepare(const char* host, const char* schema) {
  g_db = fresh_database(host, schema, "bench_members");
  return g_db && insert_members(kMembers) &&
         db_execute(g_db, "insert into hyfl set flmc5='金卡',hyzk5='0.9'");
}

void BM_ManagerList(benchmark::State& state) {
  // Its first read fills the list once it is shown: the reloads are timed.
  MemberManagerWindow window(g_bench->services);
  window.show();
  QCoreApplication::processEvents();
  auto* list = window.findChild<QTreeWidget*>("超级列表框1");
  for (auto _ : state) {
    window.load_member_list();
    window.repaint();
    if (list->topLevelItemCount() != kMembers) state.SkipWithError("members missing");
  }
}
BENCHMARK(BM_ManagerList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareList(benchmark::State& state) {
  // A plain list of the manager's size and columns, on a window of its size.
  QWidget window;
  window.resize(877, 539);
  auto* list = new QTreeWidget(&window);
  list->setGeometry(8, 72, 520, 459);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setHeaderLabels({"序列", "卡号", "姓名", "会员分类", "会员电话", "余额", "积分", "身份证", "联系地址"});
  window.show();
  QCoreApplication::processEvents();
  MYSQL* mysql = g_db->raw();
  auto fill = [&] {
    const std::string sql = "select * from xzhy";
    mysql_real_query(mysql, sql.data(), sql.size());
    MYSQL_RES* res = mysql_store_result(mysql);
    list->clear();
    QList<QTreeWidgetItem*> items;
    int n = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
      auto* item = new QTreeWidgetItem;
      item->setText(0, QString::number(++n));
      for (int k = 1; k <= 8; ++k) item->setText(k, QString::fromUtf8(row[k]));
      items.push_back(item);
    }
    mysql_free_result(res);
    list->addTopLevelItems(items);
    window.repaint();
    return n;
  };
  // Filled once untimed, as the manager's list is: both reload over a list
  // of 100,000 rows.
  fill();
  for (auto _ : state)
    if (fill() != kMembers) state.SkipWithError("members missing");
}
BENCHMARK(BM_BareList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Import(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    db_execute(g_db, "delete from xzhy where xzhyid6 > " + std::to_string(kMembers));
    MemberImportWindow window(g_bench->services, g_workbook.string());
    window.show();
    QCoreApplication::processEvents();
    auto* button = window.findChild<QPushButton*>("图形按钮1");
    state.ResumeTiming();
    button->click();
    state.PauseTiming();
    if (g_bench->messages.last_text() != "成功导入 10000 个会员！") state.SkipWithError("not imported");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareInsert(benchmark::State& state) {
  MYSQL* mysql = g_db->raw();
  for (auto _ : state) {
    state.PauseTiming();
    db_execute(g_db, "delete from xzhy where xzhyid6 > " + std::to_string(kMembers));
    state.ResumeTiming();
    std::string sql = std::string("insert into xzhy ") + kColumns + " values ";
    for (int i = 0; i < kImported; ++i) sql += (i ? "," : "") + member_values(i);
    // The connection speaks GBK.
    const std::string gbk = *utf8_to_gbk(sql);
    if (mysql_real_query(mysql, gbk.data(), gbk.size()) != 0) {
      state.SkipWithError(mysql_error(mysql));
      break;
    }
  }
}
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (!prepare_from_environment(prepare)) return 1;
  const std::filesystem::path run = std::filesystem::temp_directory_path() / "kasvel_member_bench";
  std::filesystem::create_directories(run);
  g_workbook = run / "members.xlsx";
  if (!write_import_workbook()) return 1;
  BenchServices bench;
  bench.session.run_dir = run;
  bench.databases.store_db.replace(g_db);
  g_bench = &bench;
  {
    // The program has run a while before anyone opens the manager: its heap
    // has room. Without this the benchmark that runs first would pay the
    // growing of the process's memory for both.
    MemberManagerWindow warm(bench.services);
    warm.show();
    run_first_reads(warm);
  }

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ratio = [&](const char* ours, const char* bare, const char* what) {
    if (reporter.times[bare] > 0) std::printf("%s: %.2f\n", what, reporter.times[ours] / reporter.times[bare]);
  };
  ratio("BM_ManagerList/iterations:5", "BM_BareList/iterations:5",
        "member list of 100,000 / bare select + plain list");
  ratio("BM_Import/iterations:5", "BM_BareInsert/iterations:5",
        "import of 10,000 members / bare multi-row insert");

  bench.databases.store_db.replace(nullptr);
  db_execute(g_db, "drop database bench_members");
  std::filesystem::remove_all(run);
  return 0;
}
