#pragma once
// Private to the toolkit: one drawing's work in two halves, the other half
// on a pool thread while this thread does its own.
#include <QSemaphore>
#include <QThreadPool>

namespace tk::qt {

// Runs `beside` on a free pool thread and `here` on this one, and returns
// when both are done; false (nothing run) when no pool thread was free, so
// the caller does the whole itself.
template <class Beside, class Here>
bool run_halves_on_pool(Beside&& beside, Here&& here) {
  QSemaphore done;
  if (!QThreadPool::globalInstance()->tryStart([&] {
        beside();
        done.release();
      }))
    return false;
  here();
  done.acquire();
  return true;
}

}  // namespace tk::qt
