#include "database.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "sql_quote.h"
#include "own_db_server.h"
#include "tcp_forwarder.h"
#include "test_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

namespace kasvel {
namespace {

using test::OwnDbServer;
using test::milliseconds_of;
using test::TcpForwarder;
using test::TestDatabase;
using test::test_db_address;

std::string read(const DbRows& rows, std::string_view column) {
  std::string value = "<unset>";
  db_read_field(rows, column, value);
  return value;
}

TEST(SqlQuote, EscapesValuesAndParsesIds) {
  EXPECT_EQ(sql_text("it's"), "'it\\'s'");
  EXPECT_EQ(sql_text("a\\b\"c\n\r\x1a"), "'a\\\\b\\\"c\\n\\r\\Z'");
  EXPECT_EQ(sql_like_equal("5%_\\"), "'5\\\\%\\\\_\\\\\\\\'");
  EXPECT_EQ(sql_like_contains("a%"), "'%a\\\\%%'");
  EXPECT_EQ(sql_name("shop"), "`shop`");
  EXPECT_EQ(sql_name("a`.xsdh; drop"), "`a``.xsdh; drop`");
  struct Case {
    const char* text;
    std::optional<long long> id;
  };
  const Case kCases[] = {{"12", 12}, {" 7 ", 7}, {"", std::nullopt},
                         {"1 or 1=1", std::nullopt}, {"3a", std::nullopt},
                         {"-2", -2}, {"99999999999999999999", std::nullopt}};
  for (const Case& c : kCases) EXPECT_EQ(sql_id(c.text), c.id) << c.text;
}

// Hostile values stored through `db` into its spzj, then each looked for
// and updated by its own value: each finds and changes its own row only.
void expect_hostile_values_kept(const DbHandle& db) {
  ASSERT_TRUE(db);
  const std::string kValues[] = {
      "'",         "\\",          "%",          "_",
      "縗'",       "縗\\",        "縗' or '1'='1", "x' or '1'='1",
      "\"q\"",     "a\nb\r",      "50%_off",    "' or 1=1 -- ",
      "可口可乐",  "');drop table spzj;--", "a'||'b",
  };
  const auto scalar = [&db](const std::string& sql) {
    std::string value;
    db_read_field(db_query(db, sql), 0, value);
    return value;
  };
  ASSERT_TRUE(db_execute(db, "delete from spzj"));
  // A decoy row that a pattern or an escaped quote would also match.
  ASSERT_TRUE(db_insert(db, "spzj", "tm2='decoy', pm2='decoy'"));
  for (const std::string& v : kValues)
    ASSERT_TRUE(db_insert(db, "spzj",
                          "tm2=" + sql_text(v) + ", pm2=" + sql_text("name " + v)))
        << v;
  EXPECT_EQ(scalar("select count(*) from spzj"), std::to_string(std::size(kValues) + 1));

  for (const std::string& v : kValues) {
    SCOPED_TRACE(v);
    DbRows rows = db_query(db, "select * from spzj where tm2 like " + sql_like_equal(v));
    ASSERT_EQ(db_row_count(rows), 1u);
    EXPECT_EQ(read(rows, "tm2"), v);
    EXPECT_EQ(read(rows, "pm2"), "name " + v);
    EXPECT_EQ(scalar("select count(*) from spzj where tm2=" + sql_text(v)), "1");

    // An update by that value changes its own row and no other.
    DbOutcome done = db_run(db, "update spzj set pm2=" + sql_text("changed " + v) +
                                    " where tm2 like " + sql_like_equal(v));
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.affected, 1u);
  }
  EXPECT_EQ(scalar("select pm2 from spzj where tm2='decoy'"), "decoy");
  // The GBK bytes on the server are the characters typed, not mojibake.
  EXPECT_EQ(scalar("select hex(tm2) from spzj where pm2 like '%可口可乐'"), "BFC9BFDABFC9C0D6");
}

TEST(Database, HostileValuesAreStoredVerbatimAndMatchOnlyThemselves) {
  TestDatabase tdb;
  expect_hostile_values_kept(tdb.connect_store());
}

// A shop's server may read statements in another mode (a shared server, a
// cluster node set so): every connection reads them as they were quoted.
TEST(Database, HostileValuesKeepTheirMeaningWhateverTheServersMode) {
  OwnDbServer server("--sql-mode=NO_BACKSLASH_ESCAPES,ANSI_QUOTES");
  ASSERT_TRUE(server.running());
  ASSERT_TRUE(server.create_databases("own_store", "own_shop"));
  const char* kModes[] = {"NO_BACKSLASH_ESCAPES,ANSI_QUOTES", "ANSI", "ORACLE",
                          "TRADITIONAL,NO_BACKSLASH_ESCAPES,PIPES_AS_CONCAT",
                          "EMPTY_STRING_IS_NULL,HIGH_NOT_PRECEDENCE,IGNORE_SPACE"};
  const DbHandle admin = server.connect();
  for (const char* mode : kModes) {
    SCOPED_TRACE(mode);
    if (std::string_view(mode) != kModes[0])
      ASSERT_TRUE(db_execute(admin, std::string("set global sql_mode='") + mode + "'"));
    const DbHandle db = server.connect("own_store");
    expect_hostile_values_kept(db);
    // The shop's strictness stays.
    std::string session, global;
    db_read_field(db_query(db, "select @@session.sql_mode"), 0, session);
    db_read_field(db_query(admin, "select @@global.sql_mode"), 0, global);
    EXPECT_EQ(session, db_session_mode(global));
    EXPECT_EQ(session.find("STRICT_TRANS_TABLES") != std::string::npos,
              std::string_view(mode).starts_with("TRADITIONAL"));
    // A connection opened again reads them so too.
    std::string id;
    db_read_field(db_query(db, "select connection_id()"), 0, id);
    ASSERT_TRUE(db_execute(admin, "kill " + id));
    EXPECT_EQ(read(db_query(db, "select " + sql_text("a\\'b") + " as v"), "v"), "a\\'b");
  }
}

TEST(Database, TheSessionModeDropsOnlyTheModesThatReadStatementsOtherwise) {
  struct Case {
    const char* server;
    const char* session;
  };
  const Case kCases[] = {
      {"", ""},
      {"STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION",
       "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION"},
      {"NO_BACKSLASH_ESCAPES", ""},
      {"REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ANSI", "REAL_AS_FLOAT"},
      {"PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ORACLE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,"
       "NO_FIELD_OPTIONS,NO_AUTO_CREATE_USER,SIMULTANEOUS_ASSIGNMENT",
       "NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,NO_AUTO_CREATE_USER"},
      {"STRICT_ALL_TABLES,NO_BACKSLASH_ESCAPES,NO_ZERO_DATE", "STRICT_ALL_TABLES,NO_ZERO_DATE"},
      {"ONLY_FULL_GROUP_BY,EMPTY_STRING_IS_NULL,HIGH_NOT_PRECEDENCE", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(db_session_mode(c.server), c.session) << c.server;
}

TEST(Database, AZeroByteInsideAStoredTextIsReadBack) {
  TestDatabase tdb;
  DbHandle db = tdb.connect_store();
  const std::string kValues[] = {std::string("可\0乐", 7), std::string("\0", 1),
                                 std::string("ab\0", 3)};
  for (const std::string& v : kValues) {
    SCOPED_TRACE(v.size());
    ASSERT_TRUE(db_run(db, "delete from spzj").ok);
    ASSERT_TRUE(db_insert(db, "spzj", "pm2=" + sql_text(v)));
    DbRows rows = db_query(db, "select pm2 from spzj");
    EXPECT_EQ(read(rows, "pm2"), v);
    std::string by_index;
    EXPECT_TRUE(db_read_field(rows, 0, by_index));
    EXPECT_EQ(by_index, v);
  }
}

TEST(Database, TextThatGbkCannotHoldIsNotSent) {
  TestDatabase tdb;
  DbHandle db = tdb.connect_store();
  EXPECT_FALSE(db_insert(db, "spzj", "pm2=" + sql_text("cake \xF0\x9F\x8E\x82")));
  EXPECT_EQ(tdb.scalar("select count(*) from spzj"), "0");
}

TEST(Database, CursorRules) {
  TestDatabase tdb;
  DbHandle db = tdb.connect_store();
  for (const char* name : {"a", "b", "c"})
    ASSERT_TRUE(db_insert(db, "spflxz", std::string("spflmc3=") + sql_text(name)));

  // No rows: count 0, reads fail and leave the variable alone.
  DbRows none = db_query(db, "select * from spflxz where spflmc3 like 'zz'");
  ASSERT_TRUE(none);
  EXPECT_EQ(db_row_count(none), 0u);
  EXPECT_EQ(read(none, "spflmc3"), "<unset>");
  EXPECT_FALSE(db_next_row(none));

  DbRows rows = db_query(db, "select * from spflxz order by spflxzid3");
  ASSERT_EQ(db_row_count(rows), 3u);
  std::string seen;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i) {
    seen += read(rows, "spflmc3");
    EXPECT_TRUE(db_next_row(rows));
  }
  EXPECT_EQ(seen, "abc");
  EXPECT_FALSE(db_next_row(rows));
  EXPECT_EQ(read(rows, "spflmc3"), "c");  // past the end: the last row
  EXPECT_EQ(read(rows, "SPFLMC3"), "<unset>");  // names compare with case
  std::string by_index;
  EXPECT_TRUE(db_read_field(rows, 1, by_index));
  EXPECT_EQ(by_index, "c");
  EXPECT_FALSE(db_read_field(rows, 2, by_index));
  EXPECT_FALSE(db_read_field(rows, -1, by_index));

  // NULL reads as the empty text and as 0.
  DbRows nulls = db_query(db, "select NULL as t, '12abc' as n, NULL as z");
  EXPECT_EQ(read(nulls, "t"), "");
  long long n = -1, z = -1;
  EXPECT_TRUE(db_read_field(nulls, "n", n));
  EXPECT_TRUE(db_read_field(nulls, "z", z));
  EXPECT_EQ(n, 12);
  EXPECT_EQ(z, 0);

  // A text field is read by its length: a zero byte inside stays.
  DbRows nul = db_query(db, "select 'ab\\0cd' as t");
  EXPECT_EQ(read(nul, "t"), std::string("ab\0cd", 5));

  // A result is its own object: a later query does not disturb it.
  DbRows first = db_query(db, "select spflmc3 from spflxz order by spflxzid3");
  DbRows second = db_query(db, "select 'other' as spflmc3");
  EXPECT_EQ(read(first, "spflmc3"), "a");
  db_free_result(first);
  EXPECT_EQ(db_row_count(first), 0u);

  // Statements without rows store none; a failed statement too.
  EXPECT_TRUE(db_execute(db, "update spflxz set spflmc3='x' where spflxzid3=-1"));
  EXPECT_FALSE(db_store_result(db));
  EXPECT_FALSE(db_execute(db, "select * from no_such_table"));
  EXPECT_FALSE(db_store_result(db));
  EXPECT_FALSE(db_execute(nullptr, "select 1"));
}

TEST(Database, UpdatesReportRowsMatched) {
  TestDatabase tdb;
  DbHandle db = tdb.connect_store();
  ASSERT_TRUE(db_insert(db, "hyfl", "flmc5='金卡', hyzk5='0.8'"));
  std::string id = tdb.scalar("select hyflid from hyfl");
  // Same value again: still one row matched.
  DbOutcome same = db_run(db, "update hyfl set hyzk5='0.8' where hyflid=" + id);
  EXPECT_TRUE(same.ok);
  EXPECT_EQ(same.affected, 1u);
  DbOutcome missing = db_run(db, "update hyfl set hyzk5='0.8' where hyflid=99999");
  EXPECT_TRUE(missing.ok);
  EXPECT_EQ(missing.affected, 0u);
  EXPECT_TRUE(db_update(db, "hyfl", "hyzk5='0.9'", "hyflid=" + id));
  EXPECT_EQ(tdb.scalar("select hyzk5 from hyfl"), "0.9");
  EXPECT_TRUE(db_delete(db, "hyfl", "hyflid=" + id));
  EXPECT_EQ(tdb.scalar("select count(*) from hyfl"), "0");
}

TEST(Database, ConnectReadsTheRunDirectoryFiles) {
  TestDatabase tdb;
  auto put = [&](const char* name, const std::string& text) {
    std::ofstream(tdb.run_dir() / name, std::ios::binary) << text;
  };
  EXPECT_TRUE(connect_database(tdb.run_dir(), false, DbTarget::Store));
  EXPECT_TRUE(connect_database(tdb.run_dir(), false, DbTarget::Shop));

  // A line end after the address is part of the host name.
  put("ipconfig.txt", test::test_db_address() + "\r\n");
  EXPECT_FALSE(connect_database(tdb.run_dir(), false, DbTarget::Store));
  std::filesystem::remove(tdb.run_dir() / "ipconfig.txt");
  EXPECT_FALSE(connect_database(tdb.run_dir(), false, DbTarget::Store));
  put("ipconfig.txt", test::test_db_address());

  put("seething.txt", "wrong");
  EXPECT_FALSE(connect_database(tdb.run_dir(), false, DbTarget::Store));
  put("seething.txt", "");

  // No database name: the connection opens without a default database, and
  // statements on the tables fail.
  ShopSettings(tdb.run_dir()).set_store_database("");
  DbHandle no_db = connect_database(tdb.run_dir(), false, DbTarget::Store);
  ASSERT_TRUE(no_db);
  EXPECT_FALSE(db_execute(no_db, "select * from spzj"));
  ShopSettings(tdb.run_dir()).set_store_database("no_such_database");
  EXPECT_FALSE(connect_database(tdb.run_dir(), false, DbTarget::Store));
}

TEST(Database, RenewingConnectionsClosesTheReplacedOnes) {
  TestDatabase tdb;
  // The server forgets a closed connection a moment after the client has
  // closed it, so the count is polled until it settles.
  auto open_on = [&](const std::string& db) {
    std::string sql =
        "select count(*) from information_schema.processlist where id <> connection_id()"
        " and db='" + db + "'";
    return tdb.scalar(sql);
  };
  auto settles_at = [&](const std::string& db, const std::string& want) {
    for (int i = 0; i < 500; ++i) {
      if (open_on(db) == want) return true;
      std::this_thread::yield();
    }
    return open_on(db) == want;
  };
  Databases databases;
  auto& [store_db, lookup_db, spare_db, shop_db] = databases;
  renew_all_connections(databases, tdb.run_dir());
  ASSERT_TRUE(store_db.get());
  EXPECT_TRUE(settles_at(tdb.store_name(), "3"));
  EXPECT_TRUE(settles_at(tdb.shop_name(), "1"));

  // A thread still using the old connection keeps it until it lets go.
  DbHandle held = store_db.get();
  for (int i = 0; i < 5; ++i) renew_all_connections(databases, tdb.run_dir());
  EXPECT_TRUE(settles_at(tdb.store_name(), "4"));
  EXPECT_TRUE(db_query(held, "select 1"));
  held.reset();
  EXPECT_TRUE(settles_at(tdb.store_name(), "3"));
  EXPECT_TRUE(settles_at(tdb.shop_name(), "1"));

  // A renewal while the server cannot be reached keeps the connections
  // there: an empty slot would stay empty until the next renewal.
  const DbConnection* kept = store_db.get().get();
  std::ofstream(tdb.run_dir() / "ipconfig.txt", std::ios::trunc) << "127.0.0.99";
  renew_all_connections(databases, tdb.run_dir());
  EXPECT_EQ(store_db.get().get(), kept);
  for (DbSlot* slot : {&store_db, &lookup_db, &spare_db, &shop_db})
    EXPECT_TRUE(db_query(slot->get(), "select 1"));

  for (DbSlot* slot : {&store_db, &lookup_db, &spare_db, &shop_db})
    slot->replace(nullptr);
  EXPECT_TRUE(settles_at(tdb.store_name(), "0"));
}

TEST(Database, TransactionsRollBackUnlessCommitted) {
  TestDatabase tdb;
  DbHandle db = tdb.connect_store();
  {
    DbTransaction tx(db);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(db_insert(db, "spghs", "ghsmc4='gone'"));
  }
  EXPECT_EQ(tdb.scalar("select count(*) from spghs"), "0");
  {
    DbTransaction tx(db);
    ASSERT_TRUE(db_insert(db, "spghs", "ghsmc4='kept'"));
    EXPECT_TRUE(tx.commit());
  }
  EXPECT_EQ(tdb.scalar("select ghsmc4 from spghs"), "kept");
  EXPECT_FALSE(DbTransaction(nullptr).ok());
}

TEST(Database, InstrumentsActOnTheirOwnConnectionAndPassToOneInItsPlace) {
  TestDatabase tdb;
  auto add = [](const DbHandle& db, const char* name) {
    return db_run_transaction(db, [name](const DbHandle& d) {
      return db_insert(d, "spghs", std::string("ghsmc4='") + name + "'");
    });
  };
  DbSlot slot;
  slot.replace(tdb.connect_store());
  const DbHandle db = slot.get();
  std::vector<std::string> trips;
  int hooked = 0;
  db->set_trip_log(&trips);
  db->set_statement_hook([&] { ++hooked; });
  db->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
  // Another connection's statements and commit pass them by.
  EXPECT_EQ(add(tdb.connect_store(), "other"), DbCommit::Committed);
  EXPECT_TRUE(trips.empty());
  EXPECT_EQ(hooked, 0);
  // The fault takes the next commit on its connection.
  EXPECT_EQ(add(db, "lost"), DbCommit::Unknown);
  EXPECT_EQ(trips, (std::vector<std::string>{"start transaction",
                                             "insert into spghs set ghsmc4='lost'", "commit"}));
  EXPECT_EQ(hooked, 3);
  // The connection opened in its place keeps the log and the hook; the
  // fault was taken once.
  ASSERT_TRUE(db_lost_write_settled(db));
  const DbHandle& fresh = db;
  EXPECT_EQ(slot.get(), fresh);
  trips.clear();
  hooked = 0;
  EXPECT_EQ(add(fresh, "kept"), DbCommit::Committed);
  EXPECT_EQ(trips.size(), 3u);
  EXPECT_EQ(hooked, 3);
  // So does one a slot is renewed with.
  fresh->set_next_commit_fault(DbCommitFault::BreakBeforeCommit);
  slot.renew(tdb.connect_store());
  EXPECT_EQ(add(slot.get(), "cut"), DbCommit::Unknown);
  EXPECT_EQ(tdb.scalar("select group_concat(ghsmc4 order by ghsmc4) from spghs"), "kept,lost,other");
  EXPECT_EQ(trips.size(), 6u);
  // The fault went with it: the replaced connection commits unharmed.
  EXPECT_EQ(add(fresh, "after"), DbCommit::Committed);
}

TEST(Database, ThreadsSharingAConnectionEachGetTheirOwnRows) {
  TestDatabase tdb;
  DbHandle db = tdb.connect_store();
  std::atomic<int> wrong{0};
  auto worker = [&](int n) {
    for (int i = 0; i < 200; ++i) {
      std::string want = std::to_string(n * 1000 + i);
      if (!db_execute(db, "select '" + want + "' as v")) { ++wrong; continue; }
      DbRows rows = db_store_result(db);
      if (read(rows, "v") != want) ++wrong;
    }
  };
  std::thread a(worker, 1), b(worker, 2), c(worker, 3);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(wrong, 0);
}

TEST(Database, ABatchGivesTheSameResultsInOneTripOrOneTripAStatement) {
  TestDatabase tdb;
  // The test server is no cluster node.
  EXPECT_FALSE(tdb.connect_store()->server_run().cluster_node);
  struct Case {
    const char* what;
    bool cluster_node;
    std::uint64_t trips;
  };
  const std::vector<std::string> batch = {
      "insert into spghs (ghsmc4) values ('a'),('b')", "select ghsmc4 from spghs order by ghsid4",
      "update spghs set ghsmc4='c' where ghsmc4='a'", "insert into spghs set nosuchcolumn='x'",
      "insert into spghs set ghsmc4='never'"};
  for (const Case c : {Case{"one trip", false, 1}, Case{"a trip a statement", true, 4}}) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from spghs");
    DbHandle db = c.cluster_node ? tdb.connect_store_as_cluster_node() : tdb.connect_store();
    ASSERT_TRUE(db);
    const std::uint64_t before = db->statements_sent();
    std::vector<DbBatchResult> got = db_run_batch(db, batch);
    // The failing statement ends the trip; the one after it never runs.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got[0].outcome.ok);
    EXPECT_EQ(got[0].outcome.affected, 2u);
    EXPECT_EQ(db_row_count(got[1].rows), 2u);
    EXPECT_EQ(got[2].outcome.affected, 1u);
    EXPECT_FALSE(got[3].outcome.ok);
    EXPECT_EQ(got[3].outcome.error, 1054u);  // unknown column
    EXPECT_EQ(db_last_error(db), 1054u);
    EXPECT_EQ(db->statements_sent() - before, c.trips);
    EXPECT_EQ(tdb.scalar("select group_concat(ghsmc4 order by ghsid4) from spghs"), "c,b");
    // The connection goes on working.
    EXPECT_TRUE(db_query(db, "select 1"));
  }
}

TEST(Database, RemotePasswordIsCutFromHttpso) {
  TestDatabase tdb;
  const ShopSettings settings(tdb.run_dir());
  EXPECT_EQ(build_remote_db_password(settings, "xx<k1s>ab||cd</k2s>yy"), "abcd");
  EXPECT_EQ(build_remote_db_password(settings, "<k1s>ab||"), "ab");
  EXPECT_EQ(build_remote_db_password(settings, ""), "");
  settings.set_remote_password_markers("[[", "##", "]]");
  EXPECT_EQ(build_remote_db_password(settings, "[[p1##p2]]"), "p1p2");
}

// The connection's own id on the server.
std::string connection_id(const DbHandle& db) {
  return read(db_query(db, "select connection_id() as id"), "id");
}

// The server ends a till's connection — an administrator's kill, a restart
// of the server — and the till's next statements go on over a new one, set
// as the first was: GBK, several statements a trip, its instruments.
TEST(Database, AConnectionTheServerEndedOpensItselfAgain) {
  OwnDbServer server;
  ASSERT_TRUE(server.running());
  ASSERT_TRUE(server.create_databases("own_store", "own_shop"));
  const char* kWays[] = {"killed", "server restarted"};
  for (const std::string way : kWays) {
    SCOPED_TRACE(way);
    const DbHandle db = server.connect("own_store");
    ASSERT_TRUE(db);
    std::vector<std::string> trips;
    db->set_trip_log(&trips);
    ASSERT_EQ(db_run_batch(db, {"select 1", "select 2"}).size(), 2u);
    const std::string before = connection_id(db);
    if (way == "killed")
      ASSERT_TRUE(db_execute(server.connect(), "kill connection " + before));
    else
      ASSERT_TRUE(server.restart());
    trips.clear();
    // A read, a write, a batch and a transaction, each once.
    EXPECT_EQ(read(db_query(db, "select @@character_set_client as c"), "c"), "gbk");
    EXPECT_NE(connection_id(db), before);
    EXPECT_TRUE(db_execute(db, "insert into hyfl set flmc5=" + sql_text(way)));
    EXPECT_EQ(db_run_batch(db, {"select 1", "select 2"}).size(), 2u);
    EXPECT_EQ(db_run_transaction(db, [&](const DbHandle& tx) {
                return db_write(tx, "update hyfl set hyzk5='t' where flmc5=" + sql_text(way)).ok;
              }),
              DbCommit::Committed);
    EXPECT_EQ(read(db_query(db, "select count(*) as n, max(hyzk5) as t from hyfl where flmc5=" +
                                    sql_text(way)),
                   "n"),
              "1");
    // The trip log stayed with the connection.
    EXPECT_EQ(trips.size(), 8u);
  }
}

// A statement whose connection broke on its way: a read is asked again, a
// write is not (the server may have run it), and a transaction's statements
// never go out on a new connection outside it.
TEST(Database, OnlyAReadIsSentAgainAfterItsConnectionBroke) {
  TestDatabase tdb;
  tdb.exec("insert into hyfl set flmc5='a', hyzk5='0'");
  const DbHandle db = tdb.connect_store();
  const auto kill_soon = [&](const std::string& id) {
    return std::thread([&tdb, id] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      tdb.exec("kill connection " + id);
    });
  };
  std::thread killer = kill_soon(connection_id(db));
  EXPECT_EQ(read(db_query(db, "select sleep(1) as s, 'asked' as a"), "a"), "asked");
  killer.join();

