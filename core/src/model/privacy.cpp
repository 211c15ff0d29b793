#include "model/privacy.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "i18n/locale.hpp"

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

std::unordered_set<std::string_view> living_person_ids(const FamilyTree& tree, std::int32_t reference_year) {
  std::unordered_set<std::string_view> by_dates;
  for (const auto& [id, p] : tree.persons)
    if (is_living(p, reference_year)) by_dates.insert(id);
  if (by_dates.empty()) return by_dates;
  auto living_by_dates = [&](const std::optional<std::string>& id) { return id && by_dates.contains(*id); };
  std::unordered_set<std::string_view> living = by_dates;
  for (const auto& [id, p] : tree.persons) {
    if (by_dates.contains(id) || !has_no_life_dates(p)) continue;
    bool near_living = false;
    for (const std::string& family_id : p.families_as_child) {
      auto f = tree.families.find(family_id);
      if (f != tree.families.end() && (living_by_dates(f->second.partner1) || living_by_dates(f->second.partner2)))
        near_living = true;
    }
    for (const std::string& family_id : p.families_as_spouse) {
      auto f = tree.families.find(family_id);
      if (f != tree.families.end() && (living_by_dates(f->second.partner1) || living_by_dates(f->second.partner2)))
        near_living = true;
    }
    if (near_living) living.insert(id);
  }
  return living;
}

SharedTree build_privacy_view(SharedTree tree, std::optional<std::int32_t> reference_year) {
  if (!reference_year || !tree) return tree;
  const std::unordered_set<std::string_view> living = living_person_ids(*tree, *reference_year);
  if (living.empty()) return tree;

  // Everything but the persons is copied as it is; a living person is never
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
      std::erase_if(kept.relations, [&](const Relation& r) { return living.contains(r.target); });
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
  }
  return view;
}

std::optional<std::int32_t> privacy_reference_year(bool anonymize_living) {
  if (!anonymize_living) return std::nullopt;
  return current_year();
}

}  // namespace corvane
