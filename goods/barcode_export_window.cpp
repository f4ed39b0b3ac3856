#include "barcode_export_window.h"

#include "code128.h"
#include "event_pump.h"
#include "export_progress_window.h"
#include "first_read.h"
#include "goods_tables.h"
#include "look_up_failure.h"
#include "print_jobs.h"
#include "reentry_guard.h"
#include "shop_settings.h"
#include "text_box.h"
#include "window_parts.h"
#include "window_read.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>

namespace kasvel {
namespace {

constexpr int kWidth = 869;
constexpr int kHeight = 403;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 104;

// Where each code is printed: a 39 x 23 mm picture 0.5 mm from the top-left
// corner of the printable area, in tenths of a millimetre.
constexpr int kPrintX = 5;
constexpr int kPrintY = 5;
constexpr int kPrintWidth = 390;
constexpr int kPrintHeight = 230;

const QString kExportCaption =
    QStringLiteral("→ 一键批量导出条码图片 ←\n\n（文件存放在软件更目录下tiaomatel/piliang）");
const QString kDoneCaption =
    QStringLiteral("批量生成条码图片已成功，请自行查询是否完全！\n\n如非商品条码，程序将会自动过滤！");
const QString kFailedCaption = QStringLiteral(
    "有%1个条码图片没能写入文件！\n\n请检查软件目录下的文件夹tiaomatel/piliang是否存在、可以写入。");
const QString kUnreadCaption = QStringLiteral("无法读取商品数据，没有生成条码图片！");

// Every goods row, read apart on a connection of its own while the windows
// are served (a shop may have a hundred thousand); none when the store
// database is not connected or refuses the statement, which is told: an
// empty list would read as "no goods".
GoodsRows query_goods(Services& services) {
  ReadConnections own(services.databases);
  GoodsRows rows = read_apart(services, own, [&] { return all_goods(own.store(), &own.rows); });
  if (!rows) tell_look_up_failure(services.messages, "商品", own.store());
  return rows;
}

int row_count(const GoodsRows& rows) { return rows ? static_cast<int>(rows->size()) : 0; }

// A bar whose maximum is 0 shows a busy animation that never ends; an empty
// table shows an empty bar instead.
void set_bar_maximum(QProgressBar* bar, int rows) { bar->setMaximum(std::max(rows, 1)); }

}  // namespace

std::filesystem::path barcode_export_folder(const std::filesystem::path& run_dir) {
  return run_dir / "tiaomatel" / "piliang";
}

BarcodeExportWindow::BarcodeExportWindow(Services& services, QWidget* parent)
    : QDialog(parent),
      m_services(services),
      m_printer(std::make_unique<PrintUnit>(services.printer)) {
  setObjectName(QStringLiteral("BarcodeExportWindow"));
  setAttribute(Qt::WA_QuitOnClose, false);
  create_controls();
  set_shop_title(*this, m_services.settings(), "批量导出条码图片");
  read_once_shown(*this, [this] { list_goods_barcodes(); });
}

BarcodeExportWindow::~BarcodeExportWindow() = default;

void BarcodeExportWindow::create_controls() {
  setFixedSize(kWidth, kHeight);

  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("超级列表框1"));
  m_list->setGeometry(10, 10, 500, 350);
  m_list->setColumnCount(3);
  m_list->setHeaderLabels({QStringLiteral("商品条码"), QStringLiteral("商品名称"),
                           QStringLiteral("商品分类")});
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->header()->resizeSection(0, 170);
  m_list->header()->resizeSection(1, 200);

  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("进度条1"));
  m_progress->setGeometry(10, 370, 849, 22);
  m_progress->setRange(0, 1);
  m_progress->setValue(0);

  auto* code_label = new QLabel(QStringLiteral("正在导出："), this);
  code_label->setGeometry(525, 14, 70, 24);
  m_code_box = new TextBox(QStringLiteral("编辑框2"), this);
  m_code_box->setGeometry(595, 12, 264, 26);
  m_code_box->setReadOnly(true);

  m_picture_box = new QLabel(this);
  m_picture_box->setObjectName(QStringLiteral("图片框1"));
  m_picture_box->setGeometry(532, 50, kPictureWidth, kPictureHeight);
  m_picture_box->setFrameShape(QFrame::Box);
  m_picture_box->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  m_export_button = new QPushButton(kExportCaption, this);
  m_export_button->setObjectName(QStringLiteral("按钮1"));
  m_export_button->setGeometry(532, 166, kPictureWidth, 90);

  // The picture button lies over the plain button and runs the same export;
  // it stays usable after the plain one is disabled by a finished export.
  m_export_picture_button = new QToolButton(this);
  m_export_picture_button->setObjectName(QStringLiteral("图形按钮1"));
  m_export_picture_button->setGeometry(m_export_button->geometry());
  m_export_picture_button->setAutoRaise(true);
  m_export_picture_button->setStyleSheet(
      QStringLiteral("QToolButton { background: transparent; border: none; }"));

  m_folder_link = new QLabel(QStringLiteral("<u>打开存放文件夹</u>"), this);
  m_folder_link->setObjectName(QStringLiteral("超级链接框1"));
  m_folder_link->setGeometry(532, 266, 150, 24);
  m_folder_link->setStyleSheet(QStringLiteral("QLabel { color: #1A5FB4; }"));
  m_folder_link->setCursor(Qt::PointingHandCursor);
  m_folder_link->installEventFilter(this);

  m_print_button = new QPushButton(this);
  m_print_button->setObjectName(QStringLiteral("按钮2"));
  m_print_button->setGeometry(532, 300, kPictureWidth, 56);
  m_print_button->setToolTip(QStringLiteral("打印全部条码"));

  connect(m_export_button, &QPushButton::clicked, this, [this] { export_all_barcodes(); });
  connect(m_export_picture_button, &QToolButton::clicked, this,
          [this] { export_all_barcodes(); });
  connect(m_print_button, &QPushButton::clicked, this, [this] { print_all_barcodes(); });
}

