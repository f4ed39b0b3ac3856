#include "product_export_window.h"

#include "goods_sheet.h"
#include "goods_tables.h"
#include "list_export.h"
#include "look_up_failure.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "shop_settings.h"
#include "window_parts.h"
#include "window_read.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace kasvel {
namespace {

constexpr int kExportWidth = 764;
constexpr int kExportHeight = 422;


}  // namespace

ProductExportWindow::ProductExportWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName(QStringLiteral("ProductExportWindow"));
  setAttribute(Qt::WA_QuitOnClose, false);
  set_shop_title(*this, m_services.settings(), "批量导出商品资料到excel");
  create_controls();
  fill_goods_export_list();
}

void ProductExportWindow::create_controls() {
  setFixedSize(kExportWidth, kExportHeight);

  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("超级列表框1"));
  m_list->setGeometry(0, 0, 760, 328);
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setColumnCount(kGoodsSheetColumns);
  QStringList titles;
  for (const char* title : kGoodsListTitles) titles << QString::fromUtf8(title);
  m_list->setHeaderLabels(titles);
  m_list->header()->setStretchLastSection(false);
  m_list->header()->resizeSection(0, 130);
  m_list->header()->resizeSection(2, 140);

  m_export_button = new QPushButton(QStringLiteral("导出所有商品资料"), this);
  m_export_button->setObjectName(QStringLiteral("超级按钮1"));
  m_export_button->setGeometry(528, 248, 200, 40);
  m_export_button->setStyleSheet(QStringLiteral(
      "QPushButton { background: #2F6FB5; color: white; border-radius: 4px; font-weight: bold; }"
      "QPushButton:pressed { background: #245A94; }"
      "QPushButton:disabled { background: #A9B8C9; }"));

  m_export_picture_button = new QToolButton(this);
  m_export_picture_button->setObjectName(QStringLiteral("图形按钮1"));
  m_export_picture_button->setGeometry(536, 336, 200, 50);
  m_export_picture_button->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  m_export_picture_button->setIconSize(QSize(24, 24));
  m_export_picture_button->setText(QStringLiteral("导出到 Excel"));
  m_export_picture_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

  // Usable once the goods are listed.
  m_export_button->setEnabled(false);
  m_export_picture_button->setEnabled(false);

  connect(m_export_button, &QPushButton::clicked, this, [this] { export_goods_to_excel(); });
  connect(m_export_picture_button, &QToolButton::clicked, this,
          [this] { export_goods_to_excel(); });
}

void ProductExportWindow::fill_goods_export_list() {
  const DbHandle db = m_services.databases.store_db;
  const GoodsRows goods = read_waiting(m_services, [&] { return all_goods(db); });
  if (!goods) {
    // The list stays as it was and cannot be exported: a workbook of it
    // would pass for the goods stored.
    tell_look_up_failure(m_services.messages, "商品", db);
    return;
  }
  m_list->clear();
  for (const GoodsRow& row : *goods) {
    auto* item = new QTreeWidgetItem(m_list);
    const std::vector<std::string> cells = goods_cells(row);
    for (int k = 0; k < kGoodsSheetColumns; ++k)
      item->setText(k, qs(cells[static_cast<std::size_t>(k)]));
  }
  m_export_button->setEnabled(true);
  m_export_picture_button->setEnabled(true);
}

void ProductExportWindow::export_goods_to_excel() {
  bool written = false;
  {
    ReentryGuard busy(m_busy);
    if (!busy) return;
    const std::vector<std::string> titles(std::begin(kGoodsExportTitles),
                                          std::end(kGoodsExportTitles));
    written = export_list_to_excel(m_services, *this, *m_list, titles, {}, ExportNotice::Toast);
  }
  if (!written) return;
  m_export_button->setEnabled(false);
  accept();
}

}  // namespace kasvel
