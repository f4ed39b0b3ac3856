#pragma once
// Hot keys of the till, seen on every key press anywhere in the program.
//
// A desktop program on Linux gets no system-wide keyboard hook, so the
// program's own key presses are watched: the application object hands every
// key press to the hooks attached to it once, before the focused widget gets
// it, and never swallows it. Keys are passed on as Windows virtual-key codes
// with the modifier pressed last (0 none, 16 Shift, 17 Ctrl, 18 Alt, 91
// Windows key), which returns to 0 when any modifier is released or the
// program loses the keyboard to another program.

#include <QApplication>
#include <QMetaObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QKeyEvent;

namespace kasvel {

class KasvelApplication;
class DbWindowThread;

using HotkeyCallback = std::function<void(int modifier, int virtual_key)>;

// The Windows virtual-key codes the hot keys are given.
namespace virtual_key {
inline constexpr int kNone = 0;
inline constexpr int kBackspace = 8;
inline constexpr int kEnter = 13;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kAlt = 18;
inline constexpr int kEscape = 27;
inline constexpr int kUp = 38;
inline constexpr int kDown = 40;
inline constexpr int kDelete = 46;
inline constexpr int kWindows = 91;
// The digits of the main keyboard; those of the number pad are other keys.
constexpr int digit(int d) { return 48 + d; }
constexpr int number_pad_digit(int d) { return 96 + d; }
// F1 to F24.
constexpr int function_key(int n) { return 111 + n; }
}  // namespace virtual_key

// The virtual-key code of a key press (0 for keys the hot keys do not know);
// digits of the number pad are not the digits of the main keyboard.
int virtual_key_of(const QKeyEvent& event);

// The program's hook, reached as `services.keyboard`. It holds one callback
// at a time: the till that installs it owns the hot keys until it removes
// it.
class KeyboardHook {
 public:
  // Watches the key presses `app` hands out; without an application it sees
  // only what is fed to it.
  explicit KeyboardHook(KasvelApplication* app);
  ~KeyboardHook();
  KeyboardHook(const KeyboardHook&) = delete;
  KeyboardHook& operator=(const KeyboardHook&) = delete;

  // Installs the callback; does nothing (false) while one is installed.
  bool install(HotkeyCallback callback);
  void remove();
  bool installed() const { return m_installed; }
  int modifier() const { return m_modifier; }

  // One key event; the application calls it for every key event.
  void feed(const QKeyEvent& event);
  void reset_modifier() { m_modifier = 0; }

 private:
  KasvelApplication* m_app;
  HotkeyCallback m_callback;
  bool m_installed = false;
  int m_modifier = 0;
};

// The program's application object: passes key presses to the attached
// hooks once each.
class KasvelApplication : public QApplication {
 public:
  KasvelApplication(int& argc, char** argv);
  ~KasvelApplication() override;
  bool notify(QObject* receiver, QEvent* event) override;

  // The running application when it is a KasvelApplication, else null.
  static KasvelApplication* instance();

 private:
  friend class KeyboardHook;
  friend class KeysEndWithWindow;
  class SpentKeys;

  // A key event being handed out, and whether it has done its work.
  struct Delivery {
    const QEvent* event;
    bool spent;
  };
  // True for a held repeat or the release of the key that closed a modal
  // window (KeysEndWithWindow); it then goes to no widget.
  bool kept_by_closed_window(const QKeyEvent& key);

  std::vector<KeyboardHook*> m_hooks;
  // The key events being handed out now, outermost first: a modal window
  // opened from a key's handler runs inside that key's delivery.
  std::vector<Delivery> m_delivering;
  // The key (Qt::Key) that closed the last modal window while it is held
  // down; 0 when none is.
  int m_closing_key = 0;
  std::unique_ptr<SpentKeys> m_spent_keys;
  // The thread that runs the windows: its waits on the network are watched
  // for running outside a serving wait.
  std::unique_ptr<DbWindowThread> m_window_thread;
};

// Made as a modal window opens and kept until it has closed: the key that
// brought the window up and the key that closed it end with it. Enter in a
// search box whose search told a failure in a message box has done its work
// once the box is closed: Qt would otherwise hand the same Enter on to the
// search window's default button, which searches again. The key that
// closed the window keeps its held repeats and its release from the window
// below (Enter held a moment too long would search again there, Esc would
// close it). Nothing without a KasvelApplication.
class KeysEndWithWindow {
 public:
  explicit KeysEndWithWindow(QDialog& window);
  ~KeysEndWithWindow();
  KeysEndWithWindow(const KeysEndWithWindow&) = delete;
  KeysEndWithWindow& operator=(const KeysEndWithWindow&) = delete;

 private:
  KasvelApplication* m_app;
  QMetaObject::Connection m_closing;
};

}  // namespace kasvel
