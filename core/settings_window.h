#pragma once
// The shop's settings on five pages: the shop (name, phones, the points
// rule, card prefix, stock alarm), the tickets (footer texts, ticket and
// label printers, the shop's QR picture), cross-border payment pages, the
// payment QR pictures, and the till's switches (ticket printing and the
// cash drawer, the pole display and its port, order reminders, customs
// data). Every value is read from viru.ini when the window opens and all are
// written back by "保存"; the till then shows the new shop details.

#include "database.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace kasvel {

struct Services;
class TextBox;
class TillWindow;
class WindowRegistry;

// The names of the goods categories in the order they were added; nothing
// when they cannot be read. The goods module answers it: the start-up
// services know no subsystem.
using CategoryNames = std::function<std::optional<std::vector<std::string>>(const DbHandle&)>;

class SettingsWindow : public QDialog {
  Q_OBJECT

 public:
  enum class QrPicture { Alipay, Wechat };

  // `till` is the till the window was opened from (nullptr: none); it shows
  // the saved shop details and gets the keyboard back when the window goes.
  SettingsWindow(Services& services, CategoryNames categories, TillWindow* till,
                 QWidget* parent = nullptr);
  ~SettingsWindow() override;

  void load_settings();
  // Shows page `n` (1 to 5, as the page buttons) and hides the others.
  void show_settings_page(int n);
  // "编辑框EX7" = amount × ratio, rounded to a whole number.
  void update_points_example();
  // The payment QR picture from a file the user picks; a cancelled dialog
  // keeps the picture chosen before.
  void choose_qr_picture(QrPicture which);
  void open_run_directory();
  void save_settings();
  // The "申请使用" links: the window goes without saving and the about
  // window opens.
  void open_about_window();

 private:
  void create_controls();
  void create_shop_page(QWidget* page);
  void create_ticket_page(QWidget* page);
  void create_crossborder_page(QWidget* page);
  void create_payment_page(QWidget* page);
  void create_global_page(QWidget* page);
  void show_picture(QLabel* preview, const std::string& file);
  TextBox* box(const char* name) const;
  QCheckBox* check(const char* name) const;

  Services& m_services;
  CategoryNames m_categories;
  QPointer<TillWindow> m_till;
  std::vector<QWidget*> m_pages;
  QComboBox* m_ticket_printer = nullptr;
  QComboBox* m_label_printer = nullptr;
  QComboBox* m_customs_category = nullptr;
  bool m_saving = false;
};

// Adds SettingsWindow; the window it is opened from is its till, when that
// is one.
void register_settings_window(WindowRegistry& windows, Services& services,
                              CategoryNames categories);

}  // namespace kasvel
