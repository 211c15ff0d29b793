/*
 * Brings one person re-read from a note into line with a loaded tree, working on its own copy of
 * the person and only reading the tree. The order of the steps in prepare_refreshed_person
 * matters. Stored links come in first, so that their citations are resolved as well. Citations and
 * participant names are resolved before shared events are compared, because that comparison covers
 * the citations and looks participants up by id.
 */
#include "notes/refresh.hpp"

#include <algorithm>
#include <vector>

#include "wikilink.hpp"
#include "model/ids.hpp"
#include "notes/titles.hpp"

namespace corvane {
namespace {

// Clears the participants in two copies and leaves the rest to the type's own equality, so the
// arguments stay as they were.
bool equal_but_participants(const Event& a, const Event& b) {
  Event x = a, y = b;
  x.participants.clear();
  y.participants.clear();
  return x == y;
}

// Hands out citations by reference, so fn can rewrite them in place. A citation list that is not
// walked here would keep its note stems unresolved after step 3.
template <class Fn>
void for_each_citation(Person& p, Fn&& fn) {
  auto event_list = [&](std::vector<Event>& events) {
    for (auto& e : events)
      for (auto& c : e.sources) fn(c);
  };
  for (auto& c : p.sources) fn(c);
  if (p.birth)
    for (auto& c : p.birth->sources) fn(c);
  if (p.death)
    for (auto& c : p.death->sources) fn(c);
  event_list(p.events);
  for (auto& a : p.attributes)
    for (auto& c : a.sources) fn(c);
  for (auto& u : p.unresolved_marriages()) {
    for (auto& c : u.sources) fn(c);
    event_list(u.events);
  }
}

}  // namespace

bool shared_event_held_earlier(const Event& event, std::string_view person_id,
                               const std::unordered_map<std::string, Person>& persons) {
  for (const auto& q : event.participants) {
    // Ids compare as text, so "@I10@" sorts before "@I2@". The person's own id is not smaller than
    // itself and is skipped here too.
    if (!(std::string_view(q) < person_id)) continue;
    auto it = persons.find(q);
    if (it == persons.end()) continue;
    for (const auto& other : it->second.events) {
      if (std::find(other.participants.begin(), other.participants.end(), person_id) ==
          other.participants.end())
        continue;
      if (equal_but_participants(other, event)) return true;
    }
  }
  return false;
}

Person prepare_refreshed_person(Person person, const FamilyTree& tree) {
  // 1. What only a full load works out.
  if (auto it = tree.persons.find(person.id); it != tree.persons.end()) {
    const Person& stored = it->second;
    // One non-empty family list is enough to keep the fresh links. The stored lists and the
    // unresolved block come over together or not at all.
    if (person.families_as_child.empty() && person.families_as_spouse.empty()) {
      person.families_as_child = stored.families_as_child;
      person.families_as_spouse = stored.families_as_spouse;
      person.unresolved_block = stored.unresolved_block;
    }
    // A note re-read without its body must not wipe the free text.
    if (!person.notes && stored.notes) person.notes = stored.notes;
  }

  // 2. Aliases equal to the note title.
  {
    std::vector<const Person*> all;
    all.reserve(tree.persons.size() + 1);
    // The stored record of this person is left out and the fresh one added below, so the title
    // follows the fresh data and does not compete with the person's own older record.
    for (const auto& [id, p] : tree.persons)
      if (id != person.id && p.id != person.id) all.push_back(&p);
    all.push_back(&person);
    TitleMap titles = assign_person_note_titles(all);
    const std::string& title = titles[person.id];
    std::erase(person.aliases, title);
  }

  // 3. Citations that name a source by its note stem.
  {
    TitleMap stems = assign_source_note_stems(tree);
    std::unordered_map<std::string, std::string> by_stem;
    for (const auto& [id, stem] : stems) {
      auto [slot, inserted] = by_stem.try_emplace(stem, id);
      if (!inserted && id < slot->second) slot->second = id;  // same answer on every run
    }
    for_each_citation(person, [&](SourceCitation& c) {
      if (const std::string* free = target_free(c.target)) {
        auto hit = by_stem.find(std::string(parse_wikilink(*free).target));
        if (hit != by_stem.end()) {
          c.target = SourceId{strip_xref_at_signs(hit->second)};
          c.display.reset();
        }
      } else if (const SourceId* sid = target_id(c.target)) {
        // Tree keys carry at signs and targets do not: the target S1 is looked up as "@S1@". A
        // known id wins over a source whose stem happens to read the same.
        if (tree.sources.contains("@" + sid->value + "@")) {
          c.display.reset();
        } else if (auto hit = by_stem.find(sid->value); hit != by_stem.end()) {
          c.target = SourceId{strip_xref_at_signs(hit->second)};
          c.display.reset();
        }
      }
    });
  }

  // 4. Person titles written where ids belong.
  {
    auto lookup = person_title_lookup(tree);
    if (!lookup.empty()) {
      for (auto& e : person.events)
        for (auto& p : e.participants)
          if (auto hit = lookup.find(p); hit != lookup.end()) p = hit->second;
      for (auto& r : person.relations)
        if (auto hit = lookup.find(r.target); hit != lookup.end()) r.target = hit->second;
    }
  }

  // 5. Shared events that an earlier participant holds.
  std::erase_if(person.events, [&](const Event& e) {
    return shared_event_held_earlier(e, person.id, tree.persons);
  });
  return person;
}

}  // namespace corvane
