#pragma once
// Rules of the staff windows that need no window: which account names a
// registration or an edit may give, the net pay of the salary window and the
// lines of its salary sheet.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

// "admin" is the account that comes with the database; no employee may be
// registered or renamed to it. The login finds accounts without regard to
// case or surrounding blanks, so " Admin" would log in as that account too
// and is refused as well; "xadmin" is another name.
bool is_reserved_account_name(std::string_view name);

// The rights text as a save stores it: without the blanks around it (tabs,
// line ends and the full-width blank of a Chinese input method too). The
// database ignores trailing blanks when it compares, so "管理员 " would be
// the administrator's rights to every statement, while the program grants
// it nothing and the till's status line shows it as "管理员".
std::string rights_to_store(std::string_view typed);

// The pay items of the salary window: base salary, attendance, performance,
// allowance, bonus and other deductions, as typed.
using PayItems = std::array<std::string, 6>;

// Their sum, each read by the leading-number rule (a deduction is typed as
// a negative number; a text that is no number counts as 0), as "%.13g" text.
std::string net_pay(const PayItems& items);

// What a salary sheet prints, each value as its box shows it.
struct SalarySheet {
  std::string shop_name;
  std::string sheet_name;  // the employee's name in the header
  std::string name;
  std::string job_number;
  std::string hire_date;
  PayItems items;
  std::string net_pay;
};

// The sheet's lines, from the header to the stamp area.
std::vector<std::string> salary_sheet_lines(const SalarySheet& sheet);

}  // namespace kasvel
