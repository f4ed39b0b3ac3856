#pragma once
// The A4 sales order ("销售单") of the sale in progress at the till, which
// the customer and the shop sign: shop name and address, order number, the
// lines, item count, total, who made it and when. Filled once from the
// till's sale as it opens; printed as a picture of the note area.

#include "print_jobs.h"
#include "services.h"

#include <QDialog>
#include <QImage>

#include <array>

class QFrame;
class QLabel;
class QTreeWidget;

namespace kasvel {

class TillSale;

class DeliveryNoteWindow : public QDialog {
 public:
  DeliveryNoteWindow(Services& services, const TillSale& till, QWidget* parent = nullptr);

  // Prints the note area as shown, on an A4 page the user's printer takes.
  void print_delivery_note();
  // The note area as it prints: 732 x 576 pixels.
  QImage note_picture() const;

 private:
  void fill_delivery_note(const TillSale& till);

  Services& m_services;
  PrintUnit m_print_unit;  // "打印机1"
  QFrame* m_sheet = nullptr;  // "外形框1"
  // The sheet's labels "透明标签1" to "透明标签10", in the order the window
  // places them.
  std::array<QLabel*, 10> m_labels{};
  QTreeWidget* m_lines = nullptr;  // "超级列表框1"
};

}  // namespace kasvel
