#include "keyboard_hook.h"

#include "db_time_limits.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace kasvel {
namespace {

namespace vk = virtual_key;

int modifier_of(int key) {
  switch (key) {
    case Qt::Key_Shift: return vk::kShift;
    case Qt::Key_Control: return vk::kControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return vk::kAlt;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return vk::kWindows;
    default: return vk::kNone;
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
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return keypad ? vk::number_pad_digit(key - Qt::Key_0) : vk::digit(key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::function_key(1 + key - Qt::Key_F1);
  // A letter's code is its capital's.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  switch (key) {
    case Qt::Key_Delete: return vk::kDelete;
    case Qt::Key_Backspace: return vk::kBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::kEnter;
    case Qt::Key_Escape: return vk::kEscape;
    case Qt::Key_Up: return vk::kUp;
    case Qt::Key_Down: return vk::kDown;
    default: return vk::kNone;
  }
}

void KeyboardHook::feed(const QKeyEvent& event) {
  if (event.type() == QEvent::KeyPress) {
    if (int m = modifier_of(event.key())) m_modifier = m;
    const int key = virtual_key_of(event);
    // Copy first: an action may remove the hook (the program ending).
    if (m_installed && key != vk::kNone) {
      HotkeyCallback callback = m_callback;
      callback(m_modifier, key);
    }
  } else if (event.type() == QEvent::KeyRelease && modifier_of(event.key())) {
    m_modifier = 0;
  }
}

// Sees every step of a key event's way up the widgets (the application's
// filters run for each widget it is offered to): a key that has done its
// work goes no further.
class KasvelApplication::SpentKeys : public QObject {
 public:
  explicit SpentKeys(const KasvelApplication& app) : m_app(app) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    for (const Delivery& d : m_app.m_delivering)
      if (d.event == event) return d.spent;
    return false;
  }

 private:
  const KasvelApplication& m_app;
};

KasvelApplication::KasvelApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      m_spent_keys(std::make_unique<SpentKeys>(*this)),
      m_window_thread(std::make_unique<DbWindowThread>()) {
  // Keys pressed in another program are not seen, so a modifier held while
  // the program lost the keyboard must not stay "pressed".
  connect(this, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
              for (KeyboardHook* hook : m_hooks) hook->reset_modifier();
          });
  installEventFilter(m_spent_keys.get());
}

KasvelApplication::~KasvelApplication() { removeEventFilter(m_spent_keys.get()); }

KasvelApplication* KasvelApplication::instance() {
  return dynamic_cast<KasvelApplication*>(QCoreApplication::instance());
}

bool KasvelApplication::kept_by_closed_window(const QKeyEvent& key) {
  if (m_closing_key == 0) return false;
  if (key.key() != m_closing_key) {
    // Another key pressed: the one that closed the window is no longer held.
    if (key.type() == QEvent::KeyPress && !key.isAutoRepeat()) m_closing_key = 0;
    return false;
  }
  if (key.type() == QEvent::KeyRelease) {
    // A held key repeats as release and press pairs, both marked.
    if (!key.isAutoRepeat()) m_closing_key = 0;
    return true;
  }
  if (key.isAutoRepeat()) return true;
  // Pressed anew: the cashier means it.
  m_closing_key = 0;
  return false;
}

bool KasvelApplication::notify(QObject* receiver, QEvent* event) {
  // notify runs once per key event (the propagation to parent widgets
  // happens inside the base class), so each key press is seen once. Auto
  // repeats of a held key count as presses, as on the desktop.
  if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
      !receiver->isWidgetType())
    return QApplication::notify(receiver, event);
  const auto& key = *static_cast<QKeyEvent*>(event);
  if (kept_by_closed_window(key)) return true;
  m_delivering.push_back({event, false});
  struct Delivered {
    std::vector<Delivery>& delivering;
    ~Delivered() { delivering.pop_back(); }
  } delivered{m_delivering};
  // An action may open a modal window and run its own event loop; the
  // widget the key was meant for can be gone when it returns.
  QPointer<QObject> still_there(receiver);
  // Copied: an action may end a hook's owner.
  const std::vector<KeyboardHook*> hooks = m_hooks;
  for (KeyboardHook* hook : hooks) {
    if (std::find(m_hooks.begin(), m_hooks.end(), hook) == m_hooks.end()) continue;
    hook->feed(key);
  }
  if (!still_there) return true;
  return QApplication::notify(receiver, event);
}

KeysEndWithWindow::KeysEndWithWindow(QDialog& window) : m_app(KasvelApplication::instance()) {
  if (!m_app) return;
  // Closed by a key: the key events handed out since the window opened
  // went to it, the last of them is the one that closed it.
  m_closing = QObject::connect(&window, &QDialog::finished,
                               [app = m_app, opened_at = m_app->m_delivering.size()] {
                                 if (app->m_delivering.size() > opened_at)
                                   app->m_closing_key =
                                       static_cast<const QKeyEvent*>(app->m_delivering.back().event)
                                           ->key();
                               });
}

KeysEndWithWindow::~KeysEndWithWindow() {
  if (!m_app) return;
  QObject::disconnect(m_closing);
  // The window has closed: the keys still being handed out are those under
  // way when it opened, which brought it up.
  for (KasvelApplication::Delivery& d : m_app->m_delivering) d.spent = true;
}

}  // namespace kasvel
