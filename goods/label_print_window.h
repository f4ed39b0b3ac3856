#pragma once
// The shelf-label window for the thermal label printer: lists the shop's own
// goods or the web shop's goods, prints a full 70 x 50 mm label (through the
// label template) for every ticked row, or the QR picture of one row alone.

#include "label_goods.h"
#include "label_layout.h"
#include "print_jobs.h"

#include <QDialog>
#include <QImage>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kasvel {

struct Services;
class LabelTemplateWindow;
class TextBox;
class WindowRegistry;

// Registers the label window under its class name, for the till's menu.
void register_label_windows(WindowRegistry& windows, Services& services);

class LabelPrintWindow : public QDialog {
 public:
  // Once shown, renews the database connections and lists the goods of the
  // source.
  explicit LabelPrintWindow(Services& services, QWidget* parent = nullptr);
  ~LabelPrintWindow() override;

  // The pause after a label is drawn and after it is printed, in which the
  // template repaints on screen (500 ms unless changed); tests set 0.
  void set_pause_ms(int ms) { m_pause_ms = ms; }

  LabelSource source() const;
  LabelSize label_size() const;

  // Fills the list with the goods of the ticked source; false (told, the
  // list as it was) when they could not be read.
  bool fill_label_list();
  // The search button: the goods whose code is the search text.
  void search_label_goods();
  // The print button: a full label for every ticked row.
  void print_goods_labels();
  // The menu item "打印出二维码": the QR picture of the current row alone.
  void print_qr_label();
  // A double click on the QR picture: prints it alone as it is.
  void print_qr_picture();

  // The two picture buttons "浏览".
  void choose_logo();
  void choose_qr_picture();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void connect_controls();
  void load_label_print_window();
  // Opens the four connections afresh on a worker, the windows served
  // meanwhile, and puts those that opened in their slots.
  void renew_connections();
  // The connection of a source: store_db for the shop's own goods, shop_db
  // for the web shop's.
  DbHandle source_db(LabelSource from) const;

  void source_toggled(QCheckBox* ticked_box);
  void auto_qr_toggled();
  // Lists the goods `read` reads from the ticked source on a connection of
  // its own (counting the rows it makes, where it can), and empties the
  // search box; false (told, the list and the box as they were) when the
  // read failed. `read` runs on a thread of its own: it touches no control.
  using LabelRead =
      std::function<LabelGoodsRows(const DbHandle&, LabelSource, std::atomic<std::size_t>&)>;
  bool list_label_goods(const LabelRead& read);

  // Runs the labels of every ticked row on the template; tells the cashier
  // "打印完毕！" only when every label went to the printer.
  void print_ticked_labels(LabelTemplateWindow& label_template);
  // One job of the QR picture alone; false when the printer did not take it.
  bool print_qr_job();
  // The QR picture the box shows, alone on the label printer; a printer that
  // cannot be chosen or does not take the job is reported.
  void print_shown_qr();
  void tell_problem(const std::string& text);

  void show_qr(const QImage& picture);
  void show_logo(const QImage& picture);

  Services& m_services;
  int m_pause_ms = 500;
  PrintUnit m_printer;  // the QR-only labels

  QTreeWidget* m_list;        // "超级列表框1"
  QCheckBox* m_local;         // "选择框1"
  QCheckBox* m_shop;          // "选择框2"
  QRadioButton* m_large;      // "单选框1"
  QRadioButton* m_small;      // "单选框2"
  TextBox* m_search;          // "编辑框2"
  QPushButton* m_search_button;  // "图形按钮2"
  QPushButton* m_reload_button;  // "图形按钮3"
  QPushButton* m_print_button;   // "图形按钮1"
  QLabel* m_logo_box;         // "图片框1"
  QPushButton* m_logo_button; // "按钮1"
  QCheckBox* m_auto_qr;       // "选择框3"
  QPushButton* m_qr_button;   // "按钮2"
  QLabel* m_qr_box;           // "图片框2"
  TextBox* m_phone;           // "编辑框1"
  QMenu* m_menu;              // "菜单啊啊"
  QCheckBox* m_all;           // "选择框4"

  // The files last chosen in the two open-file dialogs; a cancelled dialog
  // keeps them.
  std::string m_logo_file;
  std::string m_qr_file;
  QImage m_logo;
  QImage m_qr;
};

}  // namespace kasvel
