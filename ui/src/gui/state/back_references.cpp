#include "gui/state/back_references.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include <fmt/format.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>

#include "i18n/folding.hpp"
#include "model/citation_lists.hpp"
#include "model/labels.hpp"
#include "model/names.hpp"
#include "model/record_persons.hpp"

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

std::string cited_by_name(const Person& person) {
  std::string name = format_person_name_global(person);
  if (name.empty()) name = person_note_base_title(person);
  return name;
}

SharedEventIndex shared_event_index(const FamilyTree& tree) { return shared_event_index(tree_id_order(tree)); }

SharedEventIndex shared_event_index(const TreeIdOrder& order) {
  SharedEventIndex index;
  for (const auto* item : order.persons) {
    const Person& person = item->second;
    const std::string owner_ids[] = {person.id};
    for (std::size_t e = 0; e < person.events.size(); ++e)
      add_shared_event_participants(index, {EventOwnerRef::Kind::Person, person.id, 0}, owner_ids, e,
                                    person.events[e].participants);
    const auto& unions = person.unresolved_links().marriages;
    for (std::size_t u = 0; u < unions.size(); ++u)
      for (std::size_t e = 0; e < unions[u].events.size(); ++e)
        add_shared_event_participants(index, {EventOwnerRef::Kind::PersonUnion, person.id, u}, owner_ids, e,
                                      unions[u].events[e].participants);
  }
  for (const auto* item : order.families) {
    const Family& family = item->second;
    const std::vector<std::string> owner_ids = record_person_ids(family);
    for (std::size_t e = 0; e < family.events.size(); ++e)
      add_shared_event_participants(index, {EventOwnerRef::Kind::Family, family.id, 0}, owner_ids, e,
                                    family.events[e].participants);
  }
  return index;
}

RelationBackrefIndex relation_backref_index(const FamilyTree& tree) {
  return relation_backref_index(tree_id_order(tree));
}

