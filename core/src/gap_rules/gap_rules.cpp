/*
 * Reads a vault's gap rules, writes them back, and judges whether a fact without a citation is
 * explained by its own marker or by a rule. Reading goes from the document through each table to a
 * checked rule, and a table that fails a step is kept as it stood, so that rewriting the file does
 * not lose it. Judging resolves the fact's place once and takes the first rule in the set that
 * covers place, year and kind. One function makes the file's text, both for writing and for the
 * canonical form, so the two cannot drift apart.
 */
#include "gap_rules/gap_rules.hpp"

#include <charconv>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "config/style.hpp"
#include "dates/stored_form.hpp"
#include "files.hpp"
#include "logging.hpp"
#include "model/place_name_key.hpp"
#include "notes/person_build.hpp"
#include "places/gazetteer.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kGapRulesLog = "corvane_core::gap_rules";

// --- Reading one rule table ----------------------------------------------------------

std::unexpected<Error> type_error(const TomlValue& v, std::string_view expected, std::string_view key) {
  return fail(fmt::format("invalid type: {}, expected {} for key `{}`", toml_value_description(v), expected, key));
}

Result<std::string> read_string(const TomlValue& v, std::string_view key) {
  if (!v.is_string()) return type_error(v, "a string", key);
  return v.as_string();
}

// TOML integers have 64 bits, so the range is checked before the cast: 2147483648 is reported as
// an error instead of wrapping round to a negative year.
Result<std::int32_t> read_year(const TomlValue& v, std::string_view key) {
  if (!v.is_integer()) return type_error(v, "i32", key);
  std::int64_t i = v.as_integer();
  if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
    return fail(fmt::format("invalid value: {}, expected i32 for key `{}`", toml_value_description(v), key));
  return static_cast<std::int32_t>(i);
}

// One element that is no string fails the whole list. The error names it by its index from 0, so a
// bad second kind is reported as `kinds[1]`.
Result<std::vector<std::string>> read_words(const TomlValue& v, std::string_view key) {
  if (!v.is_array()) return type_error(v, "a sequence of strings", key);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < v.as_array().size(); ++i) {
    auto word = read_string(v.as_array()[i], fmt::format("{}[{}]", key, i));
    if (!word) return std::unexpected(word.error());
    out.push_back(std::move(*word));
  }
  return out;
}

// Checks only the types of the values; whether scope, reason and kinds make sense is left to
// read_rule. Unknown keys are collected in `extra`, from where rule_table writes them back.
Result<RuleEntry> read_rule_entry(const TomlValue& element) {
  if (!element.is_table())
    return fail(fmt::format("invalid type: {}, expected a rule table", toml_value_description(element)));
  RuleEntry entry;
  std::optional<std::string> reason;
  for (const auto& [key, value] : element.as_table()) {
    // Reads the value with `read` into `field`, or sets `error` on a misfit.
    std::optional<Error> error;
    // A return inside the lambda would leave only the lambda, so a misfit is noted in `error` and
    // ends the function after the chain of keys.
    auto into = [&](auto& field, auto read) {
      auto got = read(value, key);
      if (!got) error = got.error();
      else field = std::move(*got);
    };
    if (key == "place") into(entry.place, read_string);
    else if (key == "region") into(entry.region, read_string);
    else if (key == "country") into(entry.country, read_string);
    else if (key == "note") into(entry.note, read_string);
    else if (key == "from") into(entry.from, read_year);
    else if (key == "to") into(entry.to, read_year);
    else if (key == "kinds") into(entry.kinds, read_words);
    else if (key == "reason") into(reason, read_string);
    else entry.extra.set(key, value);
    if (error) return std::unexpected(*error);
  }
  // The local optional tells a missing reason from an empty one: an empty text passes here and is
  // judged by parse_gap_reason.
  if (!reason) return fail("missing field `reason`");
  entry.reason = std::move(*reason);
  return entry;
}

