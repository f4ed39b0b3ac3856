#include "test_database.h"

#include "shop_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>

#ifndef KASVEL_SOURCE_DIR
#error "KASVEL_SOURCE_DIR must name the source tree"
#endif

namespace kasvel::test {

std::string test_db_address() {
  const char* host = std::getenv("KASVEL_TEST_DB_HOST");
  return host && *host ? host : "127.0.0.21";
}

std::vector<std::string> sql_statements(std::string_view script) {
  std::vector<std::string> out;
  std::string current;
  char quote = 0;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (quote) {
      current += c;
      if (c == '\\' && i + 1 < script.size()) current += script[++i];
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
      current += '\n';
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') quote = c;
    if (c == ';') {
      if (current.find_first_not_of(" \t\r\n") != std::string::npos)
        out.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  if (current.find_first_not_of(" \t\r\n") != std::string::npos)
    out.push_back(current);
  return out;
}

namespace {

std::string read_source(const char* relative) {
  std::ifstream in(std::filesystem::path(KASVEL_SOURCE_DIR) / relative,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void load_schema(const DbHandle& db, const char* file) {
  EXPECT_TRUE(load_schema_file(db, file));
}

DbHandle admin_connection() {
  DbHandle admin = db_connect(test_db_address(), "root", "", "", 3306);
  // A lock left by a test's stray connection fails the next test instead of
  // hanging the run.
  if (admin) db_execute(admin, "SET SESSION lock_wait_timeout = 20");
  return admin;
}

// Whether a statement may change what tables, triggers or routines there are
// or what they look like. Accounts and other databases do not count.
bool may_reshape(std::string_view sql) {
  std::vector<std::string> words;
  std::string word;
  for (char c : sql.substr(0, 64)) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
      if (words.size() == 2) break;
    }
  }
  if (!word.empty()) words.push_back(word);
  if (words.empty()) return false;
  const std::string& verb = words[0];
  if (verb != "create" && verb != "alter" && verb != "drop" && verb != "rename") return false;
  const std::string object = words.size() > 1 ? words[1] : "";
  if (object == "user" || object == "role") return false;
  if (verb == "create" && (object == "database" || object == "schema")) return false;
  return true;
}

// The store and shop databases of this test process. Creating 2 databases and
// their tables costs far more than most tests' own work, so the first test of
// the process creates them from db/ and every later test finds them emptied.
// A test that changed their make-up (dropped a table, added a trigger) gets
// them created afresh for the next one. The names carry the process id, so
// test processes running side by side against one server never meet.
class ProcessDatabases {
 public:
  ProcessDatabases()
      : store("t" + std::to_string(::getpid()) + "_store"),
        shop("t" + std::to_string(::getpid()) + "_shop"),
        in_list("('" + store + "','" + shop + "')") {}

  // Makes both databases as a new test expects them; false (the test
  // failed) when that failed.
  bool prepare(const DbHandle& admin) {
    if (m_created && !m_reshaped) {
      Tables tables = list_tables(admin);
      if (::testing::Test::HasFailure()) return false;
      // A table renamed, dropped or added by other means than exec().
      if (tables.names == m_tables) return empty(admin, tables.written);
    }
    if (!m_dropped_at_end) ::testing::AddGlobalTestEnvironment(new DropAtEnd(*this));
    m_dropped_at_end = true;
    m_created = create(admin);
    m_reshaped = false;
    if (m_created) m_tables = list_tables(admin).names;
    return m_created && !::testing::Test::HasFailure();
  }

  // A statement of the running test changed tables, triggers or routines.
  void reshaped() { m_reshaped = true; }

  void drop(const DbHandle& admin) {
    db_execute(admin, "DROP DATABASE IF EXISTS " + store);
    db_execute(admin, "DROP DATABASE IF EXISTS " + shop);
    m_created = false;
  }

  const std::string store;
  const std::string shop;
  const std::string in_list;  // both names, for "table_schema IN ..."
  bool in_use = false;

 private:
  // Drops the databases once the process has run its tests (not from a
  // static destructor: the client library may be gone by then).
  class DropAtEnd : public ::testing::Environment {
   public:
    explicit DropAtEnd(ProcessDatabases& dbs) : m_dbs(dbs) {}
    void TearDown() override {
      if (DbHandle admin = admin_connection()) m_dbs.drop(admin);
    }

   private:
    ProcessDatabases& m_dbs;
  };

  bool create(const DbHandle& admin) {
    // Also clears what a process of an earlier run with this id left.
    for (const std::string* name : {&store, &shop}) {
      EXPECT_TRUE(db_execute(admin, "DROP DATABASE IF EXISTS " + *name));
      EXPECT_TRUE(db_execute(admin, "CREATE DATABASE " + *name + " CHARACTER SET gbk"));
    }
    EXPECT_TRUE(db_execute(admin, "USE " + store));
    load_schema(admin, "db/store.sql");
    EXPECT_TRUE(db_execute(admin, "USE " + shop));
    load_schema(admin, "db/shop.sql");
    return !::testing::Test::HasFailure();
  }

  struct Tables {
    std::vector<std::string> names;    // every table, as schema.table
    std::vector<std::string> written;  // the ones to empty, as statements
  };

  // Every table has an AUTO_INCREMENT row id, so a table that ever took a
  // row (even one rolled back) shows a counter above 1; TRUNCATE empties it
  // and restarts the ids at 1, as in a new table. A table without a counter
  // is emptied whatever it holds.
  Tables list_tables(const DbHandle& admin) const {
    Tables tables;
    DbRows rows = db_query(
        admin, "SELECT concat(table_schema, '.', table_name), auto_increment"
               " FROM information_schema.tables WHERE table_schema IN " + in_list +
               " ORDER BY 1");
    if (!rows) {
      ADD_FAILURE() << "cannot list the tables of " << store;
      return tables;
    }
    for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
      std::string table, counter;
      db_read_field(rows, 0, table);
      db_read_field(rows, 1, counter);
      tables.names.push_back(table);
      if (counter.empty()) tables.written.push_back("DELETE FROM " + table);
      else if (counter != "1") tables.written.push_back("TRUNCATE TABLE " + table);
    }
    return tables;
  }

  static bool empty(const DbHandle& admin, const std::vector<std::string>& statements) {
    for (const std::string& statement : statements)
      EXPECT_TRUE(db_execute(admin, statement)) << statement;
    return !::testing::Test::HasFailure();
  }

  bool m_created = false;
  bool m_reshaped = false;
  bool m_dropped_at_end = false;
  std::vector<std::string> m_tables;
};

ProcessDatabases& process_databases() {
  static ProcessDatabases databases;
  return databases;
}

}  // namespace

TestDatabase::TestDatabase() {
  static std::atomic<int> counter{0};
  ProcessDatabases& dbs = process_databases();
  // Two at once would empty each other's tables.
  if (dbs.in_use) ADD_FAILURE() << "a second TestDatabase while one is alive";
  dbs.in_use = true;
  m_store = dbs.store;
  m_shop = dbs.shop;

  m_run_dir = std::filesystem::temp_directory_path() /
              ("kasvel_t" + std::to_string(::getpid()) + "_" +
               std::to_string(counter.fetch_add(1)));
  std::filesystem::remove_all(m_run_dir);
  std::filesystem::create_directories(m_run_dir);
  {
    std::ofstream(m_run_dir / "ipconfig.txt", std::ios::binary) << test_db_address();
    std::ofstream(m_run_dir / "seething.txt", std::ios::binary);
  }
  const ShopSettings settings(m_run_dir);
  settings.set_shop_name("测试小店");
  settings.set_store_database(m_store);
  settings.set_shop_database(m_shop);

  m_admin = admin_connection();
  if (!m_admin) {
    ADD_FAILURE() << "no throwaway MariaDB at " << test_db_address();
    return;
  }
  if (!dbs.prepare(m_admin)) return;
  exec("USE " + m_store);
}

TestDatabase::~TestDatabase() {
  process_databases().in_use = false;
  std::error_code ec;
  std::filesystem::remove_all(m_run_dir, ec);
}

DbHandle TestDatabase::connect_store() const {
  return connect_database(m_run_dir, false, DbTarget::Store);
}

DbHandle TestDatabase::connect_shop() const {
  return connect_database(m_run_dir, false, DbTarget::Shop);
}

DbHandle TestDatabase::connect_store_whose_account_goes() const {
  // Named after the process's own database: test programs run side by side.
  const std::string account = "'" + m_store + "'@'%'";
  EXPECT_TRUE(db_execute(m_admin, "create or replace user " + account + " identified by 'pw'"));
  EXPECT_TRUE(db_execute(m_admin, "grant all on *.* to " + account));
  DbHandle db = db_connect(test_db_address(), m_store, "pw", m_store, 3306);
  EXPECT_TRUE(db_execute(m_admin, "drop user " + account));
  return db;
}

void TestDatabase::bring_back_the_account_that_went() const {
  const std::string account = "'" + m_store + "'@'%'";
  EXPECT_TRUE(db_execute(m_admin, "create or replace user " + account + " identified by 'pw'"));
  EXPECT_TRUE(db_execute(m_admin, "grant all on *.* to " + account));
}

bool load_schema_file(const DbHandle& db, const char* file) {
  const std::string script = read_source(file);
  if (script.empty()) {
    ADD_FAILURE() << "schema file " << file << " missing";
    return false;
  }
  for (const std::string& statement : sql_statements(script)) {
    if (!db_execute(db, statement)) {
      ADD_FAILURE() << statement << " (error " << db_last_error(db) << ")";
      return false;
    }
  }
  return true;
}

std::vector<std::string> column_values(const DbHandle& db, std::string_view sql) {
  std::vector<std::string> values;
  DbRows rows = db_query(db, sql);
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    std::string value;
    db_read_field(rows, 0, value);
    values.push_back(std::move(value));
  }
  return values;
}

DbHandle TestDatabase::connect_store_as_cluster_node() const {
  DbHandle db = connect_store();
  if (db) db->set_one_statement_a_trip(true);
  return db;
}

void TestDatabase::exec(std::string_view sql) const {
  // The next test gets the databases created afresh.
  if (may_reshape(sql)) process_databases().reshaped();
  ASSERT_TRUE(db_execute(m_admin, sql)) << sql;
}

std::string TestDatabase::scalar(std::string_view sql) const {
  DbRows rows = db_query(m_admin, sql);
  std::string value;
  db_read_field(rows, 0, value);
  return value;
}

}  // namespace kasvel::test