  killer = kill_soon(connection_id(db));
  const DbOutcome write = db_run(db, "update hyfl set hyzk5=hyzk5+1 where sleep(1)=0");
  killer.join();
  EXPECT_FALSE(write.ok);
  EXPECT_TRUE(db_connection_broke(write.error)) << write.error;
  EXPECT_EQ(tdb.scalar("select hyzk5 from hyfl"), "0");

  // Inside a transaction: the second write fails, nothing of the work stays.
  int second = -1;
  const DbCommit result = db_run_transaction(db, [&](const DbHandle& tx) {
    if (!db_write(tx, "update hyfl set hyzk5='1'").ok) return false;
    tdb.exec("kill connection " + connection_id(tx));
    const DbOutcome after = db_write(tx, "update hyfl set flmc5='b'");
    second = after.ok;
    return after.ok;
  });
  EXPECT_EQ(result, DbCommit::Failed);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(tdb.scalar("select concat(flmc5, hyzk5) from hyfl"), "a0");
  // And the connection goes on.
  EXPECT_TRUE(db_write(db, "update hyfl set hyzk5='2'").ok);
}

// While the server cannot be reached nothing is sent and nothing is taken
// for a broken write: a statement fails at once, as not connected; once the
// server answers again, the connection opens itself again.
TEST(Database, AServerThatCannotBeReachedIsToldApartFromABrokenConnection) {
  OwnDbServer server;
  ASSERT_TRUE(server.running());
  ASSERT_TRUE(server.create_databases("own_store", "own_shop"));
  const DbHandle db = server.connect("own_store");
  ASSERT_TRUE(server.halt());
  EXPECT_FALSE(db_query(db, "select 1"));
  EXPECT_EQ(db_last_error(db), kDbNotConnected);
  EXPECT_FALSE(db_connection_broke(kDbNotConnected));
  EXPECT_EQ(db_failure_text(kDbNotConnected), "无法连接数据库服务器（错误2003）");
  EXPECT_EQ(db_run_transaction(db, [](const DbHandle& tx) { return db_execute(tx, "select 1"); }),
            DbCommit::Failed);
  std::vector<DbBatchResult> got;
  EXPECT_EQ(db_run_one_trip_transaction(db, {"insert into hyfl set flmc5='x'"}, got),
            DbCommit::Failed);
  // The first statement once the server answers again goes through.
  ASSERT_TRUE(server.restart());
  EXPECT_TRUE(db_execute(db, "insert into hyfl set flmc5='after'"));
  EXPECT_EQ(read(db_query(db, "select group_concat(flmc5) as g from hyfl"), "g"), "after");
}

