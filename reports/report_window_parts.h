#pragma once
// Pieces the report windows share beside the program's UI kit: their look,
// picture buttons, boxes that only show figures, date pickers and the bounds
// made from them, the report list, the copy of an order number and the
// export of what a list shows.

#include "list_export.h"
#include "till_widgets.h"

#include <QDate>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace kasvel {

class Clock;
struct Services;
class TextTableModel;

// What a report reads, as a failed read names it ("无法查询销售记录…").
inline constexpr const char* kSalesRecords = "销售记录";

// The look every report window shares (fonts, figure boxes, picture buttons).
void apply_report_look(QWidget* window);

// The day of the clock, where date pickers start.
QDate today_by(const Clock& clock);

// A caption before a box, aligned to the box.
QLabel* make_report_caption(QWidget* parent, const char* name, const QString& text,
                            const QRect& place);
// The picture button every command of these windows shows; made after the
// plain button it stands over (make_till_button), so that it covers it.
QPushButton* make_report_picture_button(QWidget* parent, const char* name, const QString& text,
                                        const QRect& place);
// A command's plain button and the picture button over it, both showing
// `text` at `place`.
ButtonPair make_report_buttons(QWidget* parent, const char* plain, const char* picture,
                               const QString& text, const QRect& place);
// A box that only shows a figure: whenever it receives the focus, the focus
// moves on to `focus_to`, so nobody types into it.
QLineEdit* make_figure_box(QWidget* parent, const char* name, const QRect& place,
                           QWidget* focus_to);
QDateEdit* make_date_picker(QWidget* parent, const char* name, const QDate& date,
                            const QRect& place);
// Keeps `bound` the picker's date as the date-range statements take it
// ("2016-8-1"): set now and at every change of the picker. `bound` lives as
// long as the picker (a member of its window).
void keep_range_bound(QDateEdit* picker, std::string& bound);

// A report list "超级列表框1" over `model`: one line per row, columns of the
// given widths (a width of 0 hides its column).
QTableView* make_report_list(QWidget* parent, QAbstractItemModel* model,
                             const std::vector<int>& widths, const QRect& place);

// Puts the text of `column` of the list's chosen row on the clipboard, the
// empty text when no row is chosen.
void copy_current_cell(const QAbstractItemView& list, int column);

// Exports what `list` shows now, its first columns under `titles`, through
// the shared list export (save dialog, workbook, notice, opening the file).
void export_report_list(Services& services, QWidget& window, const TextTableModel& list,
                        const std::vector<std::string>& titles, ExportNotice notice,
                        const std::string& suggested_name = {});

}  // namespace kasvel
