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

// Rows [y0, y1) by `rows(from, to)`, the lower half on a free pool thread.
template <class Rows>
void rows_in_halves(int y0, int y1, Rows&& rows) {
  const int split = y0 + (y1 - y0) / 2;
  if (!run_halves_on_pool([&] { rows(split, y1); }, [&] { rows(y0, split); })) rows(y0, y1);
}

}  // namespace tk::qt
