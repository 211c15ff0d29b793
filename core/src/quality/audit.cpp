/*
 * Checks a family tree for contradictions and unlikely facts, and returns them as a sorted list of
 * issues. The run first builds a graph that numbers persons and families and holds birth and death
 * years, so that the checks compare integers instead of parsing dates and looking up ids again.
 * Each check then receives the graph, the tree or the places together with one shared output list.
 * The checks shown here cover single persons, families, union dates and repeated couples, and word
 * their findings through a few common builders. Sorting comes last.
 */
#include "quality/audit.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "dates/comparison.hpp"
#include "dates/stored_form.hpp"
#include "model/ids.hpp"
#include "model/kind_labels.hpp"
#include "model/labels.hpp"
#include "model/record_persons.hpp"
#include "quality/audit_steps.hpp"

namespace corvane {

namespace quality_steps {

namespace {

std::string text_key(QualityCode code) { return fmt::format("quality.{}", quality_code_info(code).word); }


// Kinds that may fall after the death year without an issue. Exhumation and reburial are also
// tested the other way in check_persons, where a year before the death is reported.
bool is_after_death_kind(EventKind kind) {
  switch (kind) {
    case EventKind::Burial:
    case EventKind::Cremation:
    case EventKind::Exhumation:
    case EventKind::Reburial:
    case EventKind::Probate: return true;
    default: return false;
  }
}


}  // namespace

// families, family_numbers and partner_numbers share one index, the family's position in the
// tree's iteration order, so the three must be filled together. The graph keeps pointers to the
// tree's families, so the tree must outlive it and its families must stay in place.
AuditGraph::AuditGraph(const FamilyTree& t) : tree(t), persons(t) {
  birth_years.resize(persons.size());
  death_years.resize(persons.size());
  // Both vectors get their full size beforehand and each task writes only the slots of its own
  // range, so no lock is needed. Ranges of 1024 persons or fewer are not split further.
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::uint32_t>(0, persons.size(), 1024), [&](const auto& range) {
    for (std::uint32_t i = range.begin(); i < range.end(); ++i) {
      birth_years[i] = persons.person(i).birth_year();
      death_years[i] = persons.person(i).death_year();
    }
  });
  families.reserve(t.families.size());
  std::vector<const std::string*> family_ids;
  family_ids.reserve(t.families.size());
  for (const auto& [id, family] : t.families) {
    families.push_back(&family);
    family_ids.push_back(&id);
  }
  family_numbers = IdNumbers(family_ids);
  partner_numbers.reserve(families.size());
  for (const Family* family : families) {
    // kNone stands for two cases here: no partner recorded, and a partner id that belongs to no
    // person. Code that must tell them apart has to look at the family's own optional as well.
    auto number = [&](const std::optional<std::string>& id) { return id ? persons.find(*id) : PersonNumbers::kNone; };
    partner_numbers.push_back({number(family->partner1), number(family->partner2)});
  }
}

Issue make_issue(QualityCode code, const TextArgs& args, std::vector<std::string> people) {
  const QualityCodeInfo& info = quality_code_info(code);
  return Issue{info.severity, info.word, std::move(people), lookup_text_with_args(text_key(code), args)};
}

// The word selects only the text. Severity and the issue's own word still come from the code, so
// differently worded findings stay under one code.
Issue make_worded_issue(QualityCode code, std::string_view word, const TextArgs& args,
                        std::vector<std::string> people) {
  const QualityCodeInfo& info = quality_code_info(code);
  return Issue{info.severity, info.word, std::move(people), lookup_text_with_args(fmt::format("quality.{}", word), args)};
}

// The count chooses the plural form of the text, so it must be the number the sentence speaks of,
// such as years of age or records.
Issue make_counted_issue(QualityCode code, std::uint64_t count, const TextArgs& args,
                         std::vector<std::string> people) {
  const QualityCodeInfo& info = quality_code_info(code);
  return Issue{info.severity, info.word, std::move(people), lookup_plural_text(text_key(code), count, args)};
}

std::string year_text(std::int64_t year) { return fmt::format("{}", year); }

// The separator goes only between labels: two ids joined with " + " read "A + B", one id has no
// separator, and an empty list gives an empty string.
std::string joined_labels(const FamilyTree& tree, const std::vector<std::string>& ids, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += separator;
    out += person_label_or_id(tree, ids[i]);
  }
  return out;
}

