#pragma once
// What the reminder date window needs of the sale being paid: its order
// number (for the question) and taking the two reminder dates. The payment
// window implements it; the commit stores one reminder row per cart line
// when both dates are set.

#include <string>

namespace kasvel {

class SaleReminderDates {
 public:
  virtual ~SaleReminderDates() = default;
  virtual std::string order_number() const = 0;
  // The start and due date of the sale; both "" for no reminder.
  virtual void set_reminder_dates(const std::string& start, const std::string& due) = 0;
};

}  // namespace kasvel
