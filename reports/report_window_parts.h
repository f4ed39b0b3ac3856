#pragma once
// Pieces the report windows share: what they read of viru.ini, their named
// controls, date pickers, boxes that only show figures, and the copy of an
// order number.

#include "list_export.h"

#include <QDate>
#include <QRect>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QCheckBox;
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

// --- what the reports read of viru.ini [shop] ----------------------------------

// The caption of a report window: the shop's name ("Name") followed by the
// window's own title, which begins with three blanks.
QString report_caption(std::string_view title);
// "Small ticket printing" is "真".
bool report_ticket_printing_on();
// "Customer service phone" and "Joining hot line" for the foot of a ticket.
std::string report_service_phone();
std::string report_joining_hotline();

// --- controls -------------------------------------------------------------------

// The look every report window shares (fonts, figure boxes, picture buttons).
void apply_report_look(QWidget* window);

// The day of the clock, where date pickers start.
QDate today_by(const Clock& clock);

QLabel* make_report_label(QWidget* parent, const char* name, const QString& text,
                          const QRect& place);
// A caption before a box, aligned to the box.
QLabel* make_report_caption(QWidget* parent, const char* name, const QString& text,
                            const QRect& place);
// A plain button, and a picture button, the look every command of these
// windows shows; where a window keeps both at one place, the picture button
// is made last and covers the plain one.
QPushButton* make_report_button(QWidget* parent, const char* name, const QString& text,
                                const QRect& place);
QPushButton* make_report_picture_button(QWidget* parent, const char* name, const QString& text,
                                        const QRect& place);
// A box that only shows a figure: whenever it receives the focus, the focus
// moves on to `focus_to`, so nobody types into it.
QLineEdit* make_figure_box(QWidget* parent, const char* name, const QRect& place,
                           QWidget* focus_to);
QCheckBox* make_report_check_box(QWidget* parent, const char* name, const QString& text,
                                 const QRect& place);
QDateEdit* make_date_picker(QWidget* parent, const char* name, const QDate& date,
                            const QRect& place);
// A report list over `model`: one line per row, columns of the given widths
// (a width of 0 hides its column).
QTableView* make_report_list(QWidget* parent, QAbstractItemModel* model,
                             const std::vector<int>& widths, const QRect& place);

// Puts the text of `column` of the list's current row on the clipboard, the
// empty text when no row is chosen.
void copy_current_cell(const QAbstractItemView& list, int column);

// Exports what `list` shows now, its first columns under `titles`, through
// the shared list export (save dialog, workbook, notice, opening the file).
void export_report_list(Services& services, QWidget& window, const TextTableModel& list,
                        const std::vector<std::string>& titles, ExportNotice notice);

// Keeps `bound` the picker's date as the date-range statements take it
// ("2016-8-1"): set now and at every change of the picker. `bound` lives as
// long as the picker (a member of its window).
void keep_range_bound(QDateEdit* picker, std::string& bound);

}  // namespace kasvel
