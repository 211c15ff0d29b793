#include "model/privacy.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <oneapi/tbb/parallel_invoke.h>

#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "i18n/locale.hpp"
#include "model/person_numbers.hpp"

namespace corvane {
namespace {

Person placeholder_of(const Person& living, const std::string& living_name) {
  Person p = Person::create(living.id);
  p.name.full = living_name;
  p.name.given = "Living";
  p.sex = living.sex;
  p.research = living.research;
  p.families_as_child = living.families_as_child;
  p.families_as_spouse = living.families_as_spouse;
  return p;
}

void redact(Family& f) {
  f.events.clear();
  f.sources.clear();
  f.media.clear();
  f.notes.reset();
  f.custom_fields.clear();
}

}  // namespace

bool is_living(const Person& person, std::int32_t reference_year) {
  if (person.death || !person.birth || !person.birth->date) return false;
  auto born = date_year(*person.birth->date);
  if (!born) return false;
  // In 64 bits: extreme years must not overflow.
  return std::int64_t{reference_year} - std::int64_t{*born} < 100;
}

bool has_no_life_dates(const Person& person) {
  return !person.death && !(person.birth && person.birth->date && date_year(*person.birth->date));
}

namespace {

// The living rule over dense numbers: flag i is set when person i counts as
// living (living_person_ids gives the same persons by id).
std::vector<char> living_flags(const FamilyTree& tree, const PersonNumbers& numbers, std::int32_t reference_year) {
  const std::uint32_t n = numbers.size();
  std::vector<char> by_dates(n, 0);
  bool any = false;
  for (std::uint32_t i = 0; i < n; ++i)
    if (is_living(numbers.person(i), reference_year)) by_dates[i] = any = true;
  if (!any) return by_dates;
  auto living_by_dates = [&](const std::optional<std::string>& id) {
    if (!id) return false;
    const std::uint32_t at = numbers.find(*id);
    return at != PersonNumbers::kNone && by_dates[at];
  };
  auto near_living = [&](const std::vector<std::string>& family_ids) {
    for (const std::string& family_id : family_ids) {
      auto f = tree.families.find(family_id);
      if (f != tree.families.end() && (living_by_dates(f->second.partner1) || living_by_dates(f->second.partner2)))
        return true;
    }
    return false;
  };
  std::vector<char> living = by_dates;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Person& p = numbers.person(i);
    if (by_dates[i] || !has_no_life_dates(p)) continue;
    if (near_living(p.families_as_child) || near_living(p.families_as_spouse)) living[i] = true;
  }
  return living;
}

// A copy of `from` without the entries whose key `drop` names. When most
// entries go, only the kept ones are copied; when few go, the map is copied
// whole (no key is hashed again) and those few are erased.
template <class Map, class Drop>
Map without_keys(const Map& from, bool most_go, Drop drop) {
  if (!most_go) {
    Map copy = from;
    std::erase_if(copy, [&](const auto& entry) { return drop(entry.first); });
    return copy;
  }
  Map kept;
  for (const auto& entry : from)
    if (!drop(entry.first)) kept.insert(entry);
  return kept;
}

// The family as the view holds it: a family of a living partner keeps only
// its place in the structure (redact above).
Family family_in_view(const Family& f, bool redacted) {
  Family kept = f;
  if (redacted) redact(kept);
  return kept;
}

}  // namespace

std::unordered_set<std::string_view> living_person_ids(const FamilyTree& tree, std::int32_t reference_year) {
  const PersonNumbers numbers(tree);
  const std::vector<char> living = living_flags(tree, numbers, reference_year);
  std::unordered_set<std::string_view> ids;
  for (std::uint32_t i = 0; i < numbers.size(); ++i)
    if (living[i]) ids.insert(numbers.id(i));
  return ids;
}

std::size_t exported_placeholder_count(const FamilyTree& tree, std::optional<std::int32_t> reference_year) {
  if (!reference_year) return 0;
  std::size_t count = 0;
  for (std::string_view id : living_person_ids(tree, *reference_year)) {
    auto found = tree.persons.find(std::string(id));
    if (found != tree.persons.end() && !found->second.research) ++count;
  }
  return count;
}

