#pragma once
// What the start-up window learns while the program runs and other windows
// show: the announcement read from the maker's page and the state of the
// connection. The login window writes it; the till reads it at its clock.

#include <string>

namespace kasvel {

struct ProgramStatus {
  std::string announcement;     // the text of the announcement page
  std::string connection_text;  // "连接状态：…", "" before the first look
  bool online = false;          // as of the last look
};

}  // namespace kasvel
