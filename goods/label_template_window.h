#pragma once
// The 70 x 50 mm shelf label as a window: member price, logo, goods name,
// sale price, QR picture and service phone laid out on a white sheet. The
// label printing run shows it while it prints and prints a picture of the
// sheet for every label.

#include "label_layout.h"
#include "print_jobs.h"

#include <QDialog>
#include <QImage>

#include <string>

class QLabel;

namespace kasvel {

struct Services;

class LabelTemplateWindow : public QDialog {
 public:
  LabelTemplateWindow(Services& services, QWidget* parent = nullptr);

  // The parts every label of a run shares: the logo, the QR picture (the
  // goods' own or one the user loaded) and the phone line.
  void fill_label_fixed_parts(const QImage& logo, const QImage& qr,
                              const std::string& phone_line);
  // The texts of one goods item.
  void show_label_texts(const LabelTexts& texts);

  // The sheet as drawn: 681 x 500 pixels with the texts, rules and pictures.
  QImage label_picture() const;
  // Prints the sheet as one job of one label on the program's default
  // printer. True when the printer took the job.
  bool print_label_template();

 private:
  void create_controls();

  PrintUnit m_printer;  // prints through the services' printer
  QLabel* m_sheet;         // "标签1"
  QLabel* m_logo;          // "图片框3"
  QLabel* m_qr;            // "图片框2"
  QLabel* m_member_price;  // "透明标签4"
  QLabel* m_sale_price;    // "透明标签5"
  QLabel* m_name;          // "透明标签7"
  QLabel* m_phone;         // "透明标签1"
};

}  // namespace kasvel