SharedTree build_privacy_view_by_full_copy(SharedTree tree, std::optional<std::int32_t> reference_year) {
  if (!reference_year || !tree) return tree;
  const std::unordered_set<std::string_view> living = living_person_ids(*tree, *reference_year);
  if (living.empty()) return tree;

  // The reference form. Everything but the persons is copied as it is; a living person is never
  // copied whole, only its placeholder is made. (In a large vault most
  // persons may count as living: copying them first would double the work.)
  // A new member of FamilyTree is copied here too.
  const FamilyTree& t = *tree;
  auto view = std::make_shared<FamilyTree>();
  view->families = t.families;
  view->sources = t.sources;
  view->source_mtimes = t.source_mtimes;
  view->person_mtimes = t.person_mtimes;
  view->research_notes = t.research_notes;
  view->research_mtimes = t.research_mtimes;
  view->place_coords = t.place_coords;
  view->note_titles = t.note_titles;
  view->source_stems = t.source_stems;
  view->research_stems = t.research_stems;
  view->counters_vault = t.counters_vault;
  view->note_paths = t.note_paths;
  view->duplicate_notes = t.duplicate_notes;
  view->unreadable_notes = t.unreadable_notes;

  const std::string living_name = lookup_text("privacy.living");
  view->persons.reserve(t.persons.size());
  for (const auto& [id, p] : t.persons) {
    if (!living.contains(id)) {
      Person& kept = view->persons.emplace(id, p).first->second;
      erase_if(kept.relations, [&](const Relation& r) { return living.contains(r.target); });
      continue;
    }
    view->remove_note_record(NoteKind::Person, std::string(id));  // its bookkeeping; the person is not in yet
    view->note_titles.erase(id);
    view->duplicate_notes.erase(id);
    view->persons.emplace(id, placeholder_of(p, living_name));
  }
  for (auto& [id, f] : view->families) {
    if ((f.partner1 && living.contains(*f.partner1)) || (f.partner2 && living.contains(*f.partner2)))
      redact(f);
    std::erase_if(f.child_kinds, [&](const auto& entry) { return living.contains(entry.first); });
    std::erase_if(f.partner_kinds, [&](const Family::PartnerKind& k) { return living.contains(k.child); });
  }
  return view;
}

// The view copies each kept record once and makes a placeholder for each
// living person: nothing is copied only to be erased or cleared, and every
// "is this id living" is a lookup in the persons' dense numbers. The
// persons, the families and the remaining maps are independent of each
// other and are filled side by side. What it must keep equal to the full
// copy above: every member of FamilyTree (a new member is handled in the
// third part below).
SharedTree build_privacy_view(SharedTree tree, std::optional<std::int32_t> reference_year) {
  if (!reference_year || !tree) return tree;
  const FamilyTree& t = *tree;
  const PersonNumbers numbers(t);
  const std::vector<char> living = living_flags(t, numbers, *reference_year);
  const auto living_count = static_cast<std::size_t>(std::count(living.begin(), living.end(), char{1}));
  if (living_count == 0) return tree;
  auto living_id = [&](std::string_view id) {
    const std::uint32_t at = numbers.find(id);
    return at != PersonNumbers::kNone && living[at];
  };
  auto living_partner = [&](const std::optional<std::string>& id) { return id && living_id(*id); };
  const bool most_go = 2 * living_count > numbers.size();
  const std::string living_name = lookup_text("privacy.living");

  auto view = std::make_shared<FamilyTree>();
  FamilyTree& v = *view;
  oneapi::tbb::parallel_invoke(
      [&] {
        v.persons.reserve(numbers.size());
        for (std::uint32_t i = 0; i < numbers.size(); ++i) {
          const Person& p = numbers.person(i);
          if (living[i]) {
            v.persons.emplace(numbers.id(i), placeholder_of(p, living_name));
            continue;
          }
          Person& kept = v.persons.emplace(numbers.id(i), p).first->second;
          erase_if(kept.relations, [&](const Relation& r) { return living_id(r.target); });
        }
      },
      [&] {
        v.families.reserve(t.families.size());
        for (const auto& [id, f] : t.families) {
          const bool redacted = living_partner(f.partner1) || living_partner(f.partner2);
          Family& kept = v.families.emplace(id, family_in_view(f, redacted)).first->second;
          std::erase_if(kept.child_kinds, [&](const auto& entry) { return living_id(entry.first); });
          std::erase_if(kept.partner_kinds, [&](const Family::PartnerKind& k) { return living_id(k.child); });
        }
      },
      [&] {
        v.sources = t.sources;
        v.source_mtimes = t.source_mtimes;
        v.research_notes = t.research_notes;
        v.research_mtimes = t.research_mtimes;
        v.place_coords = t.place_coords;
        v.source_stems = t.source_stems;
        v.research_stems = t.research_stems;
        v.counters_vault = t.counters_vault;
        v.unreadable_notes = t.unreadable_notes;
        // A living person's bookkeeping goes with its record.
        v.person_mtimes = without_keys(t.person_mtimes, most_go, living_id);
        v.note_paths = without_keys(t.note_paths, most_go, living_id);
        v.note_titles = without_keys(t.note_titles, most_go, living_id);
        v.duplicate_notes = without_keys(t.duplicate_notes, most_go, living_id);
      });
  return view;
}

std::optional<std::int32_t> privacy_reference_year(bool anonymize_living) {
  if (!anonymize_living) return std::nullopt;
  return current_year();
}

}  // namespace corvane
