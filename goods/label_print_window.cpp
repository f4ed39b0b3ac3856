#include "label_print_window.h"

#include "database.h"
#include "event_pump.h"
#include "first_read.h"
#include "goods_form.h"
#include "goods_window_names.h"
#include "label_template_window.h"
#include "look_up_failure.h"
#include "qr_image.h"
#include "qt_text.h"
#include "services.h"
#include "shop_settings.h"
#include "text_box.h"
#include "window_parts.h"
#include "window_read.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace kasvel {
namespace {

constexpr const char* kPrintTitle = "热敏标签打印机专用 注：图片以黑白显示";
// Beside the phone box, and in front of the phone on every label: the
// labels take it from here, not from the caption that shows it.
constexpr const char* kPhoneCaption = "客服热线：";
constexpr const char* kPictureFilter = "*.jpg";

// List columns.
constexpr int kGoodsIdColumn = 0;
constexpr int kCodeColumn = 1;
constexpr int kGoodsNameColumn = 2;
constexpr int kMemberPriceColumn = 3;
constexpr int kSalePriceColumn = 4;

// A list line stands for its goods' id (its key) and code, whatever its
// cells show.
constexpr int kLabelCodeSlot = 1;

constexpr int kLabelWindowWidth = 700;
constexpr int kLabelWindowHeight = 533;
constexpr int kRowHeight = 28;

// The QR picture of a text as every QR picture of the program is made.
QImage qr_picture(const std::string& text) {
  return QImage::fromData(make_qr_image(text, 0, 4, 1.0), "BMP");
}

// Lets the template repaint on screen for a while. Only window messages get
// through: a click now must not start a second run inside this one.
void pause_for_drawing(int ms) {
  if (ms <= 0) {
    pump_pending_input();
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QLabel* make_picture_box(QWidget* parent, const char* name, const QRect& geometry) {
  auto* box = new QLabel(parent);
  box->setObjectName(name);
  box->setGeometry(geometry);
  box->setAlignment(Qt::AlignCenter);
  box->setFrameShape(QFrame::Box);
  box->setStyleSheet(QStringLiteral("QLabel { background: white; color: #888; }"));
  return box;
}

}  // namespace

void register_label_windows(WindowRegistry& windows, Services& services) {
  windows.add(std::string(goods_names::kLabelPrintWindow), [&services](QWidget* from) -> QDialog* {
    // What waits to be drawn (the menu that chose it closing) is drawn
    // before the window is made.
    pump_pending_input();
    return new LabelPrintWindow(services);
  });
  windows.add_menu_entries(
      {{{"商品管理", 4, 10}, "产品标签打印", opens(goods_names::kLabelPrintWindow)}});
}

LabelPrintWindow::LabelPrintWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services), m_printer(services.printer) {
  setObjectName(QStringLiteral("LabelPrintWindow"));
  setAttribute(Qt::WA_QuitOnClose, false);
  setFixedSize(kLabelWindowWidth, kLabelWindowHeight);
  create_controls();
  connect_controls();
  load_label_print_window();
  read_once_shown(*this, [this] {
    renew_connections();
    fill_label_list();
  });
}

LabelPrintWindow::~LabelPrintWindow() = default;

void LabelPrintWindow::create_controls() {
  m_local = new QCheckBox(QStringLiteral("本地商品"), this);
  m_local->setObjectName(QStringLiteral("选择框1"));
  m_local->setGeometry(12, 10, 90, kRowHeight);
  m_local->setChecked(true);
  m_shop = new QCheckBox(QStringLiteral("跨境商品"), this);
  m_shop->setObjectName(QStringLiteral("选择框2"));
  m_shop->setGeometry(104, 10, 90, kRowHeight);

  m_large = new QRadioButton(QStringLiteral("70*50mm"), this);
  m_large->setObjectName(QStringLiteral("单选框1"));
  m_large->setGeometry(206, 10, 90, kRowHeight);
  m_large->setChecked(true);
  m_small = new QRadioButton(QStringLiteral("40*30mm"), this);
  m_small->setObjectName(QStringLiteral("单选框2"));
  m_small->setGeometry(298, 10, 90, kRowHeight);

  make_label(this, QStringLiteral(" 搜索SKU："), {388, 10, 76, kRowHeight});
  m_search = new TextBox(QStringLiteral("编辑框2"), this);
  m_search->setGeometry(466, 10, 120, kRowHeight);
  m_search_button = make_picture_button(this, "图形按钮2", QStringLiteral("搜索"),
                                        {592, 10, 46, kRowHeight});
  m_reload_button = make_picture_button(this, "图形按钮3", QStringLiteral("刷新"),
                                        {642, 10, 46, kRowHeight});

  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("超级列表框1"));
  m_list->setGeometry(12, 46, 676, 262);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("SKU"),
                           QStringLiteral("商品名称"), QStringLiteral("会员价"),
                           QStringLiteral("售价")});
  m_list->header()->resizeSection(kGoodsIdColumn, 80);
  m_list->header()->resizeSection(kCodeColumn, 150);
  m_list->header()->resizeSection(kGoodsNameColumn, 200);
  m_list->header()->resizeSection(kMemberPriceColumn, 100);
  m_list->header()->resizeSection(kSalePriceColumn, 100);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);

  m_menu = new QMenu(this);
  m_menu->setObjectName(QStringLiteral("菜单啊啊"));
  // Hidden: it follows "全选" and "取消".
  m_all = new QCheckBox(this);
  m_all->setObjectName(QStringLiteral("选择框4"));
  m_all->hide();
  add_tick_actions(*m_menu, *m_list, *m_all, kGoodsIdColumn);
  m_menu->addAction("打印出二维码");

  make_label(this, QStringLiteral("LOGO"), {12, 326, 50, kRowHeight});
  m_logo_box = make_picture_box(this, "图片框1", {68, 322, 220, 72});
  m_logo_button = make_button(this, "按钮1", QStringLiteral("浏览"), {296, 344, 64, kRowHeight});

  make_label(this, QString::fromUtf8(kPhoneCaption), {12, 408, 76, kRowHeight});
  m_phone = new TextBox(QStringLiteral("编辑框1"), this);
  m_phone->setGeometry(92, 408, 196, kRowHeight);

  m_print_button = make_picture_button(this, "图形按钮1", QStringLiteral("打印选中商品标签"),
                                       {68, 456, 292, 48});

  make_label(this, QStringLiteral("二维码"), {400, 326, 90, kRowHeight});
  m_qr_box = make_picture_box(this, "图片框2", {503, 322, 185, 185});
  m_qr_box->setToolTip(QStringLiteral("双击打印二维码"));
  m_qr_box->installEventFilter(this);
  m_auto_qr = new QCheckBox(QStringLiteral("自动获取"), this);
  m_auto_qr->setObjectName(QStringLiteral("选择框3"));
  m_auto_qr->setGeometry(400, 404, 96, kRowHeight);
  m_auto_qr->setChecked(true);
  m_qr_button = make_button(this, "按钮2", QStringLiteral("浏览"), {426, 442, 64, kRowHeight});
}

