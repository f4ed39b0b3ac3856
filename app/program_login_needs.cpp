/*
 * Builds the LoginNeeds the login window is given, each member answered by the program's own
 * routines: staff account reading and login, the single-instance lock path and the updater writer.
 */
#include "program_login_needs.h"

#include "single_instance.h"
#include "staff_accounts.h"
#include "updater_program.h"

namespace kasvel {

LoginNeeds program_login_needs() {
  LoginNeeds needs;
  needs.accounts_readable = [](const DbHandle& db) { return staff_accounts_readable(db); };
  needs.log_in = [](const DbHandle& db, std::string_view account, std::string_view password) {
    const StaffLogin login = log_in_staff(db, account, password);
    LoginNeeds::Login answer;
    // The role is copied whatever the result, and each staff result maps to the login result of
    // the same name.
    answer.role = login.role;
    switch (login.result) {
      case StaffLogin::Result::LoggedIn: answer.result = LoginNeeds::Result::LoggedIn; break;
      case StaffLogin::Result::Refused: answer.result = LoginNeeds::Result::Refused; break;
      case StaffLogin::Result::Failed: answer.result = LoginNeeds::Result::Failed; break;
    }
    return answer;
  };
  needs.instance_lock_path = program_instance_lock_path();
  needs.write_updater = [](const std::filesystem::path& file) { return write_updater_program(file); };
  return needs;
}

}  // namespace kasvel
