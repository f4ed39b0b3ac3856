#include "look_up_failure.h"

#include "message_box.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace kasvel {

std::string look_up_failure_text(std::string_view what, const DbHandle& db) {
  return "无法查询" + std::string(what) + "，请稍后重试：" +
         (db ? db_failure_text(db_last_error(db)) : std::string("数据库未连接"));
}

std::string look_up_failure_text(std::string_view what, unsigned error) {
  return "无法查询" + std::string(what) + "，请稍后重试：" + db_failure_text(error);
}

void tell_look_up_failure(MessageBox& messages, std::string_view what, const DbHandle& db) {
  tell_look_up_failure(messages, look_up_failure_text(what, db));
}

void tell_look_up_failure(MessageBox& messages, const std::string& text) {
  messages.tell(text, kNoticeTitle, Icon::Warning);
}

namespace {

void tell_over(QWidget& window, MessageBox& messages, const std::string& text) {
  messages.tell(text, kNoticeTitle, Icon::Warning);
  // The box gives the keyboard back to the window that was active when it
  // came, which may be the one below the window just shown.
  window.activateWindow();
}

// Tells the failure once its window is on screen: a window's ShowToParent
// comes once the system shows it, after its Show.
class TellOnceShown : public QObject {
 public:
  TellOnceShown(QWidget& window, MessageBox& messages, std::string text)
      : QObject(&window), m_window(window), m_messages(messages), m_text(std::move(text)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_window && event->type() == QEvent::ShowToParent) {
      // Once: the box runs an event loop, in which this object may go.
      QWidget& window = m_window;
      MessageBox& messages = m_messages;
      const std::string text = m_text;
      window.removeEventFilter(this);
      deleteLater();
      tell_over(window, messages, text);
    }
    return false;
  }

 private:
  QWidget& m_window;
  MessageBox& m_messages;
  const std::string m_text;
};

}  // namespace

void tell_look_up_failure(QWidget& window, MessageBox& messages, std::string_view what,
                          const DbHandle& db) {
  std::string text = look_up_failure_text(what, db);
  if (window.isVisible())
    tell_over(window, messages, text);
  else
    new TellOnceShown(window, messages, std::move(text));
}

}  // namespace kasvel
