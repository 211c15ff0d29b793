#pragma once
// Year snapshots: who of the family was present in a year, in which
// households; and the process-wide presence settings behind the "presence lock".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/app_config.hpp"
#include "model/records.hpp"

namespace corvane {

// PresenceMode (All 0, BirthRequired 1, DeathRequired 2, BothRequired 3) is
// the settings' own enum: one type, so that code may see both headers.

std::string_view presence_mode_name(PresenceMode mode);  // "All", "BirthRequired", ...
std::optional<PresenceMode> presence_mode_from_name(std::string_view name);

struct PresenceSettings {
  std::int32_t span = 60;
  PresenceMode mode = PresenceMode::All;
  bool operator==(const PresenceSettings&) const = default;
};

// Stores the span clamped to 1..300 together with the mode.
void set_presence_settings(std::int32_t span, PresenceMode mode);
PresenceSettings presence_settings();

struct SnapshotMember {
  std::string id;
  std::string name;
  std::optional<std::int32_t> age;
  std::optional<std::int32_t> birth_year;
  bool operator==(const SnapshotMember&) const = default;
};

struct SnapshotUnit {
  std::vector<SnapshotMember> partners;  // at most two
  std::vector<SnapshotMember> children;
  std::optional<std::int32_t> married;
  bool operator==(const SnapshotUnit&) const = default;
};

struct YearSnapshot {
  std::int32_t year = 0;
  std::size_t alive_count = 0;
  std::vector<SnapshotUnit> units;
  std::vector<SnapshotMember> singles;
  bool operator==(const YearSnapshot&) const = default;
};

YearSnapshot compute_year_snapshot(const FamilyTree& tree, std::int32_t year, std::int32_t span,
                                   PresenceMode mode);
bool present_in_year(const FamilyTree& tree, std::int32_t year, std::int32_t span, PresenceMode mode,
                     std::string_view person_id);
bool union_started_by(const FamilyTree& tree, std::int32_t year, std::string_view family_id);

}  // namespace corvane
