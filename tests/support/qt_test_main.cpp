// Runs the cases of a test executable inside a QApplication on Qt's
// offscreen platform, so windows, timers and events work without a display.

#include "keyboard_hook.h"
#ifdef KASVEL_TEST_WEB_BROWSER
#include "payment_browser.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef KASVEL_TEST_WEB_BROWSER
  // The programs that show web pages set the browser engine up first.
  kasvel::prepare_web_payment_browser();
#endif
  kasvel::KasvelApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
