#pragma once
// A look-up the database did not answer. An empty result would read as
// "nothing found" (no such goods, no such member, no sales): the cashier
// would then sell without the member or type the goods in again. Every
// window that looks something up for the cashier tells it this way instead.

#include "database.h"

#include <string>
#include <string_view>

class QWidget;

namespace kasvel {

class MessageBox;

// "无法查询<what>，请稍后重试：" and why the last statement on `db` failed.
std::string look_up_failure_text(std::string_view what, const DbHandle& db);
// The same for a statement or a connect that failed with the error number
// `error` (a connect has no connection to ask).
std::string look_up_failure_text(std::string_view what, unsigned error);

// The same as a warning the cashier must acknowledge.
void tell_look_up_failure(MessageBox& messages, std::string_view what, const DbHandle& db);
// A text look_up_failure_text made earlier, where the read failed (on a
// worker, whose connection may have sent other statements since).
void tell_look_up_failure(MessageBox& messages, const std::string& text);

// The same for a look-up of `window`, which may run as the window opens:
// the warning comes over the window once it is shown, not before it is up
// (the cashier would then acknowledge a failure about nothing on screen,
// and see the window open empty afterwards). A window shown already is
// told at once. The window has the keyboard again afterwards.
void tell_look_up_failure(QWidget& window, MessageBox& messages, std::string_view what,
                          const DbHandle& db);

}  // namespace kasvel
