#include "workbook.h"

#include <QDate>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

#include <freexl.h>
#include <unzip.h>
#include <xlsxwriter.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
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

// A part of an .xlsx package is read as it is unpacked, never whole; past
// this size it is refused (no real goods sheet comes near it, a crafted
// archive could claim gigabytes, and it would take minutes to read).
constexpr unsigned long long kMaxPartBytes = 256ull * 1024 * 1024;
// The longest stretch of a part between two tags. A cell's text is at most
// 32767 characters (under 200 KB of XML even with every character escaped);
// the XML reader holds a whole stretch at once, so a longer one is refused.
constexpr unsigned long long kMaxStretchBytes = 1ull << 20;
// Relationships, number formats and cell styles a workbook may name: real
// ones have a handful to a few thousand.
constexpr std::size_t kMaxListed = 65536;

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

bool is_hex_digit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether an escape _xHHHH_ starts at `i`: an underscore, "x", exactly four
// hex digits and an underscore.
char32_t unit(QChar c) { return c.unicode(); }
char32_t unit(char c) { return static_cast<unsigned char>(c); }

template <typename Text>
bool escape_at(const Text& text, std::size_t i) {
  const auto at = [&](std::size_t k) { return unit(text[static_cast<decltype(text.size())>(k)]); };
  if (i + 6 >= static_cast<std::size_t>(text.size()) || at(i) != '_' || at(i + 1) != 'x' ||
      at(i + 6) != '_')
    return false;
  for (std::size_t k = i + 2; k < i + 6; ++k)
    if (!is_hex_digit(at(k))) return false;
  return true;
}

// Texts in a package escape characters that XML cannot carry as _xHHHH_
// (a tab written as _x0009_, a literal "_x0009_" as _x005F_x0009_).
std::string unescape_ooxml(const QString& text) {
  if (!text.contains(QStringLiteral("_x"))) return text.toStdString();
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (escape_at(text, static_cast<std::size_t>(i))) {
      out += QChar(static_cast<char16_t>(text.mid(i + 2, 4).toUInt(nullptr, 16)));
      i += 6;
      continue;
    }
    out += text[i];
  }
  return out.toStdString();
}

// The writer's side: a text that holds an escape itself gets its underscore
// written as _x005F_, so that it reads back as written. (Characters XML
// cannot carry are escaped by the library.)
std::string escape_ooxml(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 12);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (escape_at(text, i)) out += "_x005F";
    out += text[i];
  }
  return out;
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

class Package;

// Why a part could not be read whole.
enum class PartFailure { None, Damaged, TooLarge, StretchTooLong };

