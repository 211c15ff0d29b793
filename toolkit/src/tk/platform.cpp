#include "tk/platform.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <atomic>
#include <cstdlib>
#include <new>

#include <oneapi/tbb/global_control.h>

namespace tk {

namespace {
std::atomic<bool> g_ready{false};

// Pool threads that measured text carry Qt's per-thread data. The
// application object lives until the process ends, so Qt's statics go with
// its library at exit; a pool thread still alive then frees its data after
// them and a finished command crashes. Windowless programs join the pool
// from an exit handler, which runs before the libraries are unloaded.
oneapi::tbb::task_scheduler_handle* g_pool = nullptr;

void join_pool_threads() {
  if (g_pool) (void)oneapi::tbb::finalize(*g_pool, std::nothrow);
}
}  // namespace

void init_platform(bool headless) {
  if (QCoreApplication::instance()) { g_ready = true; return; }
  if (headless) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "corvane";
  static char* argv[] = {name, nullptr};
  // Widgets only for the native dialogs; everything else is Gui.
  new QApplication(argc, argv);
  if (headless && !g_pool) {
    g_pool = new oneapi::tbb::task_scheduler_handle(oneapi::tbb::attach{});
    std::atexit(join_pool_threads);
  }
  g_ready = true;
}

bool platform_ready() { return g_ready.load(); }

}  // namespace tk
