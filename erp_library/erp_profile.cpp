#include "erp_profile.h"

#include "ini_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace kasvel {

std::filesystem::path erp_profile_path() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(&erp_profile_path), &info) || !info.dli_fname)
    return "Ledgroxdll.ini";
  return std::filesystem::path(info.dli_fname).parent_path() / "Ledgroxdll.ini";
}

std::optional<ErpServer> read_erp_profile(const std::filesystem::path& file) {
  ErpServer server;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    if (errno == ENOENT) return server;
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode) || (info.st_mode & 077) != 0) return std::nullopt;
  if (::access(file.c_str(), R_OK) != 0) return std::nullopt;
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
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (error != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
      return std::nullopt;
    server.port = value;
  }
  return server;
}

}  // namespace kasvel
