/*
 * Builds an A4 sales note from the till's current sale and prints it as a picture. The constructor
 * lays out a white frame holding ten labels and a five-column list of lines. It then fills them
 * once from the sale, the shop settings, the cashier and the clock; nothing refreshes them
 * afterwards. Printing grabs the frame as an image and forces it to the sheet size. It then saves
 * a BMP snapshot in the run directory and sends the image to a fixed place on the page.
 */
#include "delivery_note_window.h"

#include "cart.h"
#include "clock.h"
#include "report_window_parts.h"
#include "sale_rules.h"
#include "till_sale.h"
#include "till_widgets.h"
#include "window_parts.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>

namespace kasvel {
namespace {

// This is the size of the frame that gets grabbed. note_picture scales a grab of any other size
// back to it, so the page placement always receives 732 x 576 pixels.
constexpr int kSheetWidth = 732;
constexpr int kSheetHeight = 576;
// Where the picture lands on the A4 page, in tenths of a millimetre.
constexpr int kPageX = 180;
constexpr int kPageY = 20;
// With the page units above, the picture starts 18 mm from the left and 2 mm from the top, in a
// box 180 mm wide and 190 mm high.
constexpr int kPageWidth = 1800;
constexpr int kPageHeight = 1900;

struct NoteLabel {
  const char* name;
  QRect place;
  int pixel_size;
};
// The order of this array must match NoteLabelAt, and it is not the numeric order of the names.
// For example, index 2 is 透明标签3 (the order number), while 透明标签4 sits at index 5 (the maker).
constexpr NoteLabel kLabels[] = {
    {"透明标签1", {0, 0, 736, 48}, 28},   {"透明标签2", {0, 40, 736, 24}, 15},
    {"透明标签3", {408, 56, 320, 28}, 14}, {"透明标签5", {8, 496, 200, 28}, 14},
    {"透明标签6", {248, 496, 200, 28}, 14}, {"透明标签4", {496, 496, 232, 28}, 14},
    {"透明标签7", {8, 528, 200, 28}, 12}, {"透明标签8", {248, 528, 200, 28}, 12},
    {"透明标签9", {496, 528, 56, 28}, 12}, {"透明标签10", {552, 528, 176, 28}, 12},
};

// Where each label stands in that list.
enum NoteLabelAt {
  kNoteTitle,
  kNoteAddress,
  kNoteOrder,
  kNoteCount,
  kNoteTotal,
  kNoteMaker,
  kNoteCustomerSign,
  kNoteShopSign,
  kNoteDateCaption,
  kNoteDate
};

}  // namespace

DeliveryNoteWindow::DeliveryNoteWindow(Services& services, const TillSale& till, QWidget* parent)
    : QDialog(parent), m_services(services), m_print_unit(services.printer) {
  setObjectName("DeliveryNoteWindow");
  setFixedSize(738, 661);
  set_shop_title(*this, m_services.settings(), "打印销售单");

  // Black on white: the note is printed as it looks here.
  m_sheet = new QFrame(this);
  m_sheet->setObjectName("外形框1");
  m_sheet->setGeometry(3, 3, kSheetWidth, kSheetHeight);
  m_sheet->setAutoFillBackground(true);
  m_sheet->setStyleSheet("QFrame#外形框1 { background: white; } QLabel { color: black; }");
  // kLabels and m_labels both hold ten entries, so i indexes both.
  for (std::size_t i = 0; i < std::size(kLabels); ++i) {
    const NoteLabel& l = kLabels[i];
    auto* label = m_labels[i] = new QLabel(m_sheet);
    label->setObjectName(QString::fromUtf8(l.name));
    label->setGeometry(l.place);
    QFont font = label->font();
    font.setPixelSize(l.pixel_size);
    label->setFont(font);
  }
  m_labels[kNoteTitle]->setAlignment(Qt::AlignCenter);
  m_labels[kNoteAddress]->setAlignment(Qt::AlignCenter);
  // Ends where the form puts it; widened to the left so that a whole order
  // number of the till (17 digits) shows.
  m_labels[kNoteOrder]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The signature lines and the date caption are fixed text. fill_delivery_note fills the other
  // labels.
  m_labels[kNoteCustomerSign]->setText("客户签字(盖章)：__________________");
  m_labels[kNoteShopSign]->setText("商户签字(盖章)：__________________");
  m_labels[kNoteDateCaption]->setText("打单日期：");

  auto* lines = m_lines = new QTreeWidget(m_sheet);
  lines->setObjectName("超级列表框1");
  lines->setGeometry(0, 88, 732, 408);
  lines->setRootIsDecorated(false);
  lines->setHeaderLabels({"序列", "商品条码", "商品名称", "数量", "小计"});
  const int widths[] = {50, 150, 300, 80, 100};
  for (int k = 0; k < 5; ++k) lines->setColumnWidth(k, widths[k]);
  lines->setStyleSheet(
      "QTreeWidget { background: white; color: black; border: 1px solid black; }"
      "QTreeWidget::item { border-bottom: 1px solid #c0c0c0; }"
      "QHeaderView::section { background: white; color: black; border: 1px solid black; }");
  QFont font = lines->font();
  font.setPixelSize(14);
  lines->setFont(font);

  // The sheet frame ends at y 579 (3 + 576) and the button starts at y 596, so the button never
  // appears in the grabbed picture.
  QPushButton* print = make_till_button("图形按钮5", "打印", this, {309, 596, 120, 48});
  connect(print, &QPushButton::clicked, this, [this] { print_delivery_note(); });
  // Filling comes last because it writes to labels and the list that must already exist.
  fill_delivery_note(till);
}

void DeliveryNoteWindow::fill_delivery_note(const TillSale& till) {
  const ShopSettings settings = m_services.settings();
  const Sale& sale = till.sale();
  int k = 0;
  for (const CartLine& line : sale.lines()) {
    m_lines->addTopLevelItem(new QTreeWidgetItem(
        {QString::number(++k), QString::fromStdString(line.barcode),
         QString::fromStdString(line.name), QString::fromStdString(line.quantity.text()),
         QString::fromStdString(line.subtotal.text())}));
  }
  // The lookup goes by NoteLabelAt, so each text lands on the label at that index in kLabels.
  const auto set = [this](NoteLabelAt at, const std::string& text) {
    m_labels[at]->setText(QString::fromStdString(text));
  };
  set(kNoteTitle, settings.shop_name() + "——销售单");
  set(kNoteAddress, "店铺地址：" + settings.shop_address());
  set(kNoteOrder, "销售单号：" + sale.order_number());
  set(kNoteCount, item_count_text(sale));
  set(kNoteTotal, "总金额：" + total_text(sale) + "元");
  set(kNoteMaker, "制 单 人：" + m_services.session.cashier);
  set(kNoteDate, long_date_time_text(m_services.clock.now()));
}

QImage DeliveryNoteWindow::note_picture() const {
  // On a screen with a device pixel ratio of 2 the grab is 1464 x 1152, and it is scaled back down
  // to 732 x 576.
  QImage picture = m_sheet->grab().toImage();
  if (picture.size() != QSize(kSheetWidth, kSheetHeight))
    picture = picture.scaled(kSheetWidth, kSheetHeight, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
  return picture;
}

void DeliveryNoteWindow::print_delivery_note() {
  // The job is started before the picture is taken. If it fails to start, the snapshot is still
  // saved, but the return below skips printing and ending the job.
  const bool started = start_print_job(m_print_unit, true, true, kPaperA4, kPortrait);
  const QImage picture = note_picture();
  // temp.bmp stays the note's snapshot for whoever looks for it; the page is
  // printed from the picture in memory, so a folder that cannot be written
  // does not print a blank page.
  picture.save(QString::fromStdString((m_services.session.run_dir / "temp.bmp").string()), "BMP");
  if (!started) return;
  print_picture(m_print_unit, picture, kPageX, kPageY, kPageWidth, kPageHeight);
  end_print_job(m_print_unit);
}

}  // namespace kasvel