// A server that answers and refuses the till's account when its connection
// is opened again (the account locked, its password changed) is told with
// its own answer, not as a server that cannot be reached: the shop is to
// look at its accounts, not at its network. Nothing is sent either way.
TEST(Database, AReopeningTheServerRefusesIsToldWithTheServersAnswer) {
  TestDatabase tdb;
  const std::string user = tdb.store_name() + "_login";
  const std::string account = "'" + user + "'@'%'";
  struct Case {
    const char* what;
    const char* change;  // made to the account once connected; null: no server answers
    unsigned error;
    const char* told;
  };
  const Case kCases[] = {
      {"the account locked", "account lock", 4151,
       "数据库服务器拒绝了登录：账户已被锁定（错误4151）"},
      {"its password changed", "identified by 'other'", 1045,
       "数据库服务器拒绝了登录：账户或密码不对（错误1045）"},
      {"no server answers", nullptr, kDbNotConnected, "无法连接数据库服务器（错误2003）"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tdb.exec("create or replace user " + account + " identified by 'pw'");
    tdb.exec("grant all on `" + tdb.store_name() + "`.* to " + account);
    DbHandle db;
    if (c.change) {
      db = db_connect(test_db_address(), user, "pw", tdb.store_name(), 3306);
      ASSERT_TRUE(db);
      tdb.exec("alter user " + account + " " + c.change);
      // Ended by the server: the next statement opens it again.
      const std::string id = connection_id(db);
      tdb.exec("kill connection " + id);
      ASSERT_TRUE(test::wait_until_not_listed(tdb.connect_store(), std::stoul(id)));
    } else {
      db = test::connection_whose_server_is_gone(tdb.store_name());
      ASSERT_TRUE(db);
    }
    DbOutcome sent;
    {
      // Time for an attempt on a loaded machine: one the server answered
      // in time tells its answer.
      const DbTimeLimit limit({std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                               std::chrono::milliseconds(2000)});
      sent = db_run(db, "insert into spghs set ghsmc4='x'");
    }
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.error, c.error);
    EXPECT_FALSE(db_connection_broke(sent.error));
    EXPECT_EQ(db_failure_text(db_last_error(db)), c.told);
    // A read likewise, under a look-up's limits.
    {
      const DbTimeLimit limit(kDbLookUpLimits);
      EXPECT_FALSE(db_query(db, "select 1"));
    }
    EXPECT_EQ(db_failure_text(db_last_error(db)), c.told);
    EXPECT_EQ(tdb.scalar("select count(*) from spghs"), "0");
  }
  tdb.exec("drop user " + account);
}

