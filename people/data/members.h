#pragma once
// Members (xzhy) and member classes (hyfl): the look-ups and writes the till
// and the member windows share. A card number, phone or ID number is matched
// whole, as the database compares texts: `like` with its pattern characters
// escaped, so "vip8001" finds "VIP8001" as a goods look-up finds its goods.
// Card numbers are not unique; a member once chosen is known by row id.
// Balances and points are changed only through member_accounts.h.

#include "database.h"
#include "found.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

struct Member {
  std::string id;            // xzhyid6
  std::string card;          // hykh6
  std::string member_class;  // hyfl6
  std::string name;          // hyxm6
  std::string phone;         // hydh6
  std::string balance;       // ye6
  std::string points;        // jf6
  std::string id_number;     // hysr6
  std::string address;       // lxdz6
};

struct MemberLookup {
  Found found = Found::Failed;
  Member member;  // when found
};

// The member whose card number, phone or ID-card number is the text given;
// the lowest id when several share it. An empty text is nobody's: it would
// otherwise pick whichever member left that field blank.
MemberLookup find_member_by_card(const DbHandle& db, std::string_view card);
MemberLookup find_member_by_phone(const DbHandle& db, std::string_view phone);
MemberLookup find_member_by_id_number(const DbHandle& db, std::string_view id_number);
// The member of this row id (a text that is no id finds nobody).
MemberLookup find_member_by_id(const DbHandle& db, std::string_view member_id);

enum class CardHolder { One, None, Several, Failed };

struct CardHolderLookup {
  CardHolder result = CardHolder::Failed;
  Member member;  // when One
};

// The member a card number stands for. Several members may share a card:
// then it is the member already chosen (`known_id`, the row id a member
// window handed over) when that member holds the card, and nobody otherwise,
// since picking one of them would put the money and points on a member
// nobody chose. A card held by one member is that member's.
CardHolderLookup find_card_holder(const DbHandle& db, std::string_view card,
                                  std::string_view known_id);

// The members a query found, read one at a time: a list of a hundred
// thousand members is held once, in the list that shows it.
class MemberRows {
 public:
  explicit MemberRows(DbRows rows);
  // False when the query failed or the table lacks a member column.
  bool ok() const { return m_rows != nullptr; }
  std::size_t size() const { return static_cast<std::size_t>(db_row_count(m_rows)); }
  // The next member; false after the last, or for a row that cannot be read.
  bool next(Member& member);

 private:
  DbRows m_rows;
  std::array<int, 9> m_columns{};
  std::size_t m_read = 0;
};

// Every member, in id order.
MemberRows all_members(const DbHandle& db);

// The members whose card number, or name, contains `text` (a contains-search
// in which % and _ match only themselves), in id order; "" finds every
// member.
MemberRows members_card_contains(const DbHandle& db, std::string_view text);
MemberRows members_name_contains(const DbHandle& db, std::string_view text);

enum class RowChange { Done, NoRow, Failed };

// Writes what an administrator changed of a member: the columns among card,
// class, name, phone, ID-card number and address in which `edited` differs
// from `loaded`, for the member of row id `loaded.id`. Balance and points
// are never written here: they change through member_accounts.h only, and a
// value loaded earlier would undo a recharge or sale made since. NoRow when
// no member has that id (an id text that is no id sends nothing).
RowChange change_member_details(const DbHandle& db, const Member& loaded, const Member& edited);

// Deletes the member of this row id; NoRow when the text is no id or no
// member has it.
RowChange delete_member(const DbHandle& db, std::string_view member_id);

// Deletes the members of these row ids, many to a statement; how many were
// deleted. Texts that are no ids, members gone meanwhile and statements that
// failed delete nothing, so the caller counts the rest as failures.
std::size_t delete_members(const DbHandle& db, const std::vector<std::string>& member_ids);

// A member as registered: balance and points start at "0".
struct NewMember {
  std::string card;
  std::string member_class;
  std::string name;
  std::string phone;
  std::string id_number;
  std::string address;
};

// Adds the member row; false when the database refused it. Card numbers are
// not unique: a second member with the same card is added like any other.
bool insert_member(const DbHandle& db, const NewMember& member);

struct MemberClass {
  std::string id;      // hyflid
  std::string name;    // flmc5
  std::string factor;  // hyzk5 as stored ("1": no discount)
};

// Every class in the order of their ids; nothing when the query failed.
std::optional<std::vector<MemberClass>> all_member_classes(const DbHandle& db);

struct MemberClassLookup {
  Found found = Found::Failed;
  MemberClass member_class;  // when found
};

// The class named exactly `class_name`; the lowest id when several are.
MemberClassLookup find_member_class(const DbHandle& db, std::string_view class_name);

// find_card_holder, and the class of the member found as find_member_class
// finds it, in one statement: the holders joined with their classes (the
// till looks both up at every card). `member_class` is read only when the
// card has one holder; a holder whose class has no row is found, with the
// class not found.
struct CardHolderWithClass {
  CardHolderLookup holder;
  MemberClassLookup member_class;
};
CardHolderWithClass find_card_holder_with_class(const DbHandle& db, std::string_view card,
                                                std::string_view known_id);

// A class factor the till can price with: wholly a number (blanks around
// it and full-width digits allowed, as typed amounts) and above 0. "abc"
// would read as 0 and make every purchase free; "8折" would read as 8.
bool member_class_factor_valid(std::string_view factor);

// Adds a class; names are not unique and the factor is stored as typed.
bool add_member_class(const DbHandle& db, std::string_view name, std::string_view factor);

// Writes the name and factor of the class with this row id. An id text that
// is no id sends nothing and is NoRow, as is an id that matches no class.
RowChange change_member_class(const DbHandle& db, std::string_view class_id,
                              std::string_view name, std::string_view factor);

}  // namespace kasvel
