#include "app_identity.hpp"

#include <atomic>
#include <mutex>

namespace corvane {

namespace {

const AppIdentity kDefaults{};
std::atomic<const AppIdentity*> g_installed{nullptr};
std::mutex g_install_mutex;

}  // namespace

bool install_app_identity(AppIdentity identity) {
  std::lock_guard lock(g_install_mutex);
  if (g_installed.load(std::memory_order_acquire) != nullptr) return false;
  // Kept for the life of the process: readers hold plain references to it.
  g_installed.store(new AppIdentity(std::move(identity)), std::memory_order_release);
  return true;
}

const AppIdentity& app_identity() {
  const AppIdentity* installed = g_installed.load(std::memory_order_acquire);
  return installed ? *installed : kDefaults;
}

}  // namespace corvane
