#pragma once
// The express waybill designer: the user clicks where a text belongs on the
// picture of a carrier's blank waybill, types it and presses Enter; print
// sends only the texts, each where its place on the board falls on the
// paper form. Layouts are saved to and read from files of the user's
// choice; the margins and the carrier come back from date.ini.

#include "print_jobs.h"
#include "services.h"
#include "waybill_layout.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kasvel {

class WaybillBoard;

class WaybillWindow : public QDialog {
 public:
  // `state`: the placed texts and the picture, which outlive the window.
  WaybillWindow(Services& services, WaybillState& state, QWidget* parent = nullptr);

  // A click on the board at (x, y): the typing box appears there.
  void place_waybill_field(int x, int y);
  // Enter in the typing box: its text becomes a field where the box stands.
  void add_waybill_field();
  void show_board_position(int x, int y);
  void clear_waybill_fields();
  void load_waybill_layout(const std::filesystem::path& file);
  void save_waybill_layout(const std::filesystem::path& file);
  void print_waybill();

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void select_waybill_style();
  void redraw_waybill_board();
  void read_layout_file();
  void save_layout_file();
  void hide_typing_box();

  Services& m_services;
  WaybillState& m_state;
  PrintUnit m_print_unit;  // "打印机"
  WaybillBoard* m_board = nullptr;
  QLineEdit* m_typing = nullptr;
  QLabel* m_position = nullptr;
  QComboBox* m_style = nullptr;
  QLineEdit* m_left = nullptr;
  QLineEdit* m_top = nullptr;
};

}  // namespace kasvel