void LabelPrintWindow::connect_controls() {
  connect(m_local, &QCheckBox::toggled, this, [this] { source_toggled(m_local); });
  connect(m_shop, &QCheckBox::toggled, this, [this] { source_toggled(m_shop); });
  connect(m_auto_qr, &QCheckBox::toggled, this, [this] { auto_qr_toggled(); });
  connect(m_search_button, &QPushButton::clicked, this, [this] { search_label_goods(); });
  connect(m_reload_button, &QPushButton::clicked, this, [this] { fill_label_list(); });
  connect(m_print_button, &QPushButton::clicked, this, [this] { print_goods_labels(); });
  connect(m_logo_button, &QPushButton::clicked, this, [this] { choose_logo(); });
  connect(m_qr_button, &QPushButton::clicked, this, [this] { choose_qr_picture(); });
  connect(m_list, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_menu->popup(m_list->viewport()->mapToGlobal(at)); });

  const QList<QAction*> actions = m_menu->actions();
  connect(actions[3], &QAction::triggered, this, [this] { print_qr_label(); });
}

bool LabelPrintWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_qr_box && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    print_qr_picture();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void LabelPrintWindow::load_label_print_window() {
  set_shop_title(*this, m_services.settings(), kPrintTitle);
  m_phone->set_text(m_services.settings().service_phone());
  m_qr_button->setVisible(!m_auto_qr->isChecked());
}

