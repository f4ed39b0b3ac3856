#include "printer.h"

#include "run_directory.h"
#include "window_opener.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kasvel {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The program's default printer

std::string Printer::default_printer() {
  if (!m_chosen.empty() && has_printer(m_chosen)) return m_chosen;
  return system_default_printer();
}

bool Printer::choose_default_printer(const std::string& name) {
  if (name.empty()) {
    if (default_printer().empty()) {
      const std::vector<std::string> names = printer_names();
      if (!names.empty()) m_chosen = names.front();
    }
    return !default_printer().empty();
  }
  if (!has_printer(name)) return false;
  m_chosen = name;
  return true;
}

namespace {

bool is_pdf_name(const std::string& name) {
  return name.size() > kPdfPrinterPrefix.size() && name.starts_with(kPdfPrinterPrefix);
}

fs::path pdf_folder(const std::string& name, const fs::path& run_dir) {
  fs::path folder = fs::path(name.substr(kPdfPrinterPrefix.size()));
  return folder.is_absolute() ? folder : run_dir / folder;
}

// A new file name in the folder: the time, then a counter, so that the files
// sort in the order they were printed.
fs::path new_pdf_file(const fs::path& folder) {
  static std::atomic<int> counter{0};
  const std::string stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")).toStdString();
  for (;;) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", ++counter % 10000);
    fs::path file = folder / (stamp + "-" + number + ".pdf");
    std::error_code ec;
    if (!fs::exists(file, ec)) return file;
  }
}

// Pictures that hold only black and white (QR symbols, barcodes) are handed
// over as one-bit pictures: the PDF engine keeps those exact, while it would
// store any other picture as JPEG and blur the edges a scanner needs.
QImage crisp(const QImage& picture) {
  const QList<QRgb> black_white = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  if (picture.format() == QImage::Format_Mono && picture.colorTable() == black_white)
    return picture;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb p = picture.pixel(x, y);
      if (qAlpha(p) != 255 || ((p & 0xFFFFFF) != 0 && (p & 0xFFFFFF) != 0xFFFFFF))
        return picture;
    }
  return picture.convertToFormat(QImage::Format_Mono, black_white, Qt::ThresholdDither);
}

constexpr const char* kChineseFamily = "Noto Sans CJK SC";

class QtPrintDocument : public PrintDocument {
 public:
  QtPrintDocument(std::unique_ptr<QPrinter> printer, std::string name)
      : m_printer(std::move(printer)), m_name(std::move(name)) {}

  ~QtPrintDocument() override { finish(); }

  // False when the printer or the file cannot be drawn on.
  bool begin() {
    if (!m_painter.begin(m_printer.get())) return false;
    // Positions are converted to device pixels here rather than through a
    // window transform: a transform would scale the font a second time.
    m_pixels_per_tenth = m_printer->resolution() / 254.0;
    m_painter.setPen(Qt::black);
    m_painter.setBackgroundMode(Qt::TransparentMode);
    set_font({});
    return true;
  }

  std::string printer_name() const override { return m_name; }
  double printable_width() const override {
    return m_printer->pageRect(QPrinter::Millimeter).width() * 10;
  }
  double printable_height() const override {
    return m_printer->pageRect(QPrinter::Millimeter).height() * 10;
  }
  double device_pixel() const override { return 1 / m_pixels_per_tenth; }

  void set_font(const PrintFont& font) override {
    QFont f = QApplication::font();
    if (!font.family.empty()) f.setFamily(QString::fromStdString(font.family));
    // The Chinese glyphs of a bold line that the chosen family lacks come
    // from a Chinese family with a bold face (scripts/packages.txt installs
    // it): the system's first Chinese font may have none, and the line then
    // printed its Chinese regular and only its digits bold.
    if (font.bold) f.setFamilies({f.family(), QString::fromUtf8(kChineseFamily)});
    if (font.point_size > 0) f.setPointSizeF(font.point_size);
    f.setBold(font.bold);
    m_font = QFont(f, m_printer.get());
    m_painter.setFont(m_font);
  }

  double line_height() override {
    return QFontMetricsF(m_font, m_printer.get()).height() / m_pixels_per_tenth;
  }

