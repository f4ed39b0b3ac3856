#pragma once
// One booking of the ERP library: a partner's order line, its balance
// movement and (for a charged order) the lowered balance, in one
// transaction on a connection of its own.

#include "erp_profile.h"

#include <array>
#include <string>

namespace kasvel {

// The sixteen arguments of newadd/newadb as UTF-8 texts, in their order.
using ErpArguments = std::array<std::string, 16>;

enum class ErpOrderKind {
  Charged,  // newadd: "未发货", the balance lowered by the amount
  Free,     // newadb: "自行发货", nothing charged
};

// The sixteen GBK texts as given (null counts as empty), as UTF-8; false
// when one is not GBK text.
bool copy_erp_arguments(const char* const (&raw)[16], ErpArguments& out);

// The quantity (argument 14) must be one number above 0, nothing else:
// "2abc" or "-1" would book an amount the caller never meant.
bool erp_quantity_accepted(const std::string& quantity);

// Books the order on `server`; returns one of the LEDGROX_* codes.
int book_erp_order(const ErpArguments& arguments, ErpOrderKind kind, const ErpServer& server);

}  // namespace kasvel