void LabelPrintWindow::renew_connections() {
  // The connections are opened afresh for this window; the replaced ones
  // close as soon as nothing uses them any more. The connects run on a
  // worker while the windows are served: on a dead link each waits out its
  // time-out, and on this thread they stood the whole program still.
  const std::filesystem::path run_dir = m_services.session.run_dir;
  const std::atomic<bool> never{false};
  RenewedConnections renewed;
  {
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_apart([&] { renewed = open_renewed_connections(run_dir, never); });
  }
  put_renewed_connections(m_services.databases, std::move(renewed));
}

LabelSource LabelPrintWindow::source() const {
  return m_shop->isChecked() ? LabelSource::Shop : LabelSource::Local;
}

LabelSize LabelPrintWindow::label_size() const {
  return m_large->isChecked() ? LabelSize::Large70x50 : LabelSize::Small40x30;
}

DbHandle LabelPrintWindow::source_db(LabelSource from) const {
  return from == LabelSource::Local ? m_services.databases.store_db.get()
                                    : m_services.databases.shop_db.get();
}

// --- the list ----------------------------------------------------------------------

bool LabelPrintWindow::list_label_goods(const LabelRead& read) {
  // The whole list (or a search over it) is read apart, on a connection of
  // its own to the source's database.
  const LabelSource from = source();
  ReadConnections own(m_services.databases);
  const auto own_db = [&own, from]() -> const DbHandle& {
    return from == LabelSource::Local ? own.store() : own.shop();
  };
  const LabelGoodsRows rows =
      read_apart(m_services, own, [&] { return read(own_db(), from, own.rows); });
  if (!rows) {
    // An empty list would read as "no goods": the rows listed stay, and so
    // does the code typed.
    tell_look_up_failure(m_services.messages, "商品", own_db());
    return false;
  }
  m_list->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows->size()));
  for (const LabelGoods& goods : *rows) {
    auto* item = new QTreeWidgetItem();
    set_line_key(*item, goods.id);
    set_line_key(*item, goods.code, kLabelCodeSlot);
    item->setText(kGoodsIdColumn, qs(goods.id));
    item->setText(kCodeColumn, qs(goods.code));
    item->setText(kGoodsNameColumn, qs(goods.name));
    item->setText(kMemberPriceColumn, qs(goods.member_price));
    item->setText(kSalePriceColumn, qs(goods.sale_price));
    item->setCheckState(kGoodsIdColumn, Qt::Unchecked);
    items.append(item);
  }
  m_list->addTopLevelItems(items);
  m_search->set_text(QString());
  return true;
}

bool LabelPrintWindow::fill_label_list() {
  return list_label_goods(
      [](const DbHandle& db, LabelSource from, std::atomic<std::size_t>& made) {
        return all_label_goods(db, from, &made);
      });
}

void LabelPrintWindow::search_label_goods() {
  // The code is matched whole: a quote, % or _ in it matches only itself.
  const std::string code = m_search->text_utf8();
  list_label_goods([&code](const DbHandle& db, LabelSource from, std::atomic<std::size_t>&) {
    return label_goods_by_code(db, from, code);
  });
}

void LabelPrintWindow::source_toggled(QCheckBox* changed) {
  // Exactly one source is ticked: the other box always shows the opposite.
  QCheckBox* other = changed == m_local ? m_shop : m_local;
  {
    const QSignalBlocker block(other);
    other->setChecked(!changed->isChecked());
  }
  if (fill_label_list()) return;
  // The list still shows the goods of the source ticked before, and a label
  // is printed from the ticked source by the row's id: tick that one again.
  const QSignalBlocker block_changed(changed), block_other(other);
  changed->setChecked(!changed->isChecked());
  other->setChecked(!changed->isChecked());
}

void LabelPrintWindow::auto_qr_toggled() { m_qr_button->setVisible(!m_auto_qr->isChecked()); }

// --- pictures ------------------------------------------------------------------------

void LabelPrintWindow::show_logo(const QImage& picture) {
  m_logo = picture;
  show_fitted(m_logo_box, m_logo, Qt::SmoothTransformation);
}

void LabelPrintWindow::show_qr(const QImage& picture) {
  m_qr = picture;
  show_fitted(m_qr_box, m_qr, Qt::FastTransformation);
}

void LabelPrintWindow::choose_logo() {
  const std::string chosen = m_services.files.open_file_name(this, {}, kPictureFilter);
  if (!chosen.empty()) m_logo_file = chosen;
  show_logo(m_logo_file.empty() ? QImage() : QImage(qs(m_logo_file)));
}

