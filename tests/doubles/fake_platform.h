#pragma once
// Doubles of the network state and of process handling, installed as the
// program's own for the life of the object.

#include "network_state.h"
#include "processes.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kasvel::test {

class FakeNetworkState : public NetworkState {
 public:
  FakeNetworkState() { set_network_state(this); }
  ~FakeNetworkState() override { set_network_state(nullptr); }
  bool is_online() override { return online; }
  bool online = true;
};

class RecordingProcesses : public Processes {
 public:
  struct Start {
    std::string program;
    std::vector<std::string> arguments;
  };
  RecordingProcesses() { set_processes(this); }
  ~RecordingProcesses() override { set_processes(nullptr); }

  std::vector<ProcessInfo> running_processes() override { return listed; }
  bool is_process_running(const std::string& name, bool) override {
    return running.count(name) > 0;
  }
  bool start_detached(const std::string& program,
                      const std::vector<std::string>& arguments) override {
    started.push_back({program, arguments});
    if (on_start) on_start(started.back());
    return true;
  }
  void exit_now() override { ++exits; }

  std::set<std::string> running;
  std::vector<ProcessInfo> listed;  // what running_processes shows
  std::vector<Start> started;
  int exits = 0;
  // Runs after a start is recorded (a test's stand-in for what the started
  // program would do).
  std::function<void(const Start&)> on_start;
};

}  // namespace kasvel::test