RelationBackrefIndex relation_backref_index(const TreeIdOrder& order) {
  RelationBackrefIndex index;
  for (const auto* item : order.persons) {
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

CitedByIndex cited_by_index_reference(const FamilyTree& tree) {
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
  CitedByIndex index;
  for (const auto& [source, person_ids] : pairs) {
    std::vector<CitedByEntry> list;
    for (std::string_view person_id : person_ids) {
      auto it = tree.persons.find(std::string(person_id));
      if (it == tree.persons.end()) continue;  // a family partner the vault lacks
      list.push_back(CitedByEntry{it->first, cited_by_name(it->second)});
    }
    if (list.empty()) continue;
    std::stable_sort(list.begin(), list.end(), cited_by_entry_before);
    index.emplace("@" + source + "@", std::move(list));
  }
  return index;
}

CitedByIndex cited_by_index(const FamilyTree& tree) { return cited_by_index(tree_id_order(tree)); }

// The reference's rule with numbers in place of texts. Persons are known by
// their position in id order and sources by a number, so the pairs are two
// integers; each citing person composes its name and fold key once (on the
// pool); one sort of the citing persons by (fold key, id) gives each a rank,
// and a list is its source's ranks sorted with duplicates dropped. The
// result must equal cited_by_index_reference's, list for list.
CitedByIndex cited_by_index(const TreeIdOrder& order) { return cited_by_index(order, {}); }

namespace {
CitedByIndex build_cited_by(const TreeIdOrder& order, CitationsBySource citations, std::span<const RowName> known,
                            CitedByIndex* previous);
}  // namespace

CitedByIndex cited_by_index(const TreeIdOrder& order, std::span<const RowName> known) {
  return build_cited_by(order, citations_by_source(order), known, nullptr);
}

CitedByIndex cited_by_index(const TreeIdOrder& order, CitationsBySource citations, std::span<const RowName> known) {
  return build_cited_by(order, std::move(citations), known, nullptr);
}

CitedByIndex cited_by_index(const TreeIdOrder& order, std::span<const RowName> known, CitedByIndex& previous) {
  return build_cited_by(order, citations_by_source(order), known, &previous);
}

CitationsBySource citations_by_source(const TreeIdOrder& order) {
  const auto& persons = order.persons;
  const std::size_t n = persons.size();
  CitationsBySource out;
  auto add = [&](const SourceCitation& citation, std::uint32_t person) {
    const SourceId* source = target_id(citation.target);
    if (!source) return;  // a free-text citation names no source
    auto it = out.source_numbers.find(std::string_view(source->value));
    if (it == out.source_numbers.end()) {
      it = out.source_numbers.emplace(source->value, static_cast<std::uint32_t>(out.source_ids.size())).first;
      out.source_ids.emplace_back(it->first);
    }
    out.pairs.push_back(CitationsBySource::Pair{it->second, person});
  };
  for (std::uint32_t i = 0; i < n; ++i)
    for_each_citation_list(persons[i]->second, [&](const std::vector<SourceCitation>& list) {
      for (const SourceCitation& citation : list) add(citation, i);
    });
  // A family's citations credit its partners that are persons of the tree.
  auto position_of = [&](const std::string& id) -> std::optional<std::uint32_t> {
    auto it = std::lower_bound(persons.begin(), persons.end(), id,
                               [](const auto* entry, const std::string& key) { return entry->first < key; });
    if (it == persons.end() || (*it)->first != id) return std::nullopt;
    return static_cast<std::uint32_t>(it - persons.begin());
  };
  for (const auto* item : order.families) {
    const Family& family = item->second;
    std::uint32_t partners[2];
    std::size_t count = 0;
    for (const auto* partner : {&family.partner1, &family.partner2})
      if (*partner)
        if (auto position = position_of(**partner)) partners[count++] = *position;
    if (count == 0) continue;
    auto credit = [&](const SourceCitation& citation) {
      for (std::size_t k = 0; k < count; ++k) add(citation, partners[k]);
    };
    for (const SourceCitation& citation : family.sources) credit(citation);
    for (const Event& e : family.events)
      for (const SourceCitation& citation : e.sources) credit(citation);
  }
  return out;
}

namespace {

// The citing persons in (key, position) order from the rows' order, which
// is by sort name first: the named persons are taken as the rows stand,
// each run of one key put in position order, and merged with the others,
// sorted. Empty when the names do not give every named person its own row.
// cited_by_entry_before on (key, id): positions follow the ids.
struct KeyThenPosition {
  const std::vector<std::string_view>& keys;
  bool operator()(std::uint32_t a, std::uint32_t b) const {
    const int c = keys[a].compare(keys[b]);
    return c != 0 ? c < 0 : a < b;
  }
};

std::vector<std::uint32_t> ranked_by_rows(std::span<const RowName> known, const std::vector<std::uint8_t>& citing,
                                          const std::vector<std::string_view>& keys) {
  const std::size_t n = citing.size();
  if (known.size() != n) return {};
  const KeyThenPosition before{keys};
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> at_row(n, kNone);
  std::vector<std::uint32_t> others;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!citing[i]) continue;
    if (!known[i].named) {
      others.push_back(i);
      continue;
    }
    const std::uint32_t row = known[i].row;
    if (row >= n || at_row[row] != kNone) return {};
    at_row[row] = i;
  }
  std::vector<std::uint32_t> named;
  named.reserve(n - others.size());
  for (const std::uint32_t i : at_row)
    if (i != kNone) named.push_back(i);
  for (std::size_t from = 0; from < named.size();) {
    std::size_t to = from + 1;
    while (to < named.size() && keys[named[to]] == keys[named[from]]) ++to;
    if (to - from > 1) std::sort(named.begin() + static_cast<std::ptrdiff_t>(from),
                                 named.begin() + static_cast<std::ptrdiff_t>(to));
    // The rows' order is by sort name first: a key that falls is no such order.
    if (to < named.size() && keys[named[to]] < keys[named[from]]) return {};
    from = to;
  }
  if (others.empty()) return named;
  std::sort(others.begin(), others.end(), before);
  std::vector<std::uint32_t> ranked;
  ranked.reserve(named.size() + others.size());
  std::merge(named.begin(), named.end(), others.begin(), others.end(), std::back_inserter(ranked), before);
  return ranked;
}

CitedByIndex build_cited_by(const TreeIdOrder& order, CitationsBySource citations, std::span<const RowName> known,
                            CitedByIndex* previous) {
  const auto& persons = order.persons;
  const std::size_t n = persons.size();
  const std::vector<CitationsBySource::Pair>& pairs = citations.pairs;
  const std::vector<std::string_view>& source_ids = citations.source_ids;
  if (pairs.empty()) return {};

  std::vector<std::uint8_t> citing(n, 0);
  for (const CitationsBySource::Pair& pair : pairs) citing[pair.person] = 1;
  // Names the rows hold are taken as they are. Of the others, most have no
  // diacritics: their fold key is the name itself, so only the others keep
  // a folded copy.
  const bool have_names = known.size() == n;
  std::vector<std::string> owned(n), folded(n);
  std::vector<std::string_view> names(n), keys(n);
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, n, 512),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                if (!citing[i]) continue;
                                if (have_names && known[i].named) {
                                  names[i] = known[i].name;
                                  keys[i] = known[i].key;
                                  continue;
                                }
                                owned[i] = cited_by_name(persons[i]->second);
                                const std::string& text = owned[i];
                                names[i] = text;
                                if (std::all_of(text.begin(), text.end(),
                                                [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
                                  keys[i] = text;
                                } else {
                                  folded[i] = strip_diacritics_keep_case(text);
                                  keys[i] = folded[i];
                                }
                              }
                            });
  // No two persons share both key and position, so any sort gives the one
  // order.
  std::vector<std::uint32_t> ranked = ranked_by_rows(known, citing, keys);
  if (ranked.empty()) {
    ranked.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
      if (citing[i]) ranked.push_back(i);
    oneapi::tbb::parallel_sort(ranked.begin(), ranked.end(), KeyThenPosition{keys});
  }
  std::vector<std::uint32_t> rank(n, 0);
  for (std::uint32_t r = 0; r < ranked.size(); ++r) rank[ranked[r]] = r;

  // The ranks of each source's pairs, side by side.
  const std::size_t sources = source_ids.size();
  std::vector<std::size_t> start(sources + 1, 0);
  for (const CitationsBySource::Pair& pair : pairs) ++start[pair.source + 1];
  for (std::size_t s = 0; s < sources; ++s) start[s + 1] += start[s];
  std::vector<std::uint32_t> ranks(pairs.size());
  {
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (const CitationsBySource::Pair& pair : pairs) ranks[next[pair.source]++] = rank[pair.person];
  }
  std::vector<std::vector<CitedByEntry>> lists(sources);
  // An earlier list equal entry for entry to the one due is taken whole,
  // key and all: the lists are only read here, and taken below.
  std::vector<CitedByIndex::iterator> taken(sources, CitedByIndex::iterator{});
  std::vector<std::uint8_t> take(sources, 0);
  oneapi::tbb::parallel_for(std::size_t{0}, sources, [&](std::size_t s) {
    auto first = ranks.begin() + static_cast<std::ptrdiff_t>(start[s]);
    auto last = ranks.begin() + static_cast<std::ptrdiff_t>(start[s + 1]);
    std::sort(first, last);
    last = std::unique(first, last);  // a person citing a source many times is listed once
    const auto count = static_cast<std::size_t>(last - first);
    if (previous != nullptr && count > 0) {
      const std::string key = fmt::format("@{}@", source_ids[s]);
      if (auto found = previous->find(std::string_view(key)); found != previous->end()) {
        const std::vector<CitedByEntry>& was = found->second;
        bool same = was.size() == count;
        for (std::size_t k = 0; k < count && same; ++k) {
          const std::uint32_t i = ranked[first[static_cast<std::ptrdiff_t>(k)]];
          same = was[k].person_id == persons[i]->first && was[k].name == names[i];
        }
        if (same) {
          taken[s] = found;
          take[s] = 1;
          return;
        }
      }
    }
    std::vector<CitedByEntry>& list = lists[s];
    list.reserve(count);
    for (auto it = first; it != last; ++it) {
      const std::uint32_t i = ranked[*it];
      list.push_back(CitedByEntry{persons[i]->first, std::string(names[i])});
    }
  });
  CitedByIndex index;
  index.reserve(sources);
  for (std::size_t s = 0; s < sources; ++s) {
    if (take[s])
      index.insert(previous->extract(taken[s]));
    else if (!lists[s].empty())
      index.emplace(fmt::format("@{}@", source_ids[s]), std::move(lists[s]));
  }
  return index;
}

}  // namespace

std::span<const SharedEventRef> shared_event_refs_of(const SharedEventIndex& index, std::string_view person_id) {
  auto it = index.find(person_id);
  if (it == index.end()) return {};
  return it->second;
}

const Event* resolve_shared_event_ref(const FamilyTree& tree, const SharedEventRef& ref) {
  const std::vector<Event>* events = nullptr;
  switch (ref.owner.kind) {
    case EventOwnerRef::Kind::Person: {
      auto it = tree.persons.find(ref.owner.id);
      if (it != tree.persons.end()) events = &it->second.events;
      break;
    }
    case EventOwnerRef::Kind::Family: {
      auto it = tree.families.find(ref.owner.id);
      if (it != tree.families.end()) events = &it->second.events;
      break;
    }
    case EventOwnerRef::Kind::PersonUnion: {
      auto it = tree.persons.find(ref.owner.id);
      if (it == tree.persons.end()) break;
      const auto& marriages = it->second.unresolved_links().marriages;
      if (ref.owner.union_index < marriages.size()) events = &marriages[ref.owner.union_index].events;
      break;
    }
  }
  if (!events || ref.event_index >= events->size()) return nullptr;
  return &(*events)[ref.event_index];
}

}  // namespace corvane::ui
