#pragma once
// The print-job operations every print of the program stands on: receipts and
// tickets, labels, barcode pages, delivery notes and waybills.
//
// A window that prints owns a PrintUnit and runs one job on it at a time:
// start it, print lines, pictures and texts, break pages, end it. Positions
// and sizes are tenths of a millimetre from the top-left corner of the
// printable area (plus the unit's margins), y growing downward. Text is black
// in the program's default GUI font unless the unit was given another.
//
// Nothing here reports to the user: a job that could not be started makes
// every later operation on its unit do nothing until the next start.

#include "printer.h"

#include <QByteArray>
#include <QImage>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kasvel {

class PrintUnit {
 public:
  // A unit that prints through `printer`.
  explicit PrintUnit(Printer& printer) : m_printer(printer) {}
  // A job still open is ended, so that what was drawn still prints.
  ~PrintUnit();
  PrintUnit(const PrintUnit&) = delete;
  PrintUnit& operator=(const PrintUnit&) = delete;

  bool has_job() const { return m_document != nullptr; }
  Printer& printer() const { return m_printer; }
  // The text position: where the next line of print_lines goes.
  double text_x() const { return m_x; }
  double text_y() const { return m_y; }
  // Pages begun in the open job (1 once it starts).
  int page_count() const { return m_pages; }

  // Offsets added to every position; they stay for later jobs.
  int left_margin = 0;
  int top_margin = 0;

 private:
  friend bool start_print_job(PrintUnit&, bool, bool, std::optional<int>, std::optional<int>);
  friend void print_lines(PrintUnit&, std::initializer_list<std::string_view>);
  friend void print_text_at(PrintUnit&, int, int, std::string_view);
  friend void print_picture(PrintUnit&, const QImage&, int, int, int, int);
  friend void start_new_page(PrintUnit&);
  friend bool end_print_job(PrintUnit&);
  friend void set_print_font(PrintUnit&, const PrintFont&);

  // Opens the next page when the last one was ended by start_new_page.
  void open_page();
  void break_page();
  void draw_piece(double x, double y, const std::string& piece);

  Printer& m_printer;
  std::unique_ptr<PrintDocument> m_document;
  PrintFont m_font;
  double m_x = 0;
  double m_y = 0;
  bool m_page_open = false;
  int m_pages = 0;
};

// Starts a document on the unit, ending a job it still had open. Without the
// dialog it goes to the program's default printer (the printer's
// choose_default_printer, else
// the system's default); with the dialog, and also when there is no default
// printer at all, the user picks the printer, and cancelling starts nothing.
// A paper kind (kPaperA4) and orientation (kPortrait, kLandscape) apply to
// this job only; left out, the printer's own settings stay. The first page is
// open and the text position is (0, 0). False when no document was started.
bool start_print_job(PrintUnit& unit, bool show_dialog, bool show_progress = true,
                     std::optional<int> paper_kind = std::nullopt,
                     std::optional<int> orientation = std::nullopt);

// The start of every ticket (receipts, order numbers, the drawer kick, slips,
// reprints): no dialog, progress shown, A4, portrait.
inline bool start_ticket_job(PrintUnit& unit) {
  return start_print_job(unit, false, true, kPaperA4, kPortrait);
}

// For each text: cut it at every CR LF, lone CR or lone LF and print each
// piece at the left edge and the text position, which then moves down by the
// piece's height and two device pixels. An empty piece draws nothing and
// moves down by one line. A piece that would cross the bottom of the page
// (unless it stands at the top) goes to the top of a new page.
void print_lines(PrintUnit& unit, std::initializer_list<std::string_view> texts);
inline void print_lines(PrintUnit& unit, std::string_view text) { print_lines(unit, {text}); }

// Prints a text with its top-left corner at (x, y), each further line of it
// one line lower; the text position does not move.
void print_text_at(PrintUnit& unit, int x, int y, std::string_view text);

// Draws the picture stretched into the rectangle; the text position does not
// move. Bytes of any picture format Qt reads (BMP, JPEG, PNG ...); bytes that
// are no picture draw nothing.
void print_picture(PrintUnit& unit, const QByteArray& picture, int x, int y, int width,
                   int height);
void print_picture(PrintUnit& unit, const QImage& picture, int x, int y, int width, int height);

// Ends the open page; the text position returns to (0, 0) and the next
// drawing opens the next page (so a job ending here has no blank last page).
void start_new_page(PrintUnit& unit);

// Ends the open page and the document, which goes to the printer; the text
// position returns to (0, 0). True when a document was open and the printer
// (or the file) took it; callers that tell the user a print is done check it.
bool end_print_job(PrintUnit& unit);

// The font of the unit's texts from now on, also for later jobs.
void set_print_font(PrintUnit& unit, const PrintFont& font);

}  // namespace kasvel
