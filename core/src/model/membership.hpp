#pragma once
// Upkeep of the family graph: family memberships, merging of events that
// describe one fact, and finding sources by title.
// (FamilyTree::rebuild_family_memberships and FamilyTree::remove_note_record
// are defined in membership.cpp.)
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "model/records.hpp"

namespace corvane {

using EventMatch = std::function<bool(const Event& existing, const Event& incoming)>;

// Merges `event` into the first event of `list` that `matches` accepts (more
// precise date, missing fields filled, participants and custom fields joined),
// or appends it when none does.
void merge_event_into_list(std::vector<Event>& list, Event event, const EventMatch& matches);

// A divorce filed for is a divorce whose type is this word: the filing and
// the decree are two facts of one couple, never folded into one.
inline constexpr std::string_view kDivorceFilingType = "Filing";
bool is_divorce_filing(const Event& event);

// Two events of one couple describe the same fact.
bool couple_events_match(const Event& existing, const Event& incoming);

// Sort key of a source id: the number of "S<digits>" (inside one "@" pair),
// else the largest number; then the id text.
std::pair<std::uint64_t, std::string> source_id_order_key(std::string_view id);

// Trimmed title -> source ids carrying it, in source id order.
using SourceTitleIndex = std::unordered_map<std::string, std::vector<std::string>>;

SourceTitleIndex index_sources_by_title(const std::unordered_map<std::string, Source>& sources);

struct SourceTitleNone {
  bool operator==(const SourceTitleNone&) const = default;
};
struct SourceTitleOne {
  std::string id;
  bool operator==(const SourceTitleOne&) const = default;
};
struct SourceTitleMany {
  std::vector<std::string> ids;
  bool operator==(const SourceTitleMany&) const = default;
};
using SourceTitleMatch = std::variant<SourceTitleNone, SourceTitleOne, SourceTitleMany>;

SourceTitleMatch resolve_source_by_title(const SourceTitleIndex& index, std::string_view title);

}  // namespace corvane
