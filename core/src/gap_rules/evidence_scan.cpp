/*
 * Walks the persons and then the families of a tree and turns each fact with content but no
 * citation, and each kind of event dated to different years, into a finding. The walks append to
 * one list, which is sorted at the end, so their order does not show in the result. Uncited facts
 * all meet in gap_finding, which asks the gap rules for an explanation and words the message;
 * evidence_gap_finding gives other callers the same wording. The functions for search coverage
 * stand apart: they work on the rows passed in and read no tree.
 */
#include "gap_rules/evidence_scan.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "dates/stored_form.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/family_walks.hpp"
#include "model/kind_labels.hpp"
#include "model/labels.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// EvidenceConflict::code is only a view, so the codes must be texts that live as long as the
// program, as these constants do.
constexpr std::string_view kUnsourcedCode = "unsourced_fact";
constexpr std::string_view kConflictCode = "conflicting_dates";
constexpr std::string_view kExplainedCode = "explained_gap";

// A place counts by its text alone: an event with a blank place text and neither date nor value
// has no content and gives no finding. evidence_state in gap_rules.cpp makes the same test for its
// Empty state, so a change belongs in both.
bool event_has_content(const Event& e) {
  return !text::absent_or_blank(e.date) || (e.place && !text::is_blank(e.place->text)) || !text::absent_or_blank(e.value);
}

bool attribute_has_content(const Attribute& a) { return !text::absent_or_blank(a.value); }

// An id the tree does not hold counts as no research person, so a union naming an unknown partner
// stays in the scan.
bool is_research_person(const FamilyTree& tree, const std::string& id) {
  auto it = tree.persons.find(id);
  return it != tree.persons.end() && it->second.research;
}

std::string names_of(const FamilyTree& tree, const std::vector<std::string>& people) {
  std::string out;
  for (std::size_t i = 0; i < people.size(); ++i) {
    if (i) out += " & ";
    out += person_label_or_id(tree, people[i]);
  }
  return out;
}

// `event` is the fact as an event, null for an attribute.
EvidenceConflict gap_finding(const FamilyTree& tree, const GapRuleContext& context, FactKind kind,
                             const Event* event, const Attribute* attribute, const std::vector<std::string>& people) {
  // One of `event` and `attribute` must be set, since `attribute` is dereferenced whenever `event`
  // is null. The explanation points into the fact or into the context's rules, which both outlive
  // this call.
  GapExplanation explanation =
      event ? find_gap_explanation(kind, *event, context) : find_gap_explanation(*attribute, context);
  std::string fact;
  // `kind` decides the wording before the event does: a birth or death gets its fixed text,
  // whatever kind the event itself carries.
  switch (kind) {
    case FactKind::Birth: fact = lookup_text("event.birth"); break;
    case FactKind::Death: fact = lookup_text("event.death"); break;
    case FactKind::Event:
    case FactKind::Attribute: fact = event ? event_kind_label(*event) : attribute_kind_label(*attribute); break;
  }
  EvidenceConflict finding;
  finding.people = people;
  if (explanation.kind == GapExplanation::Kind::None) {
    finding.kind = EvidenceConflictKind::Unsourced;
    finding.code = kUnsourcedCode;
    finding.message = lookup_text_with_args("evidence.unsourced_fact", {{"name", names_of(tree, people)}, {"fact", fact}});
    return finding;
  }
  // The pointer is set here: the lookup leaves it empty only together with Kind::None, which has
  // returned above.
  std::string reason = search_outcome_gap_label(explanation.explanation->reason);
  // With the reason "records destroyed" and the note "town fire" the text becomes "records
  // destroyed (town fire)".
  if (explanation.explanation->note) reason += fmt::format(" ({})", *explanation.explanation->note);
  finding.kind = EvidenceConflictKind::Explained;
  finding.code = kExplainedCode;
  finding.message = lookup_text_with_args("evidence.explained_gap",
                                          {{"name", names_of(tree, people)}, {"fact", fact}, {"reason", reason}});
  return finding;
}

