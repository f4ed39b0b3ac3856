#include "member_import_window.h"

#include "close_blocker.h"
#include "event_pump.h"
#include "member_sheet.h"
#include "please_wait_window.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "services.h"
#include "workbook.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>

#include <filesystem>

namespace kasvel {
namespace {

constexpr int kColumnWidth = 80;
constexpr const char* kReading = "正在提取数据,请稍候...";
constexpr const char* kImporting = "正在导入数据,请稍候...";



// "数据提取完成", with the rows that will not be imported.
std::string read_text(const MemberSheetRows& rows) {
  std::string text = "数据提取完成";
  if (!rows.skipped.empty())
    text += "：" + std::to_string(rows.members.size()) + " 个会员，" +
            std::to_string(rows.skipped.size()) + " 行卡号为空，不会导入";
  return text;
}

}  // namespace

MemberImportWindow::MemberImportWindow(Services& services, std::string file,
                                       std::function<void()> stored, QWidget* parent)
    : QDialog(parent), m_services(services), m_file(std::move(file)), m_stored(std::move(stored)) {
  setObjectName("MemberImportWindow");
  create_controls();
  load_import_preview();
}

void MemberImportWindow::create_controls() {
  setFixedSize(821, 379);
  m_preview = new QTreeWidget(this);
  m_preview->setObjectName("超级列表框_导入预览");
  m_preview->setGeometry(0, 0, 821, 280);
  m_preview->setRootIsDecorated(false);
  m_preview->setUniformRowHeights(true);
  m_preview->setColumnCount(kMemberSheetColumns);
  QStringList titles;
  for (const char* title : kMemberSheetTitles) titles << QString::fromUtf8(title);
  m_preview->setHeaderLabels(titles);
  m_preview->header()->setStretchLastSection(false);

  m_status = new QStatusBar(this);
  m_status->setObjectName("状态条1");
  m_status->setGeometry(0, 355, 821, 24);
  m_status->setSizeGripEnabled(false);

  // The hidden buttons share the picture button's work.
  auto* plain = new QPushButton("确定导入", this);
  plain->setObjectName("按钮1");
  plain->hide();
  auto* super = new QPushButton("确定导入这些数据", this);
  super->setObjectName("超级按钮1");
  super->hide();
  auto* picture = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                  "确定导入这些数据", this);
  picture->setObjectName("图形按钮1");
  picture->setGeometry(621, 296, 188, 46);
  picture->setStyleSheet(
      "QPushButton { background: #2F6FB5; color: white; border-radius: 4px; font-weight: bold; "
      "font-size: 15px; } QPushButton:pressed { background: #245A94; }");
  for (QPushButton* b : {plain, super, picture})
    connect(b, &QPushButton::clicked, this, [this] { import_member_rows(); });
}

void MemberImportWindow::show_status(const std::string& text) { m_status->showMessage(qs(text)); }

void MemberImportWindow::load_import_preview() {
  const ReentryGuard busy(m_busy);
  if (!busy) return;
  CloseBlocker blocker(*this);
  PleaseWait wait(m_services.please_wait, m_services.databases, PleaseWait::Show::AtOnce);
  show_status(kReading);
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(m_file, ec);
  setWindowTitle(qs("数据导入（" + (ec ? m_file : full.string()) + "）"));

  m_preview->clear();
  const SheetReading reading = read_first_sheet(m_file);
  m_readable = reading.error == SheetError::None;
  m_rows = m_readable ? read_member_sheet(reading.sheet) : MemberSheetRows();
  QList<QTreeWidgetItem*> items;
  for (const ImportedMember& row : m_rows.members) {
    auto* item = new QTreeWidgetItem;
    const std::vector<std::string> cells = member_sheet_cells(row.member);
    for (int k = 0; k < kMemberSheetColumns; ++k) item->setText(k, qs(cells[static_cast<std::size_t>(k)]));
    items.push_back(item);
  }
  m_preview->addTopLevelItems(items);
  pump_pending_input();
  // Columns start 80 wide and grow to their texts: a card or phone cut short
  // in the preview cannot be checked before importing.
  m_preview->header()->resizeSections(QHeaderView::ResizeToContents);
  for (int k = 0; k < kMemberSheetColumns; ++k)
    if (m_preview->header()->sectionSize(k) < kColumnWidth) m_preview->header()->resizeSection(k, kColumnWidth);
  if (!m_readable) {
    // A file that cannot be read says so, rather than looking like a sheet
    // without members.
    show_status(sheet_error_text(reading.error));
    m_services.messages.tell(sheet_error_text(reading.error) + "！", kNoticeTitle, Icon::Warning);
    return;
  }
  show_status(read_text(m_rows));
}

void MemberImportWindow::import_member_rows() {
  // Nothing to store: the window closes as after an import.
  if (!m_readable) {
    accept();
    return;
  }
  MemberImportOutcome outcome;
  {
    const ReentryGuard busy(m_busy);
    if (!busy) return;
    // The please-wait notice lets window messages through; the import closes
    // the window itself when it is done.
    CloseBlocker blocker(*this);
    PleaseWait wait(m_services.please_wait, m_services.databases, PleaseWait::Show::AtOnce);
    show_status(kImporting);
    const DbHandle db = m_services.databases.store_db;
    wait.run_serving_windows([&] { outcome = import_members(db, m_rows); });
  }
  const bool clean = outcome.result == ImportResult::Stored && outcome.skipped.empty();
  m_services.messages.ask(member_import_report(outcome), kNoticeTitle, Buttons::Ok,
                          clean ? Icon::Information : Icon::Warning);
  if (outcome.result == ImportResult::Failed) {
    show_status(member_import_report(outcome));
    return;
  }
  // Stored, or perhaps stored: whatever happens to the window now, these
  // members are not sent again.
  m_rows = MemberSheetRows();
  m_readable = false;
  if (m_stored) m_stored();
  accept();
}

}  // namespace kasvel
