#include "workbook.h"

#include <QDate>
#include <QString>
#include <QXmlStreamReader>

#include <freexl.h>
#include <unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

namespace kasvel {
namespace {

namespace fs = std::filesystem;

// Excel's own limits: a cell holds at most 32767 characters, a sheet
// 1048576 rows and 16384 columns.
constexpr std::size_t kMaxCellCharacters = 32767;
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// A part of an .xlsx package larger than this is refused rather than
// unpacked into memory: no real goods sheet comes near it, a crafted
// archive could claim gigabytes.
constexpr unsigned long long kMaxPartBytes = 256ull * 1024 * 1024;

// --- numbers and dates -----------------------------------------------------------

// Serial day numbers count from 1899-12-30 in the usual date system; the
// 1904 system (old Mac workbooks) counts from 1904-01-01. The usual system
// also counts a 29 February 1900 that never was: serials below 61 are one
// day later than the plain count says.
std::string date_text(double serial, bool date1904) {
  if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return workbook_number_text(serial);
  long long seconds = std::llround(serial * 86400.0);
  long long days = seconds / 86400;
  seconds %= 86400;
  QDate date;
  if (date1904) {
    date = QDate(1904, 1, 1).addDays(days);
  } else {
    date = QDate(1899, 12, 30).addDays(days < 61 ? days + 1 : days);
  }
  const QString time = QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600,
                                         seconds / 60 % 60, seconds % 60);
  if (days == 0 && !date1904) return time.toStdString();
  const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
  if (seconds == 0) return day.toStdString();
  return (day + ' ' + time).toStdString();
}

// Number formats that show a date or a time. The built-in ones by number
// (27-36 and 50-58 are the dates of Chinese and Japanese versions), the
// others by their format code: a y, m, d, h or s outside quotes, brackets
// and escapes ("[Red]0.00", "0.00\"元\"" are no dates).
bool is_date_format(int id, const std::string& code) {
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
      (id >= 50 && id <= 58))
    return true;
  if (code.empty()) return false;
  bool quoted = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (quoted) {
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is shown as it is
    } else if (c == '[') {
      const std::size_t end = code.find(']', i);
      if (end == std::string::npos) return false;
      // Elapsed times ([h]:mm) are times; colours and conditions are not.
      const std::string inside = code.substr(i + 1, end - i - 1);
      if (!inside.empty() && std::string("hHmMsS").find(inside[0]) != std::string::npos &&
          inside.find_first_not_of(inside[0]) == std::string::npos)
        return true;
      i = end;
    } else if (std::string("yYmMdDhHsS").find(c) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::optional<double> parse_number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Texts in a package escape characters that XML cannot carry as _xHHHH_
// (a tab written as _x0009_, a literal "_x0009_" as _x005F_x0009_).
std::string unescape_ooxml(const QString& text) {
  if (!text.contains(QStringLiteral("_x"))) return text.toStdString();
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      bool ok = false;
      const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        out += QChar(static_cast<char16_t>(code));
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out.toStdString();
}

// "AB12" -> column 27 (0-based), row 11 (0-based); false for a reference
// that is not a cell.
bool parse_cell_reference(QStringView ref, int& row, int& column) {
  qsizetype i = 0;
  int col = 0;
  while (i < ref.size() && ref[i].isLetter()) {
    const char16_t c = ref[i].toUpper().unicode();
    if (c < 'A' || c > 'Z') return false;
    col = col * 26 + (c - 'A' + 1);
    if (col > kMaxColumns) return false;
    ++i;
  }
  if (col == 0 || i == ref.size()) return false;
  bool ok = false;
  const int r = ref.mid(i).toInt(&ok);
  if (!ok || r < 1 || r > kMaxRows) return false;
  row = r - 1;
  column = col - 1;
  return true;
}

// --- the .xlsx package -------------------------------------------------------------

class Package {
 public:
  explicit Package(const fs::path& file) : m_zip(unzOpen64(file.c_str())) {}
  ~Package() {
    if (m_zip) unzClose(m_zip);
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool ok() const { return m_zip != nullptr; }

  // The bytes of one part; nothing when the package has no such part or it
  // cannot be unpacked.
  std::optional<QByteArray> part(const std::string& name) {
    // Part names compare without letter case (the package format says so).
    if (unzLocateFile(m_zip, name.c_str(), 2) != UNZ_OK) return std::nullopt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      return std::nullopt;
    if (info.uncompressed_size > kMaxPartBytes) return std::nullopt;
    if (unzOpenCurrentFile(m_zip) != UNZ_OK) return std::nullopt;
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.uncompressed_size));
    char buffer[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, n);
      if (static_cast<unsigned long long>(bytes.size()) > kMaxPartBytes) {
        n = -1;
        break;
      }
    }
    // Closing checks the part's checksum once it was read to the end.
    const int closed = unzCloseCurrentFile(m_zip);
    if (n < 0 || closed != UNZ_OK) return std::nullopt;
    return bytes;
  }