// A trip whose connection breaks, on its first statement or a later one,
// ends with the break's own failure: nothing after it ran, and what ran of
// it is not known (a transaction's outcome is unknown), never a trip that
// ended as the server ends one.
TEST(Database, ABatchWhoseConnectionBreaksEndsWithTheBreak) {
  TestDatabase tdb;
  for (const int breaking : {0, 1}) {
    SCOPED_TRACE(breaking);
    tdb.exec("delete from spghs");
    const DbHandle db = tdb.connect_store();
    const std::string id = connection_id(db);
    std::vector<std::string> batch = {"insert into spghs set ghsmc4='first'",
                                      "insert into spghs set ghsmc4='never'"};
    batch.insert(batch.begin() + breaking, "select sleep(3)");
    std::thread killer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      tdb.exec("kill connection " + id);
    });
    const std::vector<DbBatchResult> got = db_run_batch(db, batch);
    killer.join();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(breaking + 1));
    EXPECT_FALSE(got.back().outcome.ok);
    EXPECT_TRUE(db_connection_broke(got.back().outcome.error)) << got.back().outcome.error;
    EXPECT_NE(got.back().outcome.error, kDbTripEndedOddly);
    EXPECT_EQ(db_last_error(db), got.back().outcome.error);
    EXPECT_EQ(tdb.scalar("select count(*) from spghs where ghsmc4='never'"), "0");
  }
  const DbHandle db = tdb.connect_store();
  const std::string id = connection_id(db);
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tdb.exec("kill connection " + id);
  });
  std::vector<DbBatchResult> got;
  EXPECT_EQ(db_run_one_trip_transaction(db, {"select sleep(3)", "insert into spghs set ghsmc4='x'"},
                                        got),
            DbCommit::Unknown);
  killer.join();
}

// A shop whose tables came from an earlier program loads the schema again:
// what is stored stays, and the indexes its tables lack are added.
TEST(Database, LoadingTheSchemaAgainAddsTheIndexesAnOlderTableLacks) {
  TestDatabase tdb;
  tdb.exec("alter table xsdh drop index idx_xsdh_xsdh7");
  tdb.exec("insert into xsdh set xsdh7='kept'");
  ASSERT_TRUE(test::load_schema_file(tdb.connect_store(), "db/store.sql"));
  EXPECT_EQ(tdb.scalar("select count(*) from information_schema.statistics where table_schema=" +
                       sql_text(tdb.store_name()) + " and index_name='idx_xsdh_xsdh7'"),
            "1");
  EXPECT_EQ(tdb.scalar("select xsdh7 from xsdh"), "kept");
}

