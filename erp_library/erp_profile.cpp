/*
 * Finds the profile beside the loaded library and reads server settings from its [ledgrox]
 * section. Reading starts from ErpServer's defaults; each non-empty key replaces one field, and an
 * exposed file or a bad Port or Timeout rejects the whole profile, while a missing file keeps
 * every default.
 */
#include "erp_profile.h"

#include "ini_file.h"
#include "private_profile.h"

#include <dlfcn.h>

namespace kasvel {

std::filesystem::path erp_profile_path() {
  Dl_info info{};
  // If dladdr cannot name this library's file, the bare name resolves against the current
  // directory.
  if (!::dladdr(reinterpret_cast<void*>(&erp_profile_path), &info) || !info.dli_fname)
    return "Ledgroxdll.ini";
  return std::filesystem::path(info.dli_fname).parent_path() / "Ledgroxdll.ini";
}

std::optional<ErpServer> read_erp_profile(const std::filesystem::path& file) {
  ErpServer server;
  switch (private_file_state(file)) {
    case PrivateFile::Missing: return server;
    case PrivateFile::Exposed: return std::nullopt;
    case PrivateFile::Private: break;
  }
  auto take = [&](const char* key, std::string& value) {
    std::string text = read_profile(file, "ledgrox", key);
    if (!text.empty()) value = std::move(text);
  };
  take("Server", server.host);
  take("User", server.user);
  take("Password", server.password);
  take("Database", server.database);
  std::string port = read_profile(file, "ledgrox", "Port");
  if (!port.empty()) {
    const std::optional<unsigned> value = port_number(port);
    if (!value) return std::nullopt;
    server.port = *value;
  }
  // Seconds, 1 to 3600, like a port number written whole.
  std::string timeout = read_profile(file, "ledgrox", "Timeout");
  if (!timeout.empty()) {
    const std::optional<unsigned> value = port_number(timeout);
    // Over 3600 rejects the profile rather than clamping.
    if (!value || *value > 3600) return std::nullopt;
    server.timeout = *value;
  }
  return server;
}

}  // namespace kasvel
