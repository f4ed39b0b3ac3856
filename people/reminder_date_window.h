#pragma once
// Setting the reminder dates of the sale being paid: a start date and a due
// date (today's by default, in the form 2016年3月5日, editable and kept as
// typed) with the days between them. The dates go to the payment window,
// whose commit stores one reminder row per cart line when both are set.

#include <QDialog>

#include <functional>
#include <string>

namespace kasvel {

struct Services;
class TextBox;

class ReminderDateWindow : public QDialog {
  Q_OBJECT

 public:
  // Where the dates go: the start and due date of the sale, both "" for no
  // reminder.
  using DatesOfSale = std::function<void(const std::string& start, const std::string& due)>;

  // `order_number` is the sale's, shown for the question only.
  ReminderDateWindow(Services& services, std::string order_number, DatesOfSale dates_of_sale,
                     QWidget* parent = nullptr);

  // "编辑框3" = days from the start date to the due date.
  void show_days_left();
  // "图形按钮1": after Yes the sale takes the two dates and the window
  // closes; after No the sale has no reminder and the window stays.
  void set_reminder_dates();
  // "图形按钮2": the sale has no reminder; the window closes.
  void cancel_reminder_dates();

 private:
  void create_controls();

  Services& m_services;
  DatesOfSale m_dates_of_sale;
  TextBox* m_start = nullptr;  // "编辑框1"
  TextBox* m_due = nullptr;    // "编辑框2"
  TextBox* m_days = nullptr;   // "编辑框3"
  TextBox* m_order = nullptr;  // "编辑框4"
};

}  // namespace kasvel