TEST(Database, ReopeningAfterARestartEndsNoOtherTillsConnection) {
  OwnDbServer server;
  ASSERT_TRUE(server.running());
  const DbHandle lost = server.connect();
  ASSERT_TRUE(lost);
  const DbLink lost_link = lost->link();
  ASSERT_TRUE(lost_link.named());
  // The lost connection's server had been running a while, as a shop's has:
  // a run is told from the next by the second it started in.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // The server goes down with the commit's answer and comes back.
  ASSERT_TRUE(server.restart());
  DbHandle other_till;
  for (int i = 0; i < 50; ++i) {
    other_till = server.connect();
    ASSERT_TRUE(other_till);
    if (other_till->server_id() >= lost->server_id()) break;
  }
  ASSERT_EQ(other_till->server_id(), lost->server_id());
  // Opened again, and the lost one is known ended with its run of the
  // server, on this connection or another.
  EXPECT_TRUE(db_query(lost, "select 1"));
  EXPECT_TRUE(db_wait_until_gone(lost, lost_link));
  EXPECT_TRUE(db_wait_until_gone(server.connect(), lost_link));
  // The other till's connection goes on.
  EXPECT_TRUE(db_query(other_till, "select 1"));
}

// A write's answer lost with its link, the connection it went on still on
// the server (its COMMIT may be running): whoever settles the write, on any
// connection to that server, has it killed and waits for its end.
TEST(Database, ALostConnectionIsWaitedForUntilTheServerHasEndedIt) {
  TestDatabase tdb;
  const DbHandle lost = tdb.connect_store();
  ASSERT_TRUE(db_execute(lost, "start transaction"));
  ASSERT_TRUE(db_write(lost, "insert into spghs set ghsmc4='open'").ok);
  const DbLink link = lost->link();
  const DbHandle other = tdb.connect_store();
  EXPECT_TRUE(db_wait_until_gone(other, link));
  EXPECT_EQ(tdb.scalar("select count(*) from information_schema.processlist where id=" +
                       std::to_string(link.id)),
            "0");
  EXPECT_EQ(tdb.scalar("select count(*) from spghs"), "0");
  // What names no connection for certain is never taken as ended.
  DbLink unnamed = link;
  unnamed.run.started = 0;
  EXPECT_FALSE(db_wait_until_gone(other, unnamed));
}

// A write whose answer was lost while its connection runs a trigger of
// another account: the server lists that connection under the trigger's
// definer's host meanwhile, not its client's. It is the lost connection all
// the same: it is killed and waited for before it counts as ended, and
// nothing of it lands after that.
TEST(Database, ALostConnectionRunningAnotherAccountsTriggerIsEndedBeforeItCountsAsGone) {
  TestDatabase tdb;
  tdb.exec("create table slow_rows (id int primary key) engine=innodb");
  tdb.exec("create definer=root@localhost trigger slow_rows_deleted before delete on slow_rows "
           "for each row do sleep(2)");
  tdb.exec("insert into slow_rows values (1), (2), (3)");
  TcpForwarder link(test_db_address(), 3306);
  ASSERT_NE(link.port(), 0u);
  const DbHandle till = db_connect(link.host(), "root", "", tdb.store_name(), link.port());
  ASSERT_TRUE(till);
  const std::string id = std::to_string(till->server_id());
  const std::string listed_host =
      "select host from information_schema.processlist where id=" + id;
  // The link dies once the delete runs in the trigger on the server.
  const DbHandle watch = tdb.connect_store();
  const std::string in_trigger =
      "select count(*) as n from information_schema.processlist where id=" + id +
      " and state='User sleep'";
  std::thread dies([&] {
    for (int look = 0; look < 250 && read(db_query(watch, in_trigger), "n") != "1"; ++look)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    link.stop_forwarding();
  });
  std::vector<DbBatchResult> results;
  DbCommit sent = DbCommit::Committed;
  {
    const DbTimeLimit limit({std::chrono::milliseconds(1500), std::chrono::milliseconds(0),
                             std::chrono::milliseconds(500)});
    sent = db_run_one_trip_transaction(till, {"delete from slow_rows"}, results);
  }
  dies.join();
  ASSERT_EQ(sent, DbCommit::Unknown);
  const DbLink lost = db_lost_link(till);
  ASSERT_EQ(std::to_string(lost.id), id);
  const std::string host = tdb.scalar(listed_host);
  ASSERT_NE(host, "") << "the lost connection ended before it was settled";

  EXPECT_TRUE(db_wait_until_gone(tdb.connect_store(), lost));
  EXPECT_EQ(tdb.scalar(listed_host), "") << "taken for gone while listed as " << host;
  const std::string rows = tdb.scalar("select count(*) from slow_rows");
  // The network comes back: what the lost connection still had to do would
  // land by the time the server has ended it.
  link.resume_forwarding();
  EXPECT_TRUE(test::wait_until_not_listed(tdb.connect_store(), lost.id));
  EXPECT_EQ(tdb.scalar("select count(*) from slow_rows"), rows);
}

// An account without the PROCESS privilege is shown only its own
// connections, and not even those while they run a trigger defined by
// another account: its own lost write, still running in such a trigger, is
// missing from its list. The server still tells by id: a kill of a
// connection it does not run answers that there is no such connection,
// whoever asks, while one of another account (or its own inside another
// account's trigger) is refused. So the settle ends once the lost
// connection has ended, and not before: nothing of it lands after. Another
// account's connection, never ended, stays unknown. With PROCESS, even
// without the right to end another account's connection, the settle waits
// for the lost connection's end as root's does. A lost connection whose
// link died without a word does not end on its own once out of the
// trigger: it sits idle, listed as the account's own again, and the kill
// the server refused inside the trigger is sent again then.
TEST(Database, ASettleByAnAccountThatCannotSeeEveryConnectionEndsOnceTheServerSaysItIsGone) {
  TestDatabase tdb;
  tdb.exec("create table slow_rows (id int primary key) engine=innodb");
  tdb.exec("create definer=root@localhost trigger slow_rows_deleted before delete on slow_rows "
           "for each row do sleep(1)");
  const std::string user = tdb.store_name() + "_acct";
  const std::string account = "'" + user + "'@'%'";
  enum class On { ItsOwnLink, AnotherLink };
  enum class Lost {
    InTrigger,             // still running the trigger when the settle begins
    InTriggerOnADeadLink,  // the same, its link then dead without a word: out of
                           // the trigger it sits idle, listed as the account's own
    Ended,                 // ended by the server before the settle begins
    AnotherAccounts,       // a connection of root's, which runs on
  };
  struct Case {
    const char* what;
    const char* grants;  // global grants beside the shop's database; null: root
    On settled_on;
    bool one_trip_transaction;
    Lost lost;
    bool settles;
  };
  const Case cases[] = {
      {"root", nullptr, On::ItsOwnLink, false, Lost::InTrigger, true},
      {"PROCESS without the right to kill", "process", On::ItsOwnLink, false, Lost::InTrigger,
       true},
      {"no PROCESS, its own link ended", "", On::ItsOwnLink, false, Lost::Ended, true},
      {"no PROCESS, inside the trigger, on its own link", "", On::ItsOwnLink, false,
       Lost::InTrigger, true},
      {"no PROCESS, inside the trigger, on another link", "", On::AnotherLink, false,
       Lost::InTrigger, true},
      {"no PROCESS, a one-trip transaction inside the trigger", "", On::ItsOwnLink, true,
       Lost::InTrigger, true},
      {"no PROCESS, inside the trigger on a dead link, then idle", "", On::AnotherLink, false,
       Lost::InTriggerOnADeadLink, true},
      {"no PROCESS, another account's link", "", On::ItsOwnLink, false, Lost::AnotherAccounts,
       false},
  };
  const DbHandle admin = tdb.connect_store();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tdb.exec("truncate table slow_rows");
    tdb.exec("insert into slow_rows values (1), (2)");
    const auto connect = [&] {
      return c.grants ? db_connect(test_db_address(), user, "pw", tdb.store_name(), 3306)
                      : tdb.connect_store();
    };
    if (c.grants) {
      tdb.exec("create or replace user " + account + " identified by 'pw'");
      tdb.exec("grant all on `" + tdb.store_name() + "`.* to " + account);
      if (*c.grants) tdb.exec(std::string("grant ") + c.grants + " on *.* to " + account);
    }
    // A link that dies: it stops once the delete runs in the trigger on the
    // server, so that the till gives up on it and the server never hears
    // of its end.
    std::optional<TcpForwarder> dying;
    if (c.lost == Lost::InTriggerOnADeadLink) dying.emplace(test_db_address(), 3306);
    const DbHandle till =
        dying ? db_connect(dying->host(), user, "pw", tdb.store_name(), dying->port()) : connect();
    ASSERT_TRUE(till);
    const DbHandle watch = tdb.connect_store();
    std::jthread dies;
    if (dying) {
      const std::string in_trigger =
          "select count(*) as n from information_schema.processlist where id=" +
          std::to_string(till->server_id()) + " and state='User sleep'";
      dies = std::jthread([&dying, watch, in_trigger] {
        for (int look = 0; look < 250 && read(db_query(watch, in_trigger), "n") != "1"; ++look)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        dying->stop_forwarding();
      });
    }
    DbLink lost;
    const DbHandle roots = tdb.connect_store();
    if (c.lost == Lost::AnotherAccounts) {
      ASSERT_TRUE(db_query(roots, "select 1"));
      lost = roots->link();
    } else {
      {
        // Its answer is given up while the delete sleeps in the trigger.
        const DbTimeLimit limit({std::chrono::milliseconds(500), std::chrono::milliseconds(0),
                                 std::chrono::milliseconds(500)});
        if (c.one_trip_transaction) {
          std::vector<DbBatchResult> results;
          ASSERT_EQ(db_run_one_trip_transaction(till, {"delete from slow_rows"}, results),
                    DbCommit::Unknown);
        } else {
          ASSERT_FALSE(db_write(till, "delete from slow_rows").ok);
          ASSERT_TRUE(db_connection_broke(db_last_error(till)));
        }
      }
      if (dies.joinable()) dies.join();
      lost = db_lost_link(till);
      ASSERT_TRUE(lost.named());
      if (c.lost == Lost::Ended) {
        ASSERT_TRUE(db_execute(admin, "kill connection " + std::to_string(lost.id)));
        ASSERT_TRUE(test::wait_until_not_listed(admin, lost.id));
      }
    }
    const bool settled =
        db_wait_until_gone(c.settled_on == On::ItsOwnLink ? till : connect(), lost);
    EXPECT_EQ(settled, c.settles);
    const std::string listed =
        "select count(*) from information_schema.processlist where id=" + std::to_string(lost.id);
    if (settled) {
      EXPECT_EQ(tdb.scalar(listed), "0") << "taken for gone while still running";
      const std::string rows = tdb.scalar("select count(*) from slow_rows");
      EXPECT_TRUE(test::wait_until_not_listed(admin, lost.id));
      EXPECT_EQ(tdb.scalar("select count(*) from slow_rows"), rows);
    }
    if (c.lost == Lost::AnotherAccounts) {
      // Not ended by an account that may not end it: it goes on.
      EXPECT_EQ(tdb.scalar(listed), "1");
      EXPECT_TRUE(db_query(roots, "select 1"));
    }
    // The network back, the till's end reaches the server.
    if (dying) dying->resume_forwarding();
    EXPECT_TRUE(test::wait_until_not_listed(admin, db_lost_link(till).id));
  }
  tdb.exec("drop user " + account);
}

