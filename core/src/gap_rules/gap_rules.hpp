#pragma once
// The vault's evidence-gap rules ("evidence_gaps.toml") and the matcher
// that judges one fact: sourced, explained (by its own no-evidence marker or
// by the first rule covering its place, year and kind), unsourced or empty.
//
// The matcher only reads the rules, the place store and the fact, so any
// number of threads may run it against one loaded set.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/style.hpp"
#include "model/place_hierarchy.hpp"
#include "model/place_uses.hpp"
#include "model/records.hpp"
#include "result.hpp"
#include "toml_writer.hpp"
#include "vault/settings_file.hpp"

namespace corvane {

inline constexpr std::string_view kGapRulesFileName = "evidence_gaps.toml";

// One "[[rule]]" table as read, before its words are checked.
struct RuleEntry {
  std::optional<std::string> place;
  std::optional<std::string> region;
  std::optional<std::string> country;
  std::optional<std::int32_t> from;
  std::optional<std::int32_t> to;
  std::vector<std::string> kinds;
  std::string reason;
  std::optional<std::string> note;
  TomlTable extra;  // every other key, in key order
  bool operator==(const RuleEntry&) const = default;
};

enum class GapScopeKind : std::uint8_t { Place = 0, Region = 1, Country = 2 };

// What a rule covers: a place-note id, a region name or a country name,
// trimmed.
struct GapScope {
  GapScopeKind kind = GapScopeKind::Country;
  std::string name;
  bool operator==(const GapScope&) const = default;
};

struct GapRule {
  GapScope scope;
  std::vector<GapEventKind> kinds;  // as written, repeats kept; empty covers every kind
  NoEvidence explanation;
  std::optional<std::int32_t> from;  // inclusive
  std::optional<std::int32_t> to;    // inclusive
  TomlTable extra;
  bool operator==(const GapRule&) const = default;
};

struct GapRules {
  std::vector<GapRule> rules;   // file order; a rule is named by its index
  std::vector<TomlValue> kept;  // unreadable "rule" elements, unchanged, written back after the rules
  bool operator==(const GapRules&) const = default;
};

// What the matcher is handed: the rules and the vault's place store, which
// may be absent (then only the facts' own markers explain anything).
struct GapRuleContext {
  std::span<const GapRule> rules;
  const PlaceLookup* places = nullptr;
};

enum class FactKind : std::uint8_t { Birth = 0, Death = 1, Event = 2, Attribute = 3 };
enum class EvidenceState : std::uint8_t { Sourced = 0, Explained = 1, Unsourced = 2, Empty = 3 };

// Borrows from the fact or the rule set it was found in.
struct GapExplanation {
  enum class Kind : std::uint8_t { None, Own, Rule };
  Kind kind = Kind::None;
  std::size_t rule_index = 0;                 // for Rule
  const NoEvidence* explanation = nullptr;    // the fact's marker or the rule's; null for None
};

// The rules of "evidence_gaps.toml" in `vault_root`. Never fails: a missing
// file gives no rules silently; a file that is not valid TOML is logged and
// set aside as ".bad"; an unreadable rule is logged and carried in `kept`.
GapRules load_gap_rules(const std::filesystem::path& vault_root);

// The same, with the bytes it read; none when there was no file or it was
// set aside (what the file held when the rules were taken).
struct LoadedGapRules {
  GapRules rules;
  SettingsFileBytes bytes;
};
LoadedGapRules load_gap_rules_with_bytes(const std::filesystem::path& vault_root);

// Birth, Death and Event judge an Event (an Event named Attribute is judged
// as Event); `person_cited` (the person has citations of its own) counts
// only for Birth and Death.
EvidenceState fact_evidence_state(FactKind kind, const Event& fact, bool person_cited, const GapRuleContext& context);
EvidenceState fact_evidence_state(const Attribute& fact, const GapRuleContext& context);

// The fact's own marker, else the first rule covering the fact's resolved
// place, year and group, else None. Looks nothing up for a fact with a
// marker; resolves the place at most once.
GapExplanation find_gap_explanation(FactKind kind, const Event& fact, const GapRuleContext& context);
GapExplanation find_gap_explanation(const Attribute& fact, const GapRuleContext& context);

// The place a reference names in the store, with its hierarchy: its linked
// id when the store holds it, else the one record its text resolves to.
std::optional<std::pair<std::string, PlaceHierarchy>> resolve_fact_place(const PlaceLookup& places,
                                                                         const PlaceRef& ref);

// Equal place_name_key values.
bool same_place_name(std::string_view a, std::string_view b);

// A year field of the rule editor: blank gives no year; otherwise a decimal
// integer with at most one sign, in the signed 32-bit range. The error's
// message is the text key "gap_rules.err_year".
Result<std::optional<std::int32_t>> parse_rule_year(std::string_view text);

// The file's text for a rule set: the rules, then the kept entries, under
// "rule" in the pretty layout; each rule's keys in byte order.
std::string gap_rules_toml_text(const GapRules& rules);
// Writes that text to "evidence_gaps.toml" in `vault_root` atomically (on
// failure the old file stays as it was).
Status write_gap_rules(const std::filesystem::path& vault_root, const GapRules& rules);

// What the writer makes of what the reader takes from a file's bytes; none
// when they are not UTF-8 TOML.
std::optional<std::string> gap_rules_canonical_text(std::string_view bytes);
// The rules written by the settings-file rule: a file holding more than
// the reader keeps is first copied to "evidence_gaps.toml.bak". `text` is
// gap_rules_toml_text of the rules.
Result<SettingsFileWritten> save_gap_rules_file(const std::filesystem::path& vault_root, std::string_view text);

}  // namespace corvane
