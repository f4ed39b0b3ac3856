/*
 * Reads and writes the member table xzhy and the class table hyfl. Rows are mapped to Member
 * fields through kMemberColumns, with column positions looked up by name once per result. Card,
 * phone and id-number lookups share members_with, which matches with `like` and can put a known
 * member first. Card holders are read two at a time so one holder can be told from several;
 * find_card_holder_with_class does the same in one joined query. Changes go through single update
 * or delete statements, whose affected-row count tells a missing row from a done change.
 */
#include "members.h"

#include "numbers.h"
#include "sql_quote.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kasvel {
namespace {

// The member columns and the fields they fill.
constexpr std::pair<const char*, std::string Member::*> kMemberColumns[] = {
    {"xzhyid6", &Member::id},       {"hykh6", &Member::card},  {"hyfl6", &Member::member_class},
    {"hyxm6", &Member::name},       {"hydh6", &Member::phone}, {"ye6", &Member::balance},
    {"jf6", &Member::points},       {"hysr6", &Member::id_number}, {"lxdz6", &Member::address}};

// Where each member column sits in a result, looked up once for all rows.
using MemberColumnIndexes = std::array<int, std::size(kMemberColumns)>;
static_assert(std::tuple_size_v<MemberColumnIndexes> == 9, "MemberRows holds nine columns");
MemberColumnIndexes member_column_indexes(const DbRows& rows) {
  MemberColumnIndexes out{};
  // A name missing from the result keeps the index column_index gives for it; MemberRows treats -1
  // as missing.
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = rows->column_index(kMemberColumns[k].first);
  return out;
}

// Stops at the first field that cannot be read and returns false, leaving `m` partly filled.
bool read_member(const DbRows& rows, const MemberColumnIndexes& at, Member& m) {
  for (std::size_t k = 0; k < at.size(); ++k)
    if (!db_read_field(rows, at[k], m.*kMemberColumns[k].second)) return false;
  return true;
}

bool read_member(const DbRows& rows, Member& m) {
  return read_member(rows, member_column_indexes(rows), m);
}

bool read_class(const DbRows& rows, MemberClass& c) {
  return db_read_field(rows, "hyflid", c.id) && db_read_field(rows, "flmc5", c.name) &&
         db_read_field(rows, "hyzk5", c.factor);
}

// The first `limit` members whose `column` holds `value` as the database
// compares texts, in id order after the member of row id `first` (when that
// member is one of them).
std::string members_with_statement(const char* column, std::string_view value, int limit,
                                   std::optional<long long> first) {
  std::string sql = std::string("select * from xzhy where ") + column + " like " +
                    sql_like_equal(value) + " order by ";
  // `xzhyid6=N` is 1 for that member and 0 for the rest, so `desc` puts it first and the limit
  // cannot cut it off. The others follow in id order.
  if (first) sql += "xzhyid6=" + std::to_string(*first) + " desc,";
  return sql + "xzhyid6 limit " + std::to_string(limit);
}

std::optional<std::vector<Member>> read_members(const DbRows& rows) {
  if (!rows) return std::nullopt;
  std::vector<Member> out;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    Member m;
    if (!read_member(rows, m)) return std::nullopt;
    out.push_back(std::move(m));
  }
  return out;
}

std::optional<std::vector<Member>> members_with(const DbHandle& db, const char* column,
                                                std::string_view value, int limit,
                                                std::optional<long long> first = {}) {
  // An empty value returns an empty list without a query.
  if (value.empty()) return std::vector<Member>{};
  return read_members(db_query(db, members_with_statement(column, value, limit, first)));
}

// The holder of a card among the members that hold it (two rows tell one
// holder from several; the known member comes first).
CardHolderLookup card_holder_of(const std::optional<std::vector<Member>>& holders,
                                std::optional<long long> known) {
  CardHolderLookup out;
  // A failed read leaves the lookup at its default result.
  if (!holders) return out;
  if (holders->empty()) {
    out.result = CardHolder::None;
  } else if (holders->size() == 1 || (known && sql_id(holders->front().id) == known)) {
    out.result = CardHolder::One;
    out.member = holders->front();
  } else {
    out.result = CardHolder::Several;
  }
  return out;
}

