#include "window_opener.h"

namespace kasvel {
namespace {

class ExecOpener : public WindowOpener {
 public:
  int open_modal(QDialog& window) override { return window.exec(); }
};

ExecOpener g_exec;
WindowOpener* g_opener = &g_exec;

}  // namespace

WindowOpener& window_opener() { return *g_opener; }
void set_window_opener(WindowOpener* opener) { g_opener = opener ? opener : &g_exec; }

}  // namespace kasvel
