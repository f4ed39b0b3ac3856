// Includes point down the layers: base, platform, core, the subsystems'
// data modules, the subsystems' windows, the programs. A file that includes
// a header of a layer above its own, or of another subsystem's windows,
// fails here with the pair named, whether it names the header in quotes or
// in angle brackets.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The part of the program a file belongs to: its top folder, and for a
// subsystem the folder below that when it is a part of its own (data/,
// till/, reminders/, sale_documents/, browser/, pinyin_gen/). The core (with
// its UI kit) and the base (with its statements in data/) are one part each.
std::string part_of(const fs::path& relative) {
  std::vector<std::string> parts;
  for (const auto& p : relative) parts.push_back(p.string());
  const bool one_part = parts[0] == "core" || parts[0] == "base";
  if (parts.size() > 2 && !one_part) return parts[0] + "/" + parts[1];
  return parts[0];
}

// What each part may include besides itself. Subsystems come in the order
// they may use one another's data: people, goods, reports, checkout,
// online.
const std::map<std::string, std::set<std::string>>& allowed() {
  static const std::map<std::string, std::set<std::string>> kAllowed = [] {
    const std::set<std::string> below_windows = {"base", "platform", "core"};
    std::map<std::string, std::set<std::string>> a;
    a["base"] = {};
    a["platform"] = {"base"};
    a["core"] = {"base", "platform"};
    a["tools"] = {"base"};
    // The ERP library is one library for outside callers: its statements
    // answer in its public codes and read its profile.
    a["erp_library"] = {"base", "erp_library/data"};
    a["erp_library/data"] = {"base", "erp_library"};
    a["updater"] = {"base", "platform"};
    a["people/data"] = {"base"};
    a["goods/data"] = {"base"};
    a["reports/data"] = {"base"};
    a["checkout/data"] = {"base", "people/data", "goods/data"};
    a["online/data"] = {"base", "people/data", "goods/data", "checkout/data"};
    // The reminder sheet is shared by the member windows and the reminder
    // viewer: a widget library of its own under the member windows.
    a["people/reminders"] = {"base", "platform", "people/data"};
    a["reminder_viewer"] = {"base", "platform", "people/data", "people/reminders"};
    a["goods/pinyin_gen"] = {};
    const std::vector<std::string> subsystems = {"people", "goods", "reports", "checkout", "online"};
    std::set<std::string> lower_data;
    for (const std::string& s : subsystems) {
      std::set<std::string> mine = below_windows;
      mine.insert(lower_data.begin(), lower_data.end());
      mine.insert(s + "/data");
      a[s] = mine;
      lower_data.insert(s + "/data");
    }
    a["people"].insert("people/reminders");
    a["goods"].insert("goods/pinyin_gen");
    // The sale and its rules under the checkout windows, the till (the
    // cashier window) above them.
    a["checkout/sale"] = a["checkout"];
    a["checkout"].insert("checkout/sale");
    a["checkout/till"] = a["checkout"];
    a["checkout/till"].insert("checkout");
    // The documents printed from the till's sale sit above the till.
    a["reports/sale_documents"] = a["checkout"];
    a["reports/sale_documents"].insert({"checkout", "checkout/till", "reports"});
    a["online/browser"] = a["online"];
    a["online/browser"].insert("online");
    return a;
  }();
  return kAllowed;
}

// The folders of the program's sources.
constexpr const char* kProgramFolders[] = {"app",     "base",    "core",    "platform",
                                           "checkout", "goods",  "people",  "reports",
                                           "online",  "updater", "reminder_viewer",
                                           "erp_library", "tools"};

// The program's own sources (.h and .cpp), relative to the source tree.
std::vector<fs::path> program_sources(const fs::path& root) {
  std::vector<fs::path> sources;
  for (const char* folder : kProgramFolders) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path file = entry.path();
      if (file.extension() == ".cpp" || file.extension() == ".h")
        sources.push_back(fs::relative(file, root));
    }
  }
  return sources;
}

