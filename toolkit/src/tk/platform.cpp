#include "tk/platform.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <atomic>
#include <cstdlib>

namespace tk {

namespace {
std::atomic<bool> g_ready{false};
}

void init_platform(bool headless) {
  if (QCoreApplication::instance()) { g_ready = true; return; }
  if (headless) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "corvane";
  static char* argv[] = {name, nullptr};
  // Widgets only for the native dialogs; everything else is Gui.
  new QApplication(argc, argv);
  g_ready = true;
}

bool platform_ready() { return g_ready.load(); }

}  // namespace tk