void person_gaps(const FamilyTree& tree, const GapRuleContext& context, const Person& person,
                 std::vector<EvidenceConflict>& out) {
  const std::vector<std::string> self{person.id};
  // A citation on the person covers birth and death only. Other events and attributes need a
  // citation of their own, as evidence_state also has it.
  const bool person_cited = !person.sources.empty();
  auto event = [&](FactKind kind, const Event& e, bool cited) {
    if (event_has_content(e) && !cited) out.push_back(gap_finding(tree, context, kind, &e, nullptr, self));
  };
  if (person.birth) event(FactKind::Birth, *person.birth, person_cited || !person.birth->sources.empty());
  if (person.death) event(FactKind::Death, *person.death, person_cited || !person.death->sources.empty());
  for (const Event& e : person.events) event(FactKind::Event, e, !e.sources.empty());
  for (const Attribute& a : person.attributes)
    if (attribute_has_content(a) && a.sources.empty())
      out.push_back(gap_finding(tree, context, FactKind::Attribute, nullptr, &a, self));
  // Events of a union that is still an unresolved link are reported under this person alone, and
  // only their own citations count.
  for (const UnresolvedUnion& u : person.unresolved_links().marriages)
    for (const Event& e : u.events) event(FactKind::Event, e, !e.sources.empty());
}

void year_conflicts(const FamilyTree& tree, const Person& person, std::vector<EvidenceConflict>& out) {
  struct Group {
    std::string label;  // of the first event
    std::vector<std::int32_t> years;
  };
  std::map<std::string, Group> groups;  // by lower-case label, walked in byte order
  for (const Event& e : person.events) {
    // Residences in different years do not contradict each other, so they form no group.
    if (e.kind == EventKind::Residence || !e.date) continue;
    std::optional<std::int32_t> year = date_year(*e.date);
    if (!year) continue;
    std::string label = event_kind_label(e);
    // Events group by label, not by kind, so labels differing only in case fall together and the
    // finding shows the first one's spelling. The label is moved only when the group is new, after
    // its lower-case key was made.
    auto [it, fresh] = groups.try_emplace(text::to_lower(label));
    if (fresh) it->second.label = std::move(label);
    it->second.years.push_back(*year);
  }
  for (auto& [key, group] : groups) {
    std::vector<std::int32_t>& years = group.years;
    // std::unique drops only neighbours that are equal, so the sort must come first. The years
    // 1850, 1848, 1850 become 1848, 1850 and are a conflict; 1850, 1850 shrinks to one year and is
    // none.
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    if (years.size() < 2) continue;
    std::string listed = fmt::format("{}", fmt::join(years, ", "));
    EvidenceConflict finding;
    finding.kind = EvidenceConflictKind::Conflict;
    finding.code = kConflictCode;
    finding.people = {person.id};
    finding.message = lookup_text_with_args(
        "evidence.conflict_year",
        {{"name", person_label_or_id(tree, person.id)}, {"kind", group.label}, {"years", std::move(listed)}});
    out.push_back(std::move(finding));
  }
}

void union_gaps(const FamilyTree& tree, const GapRuleContext& context, const Family& family,
                std::vector<EvidenceConflict>& out) {
  std::vector<std::string> people;
  if (family.partner1) people.push_back(*family.partner1);
  if (family.partner2) people.push_back(*family.partner2);
  // A union without partners is reported under its children; with neither there is nobody to name,
  // and its events give no finding.
  if (people.empty()) people = family.children;
  if (people.empty()) return;
  std::optional<std::string> ordinal;  // computed only when a finding needs it
  bool ordinal_known = false;
  for (const Event& e : family.events) {
    // The union's own citations stand in for a missing one only at the kinds union_sources_cover
    // accepts; an event of another kind still needs its own.
    const bool cited = !e.sources.empty() || (!family.sources.empty() && union_sources_cover(e.kind));
    if (cited || !event_has_content(e)) continue;
    EvidenceConflict finding = gap_finding(tree, context, FactKind::Event, &e, nullptr, people);
    // The flag is separate because "no ordinal" is a valid answer too: testing `ordinal` alone
    // would search the couple's unions again for each further finding.
    if (!ordinal_known) {
      ordinal_known = true;
      if (auto position = union_ordinal_of_couple(tree, family))
        ordinal = union_ordinal_label(position->ordinal, position->year);
    }
    if (ordinal) finding.message += fmt::format(" ({})", *ordinal);
    out.push_back(std::move(finding));
  }
}

