/*
 * Each address is the [shop] setting under its key, with a built-in local default when the key is
 * missing or empty. The update public key alone has no default, so it stays empty until set.
 */
#include "update_addresses.h"

#include "settings.h"

namespace kasvel {

std::string announcement_page_address() {
  return read_setting_or("Announcement page", "http://127.0.0.1:8088/gonggao.html");
}

std::string update_notes_address() {
  return read_setting_or("Update notes page", "http://127.0.0.1:8088/gengxin.txt");
}

std::string update_address_file_address() {
  return read_setting_or("Update address file", "http://127.0.0.1:8088/xiazai.txt");
}

std::string backup_download_page_address() {
  return read_setting_or("Backup download page", "http://127.0.0.1:8088/xiazai.html");
}

std::string phone_app_address() {
  return read_setting_or("Phone app address", "http://127.0.0.1:8088/app.html");
}

std::string update_public_key_text() { return read_setting("Update public key"); }

}  // namespace kasvel
