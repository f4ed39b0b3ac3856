#pragma once
// A store and a shop database for one test, on the throwaway MariaDB server
// that CTest starts (tests/support/db_server.sh), and a run directory of the
// test's own whose viru.ini, ipconfig.txt and seething.txt point at them.
// The databases belong to the test process: the first test creates them from
// db/, and each test finds every table empty with its row ids starting at 1,
// whatever the tests before it wrote. One TestDatabase lives at a time.

#include "database.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel::test {

// The address of the throwaway server (KASVEL_TEST_DB_HOST).
std::string test_db_address();

// The statements of an SQL file, split at semicolons outside quotes and
// comments.
std::vector<std::string> sql_statements(std::string_view script);

// Runs the statements of an SQL file of the source tree (db/store.sql) on
// `db`; false when one fails.
bool load_schema_file(const DbHandle& db, const char* file);

// The first column of every row of a query, in order.
std::vector<std::string> column_values(const DbHandle& db, std::string_view sql);

class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // A new connection to the store database as the program makes it.
  DbHandle connect_store() const;
  DbHandle connect_shop() const;
  // A connection to the store database as an account that is removed on
  // the server once connected: the connection goes on working, but after a
  // commit whose answer is lost no new connection can look for what it
  // wrote, so the outcome stays unknown.
  DbHandle connect_store_whose_account_goes() const;
  // That account back, as the server answers a till again: the connection
  // opens itself again as it.
  void bring_back_the_account_that_went() const;
  // A connection to the store database that takes the test server for a
  // node of a Galera cluster, as db_connect does a real node: it sends
  // every statement in a trip of its own.
  DbHandle connect_store_as_cluster_node() const;
  // Runs a statement on a private admin connection; fails the test on error.
  void exec(std::string_view sql) const;
  // The first column of the first row of a query ("" when no row).
  std::string scalar(std::string_view sql) const;

  const std::string& store_name() const { return m_store; }
  const std::string& shop_name() const { return m_shop; }
  const std::filesystem::path& run_dir() const { return m_run_dir; }

 private:
  std::string m_store;
  std::string m_shop;
  std::filesystem::path m_run_dir;
  DbHandle m_admin;
};

}  // namespace kasvel::test