// Names are stored trimmed. A second scope key counts by being there, even when its text is blank,
// so a `place` beside an empty `region` is refused.
Result<GapScope> read_scope(const RuleEntry& entry) {
  constexpr std::string_view kOneScope = "needs exactly one of place / region / country";
  if (entry.place) {
    if (entry.region || entry.country) return fail(std::string(kOneScope));
    std::string_view id = text::trim(*entry.place);
    if (!is_place_note_id(id)) return fail(fmt::format("bad place id {}", *entry.place));
    return GapScope{GapScopeKind::Place, std::string(id)};
  }
  if (entry.region) {
    std::string_view name = text::trim(*entry.region);
    // `place` is known to be absent here, so only `country` can be a second scope.
    if (entry.country || name.empty()) return fail(std::string(kOneScope));
    return GapScope{GapScopeKind::Region, std::string(name)};
  }
  if (entry.country) {
    std::string_view name = text::trim(*entry.country);
    if (name.empty()) return fail(std::string(kOneScope));
    return GapScope{GapScopeKind::Country, std::string(name)};
  }
  return fail(std::string(kOneScope));
}

// A rule is read whole or not at all. The first failure ends it, in the order of types, scope,
// reason and kinds, and its text is what the log shows.
Result<GapRule> read_rule(const TomlValue& element) {
  auto entry = read_rule_entry(element);
  if (!entry) return std::unexpected(entry.error());
  auto scope = read_scope(*entry);
  if (!scope) return std::unexpected(scope.error());
  GapRule rule;
  rule.scope = std::move(*scope);
  auto reason = parse_gap_reason(entry->reason);
  if (!reason) return fail(fmt::format("unknown reason {}", entry->reason));
  rule.explanation.reason = *reason;
  for (const auto& word : entry->kinds) {
    auto kind = parse_gap_event_kind(text::trim(word));
    // Skipping an unknown word instead of failing could leave `kinds` empty, and rule_covers takes
    // an empty list as every kind: a rule meant for few facts would then cover all.
    if (!kind) return fail(fmt::format("unknown kind {}", word));
    rule.kinds.push_back(*kind);
  }
  // A blank note counts as none; otherwise gap_finding would end its message in empty brackets.
  if (entry->note && !text::is_blank(*entry->note)) rule.explanation.note = std::move(entry->note);
  rule.from = entry->from;
  rule.to = entry->to;
  rule.extra = std::move(entry->extra);
  return rule;
}

// Stores the value as it was parsed, not the fields read so far, so that gap_rules_toml_text can
// put it back complete.
void keep_unreadable(GapRules& rules, const TomlValue& value, const Error& error) {
  LOG_WARN(kGapRulesLog, "{}: keeping an unreadable [[rule]] as it is: {}", kGapRulesFileName, error.message);
  rules.kept.push_back(value);
}

GapRules read_gap_rules(const TomlTable& document) {
  GapRules out;
  const TomlValue* list = document.find("rule");
  // A document without rules is an ordinary empty set and logs nothing.
  if (!list) return out;
  // A "rule" that is no array (a single "[rule]" table, say) gives no rule,
  // but is carried along: the file is rewritten from this set, and dropping
  // it there would lose what the user wrote.
  if (!list->is_array()) {
    keep_unreadable(out, *list,
                    Error(fmt::format("invalid type: {}, expected an array of rule tables",
                                      toml_value_description(*list))));
    return out;
  }
  for (const TomlValue& element : list->as_array()) {
    // Each table stands for itself: a bad one is kept aside and the others still apply.
    auto rule = read_rule(element);
    if (rule)
      out.rules.push_back(std::move(*rule));
    else
      keep_unreadable(out, element, rule.error());
  }
  return out;
}

// --- Writing -----------------------------------------------------------------------------