// One part of the package, unpacked as the XML reader asks for it. Reading
// fails (-1) past kMaxPartBytes, at a stretch between tags longer than
// kMaxStretchBytes, and on a part whose checksum does not match. A failed
// part is at its end: the XML reader then stops with an error instead of
// waiting for more.
class PartDevice : public QIODevice {
 public:
  explicit PartDevice(unzFile zip) : m_zip(zip) { open(QIODevice::ReadOnly); }
  ~PartDevice() override {
    if (!m_closed) unzCloseCurrentFile(m_zip);
  }
  bool isSequential() const override { return true; }
  bool atEnd() const override {
    return m_failure != PartFailure::None || (m_ended && QIODevice::atEnd());
  }
  // Whether the part was read whole and sound.
  bool sound() const { return m_failure == PartFailure::None && m_ended; }
  PartFailure failure() const { return m_failure; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    if (m_failure != PartFailure::None) return -1;
    if (m_ended || max <= 0) return 0;
    const int n = unzReadCurrentFile(m_zip, data, static_cast<unsigned>(std::min<qint64>(max, 1 << 16)));
    if (n < 0) return fail(PartFailure::Damaged);
    if (n == 0) {
      // Closing checks the part's checksum once it was read to the end.
      m_closed = true;
      m_ended = true;
      if (unzCloseCurrentFile(m_zip) != UNZ_OK) return fail(PartFailure::Damaged);
      return 0;
    }
    m_total += static_cast<unsigned long long>(n);
    if (m_total > kMaxPartBytes) return fail(PartFailure::TooLarge);
    for (int i = 0; i < n; ++i) {
      if (data[i] == '<') m_stretch = 0;
      else if (++m_stretch > kMaxStretchBytes) return fail(PartFailure::StretchTooLong);
    }
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  qint64 fail(PartFailure why) {
    m_failure = why;
    return -1;
  }
  unzFile m_zip;
  unsigned long long m_total = 0;
  unsigned long long m_stretch = 0;
  bool m_ended = false;
  PartFailure m_failure = PartFailure::None;
  bool m_closed = false;
};

// Whether the XML reader has more to give: it stops at the end of the part,
// and at the first error (a part cut short by a limit included).
bool more_xml(const QXmlStreamReader& reader) { return !reader.atEnd() && !reader.hasError(); }

class Package {
 public:
  explicit Package(const fs::path& file) : m_zip(unzOpen64(file.c_str())) {}
  ~Package() {
    if (m_zip) unzClose(m_zip);
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool ok() const { return m_zip != nullptr; }

  // Opens one part for reading; nothing when the package has no such part.
  // One part at a time.
  std::unique_ptr<PartDevice> part(const std::string& name) {
    // Part names compare without letter case (the package format says so).
    if (unzLocateFile(m_zip, name.c_str(), 2) != UNZ_OK) return nullptr;
    if (unzOpenCurrentFile(m_zip) != UNZ_OK) return nullptr;
    return std::make_unique<PartDevice>(m_zip);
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

using Relationships = std::map<std::string, Relationship>;

// Nothing when the part cannot be read (the part's failure() says whether a
// limit stopped it).
std::optional<Relationships> read_relationships(PartDevice& part, const std::string& folder) {
  Relationships out;
  QXmlStreamReader reader(&part);
  while (more_xml(reader)) {
    reader.readNext();
    if (!reader.isStartElement() || reader.name() != QLatin1String("Relationship")) continue;
    const auto attrs = reader.attributes();
    if (attrs.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
    if (out.size() >= kMaxListed) return std::nullopt;
    const QString type = attrs.value(QLatin1String("Type")).toString();
    out[attrs.value(QLatin1String("Id")).toString().toStdString()] = {
        type.section('/', -1).toStdString(),
        resolve_target(folder, attrs.value(QLatin1String("Target")).toString().toStdString())};
  }
  if (reader.hasError() || !part.sound()) return std::nullopt;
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
  while (depth > 0 && more_xml(reader)) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("t") && phonetic_depth == 0) {
      // Reads up to and including the end of the text element.
      text += reader.readElementText();
      // Runs joined past a cell's length are no text of a real workbook.
      if (static_cast<std::size_t>(text.size()) > kMaxCellCharacters * 2) {
        reader.raiseError(QStringLiteral("text too long"));
        return {};
      }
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

// For each cell style (cellXfs, by index), whether it shows a date or time.
bool read_date_styles(PartDevice& part, std::vector<bool>& out) {
  QXmlStreamReader reader(&part);
  std::map<int, std::string> codes;
  bool in_cell_xfs = false;
  while (more_xml(reader)) {
    reader.readNext();
    if (reader.isStartElement()) {
      const auto name = reader.name();
      if (name == QLatin1String("numFmt")) {
        if (codes.size() >= kMaxListed) return false;
        const auto attrs = reader.attributes();
        codes[attrs.value(QLatin1String("numFmtId")).toInt()] =
            attrs.value(QLatin1String("formatCode")).toString().toStdString();
      } else if (name == QLatin1String("cellXfs")) {
        in_cell_xfs = true;
      } else if (name == QLatin1String("xf") && in_cell_xfs) {
        if (out.size() >= kMaxListed) return false;
        const int id = reader.attributes().value(QLatin1String("numFmtId")).toInt();
        const auto code = codes.find(id);
        out.push_back(is_date_format(id, code == codes.end() ? std::string() : code->second));
      }
    } else if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs")) {
      in_cell_xfs = false;
    }
  }
  return !reader.hasError() && part.sound();
}

struct SheetParts {
  std::string sheet;
  std::string shared_strings;
  std::string styles;
  bool date1904 = false;
};

// Finds the first sheet of the workbook (the first in the workbook's own
// order, which is the order of the tabs) and the parts it needs. Nothing when
// they cannot be found; `stopped` then tells whether a part past a limit of
// the reading was the cause.
std::optional<SheetParts> locate_parts(Package& package, PartFailure& stopped) {
  std::string workbook = "xl/workbook.xml";
  if (auto root = package.part("_rels/.rels")) {
    if (const auto rels = read_relationships(*root, ""))
      for (const auto& [id, rel] : *rels)
        if (rel.type == "officeDocument") workbook = rel.target;
    stopped = root->failure();
    if (stopped != PartFailure::None) return std::nullopt;
  }
  std::optional<Relationships> rels;
  if (auto part = package.part(rels_of(workbook))) {
    rels = read_relationships(*part, folder_of(workbook));
    stopped = part->failure();
  }
  if (!rels) return std::nullopt;

  SheetParts parts;
  auto workbook_part = package.part(workbook);
  if (!workbook_part) return std::nullopt;
  QXmlStreamReader reader(workbook_part.get());
  while (more_xml(reader)) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == QLatin1String("workbookPr")) {
      const auto v = reader.attributes().value(QLatin1String("date1904"));
      parts.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
    } else if (reader.name() == QLatin1String("sheet") && parts.sheet.empty()) {
      for (const QXmlStreamAttribute& a : reader.attributes()) {
        if (a.name() != QLatin1String("id") || !a.namespaceUri().contains(QLatin1String("relationships")))
          continue;
        auto rel = rels->find(a.value().toString().toStdString());
        if (rel != rels->end()) parts.sheet = rel->second.target;
      }
    }
  }
  stopped = workbook_part->failure();
  if (reader.hasError() || !workbook_part->sound() || parts.sheet.empty()) return std::nullopt;
  for (const auto& [id, rel] : *rels) {
    if (rel.type == "sharedStrings") parts.shared_strings = rel.target;
    else if (rel.type == "styles") parts.styles = rel.target;
  }
  return parts;
}

}  // namespace

// Fills a Sheet as a reader goes, within the reading's limits: texts are
// added to the sheet's one store as they come, cells refer to them by
// number, and the cells are put in order once at the end.
class SheetBuilder {
 public:
  SheetBuilder(Sheet& sheet, const SheetLimits& limits) : m_sheet(sheet), m_limits(limits) {}

