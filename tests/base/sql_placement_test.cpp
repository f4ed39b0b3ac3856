// Statements live in the data modules: the data/ folder of their table's
// subsystem, and the connection layer (base/database.cpp and base/db/, the
// connection's own statements, and base/data/, the routines that put statements
// together for any table). Whole statements (SET and SHOW, transactions,
// KILL included) and the fragments they are put together from. A window, a
// rule or anything else that spells out SQL fails here, so that a newcomer
// finds every statement on a table in one place.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool is_data_module(const fs::path& relative) {
  if (relative == fs::path("base/database.cpp") || relative.parent_path() == fs::path("base/db"))
    return true;
  for (const auto& part : relative.parent_path())
    if (part == "data") return true;
  return false;
}

bool is_identifier_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The texts of the string literals of C++ source, as the program gets them:
// escapes read ("\n" is a line break), raw strings as they stand. Comments
// are skipped (SQL shown in a comment is no statement), and so are
// character literals, whose quote opens no string.
std::vector<std::string> string_literals(const std::string& code) {
  std::vector<std::string> literals;
  const std::size_t n = code.size();
  std::size_t i = 0;
  while (i < n) {
    if (code.compare(i, 2, "//") == 0) {
      i = code.find('\n', i);
      if (i == std::string::npos) break;
    } else if (code.compare(i, 2, "/*") == 0) {
      i = code.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (code[i] == '\'') {
      // A character literal ('x', '\''), or a digit separator (1'000).
      if (i + 1 < n && code[i + 1] == '\\') {
        i = code.find('\'', i + 3);
        if (i == std::string::npos) break;
        ++i;
      } else if (i + 2 < n && code[i + 2] == '\'') {
        i += 3;
      } else {
        ++i;
      }
    } else if (code[i] == '"') {
      // R"delimiter( … )delimiter", also with an encoding prefix (u8R, LR).
      std::size_t word = i;
      while (word > 0 && is_identifier_char(code[word - 1])) --word;
      const std::string prefix = code.substr(word, i - word);
      if (prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR") {
        const std::size_t open = code.find('(', i);
        if (open == std::string::npos) break;
        const std::string close = ")" + code.substr(i + 1, open - i - 1) + "\"";
        const std::size_t end = code.find(close, open);
        if (end == std::string::npos) break;
        literals.push_back(code.substr(open + 1, end - open - 1));
        i = end + close.size();
        continue;
      }
      std::string text;
      for (++i; i < n && code[i] != '"' && code[i] != '\n'; ++i) {
        if (code[i] != '\\' || i + 1 >= n) {
          text += code[i];
          continue;
        }
        switch (const char escaped = code[++i]) {
          case 'n': text += '\n'; break;
          case 'r': text += '\r'; break;
          case 't': text += '\t'; break;
          default: text += escaped; break;
        }
      }
      literals.push_back(text);
      ++i;
    } else {
      ++i;
    }
  }
  return literals;
}

// Where a statement, or a fragment of one, may begin in a literal: at its
// start, at the start of a line in it, after a comment in it, or after a
// semicolon (a second statement on the same line); blanks, comments and
// opening brackets before it hide nothing ("(select …",
// "\n/* by id */ select …", "-- note\nselect …", "id=1; delete …").
std::vector<std::size_t> statement_starts(const std::string& literal) {
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] == '\n' || literal[i] == ';') starts.push_back(i + 1);
    if (literal.compare(i, 2, "*/") == 0) starts.push_back(i + 2);
  }
  for (std::size_t& at : starts) {
    for (bool skipped = true; skipped && at < literal.size();) {
      skipped = false;
      if (std::isspace(static_cast<unsigned char>(literal[at])) || literal[at] == '(') {
        ++at;
        skipped = true;
      } else if (literal.compare(at, 2, "/*") == 0) {
        const std::size_t end = literal.find("*/", at + 2);
        at = end == std::string::npos ? literal.size() : end + 2;
        skipped = true;
      } else if (literal.compare(at, 2, "--") == 0 || literal[at] == '#') {
        const std::size_t end = literal.find('\n', at);
        at = end == std::string::npos ? literal.size() : end + 1;
        skipped = true;
      }
    }
  }
  return starts;
}

