/*
 * The waybill editing window. A board draws the carrier picture and the placed texts held in the
 * shared WaybillState; a small line edit is moved onto the board where the user clicks, and
 * pressing Enter turns its text into a field at the edit's position. The board reports presses and
 * moves through two callbacks set by the window, and an event filter sends clicks on the edit and
 * moves over the position label to the same handlers. Layout files are read and saved under the
 * run directory, and the margins and carrier are written to date.ini whenever the dialog ends.
 */
#include "waybill_window.h"

#include "report_window_parts.h"
#include "till_widgets.h"
#include "window_parts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace kasvel {

namespace {

constexpr const char* kLayoutFilter = "配置文件 (*.ini)";
// The typing box is 330 by 10 pixels, matched by the 9-pixel font in its style sheet.
constexpr int kTypingWidth = 330;
constexpr int kTypingHeight = 10;

struct CommandButton {
  const char* name;
  const char* picture;
  const char* caption;
};
constexpr CommandButton kCommands[] = {{"清除按钮", "图形按钮3", "清除"},
                                       {"读取按钮", "图形按钮1", "读取"},
                                       {"保存按钮", "图形按钮2", "保存"},
                                       {"打印按钮", "图形按钮5", "打印"},
                                       {"退出按钮", "图形按钮4", "退出"}};
// Where each command stands in that list.
enum WaybillCommand { kWaybillClear, kWaybillRead, kWaybillSave, kWaybillPrint, kWaybillQuit };

}  // namespace

// The drawing board "画板": the carrier's picture stretched over it, the
// placed texts on top.
class WaybillBoard : public QWidget {
 public:
  WaybillBoard(WaybillState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName("画板");
    setMouseTracking(true);
    QFont font;
    font.setPixelSize(16);
    font.setBold(true);
    setFont(font);
  }
  // Set by the owning window; while unset, presses and moves do nothing.
  std::function<void(int, int)> pressed;
  std::function<void(int, int)> moved;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The picture is stretched over the whole board; with no carrier chosen it stays null and the
    // board stays white.
    if (!m_state.background.isNull()) p.drawImage(rect(), m_state.background);
    p.setPen(Qt::black);
    // Fields store their top-left corner while drawText takes a baseline, so the ascent is added;
    // a field at (0, 0) draws fully inside the board.
    const int ascent = fontMetrics().ascent();
    for (const WaybillField& f : m_state.fields)
      p.drawText(f.x, f.y + ascent, QString::fromStdString(f.text));
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Only the left button places a text; the coordinates are board-relative, like the stored
    // fields.
    if (event->button() == Qt::LeftButton && pressed)
      pressed(event->position().toPoint().x(), event->position().toPoint().y());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Mouse tracking is on, so moves arrive even with no button held.
    if (moved) moved(event->position().toPoint().x(), event->position().toPoint().y());
  }

 private:
  WaybillState& m_state;
};

WaybillWindow::WaybillWindow(Services& services, WaybillState& state, QWidget* parent)
    : QDialog(parent), m_services(services), m_state(state), m_print_unit(services.printer) {
  setObjectName("WaybillWindow");
  set_shop_title(*this, m_services.settings(), "快递单打印");
  setFixedSize(926, 559);
  apply_report_look(this);
  create_controls();

  const WaybillPrinterSettings saved = read_waybill_printer_settings(m_services.session.run_dir);
  m_left->setText(QString::fromStdString(saved.left_margin));
  m_top->setText(QString::fromStdString(saved.top_margin));
  // An index that names no carrier leaves the list without a choice.
  m_style->setCurrentIndex(saved.style >= 0 && saved.style < m_style->count() ? saved.style : -1);
  // Called by hand because the change signal is connected only afterwards, so setting the index
  // above fires nothing.
  select_waybill_style();
  // The typing box starts parked at the board's right edge, out of view.
  hide_typing_box();
  connect(m_style, &QComboBox::currentIndexChanged, this, [this] { select_waybill_style(); });
}

