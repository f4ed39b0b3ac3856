#include "reminders.h"

#include "sql_quote.h"

#include <charconv>
#include <unordered_set>

namespace kasvel {
namespace {

constexpr const char* kSelectReminders = "select * from tixo";

bool read_reminder(const DbRows& rows, Reminder& r) {
  return db_read_field(rows, "tixoid", r.id) && db_read_field(rows, "tixokssj", r.start) &&
         db_read_field(rows, "tixojssj", r.due) && db_read_field(rows, "tixodh", r.order) &&
         db_read_field(rows, "tixotxgl", r.state);
}

// The first row of each order is its lowest id: the rows are read in id
// order, so "first" does not depend on how the server happens to return
// them.
ReminderList reminders_where(const DbHandle& db, const std::string& condition,
                             std::atomic<std::size_t>* counted = nullptr) {
  DbRows rows = db_query(db, kSelectReminders + condition + " order by tixoid");
  if (!rows) return std::nullopt;
  std::vector<Reminder> out;
  out.reserve(db_row_count(rows));
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    Reminder r;
    // A column that cannot be read is missing from every row: no list,
    // rather than a day that seems to have no reminders.
    if (!read_reminder(rows, r)) return std::nullopt;
    out.push_back(std::move(r));
    if (counted) ++*counted;
  }
  remove_repeated_reminders(out);
  return out;
}

struct Date {
  long long year = 100;
  int month = 1;
  int day = 1;
};

bool leap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(long long y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Reads a whole number at `pos`; false when none stands there.
bool read_number(std::string_view text, std::size_t& pos, long long& value) {
  const char* first = text.data() + pos;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end == first || end - first > 9) return false;
  pos += static_cast<std::size_t>(end - first);
  return true;
}

bool skip(std::string_view text, std::size_t& pos, std::initializer_list<std::string_view> marks) {
  for (std::string_view mark : marks) {
    if (text.substr(pos, mark.size()) == mark) {
      pos += mark.size();
      return true;
    }
  }
  return false;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

Date read_date(std::string_view text) {
  text = trimmed(text);
  std::size_t pos = 0;
  long long year = 0, month = 0, day = 0;
  const bool read = read_number(text, pos, year) && skip(text, pos, {"年", "-", "/"}) &&
                    read_number(text, pos, month) && skip(text, pos, {"月", "-", "/"}) &&
                    read_number(text, pos, day);
  if (read) skip(text, pos, {"日"});
  if (!read || pos != text.size() || year < 1 || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, static_cast<int>(month)))
    return {};
  return {year, static_cast<int>(month), static_cast<int>(day)};
}

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar.
long long day_number(const Date& d) {
  const long long y = d.year - (d.month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long year_of_era = y - era * 400;
  const long long m = d.month;
  const long long day_of_year = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d.day - 1;
  const long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

ReminderList all_reminders(const DbHandle& db, std::atomic<std::size_t>* counted) {
  return reminders_where(db, "", counted);
}

ReminderList reminders_due_on(const DbHandle& db, std::string_view due) {
  return reminders_where(db, " where tixojssj like " + sql_like_equal(due));
}

void remove_repeated_reminders(std::vector<Reminder>& reminders) {
  std::unordered_set<std::string> seen;
  std::erase_if(reminders, [&seen](const Reminder& r) { return !seen.insert(r.order).second; });
}

ReminderSave set_reminder_contacted(const DbHandle& db, std::string_view reminder_id,
                                    bool contacted) {
  const auto id = sql_id(reminder_id);
  if (!id) return ReminderSave::NoRow;
  const std::string state(contacted ? kReminderContacted : kReminderNotContacted);
  const std::string row = " where tixoid=" + std::to_string(*id);
  // Only the state is written: the dates and the order number stay as the
  // sale stored them, whatever the window shows.
  const std::string update = "update tixo set tixotxgl=" + sql_text(state) + row;
  bool no_row = false;
  const DbCommit commit = db_run_transaction(db, [&](const DbHandle& tx) {
    const DbOutcome out = db_write(tx, update);
    no_row = !out.ok && out.error == 0 && db_last_error(tx) == 0;
    return out.ok;
  });
  switch (commit) {
    case DbCommit::Committed: return ReminderSave::Done;
    case DbCommit::Failed: return no_row ? ReminderSave::NoRow : ReminderSave::Failed;
    case DbCommit::Unknown: break;
  }
  // The commit may have been applied: the row tells.
  if (!db_lost_write_settled(db)) return ReminderSave::Unknown;
  const DbHandle& again = db;
  DbRows rows = db_query(again, "select tixotxgl from tixo" + row);
  std::string stored;
  if (!rows) return ReminderSave::Unknown;
  if (db_row_count(rows) == 0) return ReminderSave::NoRow;
  if (!db_read_field(rows, "tixotxgl", stored)) return ReminderSave::Unknown;
  return stored == state ? ReminderSave::Done : ReminderSave::Failed;
}

long long reminder_days_between(std::string_view start, std::string_view due) {
  return day_number(read_date(due)) - day_number(read_date(start));
}

}  // namespace kasvel
