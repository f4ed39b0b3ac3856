/*
 * Keeps, reads and prints the express waybill layout. A layout file holds one numbered section per
 * placed text; it is read back by counting the sections and reading sections 1 to that count, and
 * writing overwrites those sections and prunes higher-numbered ones so the count matches again.
 * date.ini holds the margins as raw text and the carrier index, and the margins become numbers
 * only when printing. The blank form for each carrier index is drawn in code, not loaded.
 */
#include "waybill_layout.h"

#include "ini_file.h"
#include "numbers.h"
#include "print_jobs.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <cmath>
#include <limits>

namespace kasvel {
namespace {

constexpr const char* kXKey = "横向位置";
constexpr const char* kYKey = "纵向位置";
constexpr const char* kTextKey = "文本内容";
constexpr const char* kPrinterSection = "打印机";
constexpr const char* kLeftKey = "左边空";
constexpr const char* kTopKey = "顶边空";
constexpr const char* kStyleSection = "单据样式";
constexpr const char* kStyleKey = "单据";
constexpr const char* kSettingsFile = "date.ini";

// A text read as a number and truncated toward zero; out of the int range
// (a crafted file) it counts 0.
int whole_number(const std::string& text) {
  // Truncation goes toward zero: "12.9" gives 12 and "-3.7" gives -3; a NaN fails both comparisons
  // below and also counts 0.
  const double value = std::trunc(text_to_number(text));
  if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
    return 0;
  return static_cast<int>(value);
}

// A section name that is a whole number above `count`.
bool numbered_beyond(const std::string& name, std::size_t count) {
  // At most nine digits keeps std::stoul within range (999,999,999 at most), so it cannot throw;
  // an empty name is not a number.
  if (name.empty() || name.size() > 9) return false;
  for (char c : name)
    if (c < '0' || c > '9') return false;
  // With 3 fields, "4" and "10" are beyond the count, while "3" and "0" are not.
  return std::stoul(name) > count;
}

}  // namespace

std::optional<std::vector<WaybillField>> read_waybill_layout(const std::filesystem::path& file) {
  std::error_code error;
  // The error_code overload keeps a filesystem error from throwing; an error or a directory reads
  // as no file.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::vector<WaybillField> fields;
  // Every section counts, numbered or not; a file written by write_waybill_layout with no other
  // sections reads back exactly its own fields.
  const std::size_t count = profile_sections(file).size();
  fields.reserve(count);
  for (std::size_t k = 1; k <= count; ++k) {
    const std::string section = std::to_string(k);
    // Positions pass through whole_number, so a non-numeric or out-of-range value gives 0, while
    // the text is kept as stored.
    fields.push_back({whole_number(read_profile(file, section, kXKey)),
                      whole_number(read_profile(file, section, kYKey)),
                      read_profile(file, section, kTextKey)});
  }
  return fields;
}

bool write_waybill_layout(const std::filesystem::path& file,
                          const std::vector<WaybillField>& fields) {
  // Field k goes into section k+1, matching the reader's loop from 1; the first failed write stops
  // the loop, and sections already written stay.
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string section = std::to_string(k + 1);
    const WaybillField& f = fields[k];
    if (!write_profile(file, section, kXKey, std::to_string(f.x)) ||
        !write_profile(file, section, kYKey, std::to_string(f.y)) ||
        !write_profile(file, section, kTextKey, f.text))
      return false;
  }
  // Pruning runs only after all fields are written, and only sections named by pure digits above
  // the field count are removed; named sections are left alone.
  for (const std::string& name : profile_sections(file))
    if (numbered_beyond(name, fields.size()) && !remove_profile_section(file, name)) return false;
  return true;
}

WaybillPrinterSettings read_waybill_printer_settings(const std::filesystem::path& run_dir) {
  // Margins and style live in one file in the run directory; the margins come back untouched as
  // text, and only the carrier index becomes a number.
  const std::filesystem::path file = run_dir / kSettingsFile;
  return {read_profile(file, kPrinterSection, kLeftKey), read_profile(file, kPrinterSection, kTopKey),
          whole_number(read_profile(file, kStyleSection, kStyleKey))};
}

bool write_waybill_printer_settings(const std::filesystem::path& run_dir,
                                    const WaybillPrinterSettings& settings) {
  const std::filesystem::path file = run_dir / kSettingsFile;
  // && stops at the first failed write, leaving the later keys as they were.
  return write_profile(file, kPrinterSection, kLeftKey, settings.left_margin) &&
         write_profile(file, kPrinterSection, kTopKey, settings.top_margin) &&
         write_profile(file, kStyleSection, kStyleKey, std::to_string(settings.style));
}

