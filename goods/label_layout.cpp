/*
 * Turns a label's goods into the template's texts, points label jobs at the configured printer,
 * and writes the warning shown after a label run; both message functions return "" when there is
 * nothing to tell.
 */
#include "label_layout.h"

#include "printer.h"

namespace kasvel {

LabelTexts label_texts(const LabelGoods& goods, std::string_view phone_caption,
                       std::string_view phone) {
  LabelTexts texts;
  texts.member_price = goods.member_price;
  texts.sale_price = goods.sale_price;
  texts.name_line = "产品名称：" + goods.name;
  texts.phone_line = std::string(phone_caption) + std::string(phone);
  return texts;
}

std::string choose_label_printer(Printer& printer, std::string_view name) {
  if (name.empty() || printer.choose_default_printer(std::string(name))) return {};
  return "找不到标签打印机“" + std::string(name) + "”，标签没有打印！\n请在系统设置中选择标签打印机。";
}

std::string label_run_problem(const LabelRunOutcome& outcome, std::string_view printer_name) {
  std::string text;
  if (outcome.refused) {
    text = printer_name.empty() ? std::string("没有可用的打印机，")
                                : "打印机“" + std::string(printer_name) + "”没有接受打印任务，";
    // With 3 labels printed before the refusal, the message says 3 were printed and the rest were
    // not.
    text += outcome.printed == 0
                ? std::string("标签没有打印！")
                : "已打印 " + std::to_string(outcome.printed) + " 张，其余标签没有打印！";
  }
  if (!outcome.missed_ids.empty()) {
    if (!text.empty()) text += "\n";
    text += "以下商品没有找到或读取失败，没有打印：";
    // Missed ids 7 and 9 give "ID 7、ID 9": only the first id goes without the separator.
    for (std::size_t i = 0; i < outcome.missed_ids.size(); ++i)
      text += (i ? "、ID " : "ID ") + outcome.missed_ids[i];
  }
  return text;
}

}  // namespace kasvel
