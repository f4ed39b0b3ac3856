/*
 * Lists every goods row and writes the list into an Excel workbook. The constructor builds the
 * list and two export buttons, both disabled, and passes fill_goods_export_list to
 * read_once_shown. The fill reads all goods on a connection of its own and turns each row into the
 * list's texts. Only when that read succeeds does it replace the list and enable the buttons.
 * Either button runs export_goods_to_excel, which writes the listed rows and then accepts the
 * dialog; m_busy keeps a second click from starting another export meanwhile.
 */
#include "product_export_window.h"

#include "first_read.h"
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

#include <optional>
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
  // Closing this dialog does not end the application, even when it is the last top-level window
  // left.
  setAttribute(Qt::WA_QuitOnClose, false);
  set_shop_title(*this, m_services.settings(), "批量导出商品资料到excel");
  create_controls();
  read_once_shown(*this, [this] { fill_goods_export_list(); });
}

void ProductExportWindow::create_controls() {
  setFixedSize(kExportWidth, kExportHeight);

  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("超级列表框1"));
  m_list->setGeometry(0, 0, 760, 328);
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  // The column count and titles come from the shared goods sheet tables, so each row from
  // goods_cells fills one line cell for cell.
  m_list->setColumnCount(kGoodsSheetColumns);
  QStringList titles;
  for (const char* title : kGoodsListTitles) titles << QString::fromUtf8(title);
  m_list->setHeaderLabels(titles);
  // Only the first and third columns get fixed widths; the rest keep the header's default size.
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
  // Every goods row, read and made into the list's texts apart, on a
  // connection of its own: only the items are made here.
  ReadConnections own(m_services.databases);
  const std::optional<std::vector<QStringList>> lines =
      read_apart(m_services, own, [&]() -> std::optional<std::vector<QStringList>> {
        // Passing own.rows lets all_goods count the rows it has made on that connection; a failed
        // read yields nullopt, which becomes the told failure below.
        const GoodsRows goods = all_goods(own.store(), &own.rows);
        if (!goods) return std::nullopt;
        std::vector<QStringList> out;
        out.reserve(goods->size());
        for (const GoodsRow& row : *goods) {
          QStringList texts;
          for (const std::string& cell : goods_cells(row)) texts << qs(cell);
          out.push_back(std::move(texts));
        }
        return out;
      });
  if (!lines) {
    // The list stays as it was and cannot be exported: a workbook of it
    // would pass for the goods stored.
    tell_look_up_failure(m_services.messages, "商品", own.store());
    return;
  }
  // The old items are cleared only after a successful read, so a failure keeps the list unchanged.
  m_list->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(lines->size()));
  // The items are made without a parent and added in one call, which hands them to the list.
  for (const QStringList& texts : *lines) items.append(new QTreeWidgetItem(texts));
  m_list->addTopLevelItems(items);
  m_export_button->setEnabled(true);
  m_export_picture_button->setEnabled(true);
}

void ProductExportWindow::export_goods_to_excel() {
  // Kept outside the guarded block, so m_busy is released before accept() closes the window.
  bool written = false;
  {
    ReentryGuard busy(m_busy);
    if (!busy) return;
    const std::vector<std::string> titles(std::begin(kGoodsExportTitles),
                                          std::end(kGoodsExportTitles));
    written = export_list_to_excel(m_services, *this, *m_list, titles, {}, ExportNotice::Toast);
  }
  // When nothing was written, the window stays open and the export controls stay usable for
  // another try.
  if (!written) return;
  m_export_button->setEnabled(false);
  accept();
}

}  // namespace kasvel
