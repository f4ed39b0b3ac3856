#pragma once
// The login's needs as the program answers them: the staff accounts of the
// shop's database and the updater the till carries.

#include "login_needs.h"

namespace kasvel {

LoginNeeds program_login_needs();

}  // namespace kasvel