  bool keeps_column(int column) const { return column >= 0 && column < m_limits.columns; }

  // A text of the store; nothing when the store would pass its limit. Each
  // text costs its bytes and its entry in the list of ends.
  std::optional<std::uint32_t> add_text(std::string_view text) {
    m_text_cost += text.size() + sizeof(std::uint32_t);
    if (m_text_cost > m_limits.text_bytes) {
      m_too_large = true;
      return std::nullopt;
    }
    return m_sheet.add_text(text);
  }

  // A cell showing text `number`; false when the sheet would pass its limits.
  bool add_cell(int row, int column, std::uint32_t number, bool error_value) {
    if (number == 0 && !error_value) return true;  // an empty cell is no cell
    if (row != m_last_row) {
      if (++m_rows > static_cast<std::size_t>(m_limits.rows)) m_too_large = true;
      m_last_row = row;
    }
    if (m_sheet.m_cells.size() >= m_limits.cells) m_too_large = true;
    if (m_too_large) return false;
    auto& cells = m_sheet.m_cells;
    if (!cells.empty() && (cells.back().row > row || (cells.back().row == row && cells.back().column >= column)))
      m_ordered = false;
    cells.push_back({row, column, number | (error_value ? Sheet::kErrorValue : 0)});
    return true;
  }

  bool add_cell(int row, int column, std::string_view text, bool error_value) {
    if (text.empty() && !error_value) return true;
    const auto number = add_text(text);
    return number && add_cell(row, column, *number, error_value);
  }

  bool too_large() const { return m_too_large; }

  // Puts the cells in order; of a cell given twice, the last one counts.
  void finish() {
    auto& cells = m_sheet.m_cells;
    if (!m_ordered) {
      std::stable_sort(cells.begin(), cells.end(), [](const Sheet::Cell& a, const Sheet::Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
      });
      std::vector<Sheet::Cell> unique;
      for (const Sheet::Cell& c : cells) {
        if (!unique.empty() && unique.back().row == c.row && unique.back().column == c.column)
          unique.back() = c;
        else
          unique.push_back(c);
      }
      cells = std::move(unique);
    }
    cells.shrink_to_fit();
    m_sheet.m_texts.shrink_to_fit();
    m_sheet.m_ends.shrink_to_fit();
  }

