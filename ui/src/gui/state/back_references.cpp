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

void add_citation_backrefs(CitationPairs& pairs, std::span<const std::string> owner_ids,
                           const SourceCitation& citation) {
  const SourceId* source = target_id(citation.target);
  if (!source) return;
  std::string key = "@" + source->value + "@";
  for (const std::string& id : owner_ids) pairs.emplace(key, id);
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
    const std::string owner_ids[] = {person.id};
    for_each_citation_list(person, [&](const std::vector<SourceCitation>& list) {
      for (const SourceCitation& citation : list) add_citation_backrefs(pairs, owner_ids, citation);
    });
  }
  for (const auto& [id, family] : tree.families) {
    const std::vector<std::string> owner_ids = record_person_ids(family);
    for (const SourceCitation& citation : family.sources) add_citation_backrefs(pairs, owner_ids, citation);
    for (const Event& e : family.events)
      for (const SourceCitation& citation : e.sources) add_citation_backrefs(pairs, owner_ids, citation);
  }

  // Each (source, person) pair composes its name once; the fold key is kept
  // beside the entry so the sort does not fold again. It sorts exactly as
  // cited_by_entry_before.
  struct Keyed {
    std::string key;
    CitedByEntry entry;
  };
  BackrefMap<std::vector<Keyed>> keyed;
  for (const auto& [source, person_id] : pairs) {
    auto it = tree.persons.find(person_id);
    if (it == tree.persons.end()) continue;  // a family partner the vault lacks
    std::string name = format_person_name_global(it->second);
    if (name.empty()) name = person_note_base_title(it->second);
    std::string key = strip_diacritics_keep_case(name);
    keyed[source].push_back(Keyed{std::move(key), CitedByEntry{person_id, std::move(name)}});
  }
  CitedByIndex index;
  index.reserve(keyed.size());
  for (auto& [source, list] : keyed) {
    std::stable_sort(list.begin(), list.end(), [](const Keyed& a, const Keyed& b) {
      if (a.key != b.key) return a.key < b.key;
      return a.entry.person_id < b.entry.person_id;
    });
    std::vector<CitedByEntry>& out = index[source];
    out.reserve(list.size());
    for (Keyed& k : list) out.push_back(std::move(k.entry));
  }
  return index;
}

}  // namespace corvane::ui
