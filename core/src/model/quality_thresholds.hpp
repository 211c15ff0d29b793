#pragma once
// The limits of the plausibility checks, shared by the quality audit and the
// age checks of the edit form: one process-wide record, set at most once.
#include <cstdint>
#include <optional>

namespace corvane {

// Limits in years, compared with signed year differences; an absent limit
// switches its check off.
struct QualityThresholds {
  std::optional<std::int32_t> max_lifespan_years = 120;
  std::optional<std::int32_t> min_parent_age = 13;
  std::optional<std::int32_t> max_parent_age = 100;
  std::optional<std::int32_t> max_spouse_birth_gap = 100;
  // How long before a child's birth year a parent other than the second
  // parent may have died.
  std::optional<std::int32_t> parent_death_grace_years = 1;
  bool check_event_order = true;
  bool operator==(const QualityThresholds&) const = default;
};

// Fills the process-wide record; true when this call filled it (later calls
// change nothing, so every reader sees one value for the whole run).
bool set_quality_thresholds(const QualityThresholds& thresholds);
// The record that was set, or the defaults while none is.
const QualityThresholds& quality_thresholds();

}  // namespace corvane
