#include "please_wait.h"

#include "event_pump.h"

#include <QElapsedTimer>

namespace kasvel {
namespace {

std::int64_t now_ms() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

}  // namespace

PleaseWait::PleaseWait(WaitNotice& notice, Show when) : m_notice(notice) {
  if (!m_notice.m_waiting) {
    m_notice.m_waiting = true;
    m_outermost = true;
    m_started_ms = now_ms();
    m_previous_hook = set_statement_hook([this] { show_when_slow(); });
  }
  if (when == Show::AtOnce)
    show_now();
  else if (m_outermost)
    show_when_slow();
}

void PleaseWait::show_when_slow() {
  if (now_ms() - m_started_ms >= m_notice.delay_ms()) show_now();
}

void PleaseWait::show_now() {
  if (m_notice.shown()) return;
  m_notice.show();
  // The work goes on without serving messages: paint the notice now.
  pump_pending_input();
}

PleaseWait::~PleaseWait() {
  if (!m_outermost) return;
  set_statement_hook(std::move(m_previous_hook));
  m_notice.m_waiting = false;
  m_notice.hide();
}

}  // namespace kasvel