TomlTable rule_table(const GapRule& rule) {
  // Keys in byte order of their names, the extra keys among them.
  std::map<std::string, TomlValue, std::less<>> keys;
  switch (rule.scope.kind) {
    case GapScopeKind::Place: keys.emplace("place", rule.scope.name); break;
    case GapScopeKind::Region: keys.emplace("region", rule.scope.name); break;
    case GapScopeKind::Country: keys.emplace("country", rule.scope.name); break;
  }
  if (rule.from) keys.emplace("from", static_cast<std::int64_t>(*rule.from));
  if (rule.to) keys.emplace("to", static_cast<std::int64_t>(*rule.to));
  // No kinds means every kind, and a missing key reads back as just that, so none is written.
  if (!rule.kinds.empty()) {
    TomlArray words;
    for (GapEventKind kind : rule.kinds) words.emplace_back(std::string(event_color_group_word(kind)));
    keys.emplace("kinds", std::move(words));
  }
  keys.emplace("reason", std::string(search_outcome_word(rule.explanation.reason)));
  if (rule.explanation.note) keys.emplace("note", *rule.explanation.note);
  // A hand-made extra key never overrides a field of the rule.
  for (const auto& [key, value] : rule.extra) keys.emplace(key, value);
  // The map has sorted the keys by now: a place rule with all fields set comes out as from, kinds,
  // note, place, reason, to.
  TomlTable table;
  for (auto& [key, value] : keys) table.set(key, std::move(value));
  return table;
}

// --- Matching ------------------------------------------------------------------------------

GapEventKind fact_group(FactKind kind, const Event* event) {
  // Birth and death follow from the fact's role, whatever kind the event carries. An attribute is
  // always Other, so a rule limited to kinds reaches it only by listing that group.
  switch (kind) {
    case FactKind::Birth: return GapEventKind::Birth;
    case FactKind::Death: return GapEventKind::Death;
    case FactKind::Attribute: return GapEventKind::Other;
    case FactKind::Event: break;
  }
  return event ? event_color_group_of_kind(event_kind_word(event->kind)) : GapEventKind::Other;
}

// Scope, years and kinds must all agree; the first that does not ends the check.
bool rule_covers(const GapRule& rule, const std::pair<std::string, PlaceHierarchy>& place,
                 std::optional<std::int32_t> year, GapEventKind group) {
  switch (rule.scope.kind) {
    case GapScopeKind::Place:
      // Ids are compared exactly, so a rule for a place does not reach places that lie within it.
      if (rule.scope.name != place.first) return false;
      break;
    case GapScopeKind::Region:
      // A place whose hierarchy names no region is covered by no region rule; the same holds for
      // countries below.
      if (!place.second.region || !same_place_name(rule.scope.name, *place.second.region)) return false;
      break;
    case GapScopeKind::Country:
      if (!place.second.country || !same_place_name(rule.scope.name, *place.second.country)) return false;
      break;
  }
  // Both bounds are inclusive, and a fact without a year fails either of them. A rule from 1800 to
  // 1850 covers 1850 but neither 1851 nor an undated fact; a rule without bounds covers undated
  // facts too.
  if (rule.from && (!year || *year < *rule.from)) return false;
  if (rule.to && (!year || *year > *rule.to)) return false;
  if (rule.kinds.empty()) return true;
  for (GapEventKind kind : rule.kinds)
    if (kind == group) return true;
  return false;
}

// `event` is the fact as an event, null for an attribute.
GapExplanation explain(FactKind kind, const EventFields& fact, const Event* event, const GapRuleContext& context) {
  // The fact's own marker comes before any rule and needs no place. The result points into the
  // fact, so it must not be used after the fact is gone or its marker has changed; the 0 is no
  // rule index here.
  if (fact.no_evidence) return {GapExplanation::Kind::Own, 0, &*fact.no_evidence};
  // Without rules nothing is looked up: the answer would be None anyway.
  if (!context.places || context.rules.empty() || !fact.place) return {};
  auto place = resolve_fact_place(*context.places, *fact.place);
  if (!place) return {};
  std::optional<std::int32_t> year;
  if (fact.date) year = date_year(*fact.date);
  const GapEventKind group = fact_group(kind, event);
  // The first rule that covers the fact wins, so the order of the rules matters: a narrow rule
  // behind a broad one never gets to give its reason. The index and the pointer refer to the
  // context's rules, which must outlive the result.
  for (std::size_t i = 0; i < context.rules.size(); ++i) {
    const GapRule& rule = context.rules[i];
    if (rule_covers(rule, *place, year, group)) return {GapExplanation::Kind::Rule, i, &rule.explanation};
  }
  return {};
}