void WaybillWindow::create_controls() {
  m_board = new WaybillBoard(m_state, this);
  m_board->setGeometry(0, 0, kWaybillBoardWidth, kWaybillBoardHeight);
  m_board->pressed = [this](int x, int y) { place_waybill_field(x, y); };
  m_board->moved = [this](int x, int y) { show_board_position(x, y); };

  // A child of the board, so its position is in the same board coordinates the fields store.
  m_typing = new QLineEdit(m_board);
  m_typing->setObjectName("编辑框");
  m_typing->setFixedSize(kTypingWidth, kTypingHeight);
  m_typing->setFrame(false);
  m_typing->setStyleSheet("QLineEdit { font-size: 9px; padding: 0; background: #ffffc0; }");
  // The filter catches clicks on the box itself, which would otherwise go to the edit and never
  // reach the board.
  m_typing->installEventFilter(this);
  connect(m_typing, &QLineEdit::returnPressed, this, [this] { add_waybill_field(); });

  m_position = new QLabel(m_board);
  m_position->setObjectName("坐标标签");
  m_position->setGeometry(0, 0, 120, 24);
  m_position->setStyleSheet("QLabel { font-size: 14px; background: rgba(255,255,255,200); }");
  m_position->setMouseTracking(true);
  // The label covers the board's top-left corner and would swallow moves there; its tracking and
  // this filter keep the position readout working over it.
  m_position->installEventFilter(this);

  const int y = kWaybillBoardHeight + 12;
  m_style = new QComboBox(this);
  m_style->setObjectName("组合框");
  // Entries are added in array order, so a list index equals a carrier index and the style stored
  // in date.ini.
  for (const char* carrier : kWaybillCarriers) m_style->addItem(QString::fromUtf8(carrier));
  m_style->setGeometry(8, y, 150, 36);
  make_report_caption(this, nullptr, "左边空:", {166, y, 60, 36});
  m_left = new QLineEdit("0", this);
  m_left->setObjectName("左边空");
  m_left->setGeometry(226, y, 56, 36);
  make_report_caption(this, nullptr, "顶边空:", {288, y, 60, 36});
  m_top = new QLineEdit("0", this);
  m_top->setObjectName("顶边空");
  m_top->setGeometry(348, y, 56, 36);

  // Each command gets a plain and a picture button at the same place; the array is indexed by
  // WaybillCommand, which must follow the order of kCommands.
  ButtonPair commands[std::size(kCommands)];
  int x = 420;
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    const CommandButton& c = kCommands[i];
    commands[i].plain =
        make_till_button(c.name, QString::fromUtf8(c.caption), this, {x, y, 94, 36});
    commands[i].picture =
        make_report_picture_button(this, c.picture, QString::fromUtf8(c.caption), {x, y, 94, 36});
    // Buttons 94 wide on a 100-pixel step: five of them from x 420 end at 914, inside the
    // 926-pixel window.
    x += 100;
  }
  connect_clicks(this, commands[kWaybillClear], [this] { clear_waybill_fields(); });
  connect_clicks(this, commands[kWaybillRead], [this] { read_layout_file(); });
  connect_clicks(this, commands[kWaybillSave], [this] { save_layout_file(); });
  connect_clicks(this, commands[kWaybillPrint], [this] { print_waybill(); });
  connect_clicks(this, commands[kWaybillQuit], [this] { close(); });
}

bool WaybillWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_typing && event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton) {
      // A click on the box places anew, at that point of the board.
      const QPoint at = press->position().toPoint() + m_typing->pos();
      place_waybill_field(at.x(), at.y());
      // Returning true consumes the press, so the edit does not also treat it as a cursor click.
      return true;
    }
  }
  if (watched == m_position && event->type() == QEvent::MouseMove) {
    // The same translation for moves over the label; these events are not consumed.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint() + m_position->pos();
    show_board_position(at.x(), at.y());
  }
  return QDialog::eventFilter(watched, event);
}