void LabelPrintWindow::choose_qr_picture() {
  const std::string chosen = m_services.files.open_file_name(this, {}, kPictureFilter);
  if (!chosen.empty()) m_qr_file = chosen;
  show_qr(m_qr_file.empty() ? QImage() : QImage(qs(m_qr_file)));
}

// --- printing -------------------------------------------------------------------------

void LabelPrintWindow::tell_problem(const std::string& text) {
  m_services.messages.tell(text, kNoticeTitle, Icon::Warning);
}

void LabelPrintWindow::print_goods_labels() {
  if (m_logo_file.empty() || m_phone->text().isEmpty()) {
    m_services.toast.show("请选择logo文件和输入电话！");
    return;
  }
  // The 40 x 30 mm label has no layout to print.
  if (label_size() != LabelSize::Large70x50) return;
  const std::string problem =
      choose_label_printer(m_services.printer, m_services.settings().label_printer());
  if (!problem.empty()) {
    tell_problem(problem);
    return;
  }
  auto label_template = std::make_unique<LabelTemplateWindow>(m_services, this);
  label_template->show();
  print_ticked_labels(*label_template);
}

void LabelPrintWindow::print_ticked_labels(LabelTemplateWindow& label_template) {
  const LabelSource from = source();
  // The ticked ids are taken before the run: the list must not be read
  // while the pauses let messages through.
  std::vector<std::string> ticked;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = m_list->topLevelItem(i);
    if (item->checkState(kGoodsIdColumn) == Qt::Checked)
      ticked.push_back(line_key(*item));
  }
  LabelRunOutcome outcome;
  for (const std::string& id : ticked) {
    const DbHandle db = source_db(from);
    const LabelGoodsRows found =
        read_waiting(m_services, [&] { return label_goods_by_id(db, from, id); });
    if (!found || found->empty()) {
      outcome.missed_ids.push_back(id);
      continue;
    }
    for (const LabelGoods& goods : *found) {
      if (m_auto_qr->isChecked()) show_qr(qr_picture(full_label_qr_text(from, goods)));
      const LabelTexts texts = label_texts(goods, kPhoneCaption, m_phone->text_utf8());
      label_template.show_label_texts(texts);
      label_template.fill_label_fixed_parts(m_logo, m_qr, texts.phone_line);
      pause_for_drawing(m_pause_ms);
      if (!label_template.print_label_template()) {
        // A printer that refused one label refuses the next: stop here.
        outcome.refused = true;
        break;
      }
      ++outcome.printed;
      pause_for_drawing(m_pause_ms);
    }
    if (outcome.refused) break;
  }

  label_template.close();
  show_qr(QImage());
  const std::string problem = label_run_problem(outcome, m_services.printer.default_printer());
  if (problem.empty())
    m_services.toast.show("打印完毕！");
  else
    tell_problem(problem);
}

bool LabelPrintWindow::print_qr_job() {
  if (!start_print_job(m_printer, false, false, std::nullopt, kPortrait)) return false;
  print_picture(m_printer, m_qr, kQrLabelRect.x, kQrLabelRect.y, kQrLabelRect.width,
                kQrLabelRect.height);
  start_new_page(m_printer);
  return end_print_job(m_printer);
}

void LabelPrintWindow::print_shown_qr() {
  std::string problem = choose_label_printer(m_services.printer, m_services.settings().label_printer());
  if (problem.empty() && !print_qr_job())
    problem = label_run_problem({0, true, {}}, m_services.printer.default_printer());
  if (!problem.empty()) tell_problem(problem);
}

void LabelPrintWindow::print_qr_label() {
  QTreeWidgetItem* row = m_list->currentItem();
  const std::string id = row ? line_key(*row) : std::string();
  if (id.empty()) {
    m_services.toast.show("请选择一条数据打印");
  } else if (label_size() == LabelSize::Large70x50) {
    show_qr(qr_picture(qr_label_text(source(), id, line_key(*row, kLabelCodeSlot))));
    print_shown_qr();
  }
  show_qr(QImage());
}

void LabelPrintWindow::print_qr_picture() {
  // An empty box would feed a blank label.
  if (m_qr.isNull()) return;
  print_shown_qr();
}

}  // namespace kasvel
