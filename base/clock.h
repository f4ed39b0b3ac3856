#pragma once
// Date-time texts of the system and the clock they are read from. Windows and
// routines take a Clock so tests can fix the time.

#include <string>
#include <string_view>

namespace kasvel {

struct DateTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;
};

// The local time of the machine.
class SystemClock : public Clock {
 public:
  DateTime now() const override;
};

// "2016-08-11 06:20:30": every part after the year two digits wide.
std::string now_text(const DateTime& t);
// "2016-08-11".
std::string today_text(const DateTime& t);

// "2016年8月11日6时20分30秒"; seconds left out when 0, minutes and seconds
// when both are 0, the whole time at midnight.
std::string long_date_time_text(const DateTime& t);

// Reminder dates: "2016年8月11日".
std::string reminder_date_text(int year, int month, int day);

// Sales orders, stock operations, recharge slips and cross-border orders are
// numbered by the time without leading zeros followed by five random digits,
// e.g. 2016-08-11 06:20:30 -> "201681162030" + "48213".
std::string document_number(const DateTime& t);
// The same number with its five random digits drawn again: the number of a
// document that found its first one taken, still telling the same time.
std::string document_number_drawn_again(std::string_view number);

}  // namespace kasvel
