#pragma once
// Starting, finding and ending programs.

#include <string>
#include <vector>

namespace kasvel {

// A running process as the system shows it.
struct ProcessInfo {
  int pid = 0;
  std::string executable;              // the program file's path, "" when it cannot be read
  std::vector<std::string> arguments;  // the command line, program name first
  std::string working_directory;       // its current folder, "" when it cannot be read
};

class Processes {
 public:
  virtual ~Processes() = default;
  // Every process the system lets us see.
  virtual std::vector<ProcessInfo> running_processes() = 0;
  // Starts a program without waiting; false when it could not be started.
  virtual bool start_detached(const std::string& program,
                              const std::vector<std::string>& arguments) = 0;
  // Opens a file, folder or address with the desktop's program for it, as
  // a double click would; false when nothing could open it.
  virtual bool open_document(const std::string& path) = 0;
  // Asks a process to end (SIGTERM), or with `force` ends it outright
  // (SIGKILL); false when the signal could not be sent.
  virtual bool end_process(int pid, bool force) = 0;
  // Ends the own process at once with exit code 0: no window is closed and
  // no clean-up runs.
  virtual void exit_now() = 0;
};

class SystemProcesses : public Processes {
 public:
  std::vector<ProcessInfo> running_processes() override;
  bool start_detached(const std::string& program,
                      const std::vector<std::string>& arguments) override;
  bool open_document(const std::string& path) override;
  bool end_process(int pid, bool force) override;
  void exit_now() override;
};

}  // namespace kasvel
