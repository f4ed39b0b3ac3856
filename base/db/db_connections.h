#pragma once
// The program's connections: four shared slots that windows and workers take
// a connection from, opened from the run directory's files, and renewed
// every twenty minutes by the login's keep-alive. Replacing a slot's
// connection never frees one under a thread that still uses it: users hold
// their own reference, and the last one closes it.

#include "database.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace kasvel {

class ShopSettings;

// One shared connection variable (store_db, lookup_db, spare_db, shop_db).
class DbSlot {
 public:
  DbSlot();
  ~DbSlot();
  DbSlot(const DbSlot&) = delete;
  DbSlot& operator=(const DbSlot&) = delete;

  DbHandle get() const;
  void replace(DbHandle handle);
  // Replaces the connection with one opened afresh to the same place, which
  // takes over the old one's instruments (DbInstruments) as it takes its
  // place: a test's commit fault or trip log, a wait's statement hook. None
  // (the connect failed) leaves the slot as it is: the one there opens
  // itself again once the server answers. Any connection may be replaced,
  // whatever it sent: a write whose answer was lost is settled by its
  // sender, on whichever connection is at hand then.
  void renew(DbHandle fresh);
  operator DbHandle() const { return get(); }

 private:
  mutable std::mutex m_mutex;
  DbHandle m_handle;
};

// The program's connections. A window reaches them through its services
// value; several sets can live side by side (tests run two tills at once).
struct Databases {
  DbSlot store_db;   // the store database, for every statement
  DbSlot lookup_db;  // the store database, for goods look-ups and exports
  DbSlot spare_db;   // the store database, opened and renewed only
  DbSlot shop_db;    // the web shop's database
};

enum class DbTarget { Store, Shop };

// Host from ipconfig.txt, user "root"; local: password from seething.txt,
// port 3306; remote: remote_db_password(), port 3336. Database from [shop]
// "Name word" (store) or "Is word" (shop). "SET NAMES GBK" is sent on the
// new connection.
DbHandle connect_database(const std::filesystem::path& run_dir, bool remote, DbTarget target);

// Renews store_db, lookup_db, spare_db and shop_db in this order for the mode
// read now ([shop] "Console" of the run directory). Failures are not
// reported: a slot whose new connection could not be opened keeps the one
// it held (which opens itself again once the server answers).
void renew_all_connections(Databases& databases, const std::filesystem::path& run_dir);

// The same in two steps, so that the connects run on a worker while the
// window thread only puts the new connections in their slots: opening waits
// on the network, putting does not. The connects end within a moment once
// `stop` is set (the program ends), also while they wait on a dead link.
struct RenewedConnections {
  DbHandle store, lookup, spare, shop;
};
RenewedConnections open_renewed_connections(const std::filesystem::path& run_dir,
                                            const std::atomic<bool>& stop);
void put_renewed_connections(Databases& databases, RenewedConnections renewed);

// The remote server's password is assembled from two pieces of httpso.sxs,
// cut out between three marker texts (settings with built-in defaults); it
// lives only in memory.
std::string build_remote_db_password(const ShopSettings& settings, std::string_view httpso_text);
void set_remote_db_password(std::string password);
std::string remote_db_password();

}  // namespace kasvel
