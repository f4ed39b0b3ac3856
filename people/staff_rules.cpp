/*
 * Carries out the staff rules that need no window. The reserved-name test and the rights trimming
 * share one ASCII blank trimmer, net pay adds the six typed items through the leading-number
 * reader, and the sheet lines are built from the texts as given.
 */
#include "staff_rules.h"

#include "numbers.h"
#include "ticket_layout.h"

#include <algorithm>
#include <cctype>

namespace kasvel {
namespace {

constexpr std::string_view kReservedAccount = "admin";
constexpr const char* kRule = kTicketSeparator;
// Room for the finance office's stamp.
constexpr const char* kStampLine = "                          ";

// The full-width blank "　" in UTF-8.
constexpr std::string_view kIdeographicBlank = "\xE3\x80\x80";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view without_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_reserved_account_name(std::string_view name) {
  name = without_blanks(name);
  // The four-iterator std::equal also needs equal lengths, so "xadmin" fails. Only the typed side
  // is lowered, since the reserved name is lower-case already.
  return std::equal(name.begin(), name.end(), kReservedAccount.begin(), kReservedAccount.end(),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == b;
                    });
}

std::string rights_to_store(std::string_view typed) {
  for (;;) {
    const std::size_t size = typed.size();
    typed = without_blanks(typed);
    if (typed.starts_with(kIdeographicBlank)) typed.remove_prefix(kIdeographicBlank.size());
    if (typed.ends_with(kIdeographicBlank)) typed.remove_suffix(kIdeographicBlank.size());
    if (typed.size() == size) return std::string(typed);
  }
}

std::string net_pay(const PayItems& items) {
  double sum = 0;
  // For example, "3000", "-200" and "abc" add up to 2800.
  for (const std::string& item : items) sum += text_to_number(item);
  return number_text(sum);
}

// The net pay line prints s.net_pay as given; nothing is summed here.
std::vector<std::string> salary_sheet_lines(const SalarySheet& s) {
  const PayItems& i = s.items;
  return {"   " + s.shop_name + "-" + s.sheet_name + "工资单",
          "基本工资：" + i[0] + "元",
          "入职时间：" + s.hire_date,
          "姓名：" + s.name,
          "工号：" + s.job_number,
          "考勤：" + i[1] + "元",
          "绩效：" + i[2] + "元",
          "补贴：" + i[3] + "元",
          "奖金：" + i[4] + "元",
          "其他扣款：" + i[5] + "元",
          kRule,
          "实获工资：" + s.net_pay + "元",
          kRule,
          "财务盖章区：",
          kStampLine,
          kStampLine,
          kRule};
}

}  // namespace kasvel
