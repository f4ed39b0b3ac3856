/*
 * Runs print jobs on a PrintUnit. start_print_job gets a document from the unit's printer and
 * counts its first page as open. The print calls draw through that document at the unit's margins,
 * and end_print_job finishes the document and drops it. Text calls first cut their text into line
 * pieces. The page-open flag lets start_new_page end a page lazily: open_page asks the document
 * for a new page only when something is next drawn. Every drawing call does nothing while the unit
 * has no document.
 */
#include "print_jobs.h"

#include <vector>

namespace kasvel {

namespace {

// The pieces of a text cut at CR LF, lone CR and lone LF. A break at the end
// leaves an empty last piece; an empty text is one empty piece.
std::vector<std::string> cut_at_breaks(std::string_view text) {
  // Starting with one empty piece makes an empty text one piece, and each break appends the piece
  // that follows it. Example: "a\r\nb\n" gives "a", "b" and a final "".
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR followed by LF counts as one break; skipping the LF keeps it from adding a second,
      // empty piece.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

}  // namespace

PrintUnit::~PrintUnit() { end_print_job(*this); }


// A page is asked for only when none is open, so many draws on one page add no pages. The first
// page of a job is counted by start_print_job, which sets the flag without calling new_page.
void PrintUnit::open_page() {
  if (m_page_open) return;
  m_document->new_page();
  m_page_open = true;
  ++m_pages;
}

void PrintUnit::break_page() {
  // Clearing the flag first makes open_page begin a page even though one is open; the text
  // position then goes back to the top.
  m_page_open = false;
  open_page();
  m_x = 0;
  m_y = 0;
}

void PrintUnit::draw_piece(double x, double y, const std::string& piece) {
  m_document->draw_text(left_margin + x, top_margin + y, piece);
}

bool start_print_job(PrintUnit& unit, bool show_dialog, bool show_progress,
                     std::optional<int> paper_kind, std::optional<int> orientation) {
  // Ending first means a document still open from an earlier job is finished and handed over, not
  // lost.
  end_print_job(unit);
  PrintRequest request;
  request.printer = unit.m_printer.default_printer();
  // Without any default printer the user is asked where to print.
  request.show_dialog = show_dialog || request.printer.empty();
  request.show_progress = show_progress;
  request.paper_kind = paper_kind;
  request.orientation = orientation;
  unit.m_document = unit.m_printer.start_document(request);
  if (!unit.m_document) return false;
  // The font belongs to the unit and outlives jobs, so each new document is given it here.
  unit.m_document->set_font(unit.m_font);
  unit.m_page_open = true;
  unit.m_pages = 1;
  unit.m_x = 0;
  unit.m_y = 0;
  return true;
}

void print_lines(PrintUnit& unit, std::initializer_list<std::string_view> texts) {
  if (!unit.has_job()) return;
  PrintDocument& document = *unit.m_document;
  for (std::string_view text : texts) {
    for (const std::string& piece : cut_at_breaks(text)) {
      const double height = document.line_height();
      // An empty piece only moves down; it never opens or breaks a page, even past the bottom.
      if (piece.empty()) {
        unit.m_y += height;
        continue;
      }
      // The m_y > 0 test keeps a piece taller than a page printing at the top instead of breaking
      // page after page. Example: top margin 0, m_y 2700, line height 50, printable height 2720;
      // 2750 > 2720, so the piece goes to a new page.
      if (unit.m_y > 0 && unit.top_margin + unit.m_y + height > document.printable_height())
        unit.break_page();
      else
        unit.open_page();
      unit.m_x = 0;
      unit.draw_piece(0, unit.m_y, piece);
      unit.m_y += height + 2 * document.device_pixel();
    }
  }
}

void print_text_at(PrintUnit& unit, int x, int y, std::string_view text) {
  if (!unit.has_job()) return;
  PrintDocument& document = *unit.m_document;
  // A local y leaves the unit's text position where it was.
  double line_y = y;
  for (const std::string& piece : cut_at_breaks(text)) {
    const double height = document.line_height();
    if (!piece.empty()) {
      unit.open_page();
      unit.draw_piece(x, line_y, piece);
      line_y += 2 * document.device_pixel();
    }
    line_y += height;
  }
}

void print_picture(PrintUnit& unit, const QByteArray& picture, int x, int y, int width,
                   int height) {
  if (!unit.has_job()) return;
  // Bytes Qt cannot read give a null image, which the QImage overload ignores.
  print_picture(unit, QImage::fromData(picture), x, y, width, height);
}

void print_picture(PrintUnit& unit, const QImage& picture, int x, int y, int width, int height) {
  if (!unit.has_job() || picture.isNull()) return;
  unit.open_page();
  unit.m_document->draw_picture(picture, unit.left_margin + x, unit.top_margin + y, width,
                                height);
}

void start_new_page(PrintUnit& unit) {
  if (!unit.has_job()) return;
  // Only the flag is cleared; the document gets its page at the next open_page, so a job ending
  // here has no blank page.
  unit.m_page_open = false;
  unit.m_x = 0;
  unit.m_y = 0;
}

bool end_print_job(PrintUnit& unit) {
  bool taken = false;
  if (unit.m_document) {
    // The result of finish is what this returns; the document is released either way.
    taken = unit.m_document->finish();
    unit.m_document.reset();
  }
  // State is reset even when there was no document, so a unit whose start failed reads as empty.
  unit.m_page_open = false;
  unit.m_pages = 0;
  unit.m_x = 0;
  unit.m_y = 0;
  return taken;
}

void set_print_font(PrintUnit& unit, const PrintFont& font) {
  // Kept on the unit too, so start_print_job applies it to later documents.
  unit.m_font = font;
  if (unit.m_document) unit.m_document->set_font(font);
}

}  // namespace kasvel