 private:
  Sheet& m_sheet;
  const SheetLimits& m_limits;
  std::size_t m_text_cost = 0;
  std::size_t m_rows = 0;
  int m_last_row = -1;
  bool m_ordered = true;
  bool m_too_large = false;
};

namespace {

enum class ReadResult { Ok, Damaged, TooLarge, PartTooLarge, TextTooLong };

ReadResult result_of(PartFailure failure) {
  switch (failure) {
    case PartFailure::TooLarge: return ReadResult::PartTooLarge;
    case PartFailure::StretchTooLong: return ReadResult::TextTooLong;
    case PartFailure::Damaged: return ReadResult::Damaged;
    case PartFailure::None: break;
  }
  return ReadResult::Ok;
}

// How the reading of a part ended: read whole, stopped by one of the
// reading's limits, or damaged.
ReadResult reading_end(const QXmlStreamReader& reader, const PartDevice& part) {
  if (part.failure() != PartFailure::None) return result_of(part.failure());
  if (reader.error() == QXmlStreamReader::CustomError) return ReadResult::TextTooLong;
  return reader.hasError() || !part.sound() ? ReadResult::Damaged : ReadResult::Ok;
}

// The shared strings, added to the sheet's texts as numbers 1, 2, ... in
// their order, so a cell of shared string n shows text n + 1.
ReadResult read_shared_strings(PartDevice& part, SheetBuilder& builder, std::uint32_t& count) {
  QXmlStreamReader reader(&part);
  while (more_xml(reader)) {
    reader.readNext();
    if (!reader.isStartElement() || reader.name() != QLatin1String("si")) continue;
    if (!builder.add_text(unescape_ooxml(string_item_text(reader)))) return ReadResult::TooLarge;
    ++count;
  }
  return reading_end(reader, part);
}

struct CellContext {
  std::uint32_t shared_count;
  const std::vector<bool>& date_styles;
  bool date1904;
};

// One cell element <c> read into the sheet; the reader ends on its end
// element.
ReadResult read_cell(QXmlStreamReader& reader, const CellContext& ctx, SheetBuilder& builder,
                     int row, int column) {
  const auto attrs = reader.attributes();
  const QString type = attrs.value(QLatin1String("t")).toString();
  bool has_style = false;
  const int style = attrs.value(QLatin1String("s")).toInt(&has_style);
  QString value;
  QString inline_text;
  bool has_inline = false;
  while (more_xml(reader)) {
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
  if (reader.hasError()) return ReadResult::Damaged;
  const auto add = [&](std::string_view text, bool error_value = false) {
    return builder.add_cell(row, column, text, error_value) ? ReadResult::Ok : ReadResult::TooLarge;
  };
  if (type == QLatin1String("inlineStr")) return add(unescape_ooxml(has_inline ? inline_text : value));
  if (type == QLatin1String("s")) {
    bool number_ok = false;
    const long index = value.trimmed().toLong(&number_ok);
    if (!number_ok || index < 0 || index >= static_cast<long>(ctx.shared_count))
      return ReadResult::Damaged;
    // The shared text itself, not a copy of it.
    return builder.add_cell(row, column, static_cast<std::uint32_t>(index + 1), false)
               ? ReadResult::Ok
               : ReadResult::TooLarge;
  }
  if (type == QLatin1String("e")) return add(unescape_ooxml(value), true);
  if (type == QLatin1String("str") || type == QLatin1String("d")) return add(unescape_ooxml(value));
  if (type == QLatin1String("b")) {
    if (value.isEmpty()) return ReadResult::Ok;
    return add(value.trimmed() == QLatin1String("0") ? "FALSE" : "TRUE");
  }
  // A number (type "n" or none).
  if (value.isEmpty()) return ReadResult::Ok;
  const auto number = parse_number(value.toStdString());
  if (!number) return add(value.toStdString());
  if (has_style && style >= 0 && static_cast<std::size_t>(style) < ctx.date_styles.size() &&
      ctx.date_styles[static_cast<std::size_t>(style)])
    return add(date_text(*number, ctx.date1904));
  return add(workbook_number_text(*number));
}

SheetError error_of(ReadResult result) {
  switch (result) {
    case ReadResult::TooLarge: return SheetError::TooLarge;
    case ReadResult::PartTooLarge: return SheetError::PartTooLarge;
    case ReadResult::TextTooLong: return SheetError::TextTooLong;
    default: return SheetError::Damaged;
  }
}

SheetReading read_xlsx(const fs::path& file, const SheetLimits& limits) {
  SheetReading out;
  Package package(file);
  if (!package.ok()) {
    out.error = SheetError::Damaged;
    return out;
  }
  PartFailure stopped = PartFailure::None;
  const auto parts = locate_parts(package, stopped);
  if (!parts) {
    out.error = stopped == PartFailure::None ? SheetError::Damaged : error_of(result_of(stopped));
    return out;
  }
  SheetBuilder builder(out.sheet, limits);
  const auto fail = [&out](SheetError error) {
    out.error = error;
    out.sheet = Sheet();
    return std::move(out);
  };
  std::uint32_t shared_count = 0;
  if (!parts->shared_strings.empty()) {
    auto part = package.part(parts->shared_strings);
    if (!part) return fail(SheetError::Damaged);
    const ReadResult read = read_shared_strings(*part, builder, shared_count);
    if (read != ReadResult::Ok) return fail(error_of(read));
  }
  std::vector<bool> date_styles;
  if (!parts->styles.empty()) {
    // Without styles every number reads as a number, which is still its value.
    if (auto part = package.part(parts->styles))
      if (!read_date_styles(*part, date_styles)) date_styles.clear();
  }
  auto sheet_part = package.part(parts->sheet);
  if (!sheet_part) return fail(SheetError::Damaged);
  const CellContext ctx{shared_count, date_styles, parts->date1904};
  QXmlStreamReader reader(sheet_part.get());
  int row = -1;
  int column = -1;
  ReadResult result = ReadResult::Ok;
  while (result == ReadResult::Ok && more_xml(reader)) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == QLatin1String("row")) {
      // Rows and cells may leave out their reference; they then follow the
      // previous one.
      bool has_number = false;
      const int r = reader.attributes().value(QLatin1String("r")).toInt(&has_number);
      row = has_number ? r - 1 : row + 1;
      column = -1;
      if (row < 0 || row >= kMaxRows) result = ReadResult::Damaged;
    } else if (reader.name() == QLatin1String("c")) {
      const auto ref = reader.attributes().value(QLatin1String("r"));
      int r = row;
      int c = column + 1;
      if ((!ref.isEmpty() && !parse_cell_reference(ref, r, c)) || r < 0 || c >= kMaxColumns) {
        result = ReadResult::Damaged;
        break;
      }
      row = r;
      column = c;
      if (builder.keeps_column(column)) {
        result = read_cell(reader, ctx, builder, row, column);
      } else {
        reader.skipCurrentElement();  // read past, never kept
      }
    }
  }
  // A cell that stopped on a damaged stretch may have been cut short by a
  // limit of the reading: the part says which.
  if (result == ReadResult::Ok || result == ReadResult::Damaged) {
    const ReadResult end = reading_end(reader, *sheet_part);
    if (end != ReadResult::Ok) result = end;
  }
  if (result != ReadResult::Ok) return fail(error_of(result));
  builder.finish();
  return out;
}

// --- the .xls file ------------------------------------------------------------------

SheetReading read_xls(const fs::path& file, const SheetLimits& limits) {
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
  SheetBuilder builder(out.sheet, limits);
  const unsigned short kept = static_cast<unsigned short>(
      std::min<int>(columns, std::max(0, limits.columns)));
  for (unsigned int r = 0; r < rows && !builder.too_large(); ++r) {
    for (unsigned short c = 0; c < kept; ++c) {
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
      if (!builder.add_cell(static_cast<int>(r), c, text, false)) break;
    }
  }
  if (builder.too_large()) {
    out.error = SheetError::TooLarge;
    out.sheet = Sheet();
    return out;
  }
  builder.finish();
  return out;
}

std::string random_suffix() {
  std::random_device device;
  return std::to_string(device()) + std::to_string(device());
}

std::string host_name() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "host";
  return name;
}

// The hidden file a writer saves into before moving it under its name:
// ".NAME.HOST-PID-RANDOM.part" beside the target, so that the final move
// stays within one file system, and so that a later writer can tell whose
// it is.
fs::path part_file_of(const fs::path& target, const std::string& host) {
  return target.parent_path() / ("." + target.filename().string() + "." + host + "-" +
                                  std::to_string(getpid()) + "-" + random_suffix() + ".part");
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Removes from `folder` the hidden files of writers of this machine whose
// process has ended: an export killed while it saved leaves one behind, and
// nothing else would ever remove it. Files of running writers, of other
// machines (a shared folder) and anything not named as a writer names its
// files are left alone.
void remove_dead_writers_files(const fs::path& folder, const std::string& host) {
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return;
  const std::string tag = "." + host + "-";
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 7 || name[0] != '.' || !name.ends_with(".part")) continue;
    const std::string_view core = std::string_view(name).substr(0, name.size() - 5);
    const auto random_dash = core.rfind('-');
    if (random_dash == std::string_view::npos || !all_digits(core.substr(random_dash + 1))) continue;
    const auto pid_dash = core.rfind('-', random_dash - 1);
    if (pid_dash == std::string_view::npos) continue;
    const std::string_view pid_text = core.substr(pid_dash + 1, random_dash - pid_dash - 1);
    if (!all_digits(pid_text) || pid_text.size() > 9) continue;
    if (pid_dash + 1 < tag.size() || core.substr(pid_dash + 1 - tag.size(), tag.size()) != tag)
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(pid_text)));
    if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
    fs::remove(entry.path(), ec);
  }
}

}  // namespace