// The first statement or fragment the code spells out in a literal, "" for
// none: every kind of statement, and the clauses statements are put
// together from. A clause word that could also be prose ("update",
// "having", "join") counts where SQL follows it, or where it ends the
// literal: the code pastes a table, a column list or a condition after it
// ("update " + table + " set …", " values ", " join ").
std::string first_statement(const std::string& code) {
  static const std::regex statement(
      R"rx(select\s|insert\s+into\s|update\s+[\w`.]+\s+set\s|delete\s+from\s|replace\s+into\s)rx"
      R"rx(|set\s+(?:names|@|session|global|autocommit|transaction)|show\s|kill\s)rx"
      R"rx(|start\s+transaction|begin\b|commit\b|rollback\b|truncate\s|create\s|drop\s|alter\s)rx"
      R"rx(|lock\s+tables|unlock\s+tables|call\s|savepoint\s|where\s|from\s|order\s+by\s)rx"
      R"rx(|group\s+by\s|values\s*\(|limit\s|and\s|or\s|union\s)rx"
      R"rx(|for\s+update\b|lock\s+in\s+share\s+mode|on\s+duplicate\s+key\b)rx"
      // A clause word closing the literal, and the assignments of a SET.
      R"rx(|(?:update|set|values|having|join)\s*$|set\s+[\w`.]+\s*=)rx"
      // A condition on groups, and joins of every kind.
      R"rx(|having\s+(?:\w+\s*\(|[\w`.]+\s*[<>=!]))rx"
      R"rx(|(?:inner|cross|natural|(?:left|right)(?:\s+outer)?)\s+join\s|straight_join\s)rx"
      R"rx(|join\s+[\w`.]+(?:\s+(?:as\s+)?\w+)?\s+(?:on\s+[\w`.]+\s*[<>=!]|using\s*\())rx",
      std::regex::icase);
  for (const std::string& literal : string_literals(code)) {
    for (const std::size_t at : statement_starts(literal)) {
      std::smatch m;
      if (std::regex_search(literal.cbegin() + at, literal.cend(), m, statement,
                            std::regex_constants::match_continuous))
        return literal;
    }
  }
  return "";
}