// Whether the server has ended its connection `id` within two seconds (a
// kill takes effect as the connection next looks).
bool connection_gone(const TestDatabase& tdb, const std::string& id) {
  for (int i = 0; i < 40; ++i) {
    if (tdb.scalar("select count(*) from information_schema.processlist where id=" + id) == "0")
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The till and its server on two machines, the link between them dead
// without a word (a cable pulled, a switch off): a statement under a time
// limit is cut when its time is up, the connection's reopening waits no
// longer than the limit allows, and once the link is back the next
// statement goes through and the lost connection is ended on the server.
TEST(Database, AStatementOnADeadLinkIsCutWhenItsTimeIsUp) {
  TestDatabase tdb;
  TcpForwarder link(test_db_address(), 3306);
  ASSERT_NE(link.port(), 0u);
  const DbHandle db = db_connect(link.host(), "root", "", tdb.store_name(), link.port());
  ASSERT_TRUE(db);
  const std::string lost_id = connection_id(db);
  link.stop_forwarding();
  {
    const DbTimeLimit limit(kDbLookUpLimits);
    DbRows rows;
    const long long cut = milliseconds_of([&] { rows = db_query(db, "select 1"); });
    EXPECT_FALSE(rows);
    EXPECT_TRUE(db_connection_broke(db_last_error(db))) << db_last_error(db);
    EXPECT_GE(cut, 3800);
    EXPECT_LE(cut, 4600);
  }
  {
    // The link is known dead now: the look-up waits for the reopening only.
    const DbTimeLimit limit(kDbLookUpLimits);
    DbRows rows;
    const long long waited = milliseconds_of([&] { rows = db_query(db, "select 1"); });
    EXPECT_FALSE(rows);
    EXPECT_EQ(db_last_error(db), kDbNotConnected);
    EXPECT_LE(waited, 2000);
  }
  link.resume_forwarding();
  {
    const DbTimeLimit limit(kDbLookUpLimits);
    EXPECT_EQ(read(db_query(db, "select 'back' as b"), "b"), "back");
  }
  EXPECT_NE(connection_id(db), lost_id);
  // The connection the dead link left on the server was ended, with any
  // transaction and locks it held.
  EXPECT_TRUE(connection_gone(tdb, lost_id));
}

// A server that takes the connect but never answers (a forwarder whose far
// side is gone): the connect gives up within its time-out, and a statement
// waits for an attempt to open its connection again no longer than its
// reopen wait, while the attempt goes on without it.
TEST(Database, AConnectThatIsNeverAnsweredGivesUpInTime) {
  TestDatabase tdb;
  TcpForwarder link(test_db_address(), 3306);
  const DbHandle db = db_connect(link.host(), "root", "", tdb.store_name(), link.port());
  ASSERT_TRUE(db);
  // Its link ended by the server (as a restart does) while the network
  // still carried the news.
  const std::string id = connection_id(db);
  tdb.exec("kill connection " + id);
  ASSERT_TRUE(connection_gone(tdb, id));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  link.stop_forwarding();
  const long long connect = milliseconds_of([&] {
    EXPECT_FALSE(db_connect(link.host(), "root", "", tdb.store_name(), link.port()));
  });
  EXPECT_GE(connect, 3800);
  EXPECT_LE(connect, 4600);

  // The statement looks for a new connection for two seconds, no longer.
  const long long waited = milliseconds_of([&] { EXPECT_FALSE(db_query(db, "select 1")); });
  EXPECT_EQ(db_last_error(db), kDbNotConnected);
  EXPECT_GE(waited, 1800);
  EXPECT_LE(waited, 2600);
  link.resume_forwarding();
  EXPECT_TRUE(db_query(db, "select 1"));
}

// A slow read is cut by a time limit only: without one it is waited for as
// long as the server takes (a report over a million sales).
TEST(Database, OnlyATimeLimitCutsASlowRead) {
  TestDatabase tdb;
  const DbHandle db = tdb.connect_store();
  EXPECT_EQ(read(db_query(db, "select sleep(2) as s"), "s"), "0");
  const DbTimeLimit limit({std::chrono::milliseconds(1000), std::chrono::milliseconds(0),
                           std::chrono::milliseconds(2000)});
  // Cut by its time, it is not asked again: it is slow, not lost.
  const long long cut = milliseconds_of([&] { EXPECT_FALSE(db_query(db, "select sleep(2)")); });
  EXPECT_LE(cut, 1500);
  EXPECT_TRUE(db_connection_broke(db_last_error(db)));
  EXPECT_TRUE(db_query(db, "select 1"));
}

// A transaction is known by what the server says of the connection, however
// it was begun: its statements never go on in another session after the
// connection ended, where they would be stored one by one. Its owner's
// ROLLBACK ends it, and the connection opens again after that.
TEST(Database, ATransactionBegunByAnyStatementDoesNotGoOnOnANewConnection) {
  TestDatabase tdb;
  const DbHandle db = tdb.connect_store();
  ASSERT_TRUE(db_execute(db, "start transaction"));
  ASSERT_TRUE(db_write(db, "insert into spghs set ghsmc4='first'").ok);
  tdb.exec("kill connection " + connection_id(db));
  EXPECT_TRUE(connection_gone(tdb, std::to_string(db->server_id())));
  EXPECT_FALSE(db_write(db, "insert into spghs set ghsmc4='second'").ok);
  EXPECT_TRUE(db_connection_broke(db_last_error(db)));
  db_execute(db, "rollback");
  EXPECT_EQ(tdb.scalar("select count(*) from spghs"), "0");
  EXPECT_TRUE(db_write(db, "insert into spghs set ghsmc4='after'").ok);
  EXPECT_EQ(tdb.scalar("select group_concat(ghsmc4) from spghs"), "after");
}

// A link an attempt opens after every trip waiting for it gave up is closed,
// not kept for whoever comes next: it was opened for a trip that has ended,
// and one left on the server beside the connection's next link is a
// connection of the till the server holds for nothing.
// How many connections other than the asking one the test's store
// database has on the server.
int connections_to_store(const TestDatabase& tdb) {
  return std::stoi(tdb.scalar("select count(*) from information_schema.processlist where id <> "
                              "connection_id() and db=" +
                              sql_text(tdb.store_name())));
}

// A connection through `link` that its server then ended while the network
// still carried the news, after which the link dies: an attempt to open it
// again connects but is not answered.
DbHandle ended_behind_a_dead_link(const TestDatabase& tdb, TcpForwarder& link) {
  const DbHandle db = db_connect(link.host(), "root", "", tdb.store_name(), link.port());
  if (!db) return nullptr;
  const std::string id = connection_id(db);
  tdb.exec("kill connection " + id);
  if (!connection_gone(tdb, id)) return nullptr;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  link.stop_forwarding();
  return db;
}

TEST(Database, ALinkOpenedAfterItsTripGaveUpIsClosed) {
  TestDatabase tdb;
  TcpForwarder link(test_db_address(), 3306);
  const int before = connections_to_store(tdb);
  const DbHandle db = ended_behind_a_dead_link(tdb, link);
  ASSERT_TRUE(db);
  {
    const DbTimeLimit limit({std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                             std::chrono::milliseconds(300)});
    EXPECT_FALSE(db_query(db, "select 1"));
    EXPECT_EQ(db_last_error(db), kDbNotConnected);
  }
  // Back: the attempt opens its link with nobody waiting for it.
  link.resume_forwarding();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(connections_to_store(tdb), before);
  EXPECT_TRUE(db_query(db, "select 1"));
  EXPECT_EQ(connections_to_store(tdb), before + 1);
}

// A link that comes while the one trip waiting for it gives up (told to
// stop while it served its windows) served nobody: it is closed, not kept
// for a trip that comes later.
TEST(Database, ALinkThatCameAsItsTripGaveUpIsNotKeptForALaterOne) {
  TestDatabase tdb;
  TcpForwarder link(test_db_address(), 3306);
  const int before = connections_to_store(tdb);
  // The attempt's connect waits on the dead link until the trip, serving its
  // windows, lets it through and is then told to stop.
  const DbHandle db = ended_behind_a_dead_link(tdb, link);
  ASSERT_TRUE(db);
  std::atomic<bool> stop{false};
  {
    const DbStopWhen stopping(stop);
    const DbWaitServing serving(
        [&] {
          if (stop) return;
          link.resume_forwarding();
          std::this_thread::sleep_for(std::chrono::milliseconds(700));
          stop = true;
        },
        std::chrono::milliseconds(20));
    EXPECT_FALSE(db_query(db, "select 1"));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(connections_to_store(tdb), before);
  // The next trip opens a link of its own.
  const int newest = std::stoi(tdb.scalar("select connection_id()"));
  EXPECT_TRUE(db_query(db, "select 1"));
  EXPECT_GT(std::stoi(connection_id(db)), newest);
  EXPECT_EQ(connections_to_store(tdb), before + 1);
}

// A supplier stored on `db` whose commit's answer is lost on the way: the
// link it went on, to be settled.
DbLink store_losing_the_answer(const DbHandle& db) {
  db->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
  const DbCommit stored = db_run_transaction(
      db, [](const DbHandle& tx) { return db_write(tx, "insert into spghs set ghsmc4='x'").ok; });
  EXPECT_EQ(stored, DbCommit::Unknown);
  const DbLink sent_on = db_lost_link(db);
  EXPECT_TRUE(sent_on.named());
  return sent_on;
}

// A settle that fails names no lost link of its own: the connection still
// names the one its write went on, for the caller to settle later.
TEST(Database, AFailedSettleKeepsTheLinkItsWriteWentOn) {
  TestDatabase tdb;
  TcpForwarder link(test_db_address(), 3306);
  const DbHandle db = db_connect(link.host(), "root", "", tdb.store_name(), link.port());
  ASSERT_TRUE(db);
  const DbLink sent_on = store_losing_the_answer(db);
  // Opened again by a read, then the link dies before the write is
  // settled: the settle's read of the server's list breaks.
  ASSERT_TRUE(db_query(db, "select 1"));
  link.stop_forwarding();
  {
    const DbTimeLimit limit({std::chrono::milliseconds(500), std::chrono::milliseconds(1000),
                             std::chrono::milliseconds(300)});
    EXPECT_FALSE(db_lost_write_settled(db));
  }
  EXPECT_EQ(db_lost_link(db).id, sent_on.id);
  EXPECT_EQ(db_lost_link(db).run.started, sent_on.run.started);
  link.resume_forwarding();
  EXPECT_TRUE(db_lost_write_settled(db));
  EXPECT_EQ(tdb.scalar("select count(*) from spghs"), "1");
}

// A renewal may replace any connection, whatever it sent: a write whose
// answer was lost on it is settled by its link's name, on the connection
// that took its place.
TEST(Database, ARenewalReplacesAConnectionWhoseWriteIsToBeLookedFor) {
  TestDatabase tdb;
  DbSlot slot;
  slot.replace(tdb.connect_store());
  const DbHandle lost = slot.get();
  const DbLink sent_on = store_losing_the_answer(lost);
  slot.renew(tdb.connect_store());
  EXPECT_NE(slot.get(), lost);
  EXPECT_TRUE(db_wait_until_gone(slot.get(), sent_on));
  EXPECT_EQ(read(db_query(slot.get(), "select count(*) as n from spghs"), "n"), "1");
}

// A row another session holds is waited for as the server's lock wait says,
// well within the trip's limit: the server answers that it is busy, and the
// connection and its transaction stay, where a trip cut by its time would
// have been taken for a dead link. Without limits the server's own wait
// holds.
TEST(Database, ALockWaitUnderATripLimitGetsTheServersAnswerAndKeepsTheConnection) {
  TestDatabase tdb;
  tdb.exec("insert into spghs set ghsmc4='held'");
  const DbHandle holder = tdb.connect_store();
  ASSERT_TRUE(db_execute(holder, "start transaction"));
  ASSERT_TRUE(db_query(holder, "select * from spghs for update"));
  const DbHandle db = tdb.connect_store();
  const unsigned long id = db->server_id();
  {
    const DbTimeLimit limit(kDbSaleLimits);
    ASSERT_TRUE(db_execute(db, "start transaction"));
    const long long waited =
        milliseconds_of([&] { EXPECT_FALSE(db_query(db, "select * from spghs for update")); });
    EXPECT_EQ(db_last_error(db), 1205u);
    EXPECT_LT(waited, 4000);
    EXPECT_EQ(db->server_id(), id);
    EXPECT_TRUE(db_execute(db, "rollback"));
  }
  db_execute(holder, "rollback");
  // A write without limits waits as the server is set to again.
  EXPECT_TRUE(db_write(db, "update spghs set ghsmc4='free'").ok);
  EXPECT_EQ(read(db_query(db, "select @@session.innodb_lock_wait_timeout as w"), "w"),
            tdb.scalar("select @@global.innodb_lock_wait_timeout"));
}

// A thread that serves its windows while a statement waits on the network
// is called back every slice of the wait, not before the first ends; what it
// runs then may use other connections, never the one that waits.
TEST(Database, AWaitingStatementLetsItsThreadServeOtherWork) {
  TestDatabase tdb;
  const DbHandle db = tdb.connect_store();
  const DbHandle other = tdb.connect_store();
  int served = 0;
  bool other_answered = false;
  unsigned refused = 0;
  const DbWaitServing serving(
      [&] {
        ++served;
        other_answered = other_answered || db_query(other, "select 1");
        if (!db_query(db, "select 1")) refused = db_last_error(db);
      },
      std::chrono::milliseconds(40));
  EXPECT_TRUE(db_query(db, "select 1"));
  EXPECT_EQ(served, 0);
  EXPECT_EQ(read(db_query(db, "select sleep(0.5) as s"), "s"), "0");
  EXPECT_GE(served, 5);
  EXPECT_TRUE(other_answered);
  EXPECT_EQ(refused, kDbNotConnected);
  // The connection goes on as before.
  EXPECT_EQ(read(db_query(db, "select 'after' as a"), "a"), "after");

  // Waiting for a connection to open again, it serves as well.
  const DbHandle gone = test::connection_whose_server_is_gone(tdb.store_name());
  served = 0;
  EXPECT_FALSE(db_query(gone, "select 1"));
  EXPECT_EQ(db_last_error(gone), kDbNotConnected);
  EXPECT_GE(served, 10);
}

// A statement refused because its thread, serving its windows (a timer of
// the till), is in the middle of a trip on the same connection: its sender
// is told through its own result, and reads the refusal as the
// connection's last error while the trip goes on; the trip's own sender
// reads the trip's outcome, 0 for a success, on which the caller decides
// (all rows taken at other tills, say).
TEST(Database, AStatementRefusedDuringItsThreadsTripLeavesTheTripsOutcomeAlone) {
  TestDatabase tdb;
  const DbHandle db = tdb.connect_store();
  struct Refusal {
    unsigned result = 0;
    unsigned read = 0;
    std::size_t batch = 1;  // results of a batch
  };
  std::optional<Refusal> refusal;
  const DbWaitServing serving(
      [&] {
        if (refusal) return;
        refusal.emplace();
        refusal->result = db_run(db, "select 1").error;
        refusal->read = db_last_error(db);
        refusal->batch = db_run_batch(db, {"select 1", "select 2"}).size();
      },
      std::chrono::milliseconds(40));
  struct Trip {
    const char* what;
    std::function<bool()> sent;
  };
  const Trip trips[] = {
      {"a read", [&] { return read(db_query(db, "select sleep(0.3) as s"), "s") == "0"; }},
      {"a write",
       [&] { return db_write(db, "insert into spghs set ghsmc4=if(sleep(0.3),'x','y')").ok; }},
      {"a transaction", [&] {
         return db_run_transaction(db, [](const DbHandle& tx) {
                  return db_execute(tx, "do sleep(0.3)") &&
                         db_write(tx, "insert into spghs set ghsmc4='t'").ok;
                }) == DbCommit::Committed;
       }},
  };
  for (const Trip& trip : trips) {
    SCOPED_TRACE(trip.what);
    refusal.reset();
    EXPECT_TRUE(trip.sent());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->result, kDbNotConnected);
    EXPECT_EQ(refusal->read, kDbNotConnected);
    EXPECT_EQ(refusal->batch, 0u);
    EXPECT_EQ(db_last_error(db), 0u);
  }
  EXPECT_EQ(tdb.scalar("select count(*) from spghs"), "2");
}

// A statement whose connection another thread holds (a long read) waits
// for it as for the network: within its own limits, serving its windows,
// and the window thread's watch hears of the wait as served. Without
// limits it waits until the connection is free.
TEST(Database, AStatementWaitsForItsConnectionWithinItsLimitsServingItsWindows) {
  TestDatabase tdb;
  const DbHandle db = tdb.connect_store();
  std::vector<bool> watched;
  const DbWindowThread window_thread;
  db_set_window_wait_watch([&](bool serving) { watched.push_back(serving); });
  int served = 0;
  const DbWaitServing serving([&] { ++served; }, std::chrono::milliseconds(40));
  const auto hold_for = [&](std::chrono::milliseconds held) {
    return std::thread([&db, held] {
      const DbLock busy(db->mutex());
      std::this_thread::sleep_for(held);
    });
  };
  std::thread holder = hold_for(std::chrono::milliseconds(1500));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    const DbTimeLimit limit({std::chrono::milliseconds(500), std::chrono::milliseconds(0),
                             std::chrono::milliseconds(300)});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(db_query(db, "select 1"));
    EXPECT_EQ(db_last_error(db), kDbConnectionBusy);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1200));
    EXPECT_GE(served, 5);
  }
  // Holding it again, the thread reads its own statements' errors.
  EXPECT_TRUE(db_query(db, "select 1"));
  EXPECT_EQ(db_last_error(db), 0u);
  holder.join();
  EXPECT_FALSE(watched.empty());
  EXPECT_EQ(std::count(watched.begin(), watched.end(), false), 0);
  db_set_window_wait_watch(nullptr);
}

