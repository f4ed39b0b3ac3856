#pragma once
// Members (xzhy) and member classes (hyfl): the look-ups the till and the
// member windows share. A card number, phone or ID number is matched
// exactly: `like` with its pattern characters escaped, and the text compared
// again byte for byte, because the database's collation ignores letter case.

#include "database.h"

#include <string>
#include <string_view>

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

enum class Found { Yes, No, Failed };

struct MemberLookup {
  Found found = Found::Failed;
  Member member;  // when found
};

// The member whose card number is exactly `card`; the lowest id when
// several share it. An empty card is nobody's.
MemberLookup find_member_by_card(const DbHandle& db, std::string_view card);

struct ClassDiscount {
  Found found = Found::Failed;
  std::string factor;  // hyzk5 as stored ("1": no discount), when found
};

// The discount factor of the member class named exactly `class_name`.
ClassDiscount member_class_discount(const DbHandle& db, std::string_view class_name);

}  // namespace kasvel
