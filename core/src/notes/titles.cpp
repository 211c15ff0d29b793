#include "notes/titles.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "model/names.hpp"
#include "notes/title.hpp"
#include "model/family_walks.hpp"

namespace corvane {

TitleMap assign_person_note_titles(const std::vector<const Person*>& input) {
  // The title pass of the note writing; persons in id order.
  return assign_note_titles(title_entries_in_id_order(input));
}

TitleMap assign_person_note_titles(const std::unordered_map<std::string, Person>& persons) {
  std::vector<const Person*> list;
  list.reserve(persons.size());
  for (const auto& [id, p] : persons) list.push_back(&p);
  return assign_person_note_titles(list);
}

std::unordered_map<std::string, std::string> person_title_lookup(const FamilyTree& tree) {
  std::unordered_map<std::string, std::string> lookup;
  // Should two recorded ids share a title, the smaller id keeps it so that
  // the answer does not depend on map order.
  for (const auto& [id, title] : tree.note_titles) {
    auto [it, inserted] = lookup.try_emplace(title, id);
    if (!inserted && id < it->second) it->second = id;
  }
  for (auto& [id, title] : assign_person_note_titles(tree.persons)) lookup.try_emplace(title, id);
  return lookup;
}

TitleMap assign_source_note_stems(const FamilyTree& tree) {
  TitleMap out;
  std::unordered_set<std::string> in_use;
  std::vector<std::string> fresh;
  for (const auto& [id, source] : tree.sources) {
    if (auto it = tree.source_stems.find(id); it != tree.source_stems.end()) {
      out[id] = it->second;
      in_use.insert(it->second);
    } else {
      fresh.push_back(id);
    }
  }
  std::sort(fresh.begin(), fresh.end());
  for (const auto& id : fresh) {
    std::string base = note_stem_of_id(tree, NoteKind::Source, id);
    std::string stem = base;
    for (std::size_t n = 2; in_use.contains(stem); ++n) stem = base + " (" + std::to_string(n) + ")";
    in_use.insert(stem);
    out[id] = std::move(stem);
  }
  return out;
}

}  // namespace corvane