void WaybillWindow::select_waybill_style() {
  // The entries stand in the order of kWaybillCarriers: the one chosen is
  // found by its index, whatever its caption says.
  const int chosen = m_style->currentIndex();
  // A negative index keeps the previous background instead of clearing it.
  if (chosen >= 0) m_state.background = carrier_waybill_picture(chosen);
  redraw_waybill_board();
}

void WaybillWindow::redraw_waybill_board() { m_board->update(); }

void WaybillWindow::place_waybill_field(int x, int y) {
  m_typing->clear();
  // The box is centred vertically on the click: with its height of 10, a click at y = 100 puts its
  // top at 95.
  m_typing->move(x, y - m_typing->height() / 2);
  m_typing->setFocus();
  // Queued events, the move and focus change among them, are handled here before the board is
  // repainted.
  QCoreApplication::processEvents();
  redraw_waybill_board();
}

void WaybillWindow::add_waybill_field() {
  if (!m_typing->text().isEmpty()) {
    // The field takes the box's top-left corner, half the box height above the click point.
    m_state.fields.push_back({m_typing->x(), m_typing->y(), m_typing->text().toStdString()});
    redraw_waybill_board();
  }
  // Enter always parks the box, with or without text; an empty text adds no field.
  hide_typing_box();
}

// Moved to x = 920, the board's width, where the board clips it out of view; y is kept.
void WaybillWindow::hide_typing_box() { m_typing->move(kWaybillBoardWidth, m_typing->y()); }

void WaybillWindow::show_board_position(int x, int y) {
  m_position->setText(QString::fromStdString(board_position_text(x, y)));
}

void WaybillWindow::clear_waybill_fields() {
  m_state.fields.clear();
  redraw_waybill_board();
}

void WaybillWindow::load_waybill_layout(const std::filesystem::path& file) {
  // A missing file keeps the current fields; the board is redrawn either way.
  if (auto fields = read_waybill_layout(file)) m_state.fields = std::move(*fields);
  redraw_waybill_board();
}

void WaybillWindow::save_waybill_layout(const std::filesystem::path& file) {
  // A failure is reported with the path; a success says nothing.
  if (!write_waybill_layout(file, m_state.fields))
    m_services.messages.tell("布局文件保存失败：" + file.string());
}

void WaybillWindow::read_layout_file() {
  const std::string chosen = m_services.files.open_file_name(this, "读取", kLayoutFilter);
  // An empty name means the dialog was cancelled.
  if (chosen.empty()) return;
  // The name is joined to the run directory; for an absolute name, std::filesystem's operator/
  // yields that name alone.
  load_waybill_layout(m_services.session.run_dir / chosen);
}

void WaybillWindow::save_layout_file() {
  std::string chosen = m_services.files.save_file_name(
      this, "保存", (m_services.session.run_dir / "").string(), kLayoutFilter);
  if (chosen.empty()) return;
  // "layout" becomes "layout.ini", while a name with any other extension keeps it.
  if (std::filesystem::path(chosen).extension().empty()) chosen += ".ini";
  save_waybill_layout(m_services.session.run_dir / chosen);
}

void WaybillWindow::print_waybill() {
  // Margins are passed as the boxes' raw texts; turning them into numbers is left to
  // print_waybill.
  kasvel::print_waybill(m_print_unit, m_state.fields, m_left->text().toStdString(),
                        m_top->text().toStdString());
}

// done runs however the dialog ends, the quit button's close included, so the margin texts and
// carrier index are written every time; a failed write is not reported.
void WaybillWindow::done(int result) {
  write_waybill_printer_settings(
      m_services.session.run_dir,
      {m_left->text().toStdString(), m_top->text().toStdString(), m_style->currentIndex()});
  QDialog::done(result);
}

}  // namespace kasvel
