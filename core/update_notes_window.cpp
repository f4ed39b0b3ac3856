#include "update_notes_window.h"

#include "event_pump.h"
#include "gbk.h"
#include "services.h"

#include <QPlainTextEdit>

namespace kasvel {

UpdateNotesWindow::UpdateNotesWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("UpdateNotesWindow");
  setWindowTitle("更新内容");
  setFixedSize(450, 450);
  m_notes = new QPlainTextEdit(this);
  m_notes->setObjectName("编辑框1");
  m_notes->setGeometry(0, 0, 445, 416);
  m_notes->setReadOnly(true);
  m_notes->setStyleSheet("font-size: 14px;");
  show_update_notes();
}

void UpdateNotesWindow::show_update_notes() {
  pump_pending_input();
  // The HTTP layer gives up after its time-out: an unreachable server
  // leaves the box empty instead of holding the till.
  const QByteArray body = m_services.http.get(QString::fromStdString(m_services.settings().update_notes_page()));
  // The notes file is GBK, the shop computers' code page.
  m_notes->setPlainText(
      QString::fromStdString(gbk_to_utf8(std::string_view(body.constData(), body.size()))));
}

}  // namespace kasvel
