/*
 * Finds web-shop users by name, id or card, binds a card, makes the shop's password digest, adds
 * users and consignee rows, and lists regions. Lookups go through first_user_where and
 * regions_where, which keep a failed statement (nullopt) apart from nothing found. Both inserts go
 * through insert_settled: a transaction of one insert, and when the commit's answer is lost, a
 * search for a row holding exactly the inserted values decides between Stored and Failed.
 */
#include "web_users.h"

#include "gbk.h"
#include "password_hash.h"
#include "sql_quote.h"

namespace kasvel {
namespace {

constexpr const char* kSelectUsers = "select * from ecs_users where ";
// Ascending user_id, so of several users sharing a name or card, the lowest id is taken.
constexpr const char* kFirstUser = " order by user_id limit 1";
constexpr const char* kSelectRegions = "select * from ecs_region where ";
constexpr const char* kRegionOrder = " order by region_id";
constexpr const char* kProvinceType = "1";
constexpr const char* kCityType = "2";
constexpr const char* kDistrictType = "3";

// The condition follows "where" as given; callers quote its values through the sql helpers.
WebUserLookup first_user_where(const DbHandle& db, const std::string& condition) {
  DbRows rows = db_query(db, kSelectUsers + condition + kFirstUser);
  if (!rows) return std::nullopt;
  if (db_row_count(rows) == 0) return std::optional<WebUser>();
  return std::optional<WebUser>(WebUser{db_field(rows, "user_id"), db_field(rows, "user_name"),
                                        db_field(rows, "email"), db_field(rows, "user_card")});
}

// "a='x' and b='y'": the row that holds exactly these values.
std::string all_equal(const SqlColumns& columns) {
  std::string out;
  for (const auto& [column, value] : columns) {
    if (!out.empty()) out += " and ";
    // Each value is quoted by sql_text; an empty column list gives an empty text.
    out.append(column).append("=").append(sql_text(value));
  }
  return out;
}

// Inserts one row in a transaction of its own. When the commit's answer was
// lost, a row holding exactly these values is looked for once the server
// has ended the lost link: the write is stored when one is there, and it is
// not sent again.
ShopWrite insert_settled(const DbHandle& db, std::string_view table, const SqlColumns& columns,
                         std::string_view id_column, std::string* new_id) {
  if (!db) return ShopWrite::Failed;
  const std::string insert =
      "insert into " + std::string(table) + " " + sql_column_list(columns) + " values " +
      sql_values(columns);
  std::uint64_t id = 0;
  const DbCommit commit = db_run_transaction(db, [&](const DbHandle& tx) {
    const DbOutcome outcome = db_write(tx, insert);
    // The id from the body is used only when the commit succeeded.
    id = outcome.insert_id;
    return outcome.ok;
  });
  if (commit == DbCommit::Committed) {
    if (new_id) *new_id = std::to_string(id);
    return ShopWrite::Stored;
  }
  if (commit == DbCommit::Failed) return ShopWrite::Failed;
  // Until the server reports the lost write settled, a search could miss it, so the result stays
  // Unknown.
  if (!db_lost_write_settled(db)) return ShopWrite::Unknown;
  const DbHandle& fresh = db;
  // Of several rows with exactly these values, the highest id is taken; an identical row stored
  // earlier would also match.
  DbRows rows = db_query(fresh, "select " + std::string(id_column) + " from " + std::string(table) +
                                    " where " + all_equal(columns) + " order by " +
                                    std::string(id_column) + " desc limit 1");
  if (!rows) return ShopWrite::Unknown;
  // The search answered and found nothing, so the lost commit did not store the row.
  if (db_row_count(rows) == 0) return ShopWrite::Failed;
  if (new_id) *new_id = db_field(rows, id_column);
  return ShopWrite::Stored;
}

Regions regions_where(const DbHandle& db, const std::string& condition) {
  DbRows rows = db_query(db, kSelectRegions + condition + kRegionOrder);
  if (!rows) return std::nullopt;
  std::vector<Region> out;
  // Reserving by the row count lets the loop add every region without reallocating.
  out.reserve(db_row_count(rows));
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows))
    out.push_back({db_field(rows, "region_id"), db_field(rows, "region_name")});
  return out;
}

Regions regions_under(const DbHandle& db, std::string_view parent_id, const char* type) {
  // Nothing lies under a region that was not found.
  if (!sql_id(parent_id)) return std::vector<Region>();
  return regions_where(db, "parent_id=" + sql_text(parent_id) +
                               " and region_type=" + sql_text(type));
}

}  // namespace

WebUserLookup web_user_named(const DbHandle& db, std::string_view user_name) {
  return first_user_where(db, "user_name like " + sql_like_equal(user_name));
}

WebUserLookup web_user_with_id(const DbHandle& db, std::string_view user_id) {
  const auto id = sql_id(user_id);
  // Text that is no id means found none, without a query.
  if (!id) return std::optional<WebUser>();
  return first_user_where(db, "user_id=" + std::to_string(*id));
}

WebUserLookup web_user_with_card(const DbHandle& db, std::string_view card) {
  return first_user_where(db, "user_card like " + sql_like_equal(card));
}

bool bind_web_user_card(const DbHandle& db, std::string_view user_id, std::string_view card) {
  const auto id = sql_id(user_id);
  // The result is the statement's ok; text that is no id changes nothing and gives false.
  if (!id) return false;
  return db_write(db, "update ecs_users set " + sql_assignments({{"user_card", std::string(card)}}) +
                          " where user_id=" + std::to_string(*id))
      .ok;
}

std::optional<std::string> web_shop_password_digest(std::string_view password) {
  // A password GBK cannot encode gives nullopt rather than a digest of other bytes.
  const auto bytes = utf8_to_gbk(password);
  if (!bytes) return std::nullopt;
  return md5_upper_hex(*bytes);
}

WebUserAdded add_web_user(const DbHandle& db, const NewWebUser& user) {
  WebUserAdded added;
  // user_id is filled only when insert_settled stores or finds the row.
  added.result = insert_settled(db, "ecs_users",
                                {{"user_name", user.name},
                                 {"password", user.password_digest},
                                 {"email", user.email},
                                 {"user_card", user.card}},
                                "user_id", &added.user_id);
  return added;
}

Regions shop_provinces(const DbHandle& db) {
  return regions_where(db, "region_type=" + sql_text(kProvinceType));
}

Regions shop_cities_of(const DbHandle& db, std::string_view province_id) {
  return regions_under(db, province_id, kCityType);
}

Regions shop_districts_of(const DbHandle& db, std::string_view city_id) {
  return regions_under(db, city_id, kDistrictType);
}

ShopWrite add_consignee_row(const DbHandle& db, const ConsigneeRow& row) {
  // No id is wanted back, so nullptr is passed for it.
  return insert_settled(db, "ecs_user_address",
                        {{"user_id", row.user_id},
                         {"consignee", row.consignee},
                         {"email", row.email},
                         {"country", row.country},
                         {"province", row.province},
                         {"city", row.city},
                         {"district", row.district},
                         {"address", row.address},
                         {"tel", row.phone},
                         {"shenfen", row.id_number}},
                        "address_id", nullptr);
}

}  // namespace kasvel
