/*
 * Reads the machine's local time into a DateTime and formats it as fixed-width numeric texts and
 * Chinese long dates, and as document numbers made of the time's digits plus five random digits.
 */
#include "clock.h"

#include "texts.h"

#include <cstdio>
#include <ctime>

namespace kasvel {
DateTime SystemClock::now() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a caller-owned tm, so no static buffer is shared. tm counts years from 1900
  // and months from 0, hence the offsets.
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string now_text(const DateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year,
                t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::string today_text(const DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

std::string reminder_date_text(int year, int month, int day) {
  return std::to_string(year) + "年" + std::to_string(month) + "月" +
         std::to_string(day) + "日";
}

std::string long_date_time_text(const DateTime& t) {
  std::string text = reminder_date_text(t.year, t.month, t.day);
  // A part is dropped only when it and every later part are zero: 6:00:30 gives 6时0分30秒, and
  // 6:20:00 gives 6时20分.
  if (t.hour == 0 && t.minute == 0 && t.second == 0) return text;
  text += std::to_string(t.hour) + "时";
  if (t.minute == 0 && t.second == 0) return text;
  text += std::to_string(t.minute) + "分";
  if (t.second != 0) text += std::to_string(t.second) + "秒";
  return text;
}

std::string document_number_drawn_again(std::string_view number) {
  // A number of five characters or fewer keeps nothing, so the result is just five fresh digits.
  const std::size_t kept = number.size() > 5 ? number.size() - 5 : 0;
  return std::string(number.substr(0, kept)) + random_digits(5, 0);
}

std::string document_number(const DateTime& t) {
  return std::to_string(t.year) + std::to_string(t.month) +
         std::to_string(t.day) + std::to_string(t.hour) +
         std::to_string(t.minute) + std::to_string(t.second) +
         random_digits(5, 0);
}

}  // namespace kasvel
