#pragma once
// Where the library books: the ERP server, its account and database, from
// the profile file Ledgroxdll.ini beside the library, section [ledgrox].
// A missing file or key means the values the library always used.

#include <filesystem>
#include <optional>
#include <string>

namespace kasvel {

struct ErpServer {
  std::string host = "127.0.0.1";
  std::string user = "root";
  std::string password = "qzvt461";
  std::string database = "ledgrox";
  unsigned port = 3336;
  // Seconds each round trip of a booking may wait for the server: a frozen
  // server makes the call fail instead of keeping its caller for ever. (A
  // connect waits at most kDbConnectTimeout, as every connection's.)
  unsigned timeout = 30;
};

// The profile beside the library file itself.
std::filesystem::path erp_profile_path();

// The server the profile names. Nothing when the file exists but is not the
// library's user's own, others than its owner may read or write it (it
// holds the password, and whoever changes it sends the partners' orders
// elsewhere), a number in it is not one, or it cannot be read.
std::optional<ErpServer> read_erp_profile(const std::filesystem::path& file);

}  // namespace kasvel
