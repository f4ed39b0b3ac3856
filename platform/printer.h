#pragma once
// Printers: the ticket, label and A4 printers of the shop, reached through
// CUPS, and PDF files in place of a printer.
//
// Everything here measures in tenths of a millimetre from the top-left corner
// of the printable area, y growing downward. A document is drawn piece by
// piece (texts at positions, pictures, page breaks); laying out lines and
// breaking pages is the print-job layer's work (core/print_jobs.h), so that
// every printer, real or recorded, sees the same positions.

#include <QImage>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

class WindowOpener;

inline constexpr int kPaperA4 = 2;
inline constexpr int kPortrait = 0;
inline constexpr int kLandscape = 1;

// A printer name of this form prints into PDF files: "pdf:" followed by a
// folder (relative to the run directory unless absolute). Each document
// becomes a new file there, for a shop without a ticket printer and for
// tests.
inline constexpr std::string_view kPdfPrinterPrefix = "pdf:";

struct PrintFont {
  std::string family;      // empty: the program's default GUI font
  double point_size = 0;   // 0 or less: the default font's size
  bool bold = false;
  bool operator==(const PrintFont&) const = default;
};

struct PrintRequest {
  std::string printer;                 // empty when no printer is known
  bool show_dialog = false;            // the user chooses the printer and may cancel
  bool show_progress = true;
  std::optional<int> paper_kind;       // kPaperA4; nothing keeps the printer's own
  std::optional<int> orientation;      // kPortrait or kLandscape
  std::string document_name = "未命名打印作业";
};

// One document on its way to a printer. Texts are UTF-8.
class PrintDocument {
 public:
  // A document that was not finished is finished, so that it still prints.
  virtual ~PrintDocument() = default;

  virtual std::string printer_name() const = 0;
  // The printable area of a page.
  virtual double printable_width() const = 0;
  virtual double printable_height() const = 0;
  // The size of one device pixel (dot) of the printer.
  virtual double device_pixel() const = 0;

  virtual void set_font(const PrintFont& font) = 0;
  // The height of one line of text in the current font.
  virtual double line_height() = 0;

  // Draws one line of text, black on no background, its top-left corner at
  // (x, y).
  virtual void draw_text(double x, double y, const std::string& text) = 0;
  // Draws the picture stretched into the rectangle.
  virtual void draw_picture(const QImage& picture, double x, double y, double width,
                            double height) = 0;
  // Ends the current page and begins the next.
  virtual void new_page() = 0;
  // Ends the last page and hands the document to the printer; false when the
  // printer or the file refused it.
  virtual bool finish() = 0;
};

class Printer {
 public:
  virtual ~Printer() = default;

  // The printers the system knows, in its order.
  virtual std::vector<std::string> printer_names() = 0;
  virtual bool has_printer(const std::string& name) = 0;
  // The system's default printer, "" when there is none.
  virtual std::string system_default_printer() = 0;
  // Starts a document as asked: with the dialog, on the printer the user
  // picks; without it, on `request.printer`. Nothing when no document could
  // be started (unknown printer, cancelled dialog, refused output).
  virtual std::unique_ptr<PrintDocument> start_document(const PrintRequest& request) = 0;

  // The printer this program prints on when no dialog is asked: the one last
  // chosen with choose_default_printer while the system still knows it,
  // otherwise the system's default. Choosing one never changes the system's
  // default printer, which other programs of the computer rely on.
  std::string default_printer();
  // A name the system does not know leaves the choice as it was; an empty
  // name changes nothing unless no default exists at all, when the first
  // known printer becomes it. True when a default printer is set afterwards
  // (for an empty name) or the name was taken.
  bool choose_default_printer(const std::string& name);

 private:
  std::string m_chosen;
};

// Printing through CUPS with QPrinter, and PDF files for "pdf:" names.
class CupsPrinter : public Printer {
 public:
  // The print dialog runs through `opener`; "pdf:" folders that are not
  // absolute lie in `run_dir`.
  CupsPrinter(WindowOpener& opener, std::filesystem::path run_dir)
      : m_opener(opener), m_run_dir(std::move(run_dir)) {}

  std::vector<std::string> printer_names() override;
  bool has_printer(const std::string& name) override;
  std::string system_default_printer() override;
  std::unique_ptr<PrintDocument> start_document(const PrintRequest& request) override;

 private:
  WindowOpener& m_opener;
  std::filesystem::path m_run_dir;
};

}  // namespace kasvel
