#pragma once
// The rules of shelf labels that need no window: where a label goes on the
// label printer, what the label template shows for a goods item, which
// printer label jobs go to, and what the cashier is told when labels did not
// all print.
//
// Print positions and sizes are tenths of a millimetre from the top-left
// corner of the printable area.

#include "label_goods.h"

#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

class Printer;

struct PrintRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PrintRect&) const = default;
};

// The label template as drawn on screen, in pixels; a full label is a
// picture of it.
inline constexpr int kLabelTemplateWidth = 681;
inline constexpr int kLabelTemplateHeight = 500;

// A full 70 x 50 mm label: the template's picture stretched to 70.3 x 50.5 mm
// at the top-left corner. The label printer keeps its own paper size.
inline constexpr PrintRect kFullLabelRect{0, 0, 703, 505};
// A QR-only label: the symbol 30 x 30 mm, 9.5 mm from the left edge.
inline constexpr PrintRect kQrLabelRect{95, 1, 300, 300};

// The label sizes the window offers. Only the 70 x 50 mm label has a layout:
// with 40 x 30 mm chosen the print button and the QR-only label print
// nothing.
enum class LabelSize { Large70x50, Small40x30 };

// The texts of one label on the template.
struct LabelTexts {
  std::string member_price;  // beside "会 员 价："
  std::string sale_price;    // beside "产品售价："
  std::string name_line;     // "产品名称：" and the name
  std::string phone_line;    // "客服热线：" and the phone

  bool operator==(const LabelTexts&) const = default;
};

// `phone_caption` is the caption of the phone box ("客服热线："), `phone` its
// text.
LabelTexts label_texts(const LabelGoods& goods, std::string_view phone_caption,
                       std::string_view phone);

// Makes the printer named by the label-printer setting the one label jobs
// go to. An empty setting leaves the program's default printer. A name the
// system does not know prints nothing rather than sending labels to whatever
// printer was chosen last (the receipt printer, after a sale): the result is
// then the text that tells the cashier so; "" when jobs may start.
std::string choose_label_printer(Printer& printer, std::string_view name);

// How a run of full labels went.
struct LabelRunOutcome {
  int printed = 0;        // labels the printer took
  bool refused = false;   // a job was not started or not taken; the run stopped there
  // Ticked goods that were not found or could not be read, by id; the run
  // went on without them.
  std::vector<std::string> missed_ids;
};

// "" when every label asked for went to the printer; otherwise what the
// cashier is told instead of "打印完毕！". `printer_name` is the printer the
// jobs went to ("" when there was none).
std::string label_run_problem(const LabelRunOutcome& outcome, std::string_view printer_name);

}  // namespace kasvel
