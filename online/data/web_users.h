#pragma once
// The web shop's users and their consignee data as the till's web-user
// windows read and write them: ecs_users, ecs_user_address and the region
// table ecs_region, on the shop connection. Values are texts exactly as
// stored. No Qt.
//
// A user is found by the exact name or card the cashier typed: a "%" or "_"
// in it matches only itself, so a typed pattern can never pick some other
// user. Names and cards are not unique in the shop; of several users with
// the same one, the first registered is taken.

#include "consignee_row.h"
#include "database.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

struct WebUser {
  std::string id;     // user_id
  std::string name;   // user_name
  std::string email;  // email
  std::string card;   // user_card: the bound member card, "" when none

  bool operator==(const WebUser&) const = default;
};

// Nothing (nullopt) when there is no connection or the statement failed;
// otherwise the user found, or none.
using WebUserLookup = std::optional<std::optional<WebUser>>;

WebUserLookup web_user_named(const DbHandle& db, std::string_view user_name);
// The user of this id (a text that is no id finds nobody).
WebUserLookup web_user_with_id(const DbHandle& db, std::string_view user_id);
WebUserLookup web_user_with_card(const DbHandle& db, std::string_view card);

// Stores `card` as the user's bound card. False when nothing was changed
// (no connection, a failed statement, an id that names no user).
bool bind_web_user_card(const DbHandle& db, std::string_view user_id, std::string_view card);

// The password as the web shop stores and checks it: the MD5 digest of the
// password's GBK bytes, 32 upper-case hexadecimal digits. Nothing when the
// password holds a character GBK cannot.
std::optional<std::string> web_shop_password_digest(std::string_view password);

struct NewWebUser {
  std::string name;
  std::string password_digest;
  std::string email;
  std::string card;
};

// How a write of one shop row ended. Unknown: the connection broke while the
// commit's answer was on its way and no new connection could tell.
enum class ShopWrite { Stored, Failed, Unknown };

struct WebUserAdded {
  ShopWrite result = ShopWrite::Failed;
  std::string user_id;  // the new user's id once stored
};

// Adds the user. When the commit's answer was lost, the row is looked for
// on a new connection before anything is said: found means stored.
WebUserAdded add_web_user(const DbHandle& db, const NewWebUser& user);

// ----- consignee and customs data -----

struct Region {
  std::string id;    // region_id
  std::string name;  // region_name

  bool operator==(const Region&) const = default;
};
using Regions = std::optional<std::vector<Region>>;

// The provinces (region_type '1'), in the order of their ids.
Regions shop_provinces(const DbHandle& db);
// The cities (type '2') or districts (type '3') whose parent is `parent_id`.
Regions shop_cities_of(const DbHandle& db, std::string_view province_id);
Regions shop_districts_of(const DbHandle& db, std::string_view city_id);

// Adds the row; a lost commit answer is settled as for add_web_user.
ShopWrite add_consignee_row(const DbHandle& db, const ConsigneeRow& row);

}  // namespace kasvel