// --- Sheet ---------------------------------------------------------------------------

std::string_view Sheet::text(std::uint32_t number) const {
  number &= ~kErrorValue;
  if (number == 0 || number >= m_ends.size()) return {};
  return std::string_view(m_texts).substr(m_ends[number - 1], m_ends[number] - m_ends[number - 1]);
}

std::uint32_t Sheet::add_text(std::string_view text) {
  m_texts.append(text);
  m_ends.push_back(static_cast<std::uint32_t>(m_texts.size()));
  return static_cast<std::uint32_t>(m_ends.size() - 1);
}

std::size_t Sheet::position(int row, int column) const {
  const auto before = [](const Cell& c, std::pair<int, int> at) {
    return c.row != at.first ? c.row < at.first : c.column < at.second;
  };
  return static_cast<std::size_t>(
      std::lower_bound(m_cells.begin(), m_cells.end(), std::pair{row, column}, before) -
      m_cells.begin());
}

const Sheet::Cell* Sheet::find(int row, int column) const {
  const std::size_t at = position(row, column);
  if (at == m_cells.size() || m_cells[at].row != row || m_cells[at].column != column) return nullptr;
  return &m_cells[at];
}

std::string Sheet::cell(int row, int column) const {
  const Cell* c = find(row, column);
  return c ? std::string(text(c->text)) : std::string();
}

