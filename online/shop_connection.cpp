#include "shop_connection.h"

#include "please_wait.h"
#include "services.h"
#include "shop_settings.h"

#include <filesystem>
#include <utility>

namespace kasvel {

void renew_shop_connection(Services& services, PleaseWait& wait) {
  // What the worker needs is taken here: it touches nothing of the windows.
  const std::filesystem::path run_dir = services.session.run_dir;
  const bool remote = services.settings().remote_mode();
  DbHandle fresh;
  wait.run_apart([&] { fresh = connect_database(run_dir, remote, DbTarget::Shop); });
  services.databases.shop_db.renew(std::move(fresh));
}

void renew_shop_connection(Services& services) {
  PleaseWait wait(services.please_wait, services.databases);
  renew_shop_connection(services, wait);
}

}  // namespace kasvel
