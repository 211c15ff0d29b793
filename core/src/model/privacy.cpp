#include "model/privacy.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "i18n/locale.hpp"

namespace corvane {
namespace {

Person placeholder_of(const Person& living) {
  Person p = Person::create(living.id);
  p.name.full = lookup_text("privacy.living");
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

SharedTree build_privacy_view(SharedTree tree, std::optional<std::int32_t> reference_year) {
  if (!reference_year || !tree) return tree;
  const std::int32_t ref = *reference_year;
  bool any = std::any_of(tree->persons.begin(), tree->persons.end(),
                         [ref](const auto& entry) { return is_living(entry.second, ref); });
  if (!any) return tree;

  auto view = std::make_shared<FamilyTree>(*tree);
  tree.reset();

  std::unordered_set<std::string> living;
  for (const auto& [id, p] : view->persons)
    if (is_living(p, ref)) living.insert(id);

  for (const auto& id : living) {
    Person placeholder = placeholder_of(view->persons.at(id));
    view->remove_note_record(NoteKind::Person, id);
    view->note_titles.erase(id);
    view->duplicate_notes.erase(id);
    view->persons.emplace(id, std::move(placeholder));
  }
  for (auto& [id, p] : view->persons)
    std::erase_if(p.relations, [&](const Relation& r) { return living.contains(r.target); });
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
