/*
 * Draws process-wide revision numbers and defines App's special members and workspace(), which
 * gives null in every phase but Ready.
 */
#include "gui/app/app.hpp"

#include <atomic>

namespace corvane::ui {

Revision next_revision() {
  static std::atomic<Revision> counter{1};
  // Relaxed order is enough: fetch_add alone makes concurrent callers get different numbers, from
  // 1 up.
  return counter.fetch_add(1, std::memory_order_relaxed);
}

App::App() = default;
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() { phase = NoVault{}; }

VaultWorkspace* App::workspace() {
  auto* ready = std::get_if<Ready>(&phase);
  return ready ? &ready->workspace : nullptr;
}

const VaultWorkspace* App::workspace() const {
  const auto* ready = std::get_if<Ready>(&phase);
  return ready ? &ready->workspace : nullptr;
}

}  // namespace corvane::ui
