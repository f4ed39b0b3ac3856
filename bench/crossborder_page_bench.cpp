// Measures the cross-border panel as the cashier waits for it, on a web shop
// of 5,000 goods whose pictures (400 × 400 JPEG) come from a loopback HTTP
// server on a thread of its own: turning a page of five tiles until all five
// pictures are drawn, and a name search until its first page is drawn.
// Beside them, the yardstick: the bare SELECT of the search through the
// client library, five bare GETs of the same pictures through one
// QNetworkAccessManager, and five plain labels drawing them. Prints both
// ratios.
//
// Meant for a 1920 × 1080 X screen (bench/run.sh starts Xvfb); needs a
// MariaDB server (bench/run.sh starts a throwaway one).

#include "bench_common.h"
#include "bench_services.h"
#include "crossborder_panel.h"
#include "file_http_server.h"
#include "gbk.h"
#include "shop_settings.h"
#include "sql_quote.h"
#include "text_box.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QThread>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>
#include <string>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kGoods = 5000;
constexpr int kPictures = 50;  // goods share them, as the shop's pictures are served
constexpr const char* kSearch = "进口奶粉";  // in 1 goods of 50: 100 hits, 20 pages

DbHandle g_db;
QThread* g_server_thread = nullptr;
test::FileHttpServer* g_server = nullptr;
CrossBorderPanel* g_panel = nullptr;
std::array<QLabel*, 5> g_plain{};

std::string picture_of(int i) { return "images/" + std::to_string(i % kPictures) + ".jpg"; }

QByteArray jpeg_picture(int n) {
  QImage image(400, 400, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 400, 400);
  gradient.setColorAt(0, QColor::fromHsv((n * 37) % 360, 200, 230));
  gradient.setColorAt(1, Qt::white);
  painter.fillRect(image.rect(), gradient);
  painter.setFont(QFont("sans", 60));
  painter.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 85);
  return bytes;
}

bool prepare(const char* host, const char* schema) {
  const std::string shop_schema =
      (std::filesystem::path(schema).parent_path() / "shop.sql").string();
  g_db = fresh_database(host, shop_schema.c_str(), "bench_shop");
  if (!g_db) return false;
  for (int start = 0; start < kGoods; start += 1000) {
    std::string sql = "insert into ecs_goods (goods_name,goods_sn,shop_price,goods_img,cat_id,"
                      "is_on_sale) values ";
    for (int i = start; i < start + 1000; ++i)
      sql += std::string(i > start ? "," : "") + "(" +
             sql_text((i % 50 == 0 ? std::string(kSearch) : "商品") + std::to_string(i)) + "," +
             sql_text(code_of(i)) + ",'89.00'," + sql_text(picture_of(i)) + ",'1','1')";
    if (!db_execute(g_db, sql)) return false;
  }
  return true;
}

// Counts the paint events of the widgets it watches since the last reset.
class PaintWatcher : public QObject {
 public:
  template <typename Widgets>
  explicit PaintWatcher(const Widgets& widgets) {
    for (QWidget* w : widgets) {
      w->installEventFilter(this);
      m_watched.push_back(w);
    }
  }
  void reset() { m_painted.clear(); }
  // Serves events until every watched widget has painted.
  void wait_until_drawn() {
    while (m_painted.size() < m_watched.size())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) m_painted.insert(watched);
    return false;
  }

 private:
  std::vector<QWidget*> m_watched;
  std::set<QObject*> m_painted;
};

std::array<QLabel*, 5> panel_pictures() {
  std::array<QLabel*, 5> out{};
  const char* names[] = {"图片框8", "图片框9", "图片框10", "图片框11", "图片框12"};
  for (int k = 0; k < 5; ++k) out[k] = g_panel->findChild<QLabel*>(QString::fromUtf8(names[k]));
  return out;
}

void click(const char* name) { g_panel->findChild<QPushButton*>(QString::fromUtf8(name))->click(); }

