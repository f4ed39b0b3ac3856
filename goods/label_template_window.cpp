#include "label_template_window.h"

#include "goods_form.h"
#include "services.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

namespace kasvel {
namespace {

// Character heights of the label's texts, in pixels of the sheet.
constexpr int kTextHeight = 37;
constexpr int kPhoneTextHeight = 30;

// The thermal label printer prints black on white; the sheet's texts are
// bold in the face Chinese text is shown in.
QFont label_font(int pixel_height) {
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), font.family()});
  font.setPixelSize(pixel_height);
  font.setBold(true);
  return font;
}

QLabel* make_text(QWidget* sheet, const char* name, const QRect& geometry,
                  const QString& text, int pixel_height) {
  auto* label = new QLabel(text, sheet);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setFont(label_font(pixel_height));
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setStyleSheet(QStringLiteral("QLabel { color: black; background: transparent; }"));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

QLabel* make_sheet_picture(QWidget* sheet, const char* name, const QRect& geometry) {
  auto* box = new QLabel(sheet);
  box->setObjectName(name);
  box->setGeometry(geometry);
  box->setAlignment(Qt::AlignCenter);
  box->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
  return box;
}

QLabel* make_rule(QWidget* sheet, const char* name, const QRect& geometry) {
  auto* rule = new QLabel(sheet);
  rule->setObjectName(name);
  rule->setGeometry(geometry);
  rule->setStyleSheet(QStringLiteral("QLabel { background: black; }"));
  return rule;
}

}  // namespace

LabelTemplateWindow::LabelTemplateWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_printer(services.printer) {
  setObjectName(QStringLiteral("LabelTemplateWindow"));
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("V7050模版"));
  setFixedSize(kLabelTemplateWidth, kLabelTemplateHeight);
  create_controls();
}

void LabelTemplateWindow::create_controls() {
  // Every element lies on the sheet, so that a picture of the sheet holds
  // the whole label. Pictures come first: the texts are drawn over them.
  m_sheet = new QLabel(this);
  m_sheet->setObjectName(QStringLiteral("标签1"));
  m_sheet->setGeometry(0, 0, kLabelTemplateWidth, kLabelTemplateHeight);
  m_sheet->setAutoFillBackground(true);
  m_sheet->setStyleSheet(QStringLiteral("QLabel#标签1 { background: white; }"));

  m_logo = make_sheet_picture(m_sheet, "图片框3", {64, 39, 544, 73});
  m_qr = make_sheet_picture(m_sheet, "图片框2", {440, 256, 208, 208});
  make_rule(m_sheet, "标签2", {8, 121, 800, 4});
  make_rule(m_sheet, "标签3", {8, 128, 783, 4});

  make_text(m_sheet, "透明标签2", {8, 8, 176, 48}, QStringLiteral("会 员 价："), kTextHeight);
  m_member_price = make_text(m_sheet, "透明标签4", {184, 8, 240, 48}, {}, kTextHeight);
  m_name = make_text(m_sheet, "透明标签7", {32, 136, 624, 152}, {}, kTextHeight);
  // A long name wraps within its box rather than running under the QR
  // picture's right-hand side.
  m_name->setWordWrap(true);
  m_name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  make_text(m_sheet, "透明标签3", {32, 328, 176, 48}, QStringLiteral("产品售价："), kTextHeight);
  m_sale_price = make_text(m_sheet, "透明标签5", {208, 328, 224, 48}, {}, kTextHeight);
  m_phone = make_text(m_sheet, "透明标签1", {32, 410, 392, 48}, {}, kPhoneTextHeight);
}

void LabelTemplateWindow::fill_label_fixed_parts(const QImage& logo, const QImage& qr,
                                                 const std::string& phone_line) {
  show_fitted(m_logo, logo, Qt::SmoothTransformation);
  show_fitted(m_qr, qr, Qt::FastTransformation);
  m_phone->setText(QString::fromStdString(phone_line));
}

void LabelTemplateWindow::show_label_texts(const LabelTexts& texts) {
  m_member_price->setText(QString::fromStdString(texts.member_price));
  m_sale_price->setText(QString::fromStdString(texts.sale_price));
  m_name->setText(QString::fromStdString(texts.name_line));
}

QImage LabelTemplateWindow::label_picture() const {
  // Rendered from the widgets rather than grabbed from the screen: the same
  // picture whether or not the window is covered, and the same size on
  // screens that scale.
  QImage picture(kLabelTemplateWidth, kLabelTemplateHeight, QImage::Format_RGB32);
  picture.fill(Qt::white);
  m_sheet->render(&picture);
  return picture;
}

bool LabelTemplateWindow::print_label_template() {
  // A label job keeps the label printer's own paper: no paper kind is asked,
  // and no progress window comes up for every label of a run.
  if (!start_print_job(m_printer, false, false, std::nullopt, kPortrait)) return false;
  const QImage picture = label_picture();
  print_picture(m_printer, picture, kFullLabelRect.x, kFullLabelRect.y, kFullLabelRect.width,
                kFullLabelRect.height);
  start_new_page(m_printer);
  return end_print_job(m_printer);
}

}  // namespace kasvel
