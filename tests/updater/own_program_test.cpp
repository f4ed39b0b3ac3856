// Only the till of the updater's own run directory is ended: first asked,
// then ended outright when it does not go.

#include "fake_platform.h"
#include "own_program.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

extern char** environ;

namespace kasvel {
namespace {

namespace fs = std::filesystem;

TEST(OwnProgram, OnlyTheRunDirectorysTillIsAskedAndThenForced) {
  const fs::path run = "/srv/shop/run";
  test::RecordingProcesses processes;
  const std::string here = run.string();
  processes.listed = {
      {101, (run / "kasvel").string(), {"./kasvel"}, here},
      {102, "/srv/other-shop/run/kasvel", {"kasvel"}, "/srv/other-shop/run"},
      {103, (run / "renewo").string(), {"renewo"}, here},
      {104, (run / "kasvel").string() + " (deleted)", {"./kasvel"}, here},  // replaced on disk
      {105, "/usr/bin/sleep", {"kasvel"}, here},                            // only named so
      {106, "", {"kasvel"}, here},
      // The same program file, started through a link of another run
      // directory: that shop's till.
      {107, (run / "kasvel").string(), {"/srv/second/kasvel"}, "/srv/second"},
      {108, (run / "kasvel").string(), {"./kasvel"}, ""},  // another user's: not ours
  };
  struct Case {
    const char* name;
    std::vector<int> stubborn;
    std::vector<std::pair<int, bool>> ended;
  };
  const Case kCases[] = {
      {"both go when asked", {}, {{101, false}, {104, false}}},
      {"one stays until forced", {104}, {{101, false}, {104, false}, {104, true}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    test::RecordingProcesses p = processes;
    p.stubborn = c.stubborn;
    EXPECT_EQ(processes_of_program(p, run / "kasvel"), (std::vector<int>{101, 104}));
    EXPECT_TRUE(end_program(p, run / "kasvel", 0));
    std::vector<std::pair<int, bool>> ended;
    for (const auto& e : p.ended) ended.emplace_back(e.pid, e.force);
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(p.listed.size(), 6u);
  }
  // Nothing of the program runs: nothing is signalled.
  test::RecordingProcesses none;
  EXPECT_TRUE(end_program(none, run / "kasvel", 0));
  EXPECT_TRUE(none.ended.empty());
}

class RealProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("kasvel_own_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "run");
    fs::create_directories(root / "other");
    // Copies of sleep named kasvel, in our run directory and in another,
    // and a third run directory whose kasvel is a link to ours.
    fs::copy_file("/bin/sleep", root / "run/kasvel");
    fs::copy_file("/bin/sleep", root / "other/kasvel");
    fs::create_directories(root / "linked");
    fs::create_symlink(root / "run/kasvel", root / "linked/kasvel");
  }
  void TearDown() override {
    for (pid_t pid : started) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    fs::remove_all(root);
  }

  // Starts `program` ("sleep 600" under another name) in its folder, as
  // the till works in its run directory; a stubborn one ignores SIGTERM (an
  // ignored signal stays ignored across exec). The spawn returns once the
  // program runs.
  pid_t start(const fs::path& program, bool stubborn) {
    const char* argv[] = {program.c_str(), "600", nullptr};
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    if (stubborn) ::sigaction(SIGTERM, &ignore, &old);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addchdir_np(&actions, program.parent_path().c_str());
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv),
                            environ),
              0);
    ::posix_spawn_file_actions_destroy(&actions);
    if (stubborn) ::sigaction(SIGTERM, &old, nullptr);
    started.push_back(pid);
    return pid;
  }

  // How the process ended: the signal that ended it, 0 when it still runs.
  int ending_signal(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) return 0;
    std::erase(started, pid);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  }

  fs::path root;
  std::vector<pid_t> started;
};

TEST_F(RealProcesses, ATillThatIgnoresTheRequestIsEndedOutrightAndOthersRunOn) {
  struct Case {
    const char* name;
    bool stubborn;
    int grace_ms;  // ample for one that goes, short for one that never will
    int signal;
  };
  const Case kCases[] = {{"goes when asked", false, 20000, SIGTERM},
                         {"ignores the request", true, 200, SIGKILL}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const pid_t own = start(root / "run/kasvel", c.stubborn);
    const pid_t other = start(root / "other/kasvel", false);
    const pid_t linked = start(root / "linked/kasvel", false);
    SystemProcesses processes;
    ASSERT_EQ(processes_of_program(processes, root / "run/kasvel"), std::vector<int>{own});
    // The linked run directory's till is its own updater's to end.
    ASSERT_EQ(processes_of_program(processes, root / "linked/kasvel"), std::vector<int>{linked});

    ASSERT_TRUE(end_program(processes, root / "run/kasvel", c.grace_ms));
    // end_program saw it gone, so it has ended: reap it.
    int status = 0;
    ASSERT_EQ(::waitpid(own, &status, 0), own);
    std::erase(started, own);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal);
    for (const pid_t runs_on : {other, linked}) {
      EXPECT_EQ(ending_signal(runs_on), 0);
      ::kill(runs_on, SIGKILL);
      ::waitpid(runs_on, nullptr, 0);
      std::erase(started, runs_on);
    }
  }
}

}  // namespace
}  // namespace kasvel
