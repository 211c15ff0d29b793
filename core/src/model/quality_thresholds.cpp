#include "model/quality_thresholds.hpp"

#include <atomic>

namespace corvane {
namespace {

// Set once and never freed: readers keep the reference for the whole run.
std::atomic<const QualityThresholds*> g_thresholds{nullptr};

}  // namespace

bool set_quality_thresholds(const QualityThresholds& thresholds) {
  auto* fresh = new QualityThresholds(thresholds);
  const QualityThresholds* expected = nullptr;
  if (g_thresholds.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return true;
  delete fresh;
  return false;
}

const QualityThresholds& quality_thresholds() {
  static const QualityThresholds defaults;
  if (const QualityThresholds* set = g_thresholds.load(std::memory_order_acquire)) return *set;
  return defaults;
}

}  // namespace corvane