// Kinds compare by their enum numbers, so unsourced facts come first, then conflicts, then
// explained gaps. All fields of the finding take part, so two findings that tie are equal.
bool finding_less(const EvidenceConflict& a, const EvidenceConflict& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (a.code != b.code) return a.code < b.code;
  if (a.people != b.people) return a.people < b.people;
  return a.message < b.message;
}

// Searches for any records rank behind the three named kinds.
int search_kind_rank(const std::optional<SearchKind>& kind) {
  if (!kind) return 3;
  switch (*kind) {
    case SearchKind::Birth: return 0;
    case SearchKind::Marriage: return 1;
    case SearchKind::Death: return 2;
  }
  return 3;
}

}  // namespace

std::vector<EvidenceConflict> find_evidence_conflicts(const FamilyTree& tree, const GapRuleContext& context) {
  std::vector<EvidenceConflict> out;
  for (const auto& [id, person] : tree.persons) {
    if (person.research) continue;
    person_gaps(tree, context, person, out);
    year_conflicts(tree, person, out);
  }
  for (const Family* family : evidence_families(tree)) union_gaps(tree, context, *family, out);
  std::stable_sort(out.begin(), out.end(), finding_less);
  return out;
}

EvidenceConflict evidence_gap_finding(const FamilyTree& tree, const GapRuleContext& context, FactKind kind,
                                      const Event& fact, const std::vector<std::string>& people) {
  return gap_finding(tree, context, kind, &fact, nullptr, people);
}

EvidenceConflict evidence_gap_finding(const FamilyTree& tree, const GapRuleContext& context, const Attribute& fact,
                                      const std::vector<std::string>& people) {
  return gap_finding(tree, context, FactKind::Attribute, nullptr, &fact, people);
}

// The pointers lead into `tree.families`, so they hold only while the tree lives and those
// families stay in it.
std::vector<const Family*> evidence_families(const FamilyTree& tree) {
  std::vector<const Family*> out;
  out.reserve(tree.families.size());
  for (const auto& [id, family] : tree.families) {
    // Without this test a union naming no partner would be dropped, because `all_research` is true
    // when both partners are absent. One research partner beside an absent one drops the union;
    // beside an ordinary person it stays.
    const bool named = family.partner1 || family.partner2;
    const bool all_research = (!family.partner1 || is_research_person(tree, *family.partner1)) &&
                              (!family.partner2 || is_research_person(tree, *family.partner2));
    if (named && all_research) continue;
    out.push_back(&family);
  }
  return out;
}

SearchCoverage merge_search_ranges(SearchCoverageEntry entry) {
  SearchCoverage row{std::move(entry.place), entry.kind, {}, entry.attempts, entry.found};
  std::sort(entry.ranges.begin(), entry.ranges.end());
  for (const auto& [start, end] : entry.ranges) {
    if (!row.ranges.empty()) {
      auto& last = row.ranges.back();
      // The reach is one year past the end, so that ranges which merely touch join: after
      // 1800-1810 a start of 1811 is merged and 1812 opens a new range. At the largest year the
      // addition would overflow, so the end itself is used.
      const std::int32_t reach =
          last.second == std::numeric_limits<std::int32_t>::max() ? last.second : last.second + 1;
      if (start <= reach) {
        // The ranges are sorted by start, so a later one may end sooner: 1805-1807 after 1800-1810
        // must leave the end at 1810.
        last.second = std::max(last.second, end);
        continue;
      }
    }
    row.ranges.emplace_back(start, end);
  }
  return row;
}

void sort_search_coverage(std::vector<SearchCoverage>& rows) {
  struct Keyed {
    std::string place;  // lower case
    int kind = 0;
    SearchCoverage row;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  // The braces are evaluated from left to right, so place and kind are read before the row is
  // moved away. Each place is lowered once here instead of in every comparison.
  for (auto& row : rows) keyed.push_back({text::to_lower(row.place), search_kind_rank(row.kind), std::move(row)});
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.place != b.place) return a.place < b.place;
    return a.kind < b.kind;
  });
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].row);
}

// The text key is built from the outcome's word, so each outcome needs a text under
// "evidence_gap.".
std::string search_outcome_gap_label(SearchOutcome outcome) {
  return lookup_text(fmt::format("evidence_gap.{}", search_outcome_word(outcome)));
}

bool union_sources_cover(EventKind kind) {
  return kind == EventKind::Marriage || kind == EventKind::Divorce || kind == EventKind::Annulment;
}

}  // namespace corvane
