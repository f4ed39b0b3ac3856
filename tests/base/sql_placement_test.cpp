// Statements live in the data modules: the data/ folder of their table's
// subsystem (and the connection layer, base/database.cpp), whole statements
// (SET and SHOW, transactions, KILL included) and the fragments they are
// put together from. A window, a rule or anything else that spells out SQL
// fails here, so that a newcomer finds every statement on a table in one
// place.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool is_data_module(const fs::path& relative) {
  if (relative == fs::path("base/database.cpp")) return true;
  for (const auto& part : relative.parent_path())
    if (part == "data") return true;
  return false;
}

// The text of a source file without its // comments (examples of SQL in a
// comment are no statements).
std::string code_without_comments(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream code;
  for (std::string line; std::getline(in, line);) {
    if (const auto comment = line.find("//"); comment != std::string::npos) line.resize(comment);
    code << line << '\n';
  }
  return code.str();
}

TEST(SqlPlacement, StatementsLiveOnlyInDataModules) {
  const fs::path root = KASVEL_SOURCE_DIR;
  // Every kind of statement, and the clauses a statement is put together
  // from, at the start of a string or raw string.
  const std::regex statement(
      R"rx((?:"|R"\w*\()\s*(select\s|insert\s+into\s|update\s+\w+\s+set\s|delete\s+from\s)rx"
      R"rx(|replace\s+into\s|set\s+(?:names|@|session|global|autocommit|transaction)|show\s)rx"
      R"rx(|kill\s|start\s+transaction|commit\b|rollback\b|truncate\s|create\s|drop\s|alter\s)rx"
      R"rx(|lock\s+tables|unlock\s+tables|call\s|savepoint\s|where\s|from\s|order\s+by\s)rx"
      R"rx(|group\s+by\s|values\s*\(|limit\s|and\s|or\s|inner\s+join|left\s+join|union\s))rx",
      std::regex::icase);
  std::vector<std::string> misplaced;
  for (const char* folder : {"app", "base", "core", "platform", "checkout", "goods", "people",
                             "reports", "online", "updater", "reminder_viewer", "erp_library"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path file = entry.path();
      if (file.extension() != ".cpp" && file.extension() != ".h") continue;
      const fs::path relative = fs::relative(file, root);
      if (!is_data_module(relative) && std::regex_search(code_without_comments(file), statement))
        misplaced.push_back(relative.string());
    }
  }
  EXPECT_TRUE(misplaced.empty()) << "SQL outside a data module: " << ::testing::PrintToString(misplaced);
}

}  // namespace
