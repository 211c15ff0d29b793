#pragma once
// What the window derives from an open vault's tree and keeps in the
// workspace: the people rows, the term index, the back references and the
// dashboard with its anniversary calendar. Their builders are gui/state/.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace corvane::ui {

// --- People rows

// One person as the person lists show, sort and search it. Owns its texts,
// so a list of rows is read without the tree.
struct PersonListRow {
  std::string id;
  std::string display_name;  // the formatted name, or "No name" in the current language
  std::string birth_date;    // stored date texts, as stored; empty when absent
  std::string birth_place;   // the birth place as written
  std::string death_date;
  std::string sort_name;    // display_name without diacritics, case kept
  std::string search_text;  // person_search_text of the person
  bool research = false;
  bool no_descendants = false;
  bool operator==(const PersonListRow&) const = default;
};

// What a rebuild remembers of the rows it made (their persons' texts), so
// the next one makes again only the rows of persons whose texts changed.
class PeopleRowsMemo;

// A person's formatted name as the rows hold it, for the other lists that
// show names: `name` and its fold key `key` (the row's sort name), or
// `named` false when the formatted name is empty (the row then shows
// "No name"), and the row's place in the list (`row`), when known.
struct RowName {
  static constexpr std::uint32_t kNoRow = UINT32_MAX;
  std::string_view name;
  std::string_view key;
  bool named = false;
  std::uint32_t row = kNoRow;
};

// How many candidates are kept: the panel shows 20, and persons with an
// open edit form are left out of them, so a few dozen spare cover the usual
// case; more open forms than that fall back to a full pass.
inline constexpr std::size_t kRecentPeopleCandidates = 64;

struct RecentPeopleRows {
  // Positions in the rows, most recent first (people_recency_order, the
  // row order breaking ties).
  std::vector<std::uint32_t> positions;
  // Every row is among the positions.
  bool complete = false;
  // The rows and graph they were chosen from; other rows make them void.
  const PersonListRow* rows_data = nullptr;
  std::size_t rows_size = 0;
  const FamilyTree* tree = nullptr;

  bool holds_for(std::span<const PersonListRow> rows, const FamilyTree& of) const {
    return rows.data() == rows_data && rows.size() == rows_size && &of == tree;
  }
};

// --- Terms

// Every list is sorted by bytes and holds each text once; blank texts (empty
// or only white space) are in no list and no count. Texts are kept as
// written, except family names, which are trimmed. Maps count occurrences.
struct VaultTermIndex {
  std::vector<std::string> place_texts;
  std::vector<std::string> place_labels;     // filled by the place state
  std::vector<std::string> place_use_texts;  // filled by the place state
  std::vector<std::string> custom_event_types;
  std::vector<std::string> custom_attribute_types;
  std::vector<std::string> custom_field_names;
  std::vector<std::string> source_titles;
  std::vector<std::string> source_categories;
  std::vector<std::string> relation_kinds;
  std::vector<std::string> tags;
  std::vector<std::string> surnames;
  std::map<EventKind, std::size_t> event_kind_counts;
  std::map<std::string, std::size_t> custom_event_counts;
  std::map<AttributeKind, std::size_t> attribute_kind_counts;
  std::map<std::string, std::size_t> custom_attribute_counts;
  std::map<std::string, std::size_t> relation_kind_counts;
  std::map<std::string, std::size_t> source_category_counts;

  bool operator==(const VaultTermIndex&) const = default;
};

// --- Back references

// Hash and equality that also take string_view, so lookups never copy.
struct BackrefKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class V>
using BackrefMap = std::unordered_map<std::string, V, BackrefKeyHash, std::equal_to<>>;

// Whose list an event sits in.
struct EventOwnerRef {
  enum class Kind : std::uint8_t {
    Person = 0,       // the person's `events`
    Family = 1,       // the family's `events`
    PersonUnion = 2,  // the `events` of the person's unresolved union number `union_index`
  };
  Kind kind = Kind::Person;
  std::string id;  // the person's or the family's
  std::size_t union_index = 0;
  bool operator==(const EventOwnerRef&) const = default;
};

struct SharedEventRef {
  EventOwnerRef owner;
  std::size_t event_index = 0;  // position in the owner's list
  bool operator==(const SharedEventRef&) const = default;
};

// Participant id, as written in an event -> the events of other owners
// naming it.
using SharedEventIndex = BackrefMap<std::vector<SharedEventRef>>;

struct RelationBackref {
  std::string person_id;
  std::size_t relation_index = 0;  // position in that person's `relations`
  bool operator==(const RelationBackref&) const = default;
};

// Relation target, as stored -> the relations pointing at it.
using RelationBackrefIndex = BackrefMap<std::vector<RelationBackref>>;

struct CitedByEntry {
  std::string person_id;
  std::string name;
  bool operator==(const CitedByEntry&) const = default;
};

// Source key ("@" id "@") -> the persons citing it, in cited_by_entry_before
// order.
using CitedByIndex = BackrefMap<std::vector<CitedByEntry>>;

// Source id (as citations write it, without "@") -> the ids of the persons
// citing it, each once. Views into the tree the pairs are taken from.
using CitationPairs = BackrefMap<std::unordered_set<std::string_view>>;

// --- Anniversaries

enum class AnniversaryKind : std::uint8_t { Birth = 0, Death = 1, Marriage = 2 };

struct AnniversaryEntry {
  std::string person_id;                  // the person shown: the partner chosen for a wedding
  std::optional<std::string> partner_id;  // a wedding's other partner, as the family writes it
  std::optional<std::int32_t> year;
  AnniversaryKind kind = AnniversaryKind::Birth;
  bool operator==(const AnniversaryEntry&) const = default;
};

struct AnniversaryDay {
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  auto operator<=>(const AnniversaryDay&) const = default;
};

struct AnniversaryCalendar {
  // [month][day]; row 0 and column 0 are never set.
  std::array<std::array<bool, 32>, 13> marked_days{};
  // Only days with entries; each list in anniversary_entry_before order.
  // Ordered by day, so whoever walks it walks the year.
  std::map<AnniversaryDay, std::vector<AnniversaryEntry>> by_day;

  // The entries of one day; empty for a day without any.
  const std::vector<AnniversaryEntry>& on(std::uint8_t month, std::uint8_t day) const;
};

// What the calendar read of each date text, kept from one calendar to the
// next: after an edit only the texts not seen before are read again.
class AnniversaryDateMemo;

// --- The dashboard

struct DashboardFounder {
  std::string id;
  std::optional<std::string> name;  // absent when the composed name is empty
  bool operator==(const DashboardFounder&) const = default;
};

struct VaultDashboard {
  std::optional<DashboardFounder> founder;  // only a person of the tree
  std::uint64_t person_count = 0;           // persons that are not research persons
  std::uint64_t family_count = 0;
  std::optional<std::pair<std::int32_t, std::int32_t>> year_span;
  bool only_research_persons = true;  // exactly when person_count is 0
  AnniversaryCalendar anniversaries;
  // Shared so that views and jobs hold it without a copy; never changed.
  std::shared_ptr<const SharedEventIndex> shared_events = std::make_shared<const SharedEventIndex>();
  RelationBackrefIndex relation_backrefs;
  CitedByIndex cited_by;
};

}  // namespace corvane::ui
