#include "window_opener.h"

namespace kasvel {

int ExecOpener::open_modal(QDialog& window) { return window.exec(); }

}  // namespace kasvel
