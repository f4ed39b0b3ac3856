#include "test_database.h"

#include "shop_settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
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
  std::string script = read_source(file);
  ASSERT_FALSE(script.empty()) << "schema file " << file << " missing";
  for (const std::string& statement : sql_statements(script))
    ASSERT_TRUE(db_execute(db, statement)) << statement;
}

}  // namespace

TestDatabase::TestDatabase() {
  static std::atomic<int> counter{0};
  std::string base = "t" + std::to_string(::getpid()) + "_" +
                     std::to_string(counter.fetch_add(1));
  m_store = base + "_store";
  m_shop = base + "_shop";

  m_run_dir = std::filesystem::temp_directory_path() / ("kasvel_" + base);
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

  m_admin = db_connect(test_db_address(), "root", "", "", 3306);
  if (!m_admin) {
    ADD_FAILURE() << "no throwaway MariaDB at " << test_db_address();
    return;
  }
  exec("DROP DATABASE IF EXISTS " + m_store);
  exec("DROP DATABASE IF EXISTS " + m_shop);
  exec("CREATE DATABASE " + m_store + " CHARACTER SET gbk");
  exec("CREATE DATABASE " + m_shop + " CHARACTER SET gbk");
  exec("USE " + m_store);
  load_schema(m_admin, "db/store.sql");
  exec("USE " + m_shop);
  load_schema(m_admin, "db/shop.sql");
  exec("USE " + m_store);
}

TestDatabase::~TestDatabase() {
  if (m_admin) {
    db_execute(m_admin, "DROP DATABASE IF EXISTS " + m_store);
    db_execute(m_admin, "DROP DATABASE IF EXISTS " + m_shop);
  }
  std::error_code ec;
  std::filesystem::remove_all(m_run_dir, ec);
}

DbHandle TestDatabase::connect_store() const {
  return connect_database(m_run_dir, false, DbTarget::Store);
}

DbHandle TestDatabase::connect_shop() const {
  return connect_database(m_run_dir, false, DbTarget::Shop);
}

void TestDatabase::exec(std::string_view sql) const {
  ASSERT_TRUE(db_execute(m_admin, sql)) << sql;
}

std::string TestDatabase::scalar(std::string_view sql) const {
  DbRows rows = db_query(m_admin, sql);
  std::string value;
  db_read_field(rows, 0, value);
  return value;
}

}  // namespace kasvel::test