bool BarcodeExportWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_folder_link && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    open_export_folder();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void BarcodeExportWindow::append_row(const std::string& code, const std::string& name,
                                     const std::string& category) {
  auto* item = new QTreeWidgetItem(m_list);
  // A line is printed as the code it stands for, whatever its cells show.
  set_line_key(*item, code);
  item->setText(0, QString::fromStdString(code));
  item->setText(1, QString::fromStdString(name));
  item->setText(2, QString::fromStdString(category));
}

// The picture box shows the picture scaled to the box; a code without a
// picture leaves the box empty rather than showing the previous code's bars.
void BarcodeExportWindow::show_picture(const QImage& picture) {
  const QImage scaled = scale_picture(picture, m_picture_box->width(), m_picture_box->height());
  if (scaled.isNull()) m_picture_box->clear();
  else m_picture_box->setPixmap(QPixmap::fromImage(scaled));
}

void BarcodeExportWindow::list_goods_barcodes() {
  const GoodsRows rows = query_goods(m_services);
  if (!rows) return;
  m_progress->setValue(0);
  set_bar_maximum(m_progress, row_count(rows));
  m_list->clear();
  for (const GoodsRow& row : *rows) {
    append_row(row.barcode, row.name, row.category);
    m_progress->setValue(m_progress->value() + 1);
    pump_pending_input();
  }
}

void BarcodeExportWindow::export_all_barcodes() {
  // The picture button stays enabled during the export; a second export must
  // not start from inside the first one's message pump.
  ReentryGuard guard(m_busy);
  if (!guard) return;
  Code128Drawer drawer;
  drawer.fill_code128_tables();
  // Success is said only when every picture was written: a missing or
  // read-only folder must not pass for a finished export.
  int failed = 0;
  bool read = false;
  {
    auto progress = std::make_unique<ExportProgressWindow>(this);
    progress->show();
    m_export_button->setEnabled(false);
    const GoodsRows rows = query_goods(m_services);
    if (rows) {
      read = true;
      m_progress->setValue(0);
      const int count = row_count(rows);
      set_bar_maximum(m_progress, count);
      progress->set_maximum(count);
      m_list->clear();
      const std::filesystem::path folder = barcode_export_folder(m_services.session.run_dir);
      for (int n = 1; n <= count; ++n) {
        const GoodsRow& row = (*rows)[static_cast<std::size_t>(n - 1)];
        append_row(row.barcode, row.name, row.category);
        // The box shows the code being drawn; the picture is of the stored code.
        const std::string& code = row.barcode;
        m_code_box->set_text(code);
        const QImage picture = drawer.make_barcode_picture(code);
        show_picture(picture);
        // Refused codes (characters outside the printable range, names that
        // would leave the folder) keep their number, so the file numbers
        // stay those of the list rows.
        const std::string name = std::to_string(n) + "_" + code + ".jpg";
        if (!picture.isNull() && is_safe_file_name(name) &&
            !write_picture_file(folder, name, picture_bytes(picture)))
          ++failed;
        m_progress->setValue(n);
        progress->set_position(n);
        pump_pending_input();
      }
    }
  }
  if (!read)
    m_export_button->setText(kUnreadCaption);
  else if (failed > 0)
    m_export_button->setText(kFailedCaption.arg(failed));
  else
    m_export_button->setText(kDoneCaption);
  drawer.close_barcode_canvas();
}

void BarcodeExportWindow::print_all_barcodes() {
  ReentryGuard guard(m_busy);
  if (!guard) return;
  Code128Drawer drawer;
  drawer.fill_code128_tables();
  // Without a default printer the print dialog asks for one; cancelling it
  // prints nothing.
  if (start_print_job(*m_printer, false, true)) {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
      const std::string code = line_key(*m_list->topLevelItem(i));
      const QImage picture = drawer.make_barcode_picture(code);
      show_picture(picture);
      // A code without a picture gets no page rather than an empty one.
      if (picture.isNull()) continue;
      // The printer gets the full-size picture, not the one scaled into the
      // picture box: at 320 pixels a long code's modules come out one or two
      // pixels wide at random and the printed code no longer scans.
      print_picture(*m_printer, picture, kPrintX, kPrintY, kPrintWidth, kPrintHeight);
      start_new_page(*m_printer);
      pump_pending_input();
    }
    end_print_job(*m_printer);
  }
  drawer.close_barcode_canvas();
}

void BarcodeExportWindow::open_export_folder() {
  m_services.processes.open_document(barcode_export_folder(m_services.session.run_dir).string());
}

}  // namespace kasvel