  void draw_text(double x, double y, const std::string& text) override {
    if (m_finished) return;
    const QFontMetricsF metrics(m_font, m_printer.get());
    m_painter.drawText(QPointF(x * m_pixels_per_tenth, y * m_pixels_per_tenth + metrics.ascent()),
                       QString::fromStdString(text));
  }

  void draw_picture(const QImage& picture, double x, double y, double width,
                    double height) override {
    if (m_finished || picture.isNull()) return;
    const double k = m_pixels_per_tenth;
    m_painter.drawImage(QRectF(x * k, y * k, width * k, height * k), crisp(picture));
  }

  void new_page() override {
    if (!m_finished) m_printer->newPage();
  }

  bool finish() override {
    if (m_finished) return m_ok;
    m_finished = true;
    m_ok = m_painter.end();
    return m_ok;
  }

 private:
  std::unique_ptr<QPrinter> m_printer;
  QPainter m_painter;
  QFont m_font;
  std::string m_name;
  double m_pixels_per_tenth = 1;
  bool m_finished = false;
  bool m_ok = false;
};

void apply_page_request(QPrinter& printer, const PrintRequest& request, bool a4_supported) {
  if (request.paper_kind == kPaperA4 && a4_supported)
    printer.setPageSize(QPageSize(QPageSize::A4));
  if (request.orientation)
    printer.setPageOrientation(*request.orientation == kLandscape ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
}

bool supports_a4(const QPrinterInfo& info) {
  const QList<QPageSize> sizes = info.supportedPageSizes();
  return std::any_of(sizes.begin(), sizes.end(),
                     [](const QPageSize& s) { return s.id() == QPageSize::A4; });
}

std::unique_ptr<PrintDocument> begin_document(std::unique_ptr<QPrinter> printer,
                                              std::string name) {
  auto document = std::make_unique<QtPrintDocument>(std::move(printer), std::move(name));
  if (!document->begin()) return nullptr;
  return document;
}

}  // namespace

// ---------------------------------------------------------------------------
// CUPS and PDF

std::vector<std::string> CupsPrinter::printer_names() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    names.push_back(name.toStdString());
  return names;
}

bool CupsPrinter::has_printer(const std::string& name) {
  if (is_pdf_name(name)) return true;
  // A QPrinter made for an unknown name still claims to be valid, so the
  // system's list is asked instead.
  return !name.empty() && !QPrinterInfo::printerInfo(QString::fromStdString(name)).isNull();
}

std::string CupsPrinter::system_default_printer() {
  return QPrinterInfo::defaultPrinterName().toStdString();
}

std::unique_ptr<PrintDocument> CupsPrinter::start_document(const PrintRequest& request) {
  const QString doc_name = QString::fromStdString(request.document_name);

  if (request.show_dialog) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(doc_name);
    if (!request.printer.empty() && !is_pdf_name(request.printer))
      printer->setPrinterName(QString::fromStdString(request.printer));
    apply_page_request(*printer, request, true);
    QPrintDialog dialog(printer.get());
    if (m_opener.open_modal(dialog) != QDialog::Accepted) return nullptr;
    std::string chosen = printer->outputFormat() == QPrinter::PdfFormat
                             ? std::string(kPdfPrinterPrefix) + printer->outputFileName().toStdString()
                             : printer->printerName().toStdString();
    return begin_document(std::move(printer), std::move(chosen));
  }

  if (is_pdf_name(request.printer)) {
    const fs::path folder = pdf_folder(request.printer, m_run_dir);
    std::error_code ec;
    fs::create_directories(folder, ec);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(new_pdf_file(folder).string()));
    printer->setDocName(doc_name);
    printer->setCreator(doc_name);
    apply_page_request(*printer, request, true);
    // The whole page is printable on paper that no printer feeds.
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer->setFullPage(false);
    return begin_document(std::move(printer), request.printer);
  }

  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(request.printer));
  if (request.printer.empty() || info.isNull()) return nullptr;
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  printer->setDocName(doc_name);
  // A roll printer that knows no A4 keeps its own paper rather than having
  // the ticket scaled or cut to a sheet it cannot feed.
  apply_page_request(*printer, request, supports_a4(info));
  printer->setFullPage(false);
  return begin_document(std::move(printer), request.printer);
}

}  // namespace kasvel