 private:
  unzFile m_zip;
};

// The folder part of a part name ("xl/workbook.xml" -> "xl/").
std::string folder_of(const std::string& part) {
  const auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target resolved against the folder of the part that
// names it ("worksheets/sheet1.xml", "/xl/worksheets/sheet1.xml",
// "../xl/styles.xml").
std::string resolve_target(const std::string& folder, const std::string& target) {
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const std::string piece =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (piece == "..") {
      if (!pieces.empty()) pieces.pop_back();
    } else if (!piece.empty() && piece != ".") {
      pieces.push_back(piece);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (const std::string& p : pieces) out += (out.empty() ? "" : "/") + p;
  return out;
}

struct Relationship {
  std::string type;  // the last piece of the type address ("worksheet", "styles")
  std::string target;
};

std::map<std::string, Relationship> read_relationships(const QByteArray& xml,
                                                       const std::string& folder) {
  std::map<std::string, Relationship> out;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement() || reader.name() != QLatin1String("Relationship")) continue;
    const auto attrs = reader.attributes();
    if (attrs.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
    const QString type = attrs.value(QLatin1String("Type")).toString();
    out[attrs.value(QLatin1String("Id")).toString().toStdString()] = {
        type.section('/', -1).toStdString(),
        resolve_target(folder, attrs.value(QLatin1String("Target")).toString().toStdString())};
  }
  return out;
}

std::string rels_of(const std::string& part) {
  const std::string folder = folder_of(part);
  return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

// The text of a shared or inline string: its runs joined; the phonetic
// guides some editors add over Chinese and Japanese text (rPh) are left
// out. The reader stands on the opening element and ends on its end.
QString string_item_text(QXmlStreamReader& reader) {
  QString text;
  int phonetic_depth = 0;
  int depth = 1;
  while (depth > 0 && !reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("t") && phonetic_depth == 0) {
      // Reads up to and including the end of the text element.
      text += reader.readElementText();
    } else if (reader.isStartElement()) {
      ++depth;
      if (reader.name() == QLatin1String("rPh")) ++phonetic_depth;
    } else if (reader.isEndElement()) {
      --depth;
      if (reader.name() == QLatin1String("rPh")) --phonetic_depth;
    }
  }
  return text;
}

bool read_shared_strings(const QByteArray& xml, std::vector<std::string>& out) {
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("si"))
      out.push_back(unescape_ooxml(string_item_text(reader)));
  }
  return !reader.hasError();
}

// For each cell style (cellXfs, by index), whether it shows a date or time.
bool read_date_styles(const QByteArray& xml, std::vector<bool>& out) {
  QXmlStreamReader reader(xml);
  std::map<int, std::string> codes;
  bool in_cell_xfs = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const auto name = reader.name();
      if (name == QLatin1String("numFmt")) {
        const auto attrs = reader.attributes();
        codes[attrs.value(QLatin1String("numFmtId")).toInt()] =
            attrs.value(QLatin1String("formatCode")).toString().toStdString();
      } else if (name == QLatin1String("cellXfs")) {
        in_cell_xfs = true;
      } else if (name == QLatin1String("xf") && in_cell_xfs) {
        const int id = reader.attributes().value(QLatin1String("numFmtId")).toInt();
        const auto code = codes.find(id);
        out.push_back(is_date_format(id, code == codes.end() ? std::string() : code->second));
      }
    } else if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs")) {
      in_cell_xfs = false;
    }
  }
  return !reader.hasError();
}

