#include "members.h"

#include "sql_quote.h"

namespace kasvel {
namespace {

bool read_member(const DbRows& rows, Member& m) {
  return db_read_field(rows, "xzhyid6", m.id) && db_read_field(rows, "hykh6", m.card) &&
         db_read_field(rows, "hyfl6", m.member_class) && db_read_field(rows, "hyxm6", m.name) &&
         db_read_field(rows, "hydh6", m.phone) && db_read_field(rows, "ye6", m.balance) &&
         db_read_field(rows, "jf6", m.points) && db_read_field(rows, "hysr6", m.id_number) &&
         db_read_field(rows, "lxdz6", m.address);
}

// The first row (lowest id) whose `column` holds exactly `value`.
MemberLookup find_member_by(const DbHandle& db, const char* column, std::string Member::*field,
                            std::string_view value) {
  MemberLookup out;
  if (value.empty()) {
    out.found = Found::No;
    return out;
  }
  DbRows rows = db_query(db, std::string("select * from xzhy where ") + column + " like " +
                                 sql_like_equal(value) + " order by xzhyid6");
  if (!rows) return out;
  out.found = Found::No;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    Member m;
    if (!read_member(rows, m)) {
      out.found = Found::Failed;
      return out;
    }
    if (m.*field == value) {
      out.found = Found::Yes;
      out.member = std::move(m);
      return out;
    }
  }
  return out;
}

}  // namespace

MemberLookup find_member_by_card(const DbHandle& db, std::string_view card) {
  return find_member_by(db, "hykh6", &Member::card, card);
}

ClassDiscount member_class_discount(const DbHandle& db, std::string_view class_name) {
  ClassDiscount out;
  DbRows rows = db_query(db, "select * from hyfl where flmc5 like " + sql_like_equal(class_name) +
                                 " order by hyflid");
  if (!rows) return out;
  out.found = Found::No;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    std::string name, factor;
    if (!db_read_field(rows, "flmc5", name) || !db_read_field(rows, "hyzk5", factor)) {
      out.found = Found::Failed;
      return out;
    }
    if (name == class_name) {
      out.found = Found::Yes;
      out.factor = std::move(factor);
      return out;
    }
  }
  return out;
}

}  // namespace kasvel