// A thread that gives up waiting for a connection another thread holds
// (its limits are short) says so to itself alone: the holder, deciding what
// became of its work on the error of its own last statement, still reads
// that error. A conflict is run again and committed once; a commit whose
// answer was lost stays unknown and is looked for.
TEST(Database, AThreadThatGivesUpWaitingLeavesTheHoldersErrorToTheHolder) {
  TestDatabase tdb;
  tdb.exec("create table held_rows (id int primary key, n int) engine=innodb");
  tdb.exec("insert into held_rows values (1, 0)");
  const DbHandle db = tdb.connect_store();
  unsigned waiters_error = 0;
  // Another thread of the program wants the connection for a moment and
  // gives up within its limits.
  const auto waiter_gives_up = [&] {
    std::thread([&] {
      const DbTimeLimit limit({std::chrono::milliseconds(200), std::chrono::milliseconds(0),
                               std::chrono::milliseconds(200)});
      EXPECT_FALSE(db_query(db, "select 1"));
      waiters_error = db_last_error(db);
    }).join();
  };

  {
    SCOPED_TRACE("a conflict, run again");
    // Another till holds the row: the first try waits for it in vain.
    const DbHandle other = tdb.connect_store();
    ASSERT_TRUE(db_execute(other, "start transaction"));
    ASSERT_TRUE(db_query(other, "select n from held_rows where id=1 for update"));
    int tries = 0;
    const DbCommit result = db_run_transaction(db, [&](const DbHandle& tx) {
      if (++tries == 1) {
        EXPECT_TRUE(db_execute(tx, "set session innodb_lock_wait_timeout=1"));
        EXPECT_FALSE(db_query(tx, "select n from held_rows where id=1 for update"));
        EXPECT_EQ(db_last_error(tx), 1205u);
        waiter_gives_up();
        EXPECT_TRUE(db_execute(other, "rollback"));
        return false;
      }
      return db_write(tx, "update held_rows set n=n+1 where id=1").ok;
    });
    EXPECT_EQ(waiters_error, kDbConnectionBusy);
    EXPECT_EQ(result, DbCommit::Committed);
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(tdb.scalar("select n from held_rows where id=1"), "1");
  }
  {
    SCOPED_TRACE("a commit whose answer was lost");
    waiters_error = 0;
    const DbLock held = DbLock(db->mutex());
    db->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
    std::vector<DbBatchResult> results;
    const DbCommit result =
        db_run_one_trip_transaction(db, {"update held_rows set n=n+1 where id=1"}, results);
    waiter_gives_up();
    EXPECT_EQ(waiters_error, kDbConnectionBusy);
    ASSERT_EQ(result, DbCommit::Unknown);
    EXPECT_TRUE(db_connection_broke(db_last_error(db))) << db_last_error(db);
    EXPECT_TRUE(db_lost_write_settled(db));
    EXPECT_EQ(tdb.scalar("select n from held_rows where id=1"), "2");
  }
}

// A connection of its own for a read on another thread opens at its first
// statement, on that thread, to the place of the one it is like.
TEST(Database, AConnectionLikeAnotherOpensAtItsFirstStatement) {
  TestDatabase tdb;
  const DbHandle db = tdb.connect_store();
  tdb.exec("insert into spghs set ghsmc4='seen'");
  const DbHandle own = db_connection_like(db);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->server_id(), 0u);
  std::string name;
  std::thread reader([&] { db_read_field(db_query(own, "select ghsmc4 from spghs"), 0, name); });
  reader.join();
  EXPECT_EQ(name, "seen");
  EXPECT_NE(own->server_id(), 0u);
  EXPECT_NE(own->server_id(), db->server_id());
  // Like a connection whose server is gone: told as not connected.
  const DbHandle gone = db_connection_like(test::connection_whose_server_is_gone(tdb.store_name()));
  EXPECT_FALSE(db_query(gone, "select 1"));
  EXPECT_EQ(db_last_error(gone), kDbNotConnected);
  EXPECT_EQ(db_connection_like(nullptr), nullptr);
}

}  // namespace
}  // namespace kasvel