struct SheetParts {
  std::string sheet;
  std::string shared_strings;
  std::string styles;
  bool date1904 = false;
};

// Finds the first sheet of the workbook (the first in the workbook's own
// order, which is the order of the tabs) and the parts it needs.
std::optional<SheetParts> locate_parts(Package& package) {
  std::string workbook = "xl/workbook.xml";
  if (auto root = package.part("_rels/.rels")) {
    for (const auto& [id, rel] : read_relationships(*root, ""))
      if (rel.type == "officeDocument") workbook = rel.target;
  }
  auto workbook_xml = package.part(workbook);
  auto workbook_rels = package.part(rels_of(workbook));
  if (!workbook_xml || !workbook_rels) return std::nullopt;
  const auto rels = read_relationships(*workbook_rels, folder_of(workbook));

  SheetParts parts;
  QXmlStreamReader reader(*workbook_xml);
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == QLatin1String("workbookPr")) {
      const auto v = reader.attributes().value(QLatin1String("date1904"));
      parts.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
    } else if (reader.name() == QLatin1String("sheet") && parts.sheet.empty()) {
      for (const QXmlStreamAttribute& a : reader.attributes()) {
        if (a.name() != QLatin1String("id") || !a.namespaceUri().contains(QLatin1String("relationships")))
          continue;
        auto rel = rels.find(a.value().toString().toStdString());
        if (rel != rels.end()) parts.sheet = rel->second.target;
      }
    }
  }
  if (reader.hasError() || parts.sheet.empty()) return std::nullopt;
  for (const auto& [id, rel] : rels) {
    if (rel.type == "sharedStrings") parts.shared_strings = rel.target;
    else if (rel.type == "styles") parts.styles = rel.target;
  }
  return parts;
}

struct CellContext {
  const std::vector<std::string>& shared;
  const std::vector<bool>& date_styles;
  bool date1904;
};

// The text of one cell element <c>; the reader ends on its end element.
std::string cell_text(QXmlStreamReader& reader, const CellContext& ctx, bool& ok) {
  const auto attrs = reader.attributes();
  const QString type = attrs.value(QLatin1String("t")).toString();
  bool has_style = false;
  const int style = attrs.value(QLatin1String("s")).toInt(&has_style);
  QString value;
  QString inline_text;
  bool has_inline = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isEndElement() && reader.name() == QLatin1String("c")) break;
    if (!reader.isStartElement()) continue;
    if (reader.name() == QLatin1String("v")) {
      value = reader.readElementText();
    } else if (reader.name() == QLatin1String("is")) {
      inline_text = string_item_text(reader);
      has_inline = true;
    } else {
      reader.skipCurrentElement();  // formulas and extensions
    }
  }
  if (type == QLatin1String("inlineStr")) return unescape_ooxml(has_inline ? inline_text : value);
  if (type == QLatin1String("s")) {
    bool number_ok = false;
    const long index = value.trimmed().toLong(&number_ok);
    if (!number_ok || index < 0 || static_cast<std::size_t>(index) >= ctx.shared.size()) {
      ok = false;
      return {};
    }
    return ctx.shared[static_cast<std::size_t>(index)];
  }
  if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d"))
    return unescape_ooxml(value);
  if (type == QLatin1String("b")) {
    if (value.isEmpty()) return {};
    return value.trimmed() == QLatin1String("0") ? "FALSE" : "TRUE";
  }
  // A number (type "n" or none).
  if (value.isEmpty()) return {};
  const auto number = parse_number(value.toStdString());
  if (!number) return value.toStdString();
  if (has_style && style >= 0 && static_cast<std::size_t>(style) < ctx.date_styles.size() &&
      ctx.date_styles[static_cast<std::size_t>(style)])
    return date_text(*number, ctx.date1904);
  return workbook_number_text(*number);
}

