#pragma once
// Workbooks: the files the shop exchanges with its spreadsheet program.
//
// Exports are written as .xlsx where every cell is a text cell with the
// number format "@", so codes keep their leading zeros and all their digits
// and dates stay as the list showed them. Imports read the first sheet of an
// .xlsx or an .xls file; which of the two a file is comes from its first
// bytes, not from its name (a workbook saved under the wrong extension still
// reads).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

// --- reading --------------------------------------------------------------------

// The cells of one sheet as texts, rows and columns counted from 0. The
// texts are held once each, side by side: a text that many cells share (a
// workbook's shared string) is held once however many cells show it.
class Sheet {
 public:
  // The text of a cell; "" for a cell the sheet does not hold.
  std::string cell(int row, int column) const;
  // Whether the cell holds the error value of a formula ("#N/A", "#DIV/0!")
  // rather than a text or number; cell() gives its text.
  bool is_error(int row, int column) const;
  // One past the last row that holds a cell.
  int row_count() const;
  void set_cell(int row, int column, std::string_view text, bool error_value = false);

 private:
  friend class SheetBuilder;
  struct Cell {
    int row;
    int column;
    std::uint32_t text;  // a text number, kErrorValue added for an error value
  };
  static constexpr std::uint32_t kErrorValue = 0x80000000u;
  std::size_t position(int row, int column) const;  // of the cell, or where it would go
  const Cell* find(int row, int column) const;
  std::string_view text(std::uint32_t number) const;
  std::uint32_t add_text(std::string_view text);

  std::string m_texts;               // every text, one after another
  std::vector<std::uint32_t> m_ends{0};  // text n ends at m_ends[n]; text 0 is ""
  std::vector<Cell> m_cells;         // by row, then column
};

// What a reading keeps, and where it gives up. Memory grows with what is
// kept, never with what the file claims: cells right of the kept columns are
// skipped as they are read, and a sheet past the limits is refused.
struct SheetLimits {
  int columns = 64;                 // columns kept, from A
  int rows = 200000;                // rows holding a kept cell, at most
  std::size_t cells = 4000000;      // kept cells, at most
  std::size_t text_bytes = 64u << 20;  // texts kept (shared strings included), at most
};

enum class SheetError {
  None,
  CannotOpen,    // missing, unreadable, or not a file
  NotAWorkbook,  // neither an .xlsx nor an .xls file
  Damaged,       // a workbook whose parts cannot be read
  TooLarge,      // past the limits of the reading
  PartTooLarge,  // a part of an .xlsx package that unpacks to more than the reading takes
  TextTooLong,   // a text longer than a cell holds, or a stretch between tags past the limit
};

struct SheetReading {
  SheetError error = SheetError::None;
  Sheet sheet;  // empty unless error is None
};

// Reads the first sheet of the workbook. A cell reads as:
// - a text cell: its text, blanks and all;
// - a number: a whole number as plain digits (a barcode 6939219123456 typed
//   as a number reads "6939219123456", not 6.939219123456E+12 nor
//   "6939219123456.0"), any other number as the shortest decimal text that
//   reads back as the same number ("12.5", "0.1");
// - a number formatted as a date or time: "2024-05-01", "2024-05-01
//   08:30:00" or "08:30:00", as the .xls reader gives them;
// - a truth value: "TRUE" or "FALSE"; an error value: its text ("#N/A"),
//   marked as one (Sheet::is_error);
// - a formula: its last computed value as above.
SheetReading read_first_sheet(const std::filesystem::path& file, const SheetLimits& limits = {});

// Why nothing was read, in the words a shop is shown ("" for None): a sheet
// past `limits` names them, so the shop knows to split the file.
std::string sheet_error_text(SheetError error, const SheetLimits& limits = {});

// The text a number stored in a workbook reads as (see read_first_sheet).
std::string workbook_number_text(double value);

// --- writing --------------------------------------------------------------------

// A new workbook of one sheet whose cells are all text cells with the
// number format "@". Nothing appears under the file name until close()
// succeeds: the cells are written to a hidden file beside it and moved into
// place at the end, so a failed export never leaves half a workbook, nor
// destroys an earlier file of that name. The hidden file carries this
// machine's name and the writer's process id; a writer removes those of
// writers that died in the same folder (an export killed while saving).
class TextWorkbookWriter {
 public:
  explicit TextWorkbookWriter(std::filesystem::path file);
  ~TextWorkbookWriter();
  TextWorkbookWriter(const TextWorkbookWriter&) = delete;
  TextWorkbookWriter& operator=(const TextWorkbookWriter&) = delete;

  // Writes one cell, row and column counted from 0. An empty text leaves a
  // blank cell that still carries the text format. Any text reads back as
  // it was written, also one that holds the format's own escapes ("_x0041_"
  // stays "_x0041_", not "A"). False when the cell cannot be held (outside
  // the sheet, a text over 32767 characters); the workbook is then not
  // saved.
  bool write_text(int row, int column, std::string_view text);

  // Saves the workbook under the file name. False, with nothing written
  // under that name, when a cell failed or the file cannot be written (a
  // folder that does not exist or is not writable, a full disk).
  bool close();

  // Why close() failed, in the library's words (for logs and messages).
  const std::string& error() const { return m_error; }

 private:
  struct Book;
  std::filesystem::path m_file;
  std::filesystem::path m_part;
  std::unique_ptr<Book> m_book;
  std::string m_error;
  bool m_cell_failed = false;
};

}  // namespace kasvel
