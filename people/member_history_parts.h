#pragma once
// What the purchase history and its order detail share: the columns of an
// order's lines (the detail's list, and the history's second list, which
// nothing fills) and their look.

#include "report_list.h"

namespace kasvel {

inline constexpr ReportColumn kOrderLineColumns[] = {
    {"序列", 50}, {"商品条码", 150}, {"商品名称", 150}, {"数量", 50},
    {"单价", 80}, {"购买时间", 200}, {"销售单号", 150},
};

inline constexpr const char* kMemberHistoryStyle = R"(
QDialog { background: #f4f7fb; }
QLabel, QLineEdit { font-size: 16px; }
)";

}  // namespace kasvel