EvidenceState evidence_state(FactKind kind, const EventFields& fact, const Event* event, bool person_cited,
                             const GapRuleContext& context) {
  // An attribute has content only through its value; a date or place alone leaves it Empty. For an
  // event any of the three is enough.
  if (kind == FactKind::Attribute) {
    if (text::absent_or_blank(fact.value)) return EvidenceState::Empty;
  } else if (text::absent_or_blank(fact.date) && (!fact.place || text::is_blank(fact.place->text)) && text::absent_or_blank(fact.value)) {
    return EvidenceState::Empty;
  }
  // The order of the checks sets the precedence: a fact without content is Empty even when marked,
  // and a citation makes it Sourced before markers or rules are asked.
  if (!fact.sources.empty()) return EvidenceState::Sourced;
  if (person_cited && (kind == FactKind::Birth || kind == FactKind::Death)) return EvidenceState::Sourced;
  return explain(kind, fact, event, context).kind == GapExplanation::Kind::None ? EvidenceState::Unsourced
                                                                                : EvidenceState::Explained;
}

}  // namespace

GapRules load_gap_rules(const fs::path& vault_root) { return load_gap_rules_with_bytes(vault_root).rules; }

LoadedGapRules load_gap_rules_with_bytes(const fs::path& vault_root) {
  const fs::path path = vault_root / kGapRulesFileName;
  auto text = read_text_or_set_aside(path);
  // The bytes are read anew because the call above may have set the file aside: they have to tell
  // what is at the path now.
  if (!text) return {{}, read_settings_file_bytes(path)};
  auto document = parse_toml_document(*text);
  if (!document) {
    LOG_WARN(kGapRulesLog, "{}: not valid TOML: {}", kGapRulesFileName, document.error().message);
    // Moving the broken file away keeps the next save from replacing it. It has to happen before
    // the bytes are read again below.
    set_unreadable_file_aside(path);
    return {{}, read_settings_file_bytes(path)};
  }
  return {read_gap_rules(*document), std::move(*text)};
}

namespace {
// An event named as an attribute is still judged as the event it is.
FactKind event_fact_kind(FactKind kind) { return kind == FactKind::Attribute ? FactKind::Event : kind; }
}  // namespace

EvidenceState fact_evidence_state(FactKind kind, const Event& fact, bool person_cited, const GapRuleContext& context) {
  return evidence_state(event_fact_kind(kind), fact, &fact, person_cited, context);
}

// The person's citations never cover an attribute, hence the fixed false.
EvidenceState fact_evidence_state(const Attribute& fact, const GapRuleContext& context) {
  return evidence_state(FactKind::Attribute, fact, nullptr, false, context);
}

GapExplanation find_gap_explanation(FactKind kind, const Event& fact, const GapRuleContext& context) {
  return explain(event_fact_kind(kind), fact, &fact, context);
}

GapExplanation find_gap_explanation(const Attribute& fact, const GapRuleContext& context) {
  return explain(FactKind::Attribute, fact, nullptr, context);
}

// A link on the reference is taken before its text. Without one the text must lead to exactly one
// place; an unknown or ambiguous text gives nothing, and then no rule can cover the fact.
std::optional<std::pair<std::string, PlaceHierarchy>> resolve_fact_place(const PlaceLookup& places,
                                                                         const PlaceRef& ref) {
  std::string id;
  if (const std::string* linked = places.linked_id_of_ref(ref)) {
    id = *linked;
  } else {
    PlaceResolution resolution = places.resolve_text(ref.text);
    if (resolution.kind != PlaceResolution::Kind::One || resolution.ids.empty()) return std::nullopt;
    id = std::move(resolution.ids.front());
  }
  // The hierarchy is looked up before `id` is moved into the result. An id without a hierarchy
  // gives nothing, even when it came from a link.
  auto hierarchy = places.hierarchy_of_id(id);
  if (!hierarchy) return std::nullopt;
  return std::pair{std::move(id), std::move(*hierarchy)};
}