// The program's files that a source includes. "…" names one by its file
// name (the include folders make every folder's headers reachable so); <…>
// names one when the path written is how the file's path ends: <sys/stat.h>
// and <QLabel> are not ours, <sale.h> and <checkout/sale/sale.h> are, and an
// include folder a library lends would reach them. Generated headers
// (version.h) and those of other projects are not the program's files.
class ProgramHeaders {
 public:
  explicit ProgramHeaders(const std::vector<fs::path>& sources) {
    for (const fs::path& source : sources) m_by_name[source.filename().string()].push_back(source);
  }

  std::vector<fs::path> included_by(const fs::path& file) const {
    static const std::regex include(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re");
    std::vector<fs::path> headers;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const bool quoted = m[1].matched;
      const fs::path written = fs::path(quoted ? m[1].str() : m[2].str()).lexically_normal();
      const auto found = m_by_name.find(written.filename().string());
      if (found == m_by_name.end()) continue;
      for (const fs::path& header : found->second)
        if (quoted || ends_with(header, written)) headers.push_back(header);
    }
    return headers;
  }

 private:
  // Whether `tail`, less the steps up it starts with, is how `path` ends.
  static bool ends_with(const fs::path& path, const fs::path& tail) {
    std::vector<fs::path> a(path.begin(), path.end()), b;
    for (const fs::path& part : tail)
      if (part != ".." && part != ".") b.push_back(part);
    return b.size() <= a.size() && std::equal(b.rbegin(), b.rend(), a.rbegin());
  }
  std::map<std::string, std::vector<fs::path>> m_by_name;
};

// Includes that point the wrong way and wait for a change of their own,
// each with what it waits for (none today). The list only shrinks: a new
// wrong include fails the test.
const std::set<std::pair<std::string, std::string>> kKnownExceptions = {};

TEST(Layering, IncludesPointDown) {
  const fs::path root = KASVEL_SOURCE_DIR;
  const std::vector<fs::path> sources = program_sources(root);
  const ProgramHeaders headers(sources);
  std::vector<std::string> wrong;
  for (const fs::path& source : sources) {
    const std::string from = part_of(source);
    if (from == "app") continue;  // the one place that knows every part
    const auto rules = allowed().find(from);
    if (rules == allowed().end()) {
      wrong.push_back(source.string() + ": a part the layers do not name");
      continue;
    }
    for (const fs::path& target : headers.included_by(root / source)) {
      const std::string to = part_of(target);
      if (to == from || rules->second.count(to)) continue;
      if (kKnownExceptions.count({source.generic_string(), target.generic_string()})) continue;
      wrong.push_back(source.generic_string() + " -> " + target.generic_string());
    }
  }
  EXPECT_TRUE(wrong.empty()) << "includes pointing up or sideways:\n"
                             << ::testing::PrintToString(wrong);
}

// The names by which a part's windows are opened (core's window_names.h, a
// subsystem's *_window_names.h) stay plain lists: they include standard
// headers and other such lists only, so that renaming a window recompiles
// only its own part and app/. A part never names another subsystem's
// windows (the include rules above keep it so): it asks for a part that
// app/ casts.
TEST(Layering, WindowNameListsArePlain) {
  const fs::path root = KASVEL_SOURCE_DIR;
  auto is_name_list = [](const std::string& file) {
    const std::string suffix = "window_names.h";
    return file.size() >= suffix.size() &&
           file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  const std::vector<fs::path> sources = program_sources(root);
  const ProgramHeaders headers(sources);
  int lists = 0;
  for (const fs::path& source : sources) {
    if (!is_name_list(source.filename().string())) continue;
    ++lists;
    for (const fs::path& header : headers.included_by(root / source))
      EXPECT_TRUE(is_name_list(header.filename().string()))
          << source.generic_string() << " includes " << header.generic_string();
  }
  EXPECT_GE(lists, 6);  // core's and one for each subsystem and the till
}

// An exception mended stays mended: the list holds no pair that no longer
// occurs.
TEST(Layering, KnownExceptionsStillOccur) {
  const fs::path root = KASVEL_SOURCE_DIR;
  const ProgramHeaders headers(program_sources(root));
  for (const auto& [from, to] : kKnownExceptions) {
    const std::vector<fs::path> included = headers.included_by(root / from);
    EXPECT_NE(std::find(included.begin(), included.end(), fs::path(to)), included.end())
        << from << " no longer includes " << to << ": take the pair off the list";
  }
}

}  // namespace
