#include "look_up_failure.h"

#include "message_box.h"

namespace kasvel {

std::string look_up_failure_text(std::string_view what, const DbHandle& db) {
  return "无法查询" + std::string(what) + "，请稍后重试：" +
         (db ? db_failure_text(db_last_error(db)) : std::string("数据库未连接"));
}

void tell_look_up_failure(MessageBox& messages, std::string_view what, const DbHandle& db) {
  tell_look_up_failure(messages, look_up_failure_text(what, db));
}

void tell_look_up_failure(MessageBox& messages, const std::string& text) {
  messages.tell(text, kNoticeTitle, Icon::Warning);
}

}  // namespace kasvel