bool Sheet::is_error(int row, int column) const {
  const Cell* c = find(row, column);
  return c && (c->text & kErrorValue) != 0;
}

int Sheet::row_count() const { return m_cells.empty() ? 0 : m_cells.back().row + 1; }

void Sheet::set_cell(int row, int column, std::string_view text, bool error_value) {
  if (row < 0 || column < 0) return;
  const std::uint32_t number = (text.empty() ? 0 : add_text(text)) | (error_value ? kErrorValue : 0);
  const auto it = m_cells.begin() + static_cast<std::ptrdiff_t>(position(row, column));
  if (it != m_cells.end() && it->row == row && it->column == column) {
    if (number == 0) m_cells.erase(it);
    else it->text = number;
  } else if (number != 0) {
    m_cells.insert(it, {row, column, number});
  }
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

SheetReading read_first_sheet(const fs::path& file, const SheetLimits& limits) {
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
  if (std::equal(kZip, kZip + 4, reinterpret_cast<unsigned char*>(magic))) return read_xlsx(file, limits);
  if (std::equal(kCompound, kCompound + 8, reinterpret_cast<unsigned char*>(magic)))
    return read_xls(file, limits);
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
  const std::string host = host_name();
  remove_dead_writers_files(m_file.parent_path(), host);
  m_part = part_file_of(m_file, host);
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
  const std::string value = escape_ooxml(text);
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

std::string sheet_error_text(SheetError error, const SheetLimits& limits) {
  switch (error) {
    case SheetError::CannotOpen: return "无法打开该文件，没有提取到数据";
    case SheetError::NotAWorkbook: return "该文件不是 Excel 工作簿，没有提取到数据";
    case SheetError::Damaged: return "该工作簿已损坏或无法读取，没有提取到数据";
    case SheetError::TooLarge:
      return "该工作表太大（超过 " + std::to_string(limits.rows) + " 行或 " +
             std::to_string(limits.text_bytes >> 20) + " MB 文字），没有提取到数据，请分成几个文件导入";
    case SheetError::PartTooLarge:
      return "该工作簿解压后超过 " + std::to_string(kMaxPartBytes >> 20) +
             " MB，没有提取到数据，请分成几个文件导入";
    case SheetError::TextTooLong:
      return "该工作簿中有一段文字太长（一个单元格最多 " + std::to_string(kMaxCellCharacters) +
             " 个字符，两个标记之间最多 " + std::to_string(kMaxStretchBytes >> 20) +
             " MB），没有提取到数据";
    case SheetError::None: break;
  }
  return {};
}

}  // namespace kasvel
