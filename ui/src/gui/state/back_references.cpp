#include "gui/state/back_references.hpp"

#include <algorithm>

#include "i18n/folding.hpp"
#include "model/citation_lists.hpp"
#include "model/labels.hpp"
#include "model/names.hpp"
#include "model/record_persons.hpp"
#include "places/place_walk.hpp"

namespace corvane::ui {

void add_shared_event_participants(SharedEventIndex& index, const EventOwnerRef& owner,
                                   std::span<const std::string> owner_ids, std::size_t event_index,
                                   const std::vector<std::string>& participants) {
  for (std::size_t i = 0; i < participants.size(); ++i) {
    const std::string& id = participants[i];
    if (std::find(owner_ids.begin(), owner_ids.end(), id) != owner_ids.end()) continue;
    // Lists are a handful of names: an earlier copy is found by looking back.
    if (std::find(participants.begin(), participants.begin() + static_cast<std::ptrdiff_t>(i), id) !=
        participants.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    index[id].push_back(SharedEventRef{owner, event_index});
  }
}

void add_citation_backrefs(CitationPairs& pairs, std::span<const std::string_view> owner_ids,
                           const SourceCitation& citation) {
  const SourceId* source = target_id(citation.target);
  if (!source) return;
  auto it = pairs.find(std::string_view(source->value));
  if (it == pairs.end()) it = pairs.emplace(source->value, std::unordered_set<std::string_view>{}).first;
  it->second.insert(owner_ids.begin(), owner_ids.end());
}

bool cited_by_entry_before(const CitedByEntry& a, const CitedByEntry& b) {
  const std::string ka = strip_diacritics_keep_case(a.name), kb = strip_diacritics_keep_case(b.name);
  if (ka != kb) return ka < kb;
  return a.person_id < b.person_id;
}

SharedEventIndex shared_event_index(const FamilyTree& tree) {
  SharedEventIndex index;
  for (const auto* item : records_in_id_order(tree.persons)) {
    const Person& person = item->second;
    const std::string owner_ids[] = {person.id};
    for (std::size_t e = 0; e < person.events.size(); ++e)
      add_shared_event_participants(index, {EventOwnerRef::Kind::Person, person.id, 0}, owner_ids, e,
                                    person.events[e].participants);
    const auto& unions = person.unresolved_links.marriages;
    for (std::size_t u = 0; u < unions.size(); ++u)
      for (std::size_t e = 0; e < unions[u].events.size(); ++e)
        add_shared_event_participants(index, {EventOwnerRef::Kind::PersonUnion, person.id, u}, owner_ids, e,
                                      unions[u].events[e].participants);
  }
  for (const auto* item : records_in_id_order(tree.families)) {
    const Family& family = item->second;
    const std::vector<std::string> owner_ids = record_person_ids(family);
    for (std::size_t e = 0; e < family.events.size(); ++e)
      add_shared_event_participants(index, {EventOwnerRef::Kind::Family, family.id, 0}, owner_ids, e,
                                    family.events[e].participants);
  }
  return index;
}

RelationBackrefIndex relation_backref_index(const FamilyTree& tree) {
  RelationBackrefIndex index;
  for (const auto* item : records_in_id_order(tree.persons)) {
    const Person& person = item->second;
    for (std::size_t i = 0; i < person.relations.size(); ++i) {
      const std::string& target = person.relations[i].target;
      // A relation to oneself is no back-reference, but keeps its position.
      if (target == person.id) continue;
      index[target].push_back(RelationBackref{person.id, i});
    }
  }
  return index;
}

CitedByIndex cited_by_index(const FamilyTree& tree) {
  CitationPairs pairs;
  for (const auto& [id, person] : tree.persons) {
    const std::string_view owner_ids[] = {person.id};
    for_each_citation_list(person, [&](const std::vector<SourceCitation>& list) {
      for (const SourceCitation& citation : list) add_citation_backrefs(pairs, owner_ids, citation);
    });
  }
  for (const auto& [id, family] : tree.families) {
    // The partners that are set, as record_person_ids gives them, but as
    // views into the tree.
    std::string_view partners[2];
    std::size_t n = 0;
    for (const auto* partner : {&family.partner1, &family.partner2})
      if (*partner) partners[n++] = **partner;
    const std::span<const std::string_view> owner_ids(partners, n);
    for (const SourceCitation& citation : family.sources) add_citation_backrefs(pairs, owner_ids, citation);
    for (const Event& e : family.events)
      for (const SourceCitation& citation : e.sources) add_citation_backrefs(pairs, owner_ids, citation);
  }

  // Each citing person composes its name and its fold key once, however many
  // sources it cites; the key is kept beside the entry so the sort does not
  // fold again. The order is exactly cited_by_entry_before's.
  struct Named {
    std::string name, key;
  };
  std::unordered_map<std::string_view, Named> named;
  auto name_of = [&](const Person& person) -> const Named& {
    auto [it, inserted] = named.try_emplace(person.id);
    if (inserted) {
      it->second.name = format_person_name_global(person);
      if (it->second.name.empty()) it->second.name = person_note_base_title(person);
      it->second.key = strip_diacritics_keep_case(it->second.name);
    }
    return it->second;
  };
  CitedByIndex index;
  index.reserve(pairs.size());
  std::vector<std::pair<const Named*, std::string_view>> list;
  for (const auto& [source, person_ids] : pairs) {
    list.clear();
    for (std::string_view person_id : person_ids) {
      auto it = tree.persons.find(std::string(person_id));
      if (it == tree.persons.end()) continue;  // a family partner the vault lacks
      list.emplace_back(&name_of(it->second), it->first);
    }
    if (list.empty()) continue;
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
      if (a.first->key != b.first->key) return a.first->key < b.first->key;
      return a.second < b.second;
    });
    std::vector<CitedByEntry>& out = index["@" + source + "@"];
    out.reserve(list.size());
    for (const auto& [names, person_id] : list) out.push_back(CitedByEntry{std::string(person_id), names->name});
  }
  return index;
}

}  // namespace corvane::ui