SheetReading read_xlsx(const fs::path& file) {
  SheetReading out;
  Package package(file);
  if (!package.ok()) {
    out.error = SheetError::Damaged;
    return out;
  }
  const auto parts = locate_parts(package);
  if (!parts) {
    out.error = SheetError::Damaged;
    return out;
  }
  std::vector<std::string> shared;
  std::vector<bool> date_styles;
  if (!parts->shared_strings.empty()) {
    auto xml = package.part(parts->shared_strings);
    if (!xml || !read_shared_strings(*xml, shared)) {
      out.error = SheetError::Damaged;
      return out;
    }
  }
  if (!parts->styles.empty()) {
    // Without styles every number reads as a number, which is still its value.
    if (auto xml = package.part(parts->styles)) read_date_styles(*xml, date_styles);
  }
  auto sheet_xml = package.part(parts->sheet);
  if (!sheet_xml) {
    out.error = SheetError::Damaged;
    return out;
  }
  const CellContext ctx{shared, date_styles, parts->date1904};
  QXmlStreamReader reader(*sheet_xml);
  int row = -1;
  int column = -1;
  bool ok = true;
  while (ok && !reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == QLatin1String("row")) {
      // Rows and cells may leave out their reference; they then follow the
      // previous one.
      bool has_number = false;
      const int r = reader.attributes().value(QLatin1String("r")).toInt(&has_number);
      row = has_number ? r - 1 : row + 1;
      column = -1;
      if (row < 0 || row >= kMaxRows) ok = false;
    } else if (reader.name() == QLatin1String("c")) {
      const auto ref = reader.attributes().value(QLatin1String("r"));
      int r = row;
      int c = column + 1;
      if (!ref.isEmpty() && !parse_cell_reference(ref, r, c)) ok = false;
      if (r < 0 || c >= kMaxColumns) ok = false;
      if (!ok) break;
      row = r;
      column = c;
      std::string text = cell_text(reader, ctx, ok);
      if (!text.empty()) out.sheet.set_cell(row, column, std::move(text));
    }
  }
  if (!ok || reader.hasError()) {
    out.error = SheetError::Damaged;
    out.sheet = Sheet();
  }
  return out;
}

// --- the .xls file ------------------------------------------------------------------

SheetReading read_xls(const fs::path& file) {
  SheetReading out;
  const void* handle = nullptr;
  const int opened = freexl_open(file.c_str(), &handle);
  struct Closer {
    const void* h;
    ~Closer() {
      if (h) freexl_close(h);
    }
  } closer{handle};
  if (opened != FREEXL_OK || freexl_select_active_worksheet(handle, 0) != FREEXL_OK) {
    out.error = SheetError::Damaged;
    return out;
  }
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
    out.error = SheetError::Damaged;
    return out;
  }
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue value{};
      if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) continue;
      std::string text;
      switch (value.type) {
        case FREEXL_CELL_INT: text = std::to_string(value.value.int_value); break;
        case FREEXL_CELL_DOUBLE: text = workbook_number_text(value.value.double_value); break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          if (value.value.text_value) text = value.value.text_value;
          break;
        default: break;
      }
      if (!text.empty()) out.sheet.set_cell(static_cast<int>(r), c, std::move(text));
    }
  }
  return out;
}

std::string random_suffix() {
  std::random_device device;
  return std::to_string(device()) + std::to_string(device());
}

}  // namespace

// --- Sheet ---------------------------------------------------------------------------

const std::string& Sheet::cell(int row, int column) const {
  static const std::string kEmpty;
  const auto it = m_rows.find(row);
  if (it == m_rows.end() || column < 0 || static_cast<std::size_t>(column) >= it->second.size())
    return kEmpty;
  return it->second[static_cast<std::size_t>(column)];
}

