#pragma once
// A buyer's consignee and customs data: one row of ecs_user_address. Every
// submission is a new row; the one stored last is the buyer's.

#include <string>

namespace kasvel {

struct ConsigneeRow {
  std::string user_id;
  std::string consignee;
  std::string email;
  std::string country;
  std::string province;  // region ids
  std::string city;
  std::string district;  // may be empty
  std::string address;
  std::string phone;      // tel
  std::string id_number;  // shenfen: the identity-card number customs asks for
};

}  // namespace kasvel