std::string board_position_text(int x, int y) {
  // Integer division truncates: board pixel (402, 193) shows "横:100   纵:48".
  return "横:" + std::to_string(x / kWaybillPixelsPerMm) +
         "   纵:" + std::to_string(y / kWaybillPixelsPerMm);
}

bool print_waybill(PrintUnit& unit, const std::vector<WaybillField>& fields,
                   const std::string& left_margin, const std::string& top_margin) {
  // The margin texts become whole numbers on the unit before the job starts, so they apply to
  // every field.
  unit.left_margin = whole_number(left_margin);
  unit.top_margin = whole_number(top_margin);
  set_print_font(unit, {.family = {}, .point_size = 12, .bold = true});
  // Cancelling the printer dialog returns false before any text is placed.
  if (!start_print_job(unit, true)) return false;
  for (const WaybillField& f : fields)
    print_text_at(unit, f.x * 10 / kWaybillPixelsPerMm, f.y * 10 / kWaybillPixelsPerMm, f.text);
  return end_print_job(unit);
}

QImage carrier_waybill_picture(int style) {
  // The index is checked against the carrier list and then used on the colour table, which has
  // five entries, one per carrier.
  if (style < 0 || style >= static_cast<int>(kWaybillCarriers.size())) return {};
  // Each carrier's form in its own colour, with the boxes a waybill has.
  static const QColor kColours[] = {QColor(110, 40, 140), QColor(20, 80, 170),
                                    QColor(0, 120, 70), QColor(0, 110, 60), QColor(30, 30, 30)};
  const QColor ink = kColours[style];
  QImage picture(kWaybillBoardWidth, kWaybillBoardHeight, QImage::Format_RGB32);
  picture.fill(QColor(255, 252, 240));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(ink, 2));
  p.drawRect(8, 8, kWaybillBoardWidth - 16, kWaybillBoardHeight - 16);
  QFont title;
  title.setPixelSize(30);
  title.setBold(true);
  p.setFont(title);
  // The title band is filled with the carrier colour, and the title is then written over it in
  // white.
  p.fillRect(10, 10, kWaybillBoardWidth - 20, 50, ink);
  p.setPen(Qt::white);
  p.drawText(QRect(20, 10, 600, 50), Qt::AlignVCenter | Qt::AlignLeft,
             QString::fromUtf8(kWaybillCarriers[static_cast<std::size_t>(style)]) + " 快递运单");
  // Bars standing for the printed tracking barcode.
  for (int k = 0; k < 40; ++k)
    p.fillRect(640 + k * 6, 16, (k * 7 % 3) + 1, 38, Qt::white);

  QFont small;
  small.setPixelSize(16);
  p.setFont(small);
  p.setPen(QPen(ink, 1));
  struct Box {
    QRect place;
    const char* caption;
  };
  // The boxes tile the area under the title band, x 10 to 910 and y 60 to 490, in two 450-pixel
  // columns, except the fourth row, which is split four ways (300, 150, 225, 225).
  const Box boxes[] = {
      {{10, 60, 450, 40}, "寄件人姓名："},  {{460, 60, 450, 40}, "收件人姓名："},
      {{10, 100, 450, 40}, "寄件人电话："}, {{460, 100, 450, 40}, "收件人电话："},
      {{10, 140, 450, 120}, "寄件人地址："}, {{460, 140, 450, 120}, "收件人地址："},
      {{10, 260, 450, 60}, "寄件单位："},   {{460, 260, 450, 60}, "收件单位："},
      {{10, 320, 300, 80}, "内件品名："},   {{310, 320, 150, 80}, "件数："},
      {{460, 320, 225, 80}, "寄件日期："},  {{685, 320, 225, 80}, "保价金额："},
      {{10, 400, 450, 90}, "寄件人签名："}, {{460, 400, 450, 90}, "收件人签名："},
  };
  for (const Box& b : boxes) {
    p.drawRect(b.place);
    // Captions sit inset 6 by 4 pixels at each box's top left, leaving the rest of the box for
    // placed texts.
    p.drawText(b.place.adjusted(6, 4, -6, -4), Qt::AlignTop | Qt::AlignLeft,
               QString::fromUtf8(b.caption));
  }
  return picture;
}

}  // namespace kasvel
