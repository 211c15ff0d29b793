/*
 * Finds persons under construction by looking for an entry without a record in an edit state's
 * graph patch, and uses that one test both to label them and to count them. Labels come from the
 * typed draft alone; the count also consults the tree.
 */
#include "gui/state/unsaved_persons.hpp"

#include <algorithm>

#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "text.hpp"

namespace corvane::ui {

bool makes_new_person(const std::string& id, const EditState& state) {
  return state.graph_patch && std::ranges::any_of(state.graph_patch->persons, [&](const auto& entry) {
           return entry.first == id && !entry.second;
         });
}

std::map<std::string, std::string> unsaved_person_labels(const std::map<std::string, EditState>& edit_states) {
  std::map<std::string, std::string> labels;
  for (const auto& [id, state] : edit_states) {
    if (!makes_new_person(id, state)) continue;
    Person typed = Person::create(id);
    auto take = [](OptionalText& into, const std::string& text) {
      // Spaces around a name are dropped, so " Ann " gives "Ann"; a blank field leaves the part as
      // Person::create made it.
      if (!text::trim(text).empty()) into = std::string(text::trim(text));
    };
    take(typed.name.given, state.draft.given);
    take(typed.name.surname, state.draft.surname);
    take(typed.name.maiden, state.draft.maiden);
    std::string name = format_person_name_global(typed);
    labels.emplace(id, name.empty() ? lookup_text("label.new_person") : std::move(name));
  }
  return labels;
}

std::size_t unsaved_person_count(const std::map<std::string, EditState>& edit_states, const FamilyTree& tree) {
  return static_cast<std::size_t>(std::ranges::count_if(edit_states, [&](const auto& entry) {
    if (!makes_new_person(entry.first, entry.second)) return false;
    const auto in_graph = tree.persons.find(entry.first);
    // A person missing from the tree adds nothing, even when its edit state is making it.
    return in_graph != tree.persons.end() && !in_graph->second.research;
  }));
}

}  // namespace corvane::ui