// Only years are compared, so events within the same year raise nothing. A person lacking one of
// the two years still gets the event checks that the other year allows.
void check_persons(const AuditGraph& graph, const QualityThresholds& thresholds, std::vector<Issue>& out) {
  const FamilyTree& tree = graph.tree;
  for (std::uint32_t number = 0; number < graph.persons.size(); ++number) {
    const std::string& id = graph.persons.id(number);
    const Person& person = graph.persons.person(number);
    const std::optional<std::int32_t> b = graph.birth_years[number];
    const std::optional<std::int32_t> d = graph.death_years[number];
    if (thresholds.check_event_order) {
      for (const Event& event : person.events) {
        if (!event.date) continue;
        const std::optional<std::int32_t> y = date_year(*event.date);
        if (!y) continue;
        // Called only once an issue is certain, so events without one cost no label lookup. The
        // limit is the placeholder's name in the text, "b" for the birth year or "d" for the death
        // year.
        auto args = [&](std::string_view limit, std::int32_t limit_year) {
          return TextArgs{{"name", person_label_or_id(tree, id)},
                          {"event", event_kind_label(event)},
                          {"year", year_text(*y)},
                          {std::string(limit), year_text(limit_year)}};
        };
        // This does not end the event's checks, so one event can raise two issues: with birth
        // 1900, death 1850 and an event in 1870, it is both before the birth and after the death.
        if (b && *y < *b) out.push_back(make_issue(QualityCode::EventBeforeBirth, args("b", *b), {id}));
        if (!d) continue;
        // With a death in 1850, a reburial in 1849 is reported and one in 1851 is not. A burial
        // raises nothing in either year.
        const bool moves_remains = event.kind == EventKind::Exhumation || event.kind == EventKind::Reburial;
        if (*y < *d && moves_remains)
          out.push_back(make_issue(QualityCode::EventBeforeDeath, args("d", *d), {id}));
        else if (*y > *d && !is_after_death_kind(event.kind))
          out.push_back(make_issue(QualityCode::EventAfterDeath, args("d", *d), {id}));
      }
    }
    if (!b || !d) continue;
    // A negative lifespan is reported here and never reaches the unsigned cast in the other
    // branch. There the limit itself still passes: with a maximum of 120, 1800 to 1920 is accepted
    // and 1800 to 1921 is reported. The subtraction is done in 64 bits so that extreme years
    // cannot overflow.
    if (*d < *b) {
      out.push_back(make_issue(QualityCode::DeathBeforeBirth,
                               {{"name", person_label_or_id(tree, id)}, {"d", year_text(*d)}, {"b", year_text(*b)}},
                               {id}));
    } else if (thresholds.max_lifespan_years && std::int64_t{*d} - *b > *thresholds.max_lifespan_years) {
      out.push_back(make_counted_issue(
          QualityCode::LifespanTooLong, static_cast<std::uint64_t>(std::int64_t{*d} - *b),
          {{"name", person_label_or_id(tree, id)}, {"b", year_text(*b)}, {"d", year_text(*d)}}, {id}));
    }
  }
}

