// Includes point down the layers: base, platform, core, the subsystems'
// data modules, the subsystems' windows, the programs. A file that includes
// a header of a layer above its own, or of another subsystem's windows,
// fails here with the pair named.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The part of the program a file belongs to: its top folder, and for a
// subsystem the folder below that when it is a part of its own (data/,
// till/, reminders/, sale_documents/, browser/, pinyin_gen/).
std::string part_of(const fs::path& relative) {
  std::vector<std::string> parts;
  for (const auto& p : relative) parts.push_back(p.string());
  if (parts.size() > 2 && parts[0] != "core") return parts[0] + "/" + parts[1];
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

// Includes that point the wrong way and wait for a change of their own,
// each with what it waits for (none today). The list only shrinks: a new
// wrong include fails the test.
const std::set<std::pair<std::string, std::string>> kKnownExceptions = {};

TEST(Layering, IncludesPointDown) {
  const fs::path root = KASVEL_SOURCE_DIR;
  std::map<std::string, std::vector<fs::path>> by_name;
  std::vector<fs::path> sources;
  for (const char* folder : kProgramFolders) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path file = entry.path();
      if (file.extension() != ".cpp" && file.extension() != ".h") continue;
      sources.push_back(fs::relative(file, root));
      by_name[file.filename().string()].push_back(fs::relative(file, root));
    }
  }
  const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<std::string> wrong;
  for (const fs::path& source : sources) {
    const std::string from = part_of(source);
    if (from == "app") continue;  // the one place that knows every part
    const auto rules = allowed().find(from);
    if (rules == allowed().end()) {
      wrong.push_back(source.string() + ": a part the layers do not name");
      continue;
    }
    std::ifstream in(root / source);
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const auto found = by_name.find(fs::path(m[1].str()).filename().string());
      if (found == by_name.end()) continue;  // generated, or not the program's
      for (const fs::path& target : found->second) {
        const std::string to = part_of(target);
        if (to == from || rules->second.count(to)) continue;
        if (kKnownExceptions.count({source.generic_string(), target.generic_string()})) continue;
        wrong.push_back(source.generic_string() + " -> " + target.generic_string());
      }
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
  const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  int lists = 0;
  for (const char* folder : kProgramFolders) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path file = entry.path();
      if (!is_name_list(file.filename().string())) continue;
      ++lists;
      std::ifstream in(file);
      for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        EXPECT_TRUE(is_name_list(fs::path(m[1].str()).filename().string()))
            << fs::relative(file, root).generic_string() << " includes " << m[1];
      }
    }
  }
  EXPECT_GE(lists, 6);  // core's and one for each subsystem and the till
}

// An exception mended stays mended: the list holds no pair that no longer
// occurs.
TEST(Layering, KnownExceptionsStillOccur) {
  const fs::path root = KASVEL_SOURCE_DIR;
  for (const auto& [from, to] : kKnownExceptions) {
    std::ifstream in(root / from);
    std::stringstream text;
    text << in.rdbuf();
    const std::string name = fs::path(to).filename().string();
    EXPECT_NE(text.str().find("#include \"" + name + "\""), std::string::npos)
        << from << " no longer includes " << to << ": take the pair off the list";
  }
}

}  // namespace