// Waits for the panel's page: its five pictures handed over and painted.
void wait_for_page(PaintWatcher& watcher, int& drawn, int before) {
  while (drawn == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  watcher.wait_until_drawn();
}

void BM_TurnPage(benchmark::State& state) {
  PaintWatcher watcher(panel_pictures());
  int drawn = 0;
  auto connection = QObject::connect(g_panel, &CrossBorderPanel::page_drawn, [&] { ++drawn; });
  for (auto _ : state) {
    state.PauseTiming();
    if (g_panel->paging().next_page > g_panel->paging().page_count) {
      const int before = drawn;
      click("图形按钮18");
      wait_for_page(watcher, drawn, before);
    }
    QCoreApplication::processEvents();
    watcher.reset();
    const int before = drawn;
    state.ResumeTiming();
    click("图形按钮17");
    wait_for_page(watcher, drawn, before);
  }
  QObject::disconnect(connection);
}
BENCHMARK(BM_TurnPage)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state) {
  PaintWatcher watcher(panel_pictures());
  int drawn = 0;
  auto connection = QObject::connect(g_panel, &CrossBorderPanel::page_drawn, [&] { ++drawn; });
  auto* box = g_panel->findChild<TextBox*>("跨境产品搜索框");
  for (auto _ : state) {
    state.PauseTiming();
    box->set_text(kSearch);
    QCoreApplication::processEvents();
    watcher.reset();
    const int before = drawn;
    state.ResumeTiming();
    click("图形按钮21");
    wait_for_page(watcher, drawn, before);
  }
  QObject::disconnect(connection);
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

void BM_Yardstick(benchmark::State& state) {
  MYSQL* mysql = g_db->raw();
  QNetworkAccessManager manager;
  PaintWatcher watcher(g_plain);
  // The connection speaks GBK, as the panel's statement does.
  const std::string sql = "select * from ecs_goods where goods_name like '%" +
                          utf8_to_gbk(kSearch).value_or(std::string()) + "%' order by goods_id";
  int page = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (QLabel* l : g_plain) l->clear();
    QCoreApplication::processEvents();
    watcher.reset();
    state.ResumeTiming();
    mysql_real_query(mysql, sql.data(), sql.size());
    MYSQL_RES* res = mysql_store_result(mysql);
    if (!res || mysql_num_rows(res) == 0) {
      state.SkipWithError("no rows");
      break;
    }
    mysql_free_result(res);
    for (int k = 0; k < 5; ++k) {
      const QString url = g_server->url("/" + QString::fromStdString(picture_of(page * 5 + k)));
      QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
      QEventLoop loop;
      QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
      if (!reply->isFinished()) loop.exec();
      QImage image = QImage::fromData(reply->readAll())
                         .scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      reply->deleteLater();
      g_plain[k]->setPixmap(QPixmap::fromImage(image));
    }
    ++page;
    watcher.wait_until_drawn();
  }
}
BENCHMARK(BM_Yardstick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (!prepare_from_environment(prepare)) return 1;

  // The web shop on a thread of its own, as a server elsewhere would be.
  g_server_thread = new QThread;
  g_server_thread->start();
  auto* anchor = new QObject;
  anchor->moveToThread(g_server_thread);
  QMetaObject::invokeMethod(
      anchor,
      [] {
        g_server = new test::FileHttpServer;
        for (int i = 0; i < kPictures; ++i)
          g_server->files["/" + QString::fromStdString(picture_of(i))].body = jpeg_picture(i);
      },
      Qt::BlockingQueuedConnection);

  std::filesystem::path run = std::filesystem::temp_directory_path() / "kasvel_crossborder_bench";
  std::filesystem::create_directories(run);
  ShopSettings(run).set_shop_web_address(g_server->url("").toStdString());
  BenchServices bench;
  bench.session.run_dir = run;
  bench.databases.shop_db.replace(g_db);

  QWidget till(nullptr, Qt::Window | Qt::FramelessWindowHint);
  till.setGeometry(0, 0, 1920, 1080);
  g_panel = new CrossBorderPanel(bench.services, till);
  g_panel->setGeometry(216, 80, 1704, 1000);
  g_panel->show();
  till.show();
  // The panel's first list: the search's hits.
  {
    int drawn = 0;
    PaintWatcher watcher(panel_pictures());
    QObject::connect(g_panel, &CrossBorderPanel::page_drawn, [&] { ++drawn; });
    g_panel->findChild<TextBox*>("跨境产品搜索框")->set_text(kSearch);
    click("图形按钮21");
    wait_for_page(watcher, drawn, 0);
  }
  QWidget plain(nullptr, Qt::Window | Qt::FramelessWindowHint);
  plain.setGeometry(0, 0, 400, 700);
  for (int k = 0; k < 5; ++k) {
    g_plain[k] = new QLabel(&plain);
    g_plain[k]->setGeometry(8, 16 + 128 * k, 120, 120);
    g_plain[k]->setAlignment(Qt::AlignCenter);
  }
  plain.show();
  QCoreApplication::processEvents();

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double bare = reporter.times["BM_Yardstick"];
  if (bare > 0) {
    std::printf("page turn / yardstick: %.2f\n", reporter.times["BM_TurnPage"] / bare);
    std::printf("search / yardstick: %.2f\n", reporter.times["BM_Search"] / bare);
  }

  delete g_panel;
  bench.databases.shop_db.replace(nullptr);
  QMetaObject::invokeMethod(
      anchor,
      [anchor] {
        delete g_server;
        delete anchor;
      },
      Qt::BlockingQueuedConnection);
  g_server_thread->quit();
  g_server_thread->wait();
  delete g_server_thread;
  db_execute(g_db, "drop database bench_shop");
  std::filesystem::remove_all(run);
  return 0;
}
