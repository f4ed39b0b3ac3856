// Runs the cases of a test executable inside a QApplication on Qt's
// offscreen platform, so windows, timers and events work without a display.

#include "keyboard_hook.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kasvel::KasvelApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
