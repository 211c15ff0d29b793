// corvane-vault-tool stats <vault> | health <vault> | snapshot <vault> <year> [span] [mode]:
// the statistics, the research health report and the year snapshot of a
// vault, one field or list entry per line in the record's field order,
// fields separated by tabs; free texts are quoted so that every entry stays
// on one line; an absent value prints "none".
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "gap_rules/gap_rules.hpp"
#include "load/vault_load.hpp"
#include "model/snapshot.hpp"
#include "places/gazetteer.hpp"
#include "quality/health.hpp"
#include "stats/vault_stats.hpp"
#include "text.hpp"

namespace corvane::bench {

namespace {

// An age, birth year or marriage year that is absent becomes the word "none", so its field stays
// in the line and the later fields keep their positions.
std::string or_none(const std::optional<std::int32_t>& v) { return v ? std::to_string(*v) : "none"; }

// Accepts a text only when the whole of it is a decimal number that fits 32 bits. from_chars stops
// at the first character it can't use, so "1900x" parses as 1900 but leaves end short of the
// text's end and gives nullopt. "-50" is accepted; "+50", " 50" and an empty text are not.
std::optional<std::int32_t> int_arg(std::string_view text) {
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A search with no kind prints "any". The return after the switch gives the same word for a value
// outside the three named kinds.
std::string_view kind_word(const std::optional<SearchKind>& kind) {
  if (!kind) return "any";
  switch (*kind) {
    case SearchKind::Birth: return "birth";
    case SearchKind::Marriage: return "marriage";
    case SearchKind::Death: return "death";
  }
  return "any";
}

// The error goes to stderr, so stdout carries report lines only. Callers turn nullopt into exit
// code 1.
std::optional<FamilyTree> load(const char* vault) {
  auto tree = read_family_tree(vault);
  if (!tree) {
    fmt::print(stderr, "{}\n", tree.error().display());
    return std::nullopt;
  }
  // The tree is moved out of the result; returning *tree alone would copy it.
  return std::move(*tree);
}

// One line of five fields; the tag in front tells partner, child and single apart.
void print_member(std::string_view tag, const SnapshotMember& m) {
  fmt::print("{}\t{}\t{}\t{}\t{}\n", tag, m.id, text::debug_quoted(m.name), or_none(m.age), or_none(m.birth_year));
}

}  // namespace

void print_stats(const Stats& s) {
  fmt::print("persons\t{}\n", s.persons);
  fmt::print("families\t{}\n", s.families);
  fmt::print("sex\t{}\t{}\t{}\n", s.sex[0], s.sex[1], s.sex[2]);
  fmt::print("with_birth\t{}\n", s.with_birth);
  fmt::print("with_death\t{}\n", s.with_death);
  if (s.mean_lifespan)
    fmt::print("mean_lifespan\t{}\n", *s.mean_lifespan);
  else
    fmt::print("mean_lifespan\tnone\n");
  // These three lists print one line per entry in the order the record holds them, and no line at
  // all when empty.
  for (const auto& [decade, count] : s.births_per_decade) fmt::print("decade\t{}\t{}\n", decade, count);
  for (const auto& [name, count] : s.top_surnames) fmt::print("surname\t{}\t{}\n", text::debug_quoted(name), count);
  for (const auto& [place, count] : s.top_birthplaces)
    fmt::print("birthplace\t{}\t{}\n", text::debug_quoted(place), count);
  // A known range fills two fields after the name, an absent one only the single field "none", so
  // a reader must check for the word before taking the second year.
  if (s.year_range)
    fmt::print("year_range\t{}\t{}\n", s.year_range->first, s.year_range->second);
  else
    fmt::print("year_range\tnone\n");
}

void print_health(const Health& h) {
  fmt::print("facts\t{}\n", h.coverage.facts);
  fmt::print("sourced\t{}\n", h.coverage.sourced);
  fmt::print("unsourced\t{}\n", h.unsourced);
  fmt::print("conflicts\t{}\n", h.conflicts);
  fmt::print("explained\t{}\n", h.explained);
  // The people of a conflict share one field, joined by commas.
  for (const EvidenceConflict& c : h.conflict_details)
    fmt::print("conflict\t{}\t{}\t{}\n", c.code, fmt::join(c.people, ","), text::debug_quoted(c.message));
  fmt::print("sources\t{}\n", h.sources);
  fmt::print("citations\t{}\n", h.citations);
  fmt::print("by_certainty\t{}\t{}\t{}\t{}\n", h.by_certainty[0], h.by_certainty[1], h.by_certainty[2],
             h.by_certainty[3]);
  fmt::print("questions_open\t{}\n", h.questions_open);
  fmt::print("questions_solved\t{}\n", h.questions_solved);
  fmt::print("questions_abandoned\t{}\n", h.questions_abandoned);
  for (const SearchCoverage& row : h.search_coverage) {
    std::string ranges;
    // The comma goes in front of every range but the first, when the string is still empty: 1850
    // to 1860 and 1870 to 1880 give "1850..1860,1870..1880". A row without ranges leaves the
    // string empty and prints "none" below.
    for (const auto& [from, to] : row.ranges) ranges += fmt::format("{}{}..{}", ranges.empty() ? "" : ",", from, to);
    fmt::print("search\t{}\t{}\t{}\t{}\t{}\n", text::debug_quoted(row.place), kind_word(row.kind),
               ranges.empty() ? "none" : ranges, row.attempts, row.found);
  }
  fmt::print("search_attempts\t{}\n", h.search_attempts);
  fmt::print("search_found\t{}\n", h.search_found);
}

void print_snapshot(const YearSnapshot& s) {
  fmt::print("year\t{}\n", s.year);
  fmt::print("alive_count\t{}\n", s.alive_count);
  for (const SnapshotUnit& unit : s.units) {
    // Member lines carry no reference to their unit. They belong to the unit line last printed
    // above them, so the order of these three steps is part of the format.
    fmt::print("unit\t{}\n", or_none(unit.married));
    for (const SnapshotMember& m : unit.partners) print_member("partner", m);
    for (const SnapshotMember& m : unit.children) print_member("child", m);
  }
  // Singles come after all units and belong to none, although they follow the last unit's lines.
  for (const SnapshotMember& m : s.singles) print_member("single", m);
}

int stats_command(const char* vault) {
  auto tree = load(vault);
  if (!tree) return 1;
  print_stats(compute_vault_stats(*tree));
  return 0;
}

int health_command(const char* vault) {
  auto tree = load(vault);
  if (!tree) return 1;
  // The tool reads the vault's own rules and places, as the window holds them.
  const GapRules rules = load_gap_rules(vault);
  const Gazetteer places = load_place_index(vault);
  // The context holds the address of places, a local that stays alive until the report is computed
  // and printed.
  print_health(compute_research_health(*tree, GapRuleContext{rules.rules, &places}));
  return 0;
}

int snapshot_command(int argc, char** argv) {
  // snapshot <vault> <year> [span] [mode]
  std::optional<std::int32_t> year = argc > 3 ? int_arg(argv[3]) : std::nullopt;
  // A missing span means 60, but one that is present and malformed stays empty and ends in the
  // usage text.
  std::optional<std::int32_t> span = argc > 4 ? int_arg(argv[4]) : std::optional<std::int32_t>(60);
  std::optional<PresenceMode> mode = argc > 5 ? presence_mode_from_name(argv[5]) : PresenceMode::All;
  // The argc tests above keep argv from being read past its end, so a short command line arrives
  // here with year empty. "snapshot v 1900" has argc 4 and runs with span 60 and mode All.
  if (argc < 4 || argc > 6 || !year || !span || !mode) {
    fmt::print(stderr, "usage: corvane-vault-tool snapshot <vault> <year> [span 1..300] [All|BirthRequired|DeathRequired|BothRequired]\n");
    return 2;
  }
  // The vault is read only once the arguments have passed, so a wrong command line exits with 2
  // even if the vault can't be loaded.
  auto tree = load(argv[2]);
  if (!tree) return 1;
  // The window's settings keep the span within 1..300; so does the tool.
  const std::int32_t clamped = std::clamp(*span, 1, 300);
  print_snapshot(compute_year_snapshot(*tree, *year, clamped, *mode));
  return 0;
}

}  // namespace corvane::bench
