#pragma once
// Doubles of the network state and of process handling.

#include "network_state.h"
#include "processes.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kasvel::test {

class FakeNetworkState : public NetworkState {
 public:
  bool is_online() override { return online; }
  bool online = true;
};

class RecordingProcesses : public Processes {
 public:
  struct Start {
    std::string program;
    std::vector<std::string> arguments;
  };

  std::vector<ProcessInfo> running_processes() override { return listed; }
  bool start_detached(const std::string& program,
                      const std::vector<std::string>& arguments) override {
    started.push_back({program, arguments});
    if (on_start) on_start(started.back());
    return true;
  }
  bool open_document(const std::string& path) override {
    documents.push_back(path);
    return true;
  }
  // Records the signal; a process asked to end leaves the list unless it
  // is in `stubborn`, which only `force` ends.
  bool end_process(int pid, bool force) override {
    ended.push_back({pid, force});
    if (on_end) on_end(pid);
    if (!force && std::count(stubborn.begin(), stubborn.end(), pid)) return true;
    std::erase_if(listed, [pid](const ProcessInfo& p) { return p.pid == pid; });
    return true;
  }
  void exit_now() override { ++exits; }

  std::vector<ProcessInfo> listed;  // what running_processes shows
  std::vector<Start> started;
  std::vector<std::string> documents;  // opened with open_document
  int exits = 0;
  struct End {
    int pid;
    bool force;
  };
  std::vector<End> ended;      // end_process calls, in order
  std::vector<int> stubborn;   // processes that ignore a plain request to end
  // Runs after a start is recorded (a test's stand-in for what the started
  // program would do).
  std::function<void(const Start&)> on_start;
  // Runs when a process is asked or made to end.
  std::function<void(int pid)> on_end;
};

}  // namespace kasvel::test