// The class named exactly `class_name` among the rows of classes read.
MemberClassLookup member_class_among(const DbRows& rows, std::string_view class_name) {
  MemberClassLookup out;
  // A failed query leaves the lookup at its default result.
  if (!rows) return out;
  out.found = Found::No;
  // `like` may return several classes. The first in hyflid order whose name matches byte for byte
  // wins; No remains when none does.
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    MemberClass c;
    if (!read_class(rows, c)) {
      out.found = Found::Failed;
      return out;
    }
    // `like` also matches other letter cases and trailing blanks.
    if (c.name == class_name) {
      out.found = Found::Yes;
      out.member_class = std::move(c);
      return out;
    }
  }
  return out;
}

MemberLookup find_member_by(const DbHandle& db, const char* column, std::string_view value) {
  MemberLookup out;
  // With a limit of one, the matching member with the lowest id is the one returned.
  const auto found = members_with(db, column, value, 1);
  if (!found) return out;
  out.found = found->empty() ? Found::No : Found::Yes;
  if (!found->empty()) out.member = found->front();
  return out;
}

}  // namespace

MemberLookup find_member_by_card(const DbHandle& db, std::string_view card) {
  return find_member_by(db, "hykh6", card);
}

MemberLookup find_member_by_phone(const DbHandle& db, std::string_view phone) {
  return find_member_by(db, "hydh6", phone);
}

MemberLookup find_member_by_id_number(const DbHandle& db, std::string_view id_number) {
  return find_member_by(db, "hysr6", id_number);
}

MemberLookup find_member_by_id(const DbHandle& db, std::string_view member_id) {
  MemberLookup out;
  const auto id = sql_id(member_id);
  // An id that is not a number cannot match any row, so No is given without a query.
  if (!id) {
    out.found = Found::No;
    return out;
  }
  DbRows rows = db_query(db, "select * from xzhy where xzhyid6=" + std::to_string(*id));
  if (!rows) return out;
  out.found = Found::No;
  if (db_row_count(rows) == 0) return out;
  // A row that is found but cannot be read gives Failed rather than No.
  out.found = read_member(rows, out.member) ? Found::Yes : Found::Failed;
  return out;
}

CardHolderLookup find_card_holder(const DbHandle& db, std::string_view card,
                                  std::string_view known_id) {
  const auto known = sql_id(known_id);
  // The known id also goes into the query, so that member is among the two rows read even when the
  // card has more holders.
  return card_holder_of(members_with(db, "hykh6", card, 2, known), known);
}

CardHolderWithClass find_card_holder_with_class(const DbHandle& db, std::string_view card,
                                                std::string_view known_id) {
  CardHolderWithClass out;
  // An empty card matches nobody, so None is given without a query.
  if (card.empty()) {
    out.holder.result = CardHolder::None;
    return out;
  }
  const auto known = sql_id(known_id);
  // The holders as find_card_holder reads them, each with the classes the
  // database counts as named like its class (lowest id first); a holder whose
  // class has no row comes once, with the class columns NULL.
  std::string sql = "select m.*,c.hyflid,c.flmc5,c.hyzk5 from (" +
                    members_with_statement("hykh6", card, 2, known) +
                    ") m left join hyfl c on c.flmc5=m.hyfl6 order by ";
  if (known) sql += "m.xzhyid6=" + std::to_string(*known) + " desc,";
  const DbRows rows = db_query(db, sql + "m.xzhyid6,c.hyflid");
  if (!rows) return out;
  const MemberColumnIndexes at = member_column_indexes(rows);
  std::vector<Member> holders;
  // The class of the first holder: the one picked when the card stands for
  // one member.
  MemberClassLookup first_class;
  first_class.found = Found::No;
  // The subquery keeps at most two members, and the join repeats a member once per class row. The
  // ordering keeps each member's rows together, with the known member first.
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    Member m;
    if (!read_member(rows, at, m)) return out;
    // Consecutive rows with the same id belong to one holder, so only a new id adds a holder.
    if (holders.empty() || holders.back().id != m.id) holders.push_back(std::move(m));
    // Class rows are checked only while the first holder's rows are being read and no class has
    // been settled. Once the class is Yes or Failed, the remaining rows are not checked.
    if (holders.size() > 1 || first_class.found != Found::No) continue;
    MemberClass c;
    if (!read_class(rows, c)) {
      first_class.found = Found::Failed;
    } else if (!c.id.empty() && c.name == holders.front().member_class) {
      // `=` also matches other letter cases and trailing blanks.
      first_class.found = Found::Yes;
      first_class.member_class = std::move(c);
    }
  }
  out.holder = card_holder_of(std::move(holders), known);
  // The class is attached only for a single holder; for None or Several it stays at its default.
  if (out.holder.result == CardHolder::One) out.member_class = std::move(first_class);
  return out;
}

