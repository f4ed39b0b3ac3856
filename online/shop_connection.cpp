#include "shop_connection.h"

#include "services.h"

namespace kasvel {

void renew_shop_db(Services& services) {
  services.databases.shop_db.replace(connect_database(
      services.session.run_dir, services.settings().remote_mode(), DbTarget::Shop));
}

}  // namespace kasvel
