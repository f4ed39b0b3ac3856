#pragma once
// Setting the reminder dates of the sale being paid: a start date and a due
// date (today's by default, in the form 2016年3月5日, editable and kept as
// typed) with the days between them. The dates go to the payment window,
// whose commit stores one reminder row per cart line when both are set.

#include <QDialog>

namespace kasvel {

class SaleReminderDates;
struct Services;
class TextBox;

class ReminderDateWindow : public QDialog {
  Q_OBJECT

 public:
  // `sale` is the sale being paid, which takes the dates.
  ReminderDateWindow(Services& services, SaleReminderDates& sale, QWidget* parent = nullptr);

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
  SaleReminderDates& m_sale;
  TextBox* m_start = nullptr;  // "编辑框1"
  TextBox* m_due = nullptr;    // "编辑框2"
  TextBox* m_days = nullptr;   // "编辑框3"
  TextBox* m_order = nullptr;  // "编辑框4": shows the sale's order number
};

}  // namespace kasvel
