// The work that opens the program's connections afresh before it reads (the
// label window as it opens, the till's cross-border panel switched on), with
// the shop's server on a link that died: the connects and the reads wait
// out their time apart while the till is served, its timers running, and
// the read that failed is told. On the window thread, each connect stood
// the till still for its whole time-out.

#include "cashier_fixture.h"
#include "crossborder_panel.h"
#include "goods_window_names.h"
#include "tcp_forwarder.h"
#include "window_gaps.h"


#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace kasvel {
namespace {

using namespace test;
using namespace std::chrono_literals;

// A loopback address of this test run's own beside the test server's: the
// run directory names its server by the address alone, on port 3306, which
// the test server holds on its own address.
std::string address_beside_the_test_server() {
  const std::string server = test_db_address();
  return "127." + server.substr(server.rfind('.') + 1) + ".0.1";
}

class DeadLinkTest : public CashierFixture {};

TEST_F(DeadLinkTest, ConnectsAndReadsOnADeadLinkLeaveTheTillServedAndTellTheFailedRead) {
  TcpForwarder link(test_db_address(), 3306, 3306, address_beside_the_test_server());
  ASSERT_EQ(link.port(), 3306u) << link.host();
  std::ofstream(tdb.run_dir() / "ipconfig.txt", std::ios::binary | std::ios::trunc) << link.host();
  open();
  window->show();
  auto* panel = window->findChild<CrossBorderPanel*>();
  ASSERT_NE(panel, nullptr);
  // A statement gives up soon: the link is dead either way (a connection
  // open before it died would wait for its answer for as long as the
  // forwarder holds it). The connects opened afresh keep their own time-out.
  const DbTimeLimit quick(DbTimeLimits{2000ms, 0ms, 300ms});

  struct Case {
    const char* what;
    std::function<void()> step;
    const char* told;
  };
  const Case kCases[] = {
      {"the label window opens",
       [&] { tsv.windows.open(std::string(goods_names::kLabelPrintWindow), window.data()); },
       "无法查询商品，请稍后重试："},
      {"the cross-border panel is switched on", [&] { panel->set_panel_on(true); },
       "无法查询跨境商品，请稍后重试："},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The till's connections go to the shop's server through the link,
    // which then dies.
    link.resume_forwarding();
    renew_all_connections(tsv.databases, tdb.run_dir());
    ASSERT_EQ(tsv.databases.shop_db.get()->address().host, link.host());
    link.stop_forwarding();
    boxes.shown.clear();
    const int notices = tsv.please_wait.shows;

    const WindowGaps gaps = window_gaps_during(c.step);
    EXPECT_LT(gaps.longest_ms, 1000) << "of " << gaps.took_ms << " ms";
    EXPECT_GT(tsv.please_wait.shows, notices);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.starts_with(c.told)) << boxes.shown[0].text;
  }
}

}  // namespace
}  // namespace kasvel