int Sheet::row_count() const { return m_rows.empty() ? 0 : m_rows.rbegin()->first + 1; }

void Sheet::set_cell(int row, int column, std::string text) {
  if (row < 0 || column < 0) return;
  auto& cells = m_rows[row];
  if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = std::move(text);
}

// The program's "%.13g" rule for computed numbers would cut a fourteen-digit
// code read from a sheet; a stored number is read back whole instead.
std::string workbook_number_text(double value) {
  if (!std::isfinite(value)) return {};
  if (value == 0) return "0";  // also -0
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return {};
  return std::string(buffer, end);
}

SheetReading read_first_sheet(const fs::path& file) {
  SheetReading out;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    out.error = SheetError::CannotOpen;
    return out;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    out.error = SheetError::CannotOpen;
    return out;
  }
  char magic[8] = {};
  if (!in.read(magic, sizeof magic)) {
    out.error = SheetError::NotAWorkbook;  // shorter than any workbook
    return out;
  }
  in.close();
  static const unsigned char kZip[] = {'P', 'K', 0x03, 0x04};
  static const unsigned char kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (std::equal(kZip, kZip + 4, reinterpret_cast<unsigned char*>(magic))) return read_xlsx(file);
  if (std::equal(kCompound, kCompound + 8, reinterpret_cast<unsigned char*>(magic)))
    return read_xls(file);
  out.error = SheetError::NotAWorkbook;
  return out;
}

// --- TextWorkbookWriter ------------------------------------------------------------

struct TextWorkbookWriter::Book {
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* text = nullptr;
};

TextWorkbookWriter::TextWorkbookWriter(fs::path file)
    : m_file(std::move(file)), m_book(std::make_unique<Book>()) {
  // Beside the target, so that the final move stays within one file system.
  m_part = m_file.parent_path() / ("." + m_file.filename().string() + "." + random_suffix() + ".part");
  m_book->workbook = workbook_new(m_part.c_str());
  if (!m_book->workbook) return;
  m_book->sheet = workbook_add_worksheet(m_book->workbook, nullptr);
  m_book->text = workbook_add_format(m_book->workbook);
  if (m_book->text) format_set_num_format(m_book->text, "@");
}

TextWorkbookWriter::~TextWorkbookWriter() {
  if (m_book->workbook) {
    // The library frees a workbook only by writing it; the file is removed
    // again at once.
    workbook_close(m_book->workbook);
    std::error_code ec;
    fs::remove(m_part, ec);
  }
}

bool TextWorkbookWriter::write_text(int row, int column, std::string_view text) {
  if (!m_book->sheet || !m_book->text || row < 0 || column < 0) {
    m_cell_failed = true;
    return false;
  }
  // Counted in characters, as the spreadsheet counts them.
  const QString chars = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (static_cast<std::size_t>(chars.size()) > kMaxCellCharacters) {
    m_cell_failed = true;
    return false;
  }
  const std::string value(text);
  const lxw_error e = worksheet_write_string(m_book->sheet, static_cast<lxw_row_t>(row),
                                             static_cast<lxw_col_t>(column), value.c_str(),
                                             m_book->text);
  if (e != LXW_NO_ERROR) {
    if (m_error.empty()) m_error = lxw_strerror(e);
    m_cell_failed = true;
    return false;
  }
  return true;
}

bool TextWorkbookWriter::close() {
  if (!m_book->workbook) {
    if (m_error.empty()) m_error = "the workbook could not be created";
    return false;
  }
  const lxw_error e = workbook_close(m_book->workbook);
  m_book->workbook = nullptr;
  std::error_code ec;
  if (e != LXW_NO_ERROR || m_cell_failed) {
    if (m_error.empty()) m_error = e != LXW_NO_ERROR ? lxw_strerror(e) : "a cell could not be written";
    fs::remove(m_part, ec);
    return false;
  }
  fs::rename(m_part, m_file, ec);
  if (ec) {
    m_error = ec.message();
    fs::remove(m_part, ec);
    return false;
  }
  return true;
}

}  // namespace kasvel
