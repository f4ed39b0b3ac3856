/*
 * Builds the notice text for rows read; empty before any row.
 */
#include "window_read.h"

namespace kasvel {

std::string rows_read_text(std::size_t rows) {
  return rows == 0 ? std::string() : "已读取" + std::to_string(rows) + "条...";
}

}  // namespace kasvel
