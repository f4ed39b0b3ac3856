#pragma once
// The lines of the staff lists (the staff list and the salary window): each
// keeps, as item data, the position of its employee in the rows the window
// holds, so that what a line shows is never read back.

#include <QTreeWidgetItem>

#include <cstddef>
#include <optional>

namespace kasvel {

inline constexpr int kStaffPositionRole = Qt::UserRole;

inline void set_staff_position(QTreeWidgetItem& line, std::size_t position) {
  line.setData(0, kStaffPositionRole, qulonglong{position});
}

// The position the line keeps, when it keeps one below `count`.
inline std::optional<std::size_t> staff_position(const QTreeWidgetItem& line, std::size_t count) {
  bool kept = false;
  const qulonglong position = line.data(0, kStaffPositionRole).toULongLong(&kept);
  if (!kept || position >= count) return std::nullopt;
  return static_cast<std::size_t>(position);
}

}  // namespace kasvel
