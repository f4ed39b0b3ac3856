// Which connection a lost one is: on the server and run it was on, a
// connection is there exactly while its id is listed, whoever lists it and
// under whatever host; there it is killed and waited for. Behind one address
// may stand two servers (a cluster's nodes behind a balancer, a server moved
// to another machine), started in the same second, whose ids overlap: there
// nothing can be told.

#include "database.h"
#include "db_layer.h"
#include "own_db_server.h"
#include "tcp_forwarder.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace kasvel {
namespace {

using db_layer::LostLinkState;
using test::OwnDbServer;
using test::TcpForwarder;
using test::test_db_address;

DbLink link_of(std::string server, long long started, unsigned long id) {
  DbLink link;
  link.run.server = std::move(server);
  link.run.started = started;
  link.id = id;
  return link;
}

TEST(DbLink, OnItsServerAndRunALostConnectionIsThereExactlyWhileItsIdIsListed) {
  const std::string server = "uid-a/shop1:3306:/var/lib/mysql/";
  const DbLink lost = link_of(server, 1000, 40);
  const db_layer::ProcessHosts listed{{40, "10.0.0.5:51000"}, {41, "10.0.0.6:42000"}};
  struct Case {
    const char* what;
    DbLink now;
    db_layer::ProcessHosts seen;
    LostLinkState expected;
    // The asking account sees every connection (PROCESS), or only its own.
    bool sees_every_connection = true;
  };
  const Case cases[] = {
      {"listed, asked on a connection opened after it", link_of(server, 1000, 57), listed,
       LostLinkState::There},
      // A renewal's connection, opened before the till's link last opened
      // again: any connection at hand may ask.
      {"listed, asked on a connection older than it", link_of(server, 1000, 12), listed,
       LostLinkState::There},
      // While it runs a trigger or routine of another account, the server
      // lists it under that account's host.
      {"listed under a definer's host", link_of(server, 1000, 57),
       {{40, "localhost:51000"}, {41, "10.0.0.6:42000"}}, LostLinkState::There},
      {"not listed", link_of(server, 1000, 57), {{41, "10.0.0.6:42000"}}, LostLinkState::Gone},
      {"not listed, asked on a connection older than it", link_of(server, 1000, 12),
       {{12, "10.0.0.5:50990"}}, LostLinkState::Gone},
      // Ids begin again in a new run: the 40 listed there is another one.
      {"a later run of its server", link_of(server, 1060, 40), listed, LostLinkState::Gone},
      // Another server behind the same address, started in the same second,
      // with a connection of the same id.
      {"another server", link_of("uid-b/shop2:3306:/var/lib/mysql/", 1000, 57), listed,
       LostLinkState::CannotTell},
      {"a server that does not name itself", link_of("", 1000, 57), listed,
       LostLinkState::CannotTell},
      // An account without PROCESS is shown only its own connections, and
      // not those while they run another account's trigger.
      {"listed to an account that sees only its own", link_of(server, 1000, 57), listed,
       LostLinkState::There, false},
      // Then the server's answer to a kill of its id tells.
      {"not listed to an account that sees only its own", link_of(server, 1000, 57),
       {{41, "10.0.0.6:42000"}}, LostLinkState::Unlisted, false},
      {"not listed, another server, to an account that sees only its own",
       link_of("uid-b/shop2:3306:/var/lib/mysql/", 1000, 57), {}, LostLinkState::CannotTell,
       false},
      {"a later run, to an account that sees only its own", link_of(server, 1060, 40), {},
       LostLinkState::Gone, false},
  };
  const auto text_of = [](LostLinkState state) {
    switch (state) {
      case LostLinkState::Gone: return "Gone";
      case LostLinkState::There: return "There";
      case LostLinkState::Unlisted: return "Unlisted";
      case LostLinkState::CannotTell: return "CannotTell";
    }
    return "?";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STREQ(text_of(db_layer::lost_link_state(lost, c.now, c.seen, c.sees_every_connection)),
                 text_of(c.expected));
  }
  // A link that names no connection says nothing of one.
  EXPECT_STREQ(
      text_of(db_layer::lost_link_state(link_of(server, 1000, 0), cases[0].now, listed, true)),
      "CannotTell");
}

// Which grants let an account see every connection of its server: PROCESS
// on all databases, alone, among others or in ALL PRIVILEGES, its own or
// its active role's.
TEST(DbLink, OnlyProcessOnAllDatabasesShowsEveryConnection) {
  struct Case {
    std::vector<std::string> grants;
    bool sees;
  };
  const Case cases[] = {
      {{"GRANT ALL PRIVILEGES ON *.* TO `root`@`localhost` WITH GRANT OPTION"}, true},
      {{"GRANT PROCESS ON *.* TO `pr`@`%` IDENTIFIED BY PASSWORD '*D8'"}, true},
      {{"GRANT SELECT, PROCESS, SHOW VIEW ON *.* TO `pr`@`%`"}, true},
      {{"GRANT `ops` TO `rl`@`%`", "GRANT USAGE ON *.* TO `rl`@`%`",
        "GRANT PROCESS ON *.* TO `ops`"},
       true},
      {{"GRANT USAGE ON *.* TO `np`@`%`", "GRANT ALL PRIVILEGES ON `shop`.* TO `np`@`%`"}, false},
      {{"GRANT USAGE ON *.* TO `PROCESS`@`%`"}, false},
      {{"GRANT `ops` TO `np`@`%`"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grants.empty() ? std::string("no grants") : c.grants.back());
    EXPECT_EQ(db_layer::grants_see_every_connection(c.grants), c.sees);
  }
}

// Two servers of their own, started at once (in the same second, where the
// system lets them), each with its own run.
struct TwoServers {
  std::unique_ptr<OwnDbServer> first, second;
  bool same_second = false;
};

TwoServers two_servers_started_together() {
  TwoServers out;
  for (int attempt = 0; attempt < 4 && !out.same_second; ++attempt) {
    auto a = std::async(std::launch::async, [] { return std::make_unique<OwnDbServer>(); });
    auto b = std::async(std::launch::async, [] { return std::make_unique<OwnDbServer>(); });
    out.first = a.get();
    out.second = b.get();
    if (!out.first->running() || !out.second->running()) continue;
    out.same_second = out.first->connect()->server_run().started ==
                      out.second->connect()->server_run().started;
  }
  return out;
}

// A till's connection lost on one server behind an address, and opened
// again through that address on another server, started in the same second,
// where another client's connection has the lost one's id: that connection
// is not killed, and the lost one is not taken for ended there.
TEST(DbLink, AnotherServerBehindTheSameAddressKeepsItsConnections) {
  TwoServers servers = two_servers_started_together();
  ASSERT_TRUE(servers.first && servers.first->running());
  ASSERT_TRUE(servers.second && servers.second->running());
  if (!servers.same_second) GTEST_SKIP() << "the two servers never started in the same second";
  TcpForwarder address(test_db_address(), servers.first->port());
  const DbHandle till = db_connect(address.host(), "root", "", "", address.port());
  ASSERT_TRUE(till);
  const DbLink lost = till->link();
  // Behind the address now: the second server, where another client holds
  // a connection of the same id.
  address.forward_to(test_db_address(), servers.second->port());
  DbHandle other_client;
  for (int i = 0; i < 200; ++i) {
    other_client = servers.second->connect();
    ASSERT_TRUE(other_client);
    if (other_client->server_id() >= lost.id) break;
  }
  ASSERT_EQ(other_client->server_id(), lost.id);
  EXPECT_EQ(other_client->server_run().started, lost.run.started);

  // The till's link ends (its server ended it): opened again through the
  // address, it reaches the second server, whose connection of that id is
  // another client's.
  ASSERT_TRUE(db_execute(servers.first->connect(), "kill connection " + std::to_string(lost.id)));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(db_query(till, "select 1"));
  EXPECT_NE(till->server_run().server, lost.run.server);
  // Nor is the lost one taken for ended there: the second server cannot
  // tell of the first one's connections.
  EXPECT_FALSE(db_wait_until_gone(till, lost));
  // The other client's connection is still the one it had (a killed one
  // would have been opened again under another id by the read).
  EXPECT_TRUE(db_query(other_client, "select 1"));
  EXPECT_EQ(other_client->server_id(), lost.id);
}

}  // namespace
}  // namespace kasvel
