// One name, one type: two classes of the same name in the same namespace,
// defined in two files, are two types the linker takes for one (it keeps one
// destructor, one vtable, one inline member function for both), and the
// program then runs one type's code on the other's objects. Types in an
// unnamed namespace, nested in a class or local to a function are the
// file's or the class's own and are not counted.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The code of a file with its preprocessor lines, comments, string and
// character literals (raw strings included) blanked out, so that braces in
// them do not count.
std::string code_without_literals(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  std::string code;
  code.reserve(text.size());
  bool line_start = true;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      line_start = true;
      code += text[i++];
      continue;
    }
    if (line_start && text[i] == '#') {
      // To the end of the line, and of the lines it continues on.
      while (i < text.size() && !(text[i] == '\n' && text[i - 1] != '\\')) ++i;
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(text[i]))) line_start = false;
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i);
      i = i == std::string::npos ? text.size() : i + 2;
      code += ' ';
    } else if (text[i] == 'R' && i + 1 < text.size() && text[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
      const std::size_t open = text.find('(', i);
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = text.find(close, open);
      i = end == std::string::npos ? text.size() : end + close.size();
      code += "\"\"";
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i++];
      while (i < text.size() && text[i] != quote) i += text[i] == '\\' ? 2 : 1;
      ++i;
      code += "\"\"";
    } else {
      code += text[i++];
    }
  }
  return code;
}

std::vector<std::string> words_of(const std::string& code) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < code.size();) {
    const unsigned char c = static_cast<unsigned char>(code[i]);
    if (std::isalnum(c) || c == '_') {
      std::size_t end = i;
      while (end < code.size() &&
             (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_'))
        ++end;
      words.push_back(code.substr(i, end - i));
      i = end;
    } else if (!std::isspace(c)) {
      // "::" is one word: a qualified namespace name stays together.
      if (code.compare(i, 2, "::") == 0) {
        words.push_back("::");
        i += 2;
      } else {
        words.push_back(std::string(1, code[i++]));
      }
    } else {
      ++i;
    }
  }
  return words;
}

// The classes a file defines at namespace scope, as "namespace::Name".
std::vector<std::string> types_defined_in(const fs::path& file) {
  struct Scope {
    enum Kind { Namespace, Unnamed, Other } kind;
    std::string name;
  };
  std::vector<Scope> scopes;
  std::vector<std::string> found;
  const std::vector<std::string> words = words_of(code_without_literals(file));
  std::size_t statement = 0;  // first word of the current declaration
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == ";") {
      statement = i + 1;
    } else if (w == "}") {
      if (!scopes.empty()) scopes.pop_back();
      statement = i + 1;
    } else if (w == "{") {
      const std::vector<std::string> head(words.begin() + static_cast<long>(statement),
                                          words.begin() + static_cast<long>(i));
      Scope scope{Scope::Other, ""};
      bool in_namespaces = true;
      for (const Scope& s : scopes) in_namespaces = in_namespaces && s.kind == Scope::Namespace;
      if (!head.empty() && head[0] == "namespace") {
        scope.kind = head.size() == 1 ? Scope::Unnamed : Scope::Namespace;
        for (std::size_t k = 1; k < head.size(); ++k) scope.name += head[k];
      } else if (head.size() == 1 && head[0] == "extern") {
        scope.kind = Scope::Namespace;  // extern "C" { ... }: names stay where they were
      } else if (in_namespaces) {
        // [template <...>] (class|struct|union) Name [final] [: bases] {
        std::size_t k = 0;
        if (k < head.size() && head[k] == "template") {
          int depth = 0;
          for (++k; k < head.size(); ++k) {
            if (head[k] == "<") ++depth;
            if (head[k] == ">" && --depth == 0) break;
          }
          ++k;
        }
        const bool is_class = k + 1 < head.size() &&
                              (head[k] == "class" || head[k] == "struct" || head[k] == "union") &&
                              (k == 0 || head[k - 1] != "enum");
        // Not counted: a specialisation (Name<...>) or a nested class defined
        // outside its class (Outer::Inner).
        const bool nested_or_specialised =
            is_class && k + 2 < head.size() && (head[k + 2] == "<" || head[k + 2] == "::");
        if (is_class && !nested_or_specialised) {
          std::string where;
          for (const Scope& s : scopes) where += s.name + "::";
          found.push_back(where + head[k + 1]);
        }
      }
      scopes.push_back(scope);
      statement = i + 1;
    }
  }
  return found;
}

TEST(TypeNames, EveryClassOfANamespaceIsDefinedInOneFile) {
  const fs::path root = KASVEL_SOURCE_DIR;
  std::map<std::string, std::set<std::string>> files_of;
  for (const char* folder : {"app", "base", "core", "platform", "checkout", "goods", "people",
                             "reports", "online", "updater", "reminder_viewer", "erp_library",
                             "tools", "tests/support", "tests/doubles"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path file = entry.path();
      if (file.extension() != ".cpp" && file.extension() != ".h") continue;
      for (const std::string& type : types_defined_in(file))
        files_of[type].insert(fs::relative(file, root).string());
    }
  }
  std::vector<std::string> twice;
  for (const auto& [type, files] : files_of)
    if (files.size() > 1) twice.push_back(type + " in " + ::testing::PrintToString(files));
  EXPECT_TRUE(twice.empty()) << "one name, several types: " << ::testing::PrintToString(twice);
  // The scan sees the program's classes at all.
  EXPECT_TRUE(files_of.count("kasvel::DbConnection"));
  EXPECT_TRUE(files_of.count("kasvel::ConsigneeRow"));
}

}  // namespace