// The check itself, on sample code: what it must catch and what it must
// let pass.
TEST(SqlPlacement, TheCheckCatchesStatementsWhereverALiteralHoldsThem) {
  struct Case {
    const char* code;
    bool caught;
  };
  const Case kCases[] = {
      {R"c(db_query(db, "select id from spxx where tm=" + sql_text(code));)c", true},
      {R"c(sql += " where id=" + sql_id(id);)c", true},
      {R"c(db_execute(db, "BEGIN");)c", true},
      {R"c(db_execute(db, "begin work");)c", true},
      {R"c(const std::string lock = base + " for update";)c", true},
      {R"c(sql += " lock in share mode";)c", true},
      {R"c(sql += " on duplicate key update sl=values(sl)";)c", true},
      {R"c(const char* last = "(select max(id) from xsdh)";)c", true},
      {R"c(const char* q = "((select 1) union (select 2))";)c", true},
      // After a line break or a comment inside the literal.
      {R"c(const char* q = "\nselect 1";)c", true},
      {R"c(const char* q = "id=1;\ndelete from spxx";)c", true},
      {R"c(const char* q = "\r\n\tcommit";)c", true},
      {R"c(const char* q = "/* by id */ select 1";)c", true},
      {R"c(const char* q = "x /* by id */ update spxx set sl=0";)c", true},
      {R"c(const char* q = "-- the stock\nselect 1";)c", true},
      {R"c(const char* q = "# the stock\nselect 1";)c", true},
      {"const char* q = R\"sql(\n  select a\n  from b)sql\";", true},
      {"const char* q = u8R\"(id=1\nrollback)\";", true},
      // Clause words the code pastes names and lists around.
      {R"c(std::string sql = "update " + table + " set " + assignments;)c", true},
      {R"c(const char* q = "update `kasvel_store`.spxx set sl=0";)c", true},
      {R"c(sql.append(table).append(" set ").append(assignments);)c", true},
      {R"c(sql += " set jhl2=" + sql_text(price);)c", true},
      {R"c(sql += " SET `jhl2` = 0";)c", true},
      {R"c(const std::string start = std::string(head) + " values ";)c", true},
      {R"c(sql += " having ";)c", true},
      {R"c(sql += " having count(*)>1";)c", true},
      {R"c(sql += " having total >= 10";)c", true},
      {R"c(sql += " join ";)c", true},
      {R"c(sql += " join hyxx h on h.kh=x.kh";)c", true},
      {R"c(sql += " join hyxx using (kh)";)c", true},
      {R"c(sql += " right outer join hyxx on 1";)c", true},
      {R"c(sql += " cross join hyxx";)c", true},
      {R"c(sql += " straight_join hyxx";)c", true},
      // A second statement after a semicolon on the same line.
      {R"c(const char* q = "id=1; delete from spxx";)c", true},
      {R"c(const char* q = "sl=sl-1;update spxx set sl=0";)c", true},
      {R"c(const char* q = "a=1 ; /* then */ commit";)c", true},
      // A quote in a character literal or a digit separator opens no string.
      {R"c(if (c == '"') q = "select 1";)c", true},
      {R"c(if (c == '\'') q = "select 1";)c", true},
      {R"c(int n = 1'000; q = "select 1";)c", true},
      // No statement: comments, code, and texts that only contain the words.
      {R"c(// select * from spxx)c", false},
      {R"c(/* select 1 */ int x = 0;)c", false},
      {R"c(/* "select 1" */ int x = 0;)c", false},
      {R"c(auto first = std::begin(lines); auto u = update;)c", false},
      {R"c(tell("请选择商品");)c", false},
      {R"c(tell("update the program");)c", false},
      {R"c(tell("Beginning");)c", false},
      {R"c(tell("已选择 select 1");)c", false},
      {R"c(open("http://example.com/select");)c", false},
      {R"c(const char* q = "for updates";)c", false},
      // Prose and interface texts that hold the clause words.
      {R"c(tell("update available");)c", false},
      {R"c(tell("settings saved");)c", false},
      {R"c(tell("set the printer first");)c", false},
      {R"c(tell("values differ");)c", false},
      {R"c(tell("having trouble? call us");)c", false},
      {R"c(tell("join us on the web");)c", false},
      {R"c(tell("joined");)c", false},
      {R"c(label->setStyleSheet("color: red; background: white;");)c", false},
      {R"c(tell("已保存；请重新登录");)c", false},
      {R"c(tell("first; then the rest");)c", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(!first_statement(c.code).empty(), c.caught);
  }
}

TEST(SqlPlacement, StatementsLiveOnlyInDataModules) {
  const fs::path root = KASVEL_SOURCE_DIR;
  std::vector<std::string> misplaced;
  for (const char* folder : {"app", "base", "core", "platform", "checkout", "goods", "people",
                             "reports", "online", "updater", "reminder_viewer", "erp_library"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path file = entry.path();
      if (file.extension() != ".cpp" && file.extension() != ".h") continue;
      const fs::path relative = fs::relative(file, root);
      if (is_data_module(relative)) continue;
      std::ifstream in(file);
      std::stringstream code;
      code << in.rdbuf();
      if (const std::string found = first_statement(code.str()); !found.empty())
        misplaced.push_back(relative.generic_string() + ": " + found);
    }
  }
  EXPECT_TRUE(misplaced.empty()) << "SQL outside a data module: " << ::testing::PrintToString(misplaced);
}

}  // namespace
