#include "product_import_window.h"

#include "close_blocker.h"
#include "event_pump.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "shop_settings.h"
#include "window_parts.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QAbstractTableModel>
#include <QTreeView>

#include <filesystem>

namespace kasvel {
namespace {

constexpr int kImportWidth = 821;
constexpr int kImportHeight = 379;
constexpr int kColumnWidth = 80;

constexpr const char* kReading = "正在提取数据,请稍候...";
constexpr const char* kRead = "数据提取完成";
constexpr const char* kImporting = "正在导入数据,请稍候...";


// Texts longer than this are cut in the preview: laying out a cell of
// thirty thousand characters for every row shown would stall the window.
constexpr qsizetype kPreviewCharacters = 256;

std::string reading_failed_text(SheetError error) {
  return error == SheetError::None ? kRead : sheet_error_text(error, goods_sheet_limits());
}

}  // namespace

// The preview shows the sheet's goods as the sheet holds them; rows are
// taken from it as the view draws them, so a sheet of a hundred thousand
// goods costs the preview no copy.
class ProductImportWindow::PreviewModel : public QAbstractTableModel {
 public:
  PreviewModel(const GoodsSheet& goods, QObject* parent) : QAbstractTableModel(parent), m_goods(goods) {}

  void reload() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_goods.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : kGoodsSheetColumns;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    QString text = qs(m_goods.cell(static_cast<std::size_t>(index.row()), index.column()));
    if (text.size() > kPreviewCharacters) text = text.left(kPreviewCharacters) + QStringLiteral("…");
    return text;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kGoodsSheetColumns)
      return {};
    return QString::fromUtf8(kGoodsImportTitles[section]);
  }

 private:
  const GoodsSheet& m_goods;
};

ProductImportWindow::ProductImportWindow(Services& services, std::string file, QWidget* parent)
    : QDialog(parent), m_services(services), m_file(std::move(file)) {
  setObjectName(QStringLiteral("ProductImportWindow"));
  setAttribute(Qt::WA_QuitOnClose, false);
  create_controls();
  set_shop_title(*this, m_services.settings(), "数据导入");
  load_import_preview();
}

void ProductImportWindow::create_controls() {
  setFixedSize(kImportWidth, kImportHeight);

  m_model = new PreviewModel(m_goods, this);
  m_preview = new QTreeView(this);
  m_preview->setObjectName(QStringLiteral("超级列表框_导入预览"));
  m_preview->setGeometry(0, 0, 816, 264);
  m_preview->setRootIsDecorated(false);
  m_preview->setUniformRowHeights(true);
  m_preview->setModel(m_model);
  m_preview->header()->setStretchLastSection(false);
  // Column widths follow the rows in view, not every row of the sheet.
  m_preview->header()->setResizeContentsPrecision(50);
  for (int k = 0; k < kGoodsSheetColumns; ++k) m_preview->header()->resizeSection(k, kColumnWidth);

  m_status = new QStatusBar(this);
  m_status->setObjectName(QStringLiteral("状态条1"));
  m_status->setGeometry(0, 342, 583, 20);
  m_status->setSizeGripEnabled(false);

  m_import_button = new QPushButton(QStringLiteral("确定导入"), this);
  m_import_button->setObjectName(QStringLiteral("按钮1"));
  m_import_button->setGeometry(454, 297, 150, 36);

  m_import_super_button = new QPushButton(QStringLiteral("确定导入这些数据"), this);
  m_import_super_button->setObjectName(QStringLiteral("超级按钮1"));
  m_import_super_button->setGeometry(648, 205, 160, 40);
  m_import_super_button->setStyleSheet(QStringLiteral(
      "QPushButton { background: #2F6FB5; color: white; border-radius: 4px; font-weight: bold; }"
      "QPushButton:pressed { background: #245A94; }"));

  m_import_picture_button = new QToolButton(this);
  m_import_picture_button->setObjectName(QStringLiteral("图形按钮1"));
  m_import_picture_button->setGeometry(648, 292, 160, 45);
  m_import_picture_button->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  m_import_picture_button->setIconSize(QSize(24, 24));
  m_import_picture_button->setText(QStringLiteral("导入"));
  m_import_picture_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_import_picture_button->setToolTip(QStringLiteral("确定导入这些数据"));

  connect(m_import_button, &QPushButton::clicked, this, [this] { import_goods_rows(); });
  connect(m_import_super_button, &QPushButton::clicked, this, [this] { import_goods_rows(); });
  connect(m_import_picture_button, &QToolButton::clicked, this, [this] { import_goods_rows(); });
}

void ProductImportWindow::show_status(const std::string& text) { m_status->showMessage(qs(text)); }

void ProductImportWindow::load_import_preview() {
  ReentryGuard busy(m_busy);
  if (!busy) return;
  // Rows are listed with window messages let through: closing the window
  // now would take the preview away under the reading.
  CloseBlocker blocker(*this);
  PleaseWait wait(m_services.please_wait, m_services.databases);
  show_status(kReading);
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(m_file, ec);
  setWindowTitle(qs("数据导入（" + (ec ? m_file : full.string()) + "）"));

  m_goods = GoodsSheet();
  m_model->reload();
  pump_pending_input();
  SheetReading reading = read_first_sheet(m_file, goods_sheet_limits());
  if (reading.error == SheetError::None) m_goods = GoodsSheet(std::move(reading.sheet));
  m_model->reload();
  pump_pending_input();
  // Columns start 80 px wide and grow to their titles and texts: a barcode
  // or price cut short in the preview cannot be checked before importing.
  m_preview->header()->resizeSections(QHeaderView::ResizeToContents);
  for (int k = 0; k < kGoodsSheetColumns; ++k)
    if (m_preview->header()->sectionSize(k) < kColumnWidth)
      m_preview->header()->resizeSection(k, kColumnWidth);
  // A file that cannot be read says so, rather than looking like a sheet
  // without goods.
  show_status(reading_failed_text(reading.error));
}

void ProductImportWindow::import_goods_rows() {
  // Nothing to store: the window closes as after an import.
  if (m_goods.empty()) {
    accept();
    return;
  }
  GoodsImportOutcome outcome;
  {
    ReentryGuard busy(m_busy);
    if (!busy) return;
    // The please-wait notice lets window messages through; the import
    // closes the window itself when it is done.
    CloseBlocker blocker(*this);
    PleaseWait wait(m_services.please_wait, m_services.databases);
    show_status(kImporting);
    const DbHandle db = m_services.databases.store_db;
    wait.run_serving_windows([&] { outcome = import_goods(db, m_goods); });
  }
  const Icon icon = outcome.ok && outcome.refused.empty() ? Icon::Information : Icon::Warning;
  m_services.messages.ask(import_report_text(outcome), kNoticeTitle, Buttons::Ok, icon);
  if (outcome.ok || outcome.unknown) {
    // Whatever happens to the window now, these goods are not stored twice.
    m_goods = GoodsSheet();
    m_model->reload();
    accept();
    return;
  }
  show_status(import_report_text(outcome));
}

}  // namespace kasvel
