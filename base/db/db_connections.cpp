// The program's four connections, their opening from the run directory and
// their renewal, and the remote server's password.

#include "db_connections.h"

#include "run_directory.h"
#include "shop_settings.h"
#include "texts.h"

#include <future>
#include <utility>

namespace kasvel {

namespace {

std::mutex g_remote_mutex;
std::string g_remote_password;

}  // namespace

DbSlot::DbSlot() = default;
DbSlot::~DbSlot() = default;

DbHandle DbSlot::get() const {
  std::lock_guard lock(m_mutex);
  return m_handle;
}

void DbSlot::replace(DbHandle handle) {
  DbHandle old;
  {
    std::lock_guard lock(m_mutex);
    old = std::move(m_handle);
    m_handle = std::move(handle);
  }
  // `old` is released here, outside the slot's lock; the connection closes
  // when the last thread using it lets go.
}

void DbSlot::renew(DbHandle fresh) {
  // No new connection: the one there opens itself again once the server
  // answers, where an empty slot would stay empty until the next renewal.
  if (!fresh) return;
  if (const DbHandle old = get()) old->pass_instruments_to(*fresh);
  replace(std::move(fresh));
}

DbHandle connect_database(const std::filesystem::path& run_dir, bool remote, DbTarget target) {
  const ShopSettings settings(run_dir);
  std::string host = read_whole_text(run_dir / "ipconfig.txt");
  std::string password =
      remote ? remote_db_password() : read_whole_text(run_dir / "seething.txt");
  std::string database =
      target == DbTarget::Store ? settings.store_database() : settings.shop_database();
  DbHandle db = db_connect(host, "root", password, database, remote ? 3336 : 3306);
  if (db) db_execute(db, "SET NAMES GBK");
  return db;
}

RenewedConnections open_renewed_connections(const std::filesystem::path& run_dir,
                                            const std::atomic<bool>& stop) {
  const bool remote = ShopSettings(run_dir).remote_mode();
  // All four at once: a server that does not answer costs one connect
  // time-out, not four.
  const auto open = [&](DbTarget target) {
    return std::async(std::launch::async, [&run_dir, &stop, remote, target] {
      const DbStopWhen stopping(stop);
      return connect_database(run_dir, remote, target);
    });
  };
  auto store = open(DbTarget::Store), lookup = open(DbTarget::Store),
       spare = open(DbTarget::Store), shop = open(DbTarget::Shop);
  return {store.get(), lookup.get(), spare.get(), shop.get()};
}

void put_renewed_connections(Databases& databases, RenewedConnections renewed) {
  databases.store_db.renew(std::move(renewed.store));
  databases.lookup_db.renew(std::move(renewed.lookup));
  databases.spare_db.renew(std::move(renewed.spare));
  databases.shop_db.renew(std::move(renewed.shop));
}

void renew_all_connections(Databases& databases, const std::filesystem::path& run_dir) {
  const std::atomic<bool> never{false};
  put_renewed_connections(databases, open_renewed_connections(run_dir, never));
}

std::string build_remote_db_password(const ShopSettings& settings, std::string_view httpso_text) {
  const std::string a = settings.remote_password_marker_a();
  const std::string b = settings.remote_password_marker_b();
  const std::string c = settings.remote_password_marker_c();
  return text_between(httpso_text, a, b) + text_between(httpso_text, b, c);
}

void set_remote_db_password(std::string password) {
  std::lock_guard lock(g_remote_mutex);
  g_remote_password = std::move(password);
}

std::string remote_db_password() {
  std::lock_guard lock(g_remote_mutex);
  return g_remote_password;
}

}  // namespace kasvel
