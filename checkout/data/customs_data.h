#pragma once
// The buyer's customs data of a cross-border sale, kept with the sale from
// the customs window to the commit: written into the sales rows of the
// customs category, printed as a phone note on the receipt, emptied after a
// printed receipt or when the settle finds that no data are to be asked for.

#include <string>

namespace kasvel {

struct CustomsData {
  std::string phone;      // customs_phone
  std::string name;       // customs_name
  std::string id_number;  // customs_id_number
  std::string address;    // customs_address

  void clear() { *this = CustomsData{}; }
};

}  // namespace kasvel