MemberRows::MemberRows(DbRows rows) : m_rows(std::move(rows)) {
  // A failed query leaves nothing to index.
  if (!m_rows) return;
  m_columns = member_column_indexes(m_rows);
  // A column missing from the table is missing from every row: the list
  // would stop at its first row, as if there were no members.
  if (std::find(m_columns.begin(), m_columns.end(), -1) != m_columns.end()) m_rows.reset();
}

bool MemberRows::next(Member& member) {
  // Stops at the row count or at a row that cannot be read. The cursor and m_read advance only
  // after a successful read.
  if (m_read >= size() || !read_member(m_rows, m_columns, member)) return false;
  db_next_row(m_rows);
  ++m_read;
  return true;
}

MemberRows all_members(const DbHandle& db) {
  return MemberRows(db_query(db, "select * from xzhy order by xzhyid6"));
}

MemberRows members_card_contains(const DbHandle& db, std::string_view text) {
  return MemberRows(db_query(db, "select * from xzhy where hykh6 like " + sql_like_contains(text) +
                                     " order by xzhyid6"));
}

MemberRows members_name_contains(const DbHandle& db, std::string_view text) {
  return MemberRows(db_query(db, "select * from xzhy where hyxm6 like " + sql_like_contains(text) +
                                     " order by xzhyid6"));
}

RowChange change_member_details(const DbHandle& db, const Member& loaded, const Member& edited) {
  const auto id = sql_id(loaded.id);
  // An id that is not a number matches no row.
  if (!id) return RowChange::NoRow;
  SqlColumns changed;
  // Only the six detail columns are compared. Balance and points are never written here, so a
  // recharge or payment stored meanwhile is not put back.
  for (const auto& [column, field] : {std::pair{"hykh6", &Member::card},
                                      std::pair{"hyfl6", &Member::member_class},
                                      std::pair{"hyxm6", &Member::name},
                                      std::pair{"hydh6", &Member::phone},
                                      std::pair{"hysr6", &Member::id_number},
                                      std::pair{"lxdz6", &Member::address}})
    if (loaded.*field != edited.*field) changed.push_back({column, edited.*field});
  // Nothing changed still asks whether the member is there: the row matched
  // is the answer.
  const std::string set = changed.empty() ? "xzhyid6=xzhyid6" : sql_assignments(changed);
  const DbOutcome r =
      db_run(db, "update xzhy set " + set + " where xzhyid6=" + std::to_string(*id));
  if (!r.ok) return RowChange::Failed;
  // Zero rows affected is reported as NoRow.
  return r.affected == 0 ? RowChange::NoRow : RowChange::Done;
}

RowChange delete_member(const DbHandle& db, std::string_view member_id) {
  const auto id = sql_id(member_id);
  if (!id) return RowChange::NoRow;
  const DbOutcome r = db_run(db, "delete from xzhy where xzhyid6=" + std::to_string(*id));
  if (!r.ok) return RowChange::Failed;
  return r.affected == 0 ? RowChange::NoRow : RowChange::Done;
}