void check_families(const AuditGraph& graph, const QualityThresholds& thresholds, std::vector<Issue>& out) {
  const FamilyTree& tree = graph.tree;
  constexpr std::uint32_t kNone = PersonNumbers::kNone;
  for (std::uint32_t f = 0; f < graph.families.size(); ++f) {
    const Family& family = *graph.families[f];
    // The present partner ids, partner 1 first, with their person numbers,
    // without copies: this runs for every family.
    std::array<const std::string*, 2> slots{};
    std::array<std::uint32_t, 2> numbers{};
    std::size_t present = 0;
    for (std::size_t k = 0; k < 2; ++k)
      if (const auto& partner = k == 0 ? family.partner1 : family.partner2) {
        // The present partners are packed to the front, while partner_numbers keeps the original
        // positions. With only partner 2 recorded, its number moves from position 1 to slot 0, so
        // slots and numbers must be indexed by present, not by k.
        numbers[present] = graph.partner_numbers[f][k];
        slots[present++] = &*partner;
      }
    const std::span<const std::string* const> partners(slots.data(), present);
    // Members.
    auto member = [&](const std::string& id) {
      if (!graph.persons.contains(id)) out.push_back(make_issue(QualityCode::DanglingMember, {{"id", id}}, {id}));
    };
    // Only present partners are visited, so kNone here means an id without a person. Children have
    // no numbers yet and are looked up by id.
    for (std::size_t k = 0; k < present; ++k)
      if (numbers[k] == kNone) member(*partners[k]);
    for (const auto& id : family.children) member(id);

    // Spouse gap.
    if (partners.size() == 2 && thresholds.max_spouse_birth_gap) {
      const std::string& id_a = *partners[0];
      const std::string& id_b = *partners[1];
      const std::uint32_t a = numbers[0];
      const std::uint32_t b = numbers[1];
      std::optional<std::int32_t> ya = a != kNone ? graph.birth_years[a] : std::nullopt;
      std::optional<std::int32_t> yb = b != kNone ? graph.birth_years[b] : std::nullopt;
      if (ya && yb) {
        // Widened before subtracting so that the difference cannot overflow. Unlike the lifespan
        // limit, this one counts as reached at equality: with a limit of 30, births in 1820 and
        // 1850 are reported.
        std::int64_t gap = std::int64_t{*ya} - *yb;
        if (gap < 0) gap = -gap;
        if (gap >= *thresholds.max_spouse_birth_gap)
          out.push_back(make_counted_issue(
              QualityCode::SpouseAgeGap, static_cast<std::uint64_t>(gap),
              {{"a", person_label_or_id(tree, id_a)}, {"b", person_label_or_id(tree, id_b)}}, {id_a, id_b}));
      }
    }

    // Marriage years against the partners' lives; a repeated year counts once.
    std::vector<std::int32_t> marriages;
    for (const Event& e : family.events)
      if (e.kind == EventKind::Marriage && e.date)
        if (auto y = date_year(*e.date)) marriages.push_back(*y);
    // Marriages dated 1850, 1861 and 1850 become 1850 and 1861. std::unique removes only
    // neighbouring equals, so the sort has to come first.
    if (marriages.size() > 1) {
      std::sort(marriages.begin(), marriages.end());
      marriages.erase(std::unique(marriages.begin(), marriages.end()), marriages.end());
    }
    for (std::int32_t m : marriages)
      for (std::size_t k = 0; k < present; ++k) {
        const std::string& id = *partners[k];
        const std::uint32_t p = numbers[k];
        if (p == kNone) continue;
        if (auto b = graph.birth_years[p]; b && m < *b)
          out.push_back(make_issue(QualityCode::MarriageBeforeBirth,
                                   {{"name", person_label_or_id(tree, id)}, {"m", year_text(m)}, {"b", year_text(*b)}},
                                   {id}));
        if (auto d = graph.death_years[p]; d && m > *d)
          out.push_back(make_issue(QualityCode::MarriageAfterDeath,
                                   {{"name", person_label_or_id(tree, id)}, {"m", year_text(m)}, {"d", year_text(*d)}},
                                   {id}));
      }

    // Children against their parents. A mother (the second parent) cannot
    // die before the birth; a father may have died in the year before it.
    if (family.children.empty() || partners.empty()) continue;
    // Which partner is the second is only asked when a parent has died.
    std::optional<std::optional<std::string>> second;
    // Asks at most once per family. In second, the outer optional tells whether the question was
    // asked, the inner one whether there is a second partner at all.
    auto second_partner = [&]() -> const std::optional<std::string>& {
      if (!second) second = order_partners_male_first(tree, family.partner1, family.partner2).second;
      return *second;
    };
    for (const auto& child_id : family.children) {
      const std::uint32_t child = graph.persons.find(child_id);
      if (child == kNone) continue;
      const std::optional<std::int32_t> cb = graph.birth_years[child];
      if (!cb) continue;
      for (std::size_t k = 0; k < present; ++k) {
        const std::string& parent_id = *partners[k];
        const std::uint32_t parent = numbers[k];
        if (parent == kNone) continue;
        if (thresholds.parent_death_grace_years)
          if (auto pd = graph.death_years[parent]) {
            // With a grace of 1 and a death in 1850, a father's child born in 1851 passes and one
            // born in 1852 is reported. For the second parent, 1851 is already too late.
            const std::int64_t allowance = parent_id == second_partner() ? 0 : *thresholds.parent_death_grace_years;
            if (*cb > *pd + allowance)
              out.push_back(make_issue(QualityCode::ChildAfterParentDeath,
                                       {{"child", person_label_or_id(tree, child_id)},
                                        {"year", year_text(*cb)},
                                        {"parent", person_label_or_id(tree, parent_id)},
                                        {"d", year_text(*pd)}},
                                       {child_id, parent_id}));
          }
        // Independent of the death check above, so one parent and child can raise an issue from
        // each.
        const std::optional<std::int32_t> pb = graph.birth_years[parent];
        if (!pb) continue;
        const std::int64_t age = std::int64_t{*cb} - *pb;
        if (age < 0) {
          out.push_back(make_issue(QualityCode::ChildBeforeParent,
                                   {{"child", person_label_or_id(tree, child_id)},
                                    {"cb", year_text(*cb)},
                                    {"parent", person_label_or_id(tree, parent_id)},
                                    {"pb", year_text(*pb)}},
                                   {child_id, parent_id}));
          // Keeps a negative age away from the cast to unsigned below, where it would become a
          // huge count.
          continue;
        }
        // The lower limit is itself allowed, the upper one is not: with limits 15 and 70, age 14
        // is too young, 15 to 69 pass and 70 is too old.
        std::optional<QualityCode> problem;
        if (thresholds.min_parent_age && age < *thresholds.min_parent_age)
          problem = QualityCode::ParentTooYoung;
        else if (thresholds.max_parent_age && age >= *thresholds.max_parent_age)
          problem = QualityCode::ParentTooOld;
        if (problem)
          out.push_back(make_counted_issue(
              *problem, static_cast<std::uint64_t>(age),
              {{"parent", person_label_or_id(tree, parent_id)}, {"child", person_label_or_id(tree, child_id)}},
              {parent_id, child_id}));
      }
    }
  }
}

