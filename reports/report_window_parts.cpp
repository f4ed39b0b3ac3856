/*
 * Gathers the helpers the report windows are built from. A shared style sheet targets the picture
 * and readOnly properties set here. Captions, picture buttons and plain/picture pairs are placed
 * on the same rectangle. Read-only figure boxes hand focus on, and date pickers pop up a calendar.
 * Further helpers configure a table view, copy a cell of the selected row to the clipboard, export
 * the shown table to a workbook, and keep date bounds in step with a picker.
 */
#include "report_window_parts.h"

#include "clock.h"
#include "sales_reports.h"
#include "text_table_model.h"
#include "till_widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace kasvel {
namespace {

// The picture rules reach only buttons from make_report_picture_button, and the readOnly rule
// reaches read-only boxes such as those from make_figure_box.
constexpr const char* kStyle = R"(
QDialog { background: #f4f7fb; }
QLabel, QLineEdit, QCheckBox, QDateEdit, QPushButton { font-size: 15px; }
QTableView, QHeaderView { font-size: 14px; }
QTableView { selection-background-color: #2f6fb5; }
QLineEdit[readOnly="true"] { background: #ffffff; color: #c0392b; font-weight: bold; }
QLabel[total="true"] { color: #c0392b; font-weight: bold; }
QPushButton[picture="true"] {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a90d9, stop:1 #2f6fb5);
  color: white; border: 1px solid #2a5f9a; border-radius: 4px;
}
QPushButton[picture="true"]:pressed { background: #2a5f9a; }
)";

// Moves the focus on from a box that only shows a figure.
class FocusPasser : public QObject {
 public:
  // Parented to the box, so it is deleted with it; m_to is a QPointer, so a target deleted first
  // turns null and the filter then does nothing.
  FocusPasser(QWidget* box, QWidget* to) : QObject(box), m_to(to) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && m_to) m_to->setFocus(Qt::OtherFocusReason);
    // Returning false still lets the box receive its own focus event.
    return false;
  }

 private:
  QPointer<QWidget> m_to;
};

}  // namespace

void apply_report_look(QWidget* window) { window->setStyleSheet(kStyle); }

QDate today_by(const Clock& clock) {
  const DateTime now = clock.now();
  return QDate(now.year, now.month, now.day);
}

QLabel* make_report_caption(QWidget* parent, const char* name, const QString& text,
                            const QRect& place) {
  // A null name gives an empty object name.
  QLabel* label = make_till_label(name ? QString::fromUtf8(name) : QString(), text, parent, place);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

QPushButton* make_report_picture_button(QWidget* parent, const char* name, const QString& text,
                                        const QRect& place) {
  QPushButton* button = make_till_button(QString::fromUtf8(name), text, parent, place);
  button->setProperty("picture", true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

ButtonPair make_report_buttons(QWidget* parent, const char* plain, const char* picture,
                               const QString& text, const QRect& place) {
  QPushButton* plain_button = make_till_button(QString::fromUtf8(plain), text, parent, place);
  // Both buttons get the same rectangle; the picture button is made second, so it stacks above the
  // plain one.
  return {plain_button, make_report_picture_button(parent, picture, text, place)};
}

QLineEdit* make_figure_box(QWidget* parent, const char* name, const QRect& place,
                           QWidget* focus_to) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setGeometry(place);
  box->setReadOnly(true);
  new FocusPasser(box, focus_to);
  return box;
}

QDateEdit* make_date_picker(QWidget* parent, const char* name, const QDate& date,
                            const QRect& place) {
  auto* picker = new QDateEdit(date, parent);
  picker->setObjectName(QString::fromUtf8(name));
  picker->setGeometry(place);
  picker->setCalendarPopup(true);
  // Month and day show without leading zeros.
  picker->setDisplayFormat("yyyy年M月d日");
  return picker;
}

QTableView* make_report_list(QWidget* parent, QAbstractItemModel* model,
                             const std::vector<int>& widths, const QRect& place) {
  auto* list = new QTableView(parent);
  list->setObjectName("超级列表框1");
  list->setGeometry(place);
  list->setModel(model);
  // A report list: lines of text under column titles, no grid, no row
  // numbers. A table view lays out a list of a million lines without
  // visiting each (a tree view walks every row after each query).
  list->verticalHeader()->hide();
  // Fixed 24-pixel rows let the view place rows without measuring each one.
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(24);
  list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list->horizontalHeader()->setHighlightSections(false);
  list->horizontalHeader()->setStretchLastSection(true);
  list->setShowGrid(false);
  list->setWordWrap(false);
  list->setCornerButtonEnabled(false);
  list->setAlternatingRowColors(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  for (int k = 0; k < static_cast<int>(widths.size()); ++k) {
    list->horizontalHeader()->resizeSection(k, widths[static_cast<std::size_t>(k)]);
    // A width of 0 hides the column but keeps it in the model, so copy_current_cell and the export
    // still reach it.
    if (widths[static_cast<std::size_t>(k)] == 0) list->setColumnHidden(k, true);
  }
  return list;
}

void copy_current_cell(const QAbstractItemView& list, int column) {
  QString text;
  if (const QItemSelectionModel* chosen = list.selectionModel()) {
    const QModelIndexList cells = chosen->selectedIndexes();
    // Selection is by whole rows, so the first selected cell gives the chosen row; with nothing
    // selected the clipboard is set to an empty string.
    if (!cells.isEmpty()) text = cells.first().siblingAtColumn(column).data().toString();
  }
  QApplication::clipboard()->setText(text);
}

void export_report_list(Services& services, QWidget& window, const TextTableModel& list,
                        const std::vector<std::string>& titles, ExportNotice notice,
                        const std::string& suggested_name) {
  // The export holds the table it was started on: a query finishing while
  // the rows are written shows its own table without changing this one.
  std::shared_ptr<const TextTable> shown = list.table();
  // Before any query the model has no table, so an empty one with a column per title gives the
  // export zero rows.
  if (!shown) shown = std::make_shared<TextTable>(titles.size());
  // The lambda holds its own shared_ptr, so the table lives as long as the export reads rows.
  const ListRows rows{shown->rows(), [shown](std::size_t row, std::size_t column) {
                        return shown->cell(row, column);
                      }};
  export_list_to_excel(services, window, rows, titles, suggested_name, notice);
}

void keep_range_bound(QDateEdit* picker, std::string& bound) {
  const auto make = [picker, &bound] {
    const QDate d = picker->date();
    bound = range_bound_text(d.year(), d.month(), d.day());
  };
  // Runs once now so the bound is set before any change, then on each dateChanged; bound is held
  // by reference, so it must outlive the picker.
  make();
  QObject::connect(picker, &QDateEdit::dateChanged, picker, make);
}

}  // namespace kasvel
