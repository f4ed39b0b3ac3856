/*
 * Lets pending events other than input run, only on the application's thread.
 */
#include "event_pump.h"

#include <QCoreApplication>
#include <QThread>

namespace kasvel {

void pump_pending_input() {
  auto* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kasvel