// Both names go through the same key, so callers need not bring either into a standard spelling
// first.
bool same_place_name(std::string_view a, std::string_view b) { return place_name_key(a) == place_name_key(b); }

// Blank text is a success without a year, which leaves the bound open; only unusable text is an
// error. For " -0044 " the trim and the sign leave "0044", the zeros go, 44 is read and the result
// is -44.
Result<std::optional<std::int32_t>> parse_rule_year(std::string_view raw) {
  std::string_view s = text::trim(raw);
  if (s.empty()) return std::optional<std::int32_t>{};
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // from_chars would also take a second sign; only digits may follow.
  bool digits = !s.empty();
  for (char c : s)
    if (c < '0' || c > '9') digits = false;
  std::int64_t magnitude = 0;
  if (digits) {
    // Leading zeros can make the text long; they do not change the value.
    std::size_t first = s.find_first_not_of('0');
    // Text made only of zeros has no significant digit left, so a single "0" stands for it.
    std::string_view significant = first == std::string_view::npos ? std::string_view("0") : s.substr(first);
    // The largest 32-bit year has ten digits. More cannot fit, and up to ten cannot overflow the
    // 64-bit magnitude, so from_chars needs no error check; 9999999999 is read here and refused by
    // the range check below.
    if (significant.size() > 10) digits = false;
    else std::from_chars(significant.data(), significant.data() + significant.size(), magnitude);
  }
  // Calculated in 64 bits because -2147483648 is a valid year while its magnitude does not fit in
  // 32.
  const std::int64_t year = negative ? -magnitude : magnitude;
  if (!digits || year < std::numeric_limits<std::int32_t>::min() || year > std::numeric_limits<std::int32_t>::max())
    return fail("gap_rules.err_year");
  return std::optional<std::int32_t>(static_cast<std::int32_t>(year));
}

std::string gap_rules_toml_text(const GapRules& set) {
  TomlArray list;
  list.reserve(set.rules.size() + set.kept.size());
  // The rules keep their order, on which the first match depends. Kept entries follow them all, so
  // one that stood between two rules moves to the end when the file is rewritten.
  for (const GapRule& rule : set.rules) list.emplace_back(rule_table(rule));
  for (const TomlValue& entry : set.kept) list.push_back(entry);
  TomlTable document;
  // An array whose elements are all tables is written as "[[rule]]"
  // sections; one that is not (a kept value that is no table) stays an
  // array value, and an empty one reads "rule = []".
  document.set("rule", std::move(list));
  return write_toml_document(document, TomlArrayLayout::OnePerLine);
}

// Uses the flushed form of the atomic write: the vault folder must exist, and a failure leaves the
// old file as it was.
Status write_gap_rules(const fs::path& vault_root, const GapRules& rules) {
  return write_file_atomically(vault_root / kGapRulesFileName, gap_rules_toml_text(rules));
}

// Reads the text and writes it again in memory, so two files that differ only in spacing or in the
// order of a rule's keys give the same text. Bytes that are not UTF-8 or not TOML give nothing,
// while single unreadable rules are carried into the text.
std::optional<std::string> gap_rules_canonical_text(std::string_view bytes) {
  if (!text::decode_utf8(bytes)) return std::nullopt;
  auto document = parse_toml_document(bytes);
  if (!document) return std::nullopt;
  return gap_rules_toml_text(read_gap_rules(*document));
}

Result<SettingsFileWritten> save_gap_rules_file(const fs::path& vault_root, std::string_view text) {
  return write_settings_file(vault_root / kGapRulesFileName, text, gap_rules_canonical_text);
}

}  // namespace corvane
