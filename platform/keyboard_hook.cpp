#include "keyboard_hook.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace kasvel {
namespace {

int modifier_of(int key) {
  switch (key) {
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return 91;
    default: return 0;
  }
}

}  // namespace

KeyboardHook::KeyboardHook(KasvelApplication* app) : m_app(app) {
  if (m_app) m_app->m_hooks.push_back(this);
}

KeyboardHook::~KeyboardHook() {
  if (m_app) std::erase(m_app->m_hooks, this);
}

bool KeyboardHook::install(HotkeyCallback callback) {
  if (m_installed) return false;
  m_callback = std::move(callback);
  m_installed = true;
  return true;
}

void KeyboardHook::remove() {
  m_installed = false;
  m_callback = nullptr;
}

int virtual_key_of(const QKeyEvent& event) {
  const int key = event.key();
  if (int m = modifier_of(key)) return m;
  const bool keypad = event.modifiers() & Qt::KeypadModifier;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  switch (key) {
    case Qt::Key_Delete: return 46;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Up: return 38;
    case Qt::Key_Down: return 40;
    default: return 0;
  }
}

void KeyboardHook::feed(const QKeyEvent& event) {
  if (event.type() == QEvent::KeyPress) {
    if (int m = modifier_of(event.key())) m_modifier = m;
    const int vk = virtual_key_of(event);
    // Copy first: an action may remove the hook (the program ending).
    if (m_installed && vk != 0) {
      HotkeyCallback callback = m_callback;
      callback(m_modifier, vk);
    }
  } else if (event.type() == QEvent::KeyRelease && modifier_of(event.key())) {
    m_modifier = 0;
  }
}

KasvelApplication::KasvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Keys pressed in another program are not seen, so a modifier held while
  // the program lost the keyboard must not stay "pressed".
  connect(this, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
              for (KeyboardHook* hook : m_hooks) hook->reset_modifier();
          });
}

KasvelApplication* KasvelApplication::instance() {
  return dynamic_cast<KasvelApplication*>(QCoreApplication::instance());
}

bool KasvelApplication::notify(QObject* receiver, QEvent* event) {
  // notify runs once per key event (the propagation to parent widgets
  // happens inside the base class), so each key press is seen once. Auto
  // repeats of a held key count as presses, as on the desktop.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
      receiver->isWidgetType()) {
    // An action may open a modal window and run its own event loop; the
    // widget the key was meant for can be gone when it returns.
    QPointer<QObject> still_there(receiver);
    // Copied: an action may end a hook's owner.
    const std::vector<KeyboardHook*> hooks = m_hooks;
    for (KeyboardHook* hook : hooks) {
      if (std::find(m_hooks.begin(), m_hooks.end(), hook) == m_hooks.end()) continue;
      hook->feed(*static_cast<QKeyEvent*>(event));
    }
    if (!still_there) return true;
  }
  return QApplication::notify(receiver, event);
}

}  // namespace kasvel