std::size_t delete_members(const DbHandle& db, const std::vector<std::string>& member_ids) {
  // Ids are sent at most 1000 to a statement; for example, 2500 ids give statements of 1000, 1000
  // and 500.
  constexpr std::size_t kIdsPerStatement = 1000;
  std::size_t deleted = 0;
  std::string ids;
  std::size_t listed = 0;
  auto send = [&] {
    // An empty list is not sent, since `in ()` would be no valid statement.
    if (listed == 0) return;
    const std::string sql = "delete from xzhy where xzhyid6 in (" + ids + ")";
    const DbOutcome r = db_run(db, sql);
    // A failed statement adds nothing, but the following batches are still sent, so the count is
    // the members actually deleted.
    if (r.ok) deleted += r.affected;
    ids.clear();
    listed = 0;
  };
  for (const std::string& text : member_ids) {
    const auto id = sql_id(text);
    // An id that is not a number is skipped and does not count toward the batch.
    if (!id) continue;
    ids += (listed ? "," : "") + std::to_string(*id);
    if (++listed == kIdsPerStatement) send();
  }
  // Sends the last partial batch.
  send();
  return deleted;
}

bool insert_member(const DbHandle& db, const NewMember& m) {
  // Balance and points are written as 0 whatever the caller holds.
  const std::string sql =
      "insert into xzhy set " + sql_assignments({{"hykh6", m.card},
                                                 {"hyfl6", m.member_class},
                                                 {"hyxm6", m.name},
                                                 {"hydh6", m.phone},
                                                 {"ye6", "0"},
                                                 {"jf6", "0"},
                                                 {"hysr6", m.id_number},
                                                 {"lxdz6", m.address}});
  const DbOutcome r = db_run(db, sql);
  // Succeeds only when exactly one row was inserted.
  return r.ok && r.affected == 1;
}

std::optional<std::vector<MemberClass>> all_member_classes(const DbHandle& db) {
  DbRows rows = db_query(db, "select * from hyfl order by hyflid");
  if (!rows) return std::nullopt;
  std::vector<MemberClass> out;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    MemberClass c;
    // One unreadable class fails the whole list rather than returning a short one.
    if (!read_class(rows, c)) return std::nullopt;
    out.push_back(std::move(c));
  }
  return out;
}

MemberClassLookup find_member_class(const DbHandle& db, std::string_view class_name) {
  // `like` narrows the rows; member_class_among then keeps only a name equal byte for byte.
  return member_class_among(db_query(db, "select * from hyfl where flmc5 like " +
                                             sql_like_equal(class_name) + " order by hyflid"),
                            class_name);
}

bool member_class_factor_valid(std::string_view factor) {
  // Worked case: "0.8" passes, while "0", "-1" and "abc" fail.
  return text_is_number(factor) && above_zero(text_to_number(factor));
}

bool add_member_class(const DbHandle& db, std::string_view name, std::string_view factor) {
  // Name and factor are both written as quoted text; the factor is not checked here.
  const DbOutcome r =
      db_run(db, "insert into hyfl set flmc5=" + sql_text(name) + ",hyzk5=" + sql_text(factor));
  return r.ok && r.affected == 1;
}

RowChange change_member_class(const DbHandle& db, std::string_view class_id,
                              std::string_view name, std::string_view factor) {
  const auto id = sql_id(class_id);
  if (!id) return RowChange::NoRow;
  const DbOutcome r = db_run(db, "update hyfl set flmc5=" + sql_text(name) +
                                     ",hyzk5=" + sql_text(factor) +
                                     " where hyflid=" + std::to_string(*id));
  if (!r.ok) return RowChange::Failed;
  // Zero rows affected is reported as NoRow.
  return r.affected == 0 ? RowChange::NoRow : RowChange::Done;
}

}  // namespace kasvel
