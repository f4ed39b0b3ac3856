/*
 * Shows message boxes with QMessageBox and turns the pressed button back into the program's answer
 * numbers. buttons_of lists each button set's buttons in order with their answers, and icon_of
 * maps the icons. ask takes the first button's answer as the default; ask_with_default runs the
 * box and also decides the answer when no button was pressed. Qt's Chinese button texts can be
 * loaded once the application object exists.
 */
#include "qt_message_box.h"

#include "window_opener.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <utility>
#include <vector>

namespace kasvel {
namespace {

std::vector<std::pair<QMessageBox::StandardButton, int>> buttons_of(Buttons b) {
  using SB = QMessageBox::StandardButton;
  switch (b) {
    case Buttons::Ok: return {{SB::Ok, answer::kOk}};
    case Buttons::OkCancel: return {{SB::Ok, answer::kOk}, {SB::Cancel, answer::kCancel}};
    case Buttons::AbortRetryIgnore:
      return {{SB::Abort, answer::kAbort}, {SB::Retry, answer::kRetry}, {SB::Ignore, answer::kIgnore}};
    case Buttons::YesNoCancel:
      return {{SB::Yes, answer::kYes}, {SB::No, answer::kNo}, {SB::Cancel, answer::kCancel}};
    case Buttons::YesNo: return {{SB::Yes, answer::kYes}, {SB::No, answer::kNo}};
    case Buttons::RetryCancel: return {{SB::Retry, answer::kRetry}, {SB::Cancel, answer::kCancel}};
  }
  // Reached only for a value outside the enumeration, which is then treated as a lone OK.
  return {{SB::Ok, answer::kOk}};
}

QMessageBox::Icon icon_of(Icon icon) {
  switch (icon) {
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

int QtMessageBox::ask(const std::string& text, const std::string& title,
                      Buttons buttons, Icon icon) {
  return ask_with_default(text, title, buttons, icon, buttons_of(buttons).front().second);
}

int QtMessageBox::ask_with_default(const std::string& text, const std::string& title,
                                   Buttons buttons, Icon icon, int default_answer) {
  QMessageBox box(icon_of(icon), QString::fromStdString(title),
                  QString::fromStdString(text), QMessageBox::NoButton,
                  QApplication::activeWindow());
  auto choices = buttons_of(buttons);
  for (auto [button, number] : choices) box.addButton(button);
  // The first button is the default unless one matches default_answer; an answer the set lacks,
  // such as kRetry for YesNo, leaves the first as default.
  box.setDefaultButton(choices.front().first);
  for (auto [button, number] : choices)
    if (number == default_answer) box.setDefaultButton(button);
  auto pressed = static_cast<QMessageBox::StandardButton>(exec_and_return_focus(box));
  for (auto [button, number] : choices)
    if (button == pressed) return number;
  // Closed by its close box or Escape: the answer the system gives then.
  if (buttons == Buttons::Ok) return answer::kOk;
  for (auto [button, number] : choices)
    if (number == answer::kCancel) return number;
  // Only YesNo, which has no Cancel, answers kNo here; AbortRetryIgnore also has no Cancel and
  // answers kCancel.
  return buttons == Buttons::YesNo ? answer::kNo : answer::kCancel;
}

bool load_qt_chinese_translations() {
  if (!QCoreApplication::instance()) return false;
  // Owned by the application: it must outlive every window.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // A translator that found no file is deleted here rather than left attached to the
    // application.
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace kasvel