void check_union_dates(const FamilyTree& tree, std::vector<Issue>& out) {
  for (const auto& [fid, family] : tree.families) {
    auto dates = conflicting_union_dates(family);
    if (!dates) continue;
    // The names are built from the ids before the ids are moved into the issue; the other order
    // would leave nothing to label.
    std::vector<std::string> partners = record_person_ids(family);
    std::string names = joined_labels(tree, partners, " + ");
    out.push_back(make_issue(QualityCode::ConflictingUnionDates,
                             {{"names", std::move(names)}, {"a", std::move(dates->first)}, {"b", std::move(dates->second)}},
                             std::move(partners)));
  }
}

void check_duplicate_couples(const FamilyTree& tree, std::vector<Issue>& out) {
  // (couple, union number) -> number of records; records without a
  // partner have no key.
  // The findings are sorted afterwards, so the groups need no order.
  using CoupleGroup = std::pair<CoupleKey, std::optional<std::uint64_t>>;
  struct CoupleGroupHash {
    std::size_t operator()(const CoupleGroup& g) const {
      // Adding has_value() gives a missing union number and the number 0 different hashes,
      // although value_or maps both to 0. Equality still compares the optionals themselves, so a
      // collision cannot merge two groups.
      return CoupleKeyHash{}(g.first) * 31 + std::hash<std::uint64_t>{}(g.second.value_or(0)) + g.second.has_value();
    }
  };
  std::unordered_map<CoupleGroup, std::size_t, CoupleGroupHash> groups;
  groups.reserve(tree.families.size());
  for (const auto& [fid, family] : tree.families)
    if (auto couple = family.couple_key()) {
      std::optional<std::uint64_t> number;
      // The same couple under union numbers 1 and 2 forms two groups and is no duplicate. Records
      // without a number form a group of their own.
      if (family.union_id) number = family.union_id->value;
      ++groups[{std::move(*couple), number}];
    }
  for (const auto& [key, count] : groups) {
    if (count < 2) continue;
    std::vector<std::string> ids{key.first.first};
    if (key.first.second) ids.push_back(*key.first.second);
    std::string names = joined_labels(tree, ids, " + ");
    // One issue per group, whatever its size: three records of one couple give a single issue with
    // a count of 3.
    out.push_back(make_counted_issue(QualityCode::DuplicateCoupleRecord, count, {{"names", std::move(names)}},
                                     std::move(ids)));
  }
}

}  // namespace quality_steps

// Takes the first dated marriage as the yardstick and returns it with the first later one that
// cannot overlap it. Other events and undated marriages are passed over, so fewer than two dated
// marriages give nothing.
std::optional<std::pair<std::string, std::string>> conflicting_union_dates(const Family& family) {
  const std::string* first = nullptr;
  for (const Event& e : family.events) {
    if (e.kind != EventKind::Marriage || !e.date) continue;
    if (!first) {
      first = &*e.date;
      continue;
    }
    if (!imprecise_dates_may_overlap(*first, *e.date)) return std::pair{*first, *e.date};
  }
  return std::nullopt;
}

std::vector<Issue> run_quality_audit(const FamilyTree& tree, const PlaceLookup& places,
                                     const QualityThresholds& thresholds) {
  using namespace quality_steps;
  const AuditGraph graph(tree);
  std::vector<Issue> issues;
  check_persons(graph, thresholds, issues);
  check_families(graph, thresholds, issues);
  check_union_dates(tree, issues);
  check_duplicate_couples(tree, issues);
  check_unresolved_links(tree, issues);
  check_body_links(tree, issues);
  check_duplicate_identities(tree, issues);
  check_unreadable_notes(tree, issues);
  check_person_references(graph, issues);
  check_place_references(tree, places, issues);
  check_guessed_coordinates(places, issues);
  check_source_references(tree, issues);
  check_place_groups(places, issues);
  check_ancestry_cycles(graph, issues);
  // Must follow every check: the duplicate couples are added in the order of a hash map, which is
  // not fixed.
  sort_issues(issues);
  return issues;
}

}  // namespace corvane
