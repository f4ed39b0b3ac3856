#pragma once
// The express waybill: texts placed on a picture of a carrier's blank
// waybill, printed alone onto the pre-printed paper form; the layout files
// that keep a set of placed texts, and date.ini, which keeps the print
// margins and the chosen carrier.
//
// The board stands for the paper at 4 pixels per millimetre: a text at board
// pixel (x, y) prints at (x × 10 / 4, y × 10 / 4) tenths of a millimetre from
// the printable area's corner, plus the margins.

#include <QImage>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kasvel {

class PrintUnit;

inline constexpr int kWaybillBoardWidth = 920;
inline constexpr int kWaybillBoardHeight = 500;
inline constexpr int kWaybillPixelsPerMm = 4;

// The carriers in the order of the style list; date.ini stores the index.
inline constexpr std::array<const char*, 5> kWaybillCarriers = {
    "韵达快递", "中通快递", "EMS邮政小包", "国内普通邮政", "顺丰速运"};

// One placed text, at the board pixel of its top-left corner.
struct WaybillField {
  int x = 0;
  int y = 0;
  std::string text;
  bool operator==(const WaybillField&) const = default;
};

// What outlives the window for the program's run: the placed texts and the
// carrier picture last shown.
struct WaybillState {
  std::vector<WaybillField> fields;
  QImage background;
};

// The fields of a layout file: one per section, as many as the file has
// sections, the k-th read from the section named k (a section the file
// lacks gives a field at 0, 0 without text). Nothing when the file does not
// exist.
std::optional<std::vector<WaybillField>> read_waybill_layout(const std::filesystem::path& file);

// Writes field k into the section named k (keys 横向位置, 纵向位置,
// 文本内容), and removes the numbered sections beyond the last field, which
// an earlier, longer layout left: read back, the file gives exactly the
// fields saved. Other sections stay. False when the file could not be
// written (or a text cannot be held in GBK).
bool write_waybill_layout(const std::filesystem::path& file,
                          const std::vector<WaybillField>& fields);

// date.ini of the run directory: the margins as typed, the carrier index.
struct WaybillPrinterSettings {
  std::string left_margin;  // [打印机] 左边空
  std::string top_margin;   // [打印机] 顶边空
  int style = 0;            // [单据样式] 单据
};
WaybillPrinterSettings read_waybill_printer_settings(const std::filesystem::path& run_dir);
bool write_waybill_printer_settings(const std::filesystem::path& run_dir,
                                    const WaybillPrinterSettings& settings);

// "横:100   纵:48": a board position in whole millimetres.
std::string board_position_text(int x, int y);

// Prints the fields' texts (never the picture) in a job with the printer
// dialog: 12 points bold, each at its paper position plus the margins, which
// are the margin boxes' texts read as numbers ("abc" and "" count 0). False
// when no job was printed (the dialog cancelled).
bool print_waybill(PrintUnit& unit, const std::vector<WaybillField>& fields,
                   const std::string& left_margin, const std::string& top_margin);

// The blank waybill of a carrier (index into kWaybillCarriers), drawn for
// the board; a null picture for an index out of range.
QImage carrier_waybill_picture(int style);

}  // namespace kasvel
