#include "load/refs.hpp"
#include "load/prefetch.hpp"

#include <algorithm>
#include <deque>
#include <tuple>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/combinable.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_reduce.h>

#include "notes/note_paths.hpp"
#include "wikilink.hpp"
#include "model/citation_lists.hpp"
#include "model/ids.hpp"
#include "model/parallel_values.hpp"
#include "notes/refresh.hpp"

namespace corvane {

namespace {


// Whether `sources` holds "@<id>@", the key spelled in a buffer each thread
// keeps, so the lookup allocates nothing.
bool sources_hold_bare_id(const SourceMap& sources, std::string_view id) {
  thread_local std::string key;
  key.assign(1, '@');
  key.append(id);
  key.push_back('@');
  return sources.contains(key);
}

// The source maps as one citation's lookups ask them.
class SourceMaps {
 public:
  SourceMaps(const SourceMap& sources, const StemIndex& stems) : sources_(sources), stems_(stems) {}
  bool hold_bare_id(std::string_view id) const { return sources_hold_bare_id(sources_, id); }
  const std::string* id_of_stem(std::string_view stem) const {
    auto it = stems_.find(stem);
    return it == stems_.end() ? nullptr : &it->second;
  }

 private:
  const SourceMap& sources_;
  const StemIndex& stems_;
};

}  // namespace

// (Named, not anonymous: a family finisher keeps one.)
namespace citation_tables {

// The same answers for a pass over every citation of a tree: the bare ids
// the sources hold ("X" of a key "@X@") and the stems in tables of views
// into the maps, found without a key made or a division per lookup. The
// ids this program gives sources ("S12", as the notes named after them
// have) are found by their number in a list.
class SourceTables {
 public:
  SourceTables(const SourceMap& sources, const StemIndex& stems) : bare_(sources.size(), 'S'), stems_(stems.size(), 'S') {
    // A bare id is marked by its key (any non-null answer will do).
    for (const auto& entry : sources) {
      const std::string& key = entry.first;
      if (key.size() >= 2 && key.front() == '@' && key.back() == '@')
        bare_.insert_or_assign(std::string_view(key).substr(1, key.size() - 2), key);
    }
    for (const auto& [stem, id] : stems) stems_.insert_or_assign(stem, id);
  }
  bool hold_bare_id(std::string_view id) const { return bare_.find(id) != nullptr; }
  const std::string* id_of_stem(std::string_view stem) const { return stems_.find(stem); }

 private:
  StemTable bare_;
  StemTable stems_;
};

}  // namespace citation_tables

namespace {

using citation_tables::SourceTables;

// Resolves a target text through the source stems; true when it did.
template <class Sources>
bool resolve_target(CitationTarget& target, const Sources& lookup) {
  if (const std::string* free = target_free(target)) {
    const std::string_view named = parse_wikilink(*free).target;
    const std::string* id = lookup.id_of_stem(named);
    // A link may name the source's note by its path ("Sources/Mine",
    // "Sources/Old/Mine.md"): the note's stem is its last name.
    if (!id && named.starts_with(kSourcesFolder) && named.size() > kSourcesFolder.size() &&
        named[kSourcesFolder.size()] == '/') {
      std::string_view stem = named.substr(named.rfind('/') + 1);
      if (stem.ends_with(".md")) stem.remove_suffix(3);
      if (!stem.empty()) id = lookup.id_of_stem(stem);
    }
    if (!id) return false;
    target = SourceId{strip_xref_at_signs(*id)};
    return true;
  }
  const std::string& id = target_id(target)->value;
  if (lookup.hold_bare_id(id)) return true;
  const std::string* stem_id = lookup.id_of_stem(id);
  if (!stem_id) return false;
  target = SourceId{strip_xref_at_signs(*stem_id)};
  return true;
}

bool resolve_target(CitationTarget& target, const SourceMap& sources, const StemIndex& source_stems) {
  return resolve_target(target, SourceMaps(sources, source_stems));
}

template <class Sources>
void resolve_targets_through(const Sources& lookup, std::vector<SourceCitation>& citations) {
  for (auto& c : citations)
    if (resolve_target(c.target, lookup)) c.display.reset();
}

}  // namespace

void drop_aliases_equal_to_titles(std::span<Person* const> persons, const std::vector<TitleEntry>& entries) {
  std::deque<std::string> made;
  const std::vector<std::string_view> titles = note_titles_of_entries(entries, made);
  for (std::size_t i = 0; i < persons.size(); ++i) {
    std::vector<std::string>& aliases = persons[i]->aliases;
    if (!aliases.empty()) std::erase(aliases, titles[i]);
  }
}

void drop_aliases_equal_to_titles(std::span<Person* const> persons, const PackedTitleCandidates& candidates) {
  std::deque<std::string> made;
  const std::vector<std::string_view> titles = note_titles_of_packed(candidates, made);
  for (std::size_t i = 0; i < persons.size(); ++i) {
    // Each person lies apart in memory: its aliases, then their texts, are
    // asked for a few persons ahead.
    if (i + 16 < persons.size()) prefetch(&persons[i + 16]->aliases);
    if (i + 8 < persons.size() && !persons[i + 8]->aliases.empty()) prefetch(persons[i + 8]->aliases.data());
    std::vector<std::string>& aliases = persons[i]->aliases;
    if (!aliases.empty()) std::erase(aliases, titles[i]);
  }
}

void resolve_event_participants(std::vector<Event>& events, const StemIndex& person_stems) {
  if (person_stems.empty()) return;
  for (auto& e : events)
    for (auto& q : e.participants)
      if (auto it = person_stems.find(q); it != person_stems.end()) q = it->second;
}

namespace {

// Every family of the map, each once.
std::vector<Family*> families_of(std::unordered_map<std::string, Family>& families) {
  std::vector<Family*> all;
  all.reserve(families.size());
  for (auto& [id, f] : families) all.push_back(&f);
  return all;
}

void resolve_event_participants(std::vector<Event>& events, const StemTable& person_stems) {
  if (person_stems.empty()) return;
  for (auto& e : events)
    for (auto& q : e.participants)
      if (const std::string* id = person_stems.find(q)) q = *id;
}

// A relation names its person by note stem, as participants do; the link
// text stays as the note wrote it, for the note's rewrite.
void resolve_relation_targets(std::vector<Relation>& relations, const StemTable& person_stems) {
  for (auto& r : relations)
    if (const std::string* id = person_stems.find(r.target)) r.target = *id;
}

void resolve_relation_targets(std::vector<Relation>& relations, const StemIndex& person_stems) {
  for (auto& r : relations)
    if (auto it = person_stems.find(r.target); it != person_stems.end()) r.target = it->second;
}

template <class Stems>
void resolve_all_event_participants_in(PersonMap& persons, std::unordered_map<std::string, Family>& families,
                                       const Stems& person_stems) {
  // Each record's own events and relations: on the pool.
  parallel_for_each_entry(persons, [&](const std::string&, Person& p) {
    if (!person_stems.empty()) resolve_relation_targets(p.relations, person_stems);
    resolve_event_participants(p.events, person_stems);
    for (auto& u : p.unresolved_marriages()) resolve_event_participants(u.events, person_stems);
  });
  parallel_for_each_entry(families,
                          [&](const std::string&, Family& f) { resolve_event_participants(f.events, person_stems); });
}

}  // namespace

void resolve_person_event_participants(Person& p, const StemTable& person_stems) {
  if (!person_stems.empty()) resolve_relation_targets(p.relations, person_stems);
  resolve_event_participants(p.events, person_stems);
  for (auto& u : p.unresolved_marriages()) resolve_event_participants(u.events, person_stems);
}

void resolve_family_event_participants(std::unordered_map<std::string, Family>& families,
                                       const StemTable& person_stems) {
  resolve_family_event_participants(families_of(families), person_stems);
}

void resolve_family_event_participants(std::span<Family* const> families, const StemTable& person_stems) {
  if (person_stems.empty()) return;
  using Range = oneapi::tbb::blocked_range<std::size_t>;
  oneapi::tbb::parallel_for(Range(0, families.size(), 256), [&](const Range& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) resolve_event_participants(families[i]->events, person_stems);
  });
}

void resolve_all_event_participants(std::span<Person* const> persons,
                                    std::unordered_map<std::string, Family>& families, const StemTable& person_stems) {
  // In the order given, as the citations (see resolve_all_citation_targets).
  using Range = oneapi::tbb::blocked_range<std::size_t>;
  oneapi::tbb::parallel_for(Range(0, persons.size(), 256), [&](const Range& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) resolve_person_event_participants(*persons[i], person_stems);
  });
  resolve_family_event_participants(families, person_stems);
}

void resolve_all_event_participants(PersonMap& persons, std::unordered_map<std::string, Family>& families,
                                    const StemIndex& person_stems) {
  resolve_all_event_participants_in(persons, families, person_stems);
}

void resolve_all_event_participants(PersonMap& persons, std::unordered_map<std::string, Family>& families,
                                    const StemTable& person_stems) {
  resolve_all_event_participants_in(persons, families, person_stems);
}

void drop_shared_event_copies(std::span<Person* const> persons, const PersonMap& map) {
  // (person's place in the order, event) marks, found on the pool in the
  // order given, then taken out from each person's last event down: the
  // map's order of keys is the order given.
  using Marks = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  using Range = oneapi::tbb::blocked_range<std::size_t>;
  Marks marks = oneapi::tbb::parallel_reduce(
      Range(0, persons.size(), 512), Marks{},
      [&](const Range& range, Marks out) {
        for (std::size_t r = range.begin(); r != range.end(); ++r) {
          const Person& p = *persons[r];
          for (std::size_t i = 0; i < p.events.size(); ++i)
            if (!p.events[i].participants.empty() && shared_event_held_earlier(p.events[i], p.id, map))
              out.emplace_back(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(i));
        }
        return out;
      },
      [](Marks a, const Marks& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
      });
  std::sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first, b.second) < std::tie(b.first, a.second);
  });
  for (const auto& [r, i] : marks) {
    auto& events = persons[r]->events;
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void drop_shared_event_copies(PersonMap& persons) {
  // Each person's marks are found before any is taken out, so the order of
  // the visit changes nothing but where memory is read.
  std::vector<Person*> all;
  all.reserve(persons.size());
  for (auto& [key, p] : persons) all.push_back(&p);
  drop_shared_event_copies(all, persons);
}

void resolve_citation_target(SourceCitation& citation, const SourceMap& sources, const StemIndex& source_stems) {
  if (resolve_target(citation.target, sources, source_stems)) citation.display.reset();
}

void resolve_citation_targets(const SourceMap& sources, const StemIndex& source_stems,
                              std::vector<SourceCitation>& citations) {
  for (auto& c : citations) resolve_citation_target(c, sources, source_stems);
}

namespace {

// The families' citations, each family once, in the order given: for a
// load its number order, the order their records were made in, where a walk
// of the map's buckets would fetch each node from a place of its own (and
// find its bucket by a division per node).
template <bool Count>
IdNumberMaxima resolve_family_citation_targets(std::span<Family* const> families, const SourceTables& lookup) {
  using Range = oneapi::tbb::blocked_range<std::size_t>;
  return oneapi::tbb::parallel_reduce(
      Range(0, families.size(), 256), IdNumberMaxima{},
      [&](const Range& range, IdNumberMaxima acc) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) {
          if (i + 4 < range.end()) prefetch(&families[i + 4]->events);
          Family& f = *families[i];
          resolve_targets_through(lookup, f.sources);
          for (auto& e : f.events) resolve_targets_through(lookup, e.sources);
          if constexpr (Count) raise_id_maxima(acc, f);
        }
        return acc;
      },
      [](IdNumberMaxima a, const IdNumberMaxima& b) {
        join_id_maxima(a, b);
        return a;
      });
}

}  // namespace

void resolve_all_citation_targets(PersonMap& persons, std::unordered_map<std::string, Family>& families,
                                  const SourceMap& sources, const StemIndex& source_stems) {
  auto resolve = [&](std::vector<SourceCitation>& list) { resolve_citation_targets(sources, source_stems, list); };
  // Each record's own citations, lookups only: on the pool.
  parallel_for_each_entry(persons, [&](const std::string&, Person& p) { for_each_citation_list(p, resolve); });
  resolve_family_citation_targets<false>(families_of(families), SourceTables(sources, source_stems));
}

namespace {

template <bool Count>
IdNumberMaxima resolve_citation_targets_of(std::span<Person* const> persons, std::span<Family* const> families,
                                           const SourceMap& sources, const StemIndex& source_stems) {
  const SourceTables lookup(sources, source_stems);
  auto resolve = [&](std::vector<SourceCitation>& list) { resolve_targets_through(lookup, list); };
  // A person or family, once its citations are resolved, is as the load
  // leaves it: its id numbers are counted while it is at hand. The persons
  // go in the order given (a load's id order, near the order they were
  // made in memory), not in the map's bucket order, which would fetch each
  // from a place of its own.
  using Range = oneapi::tbb::blocked_range<std::size_t>;
  IdNumberMaxima m = oneapi::tbb::parallel_reduce(
      Range(0, persons.size(), 256), IdNumberMaxima{},
      [&](const Range& range, IdNumberMaxima acc) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) {
          if (i + 4 < range.end()) {
            const Person& ahead = *persons[i + 4];
            prefetch(&ahead.sources);
            prefetch(&ahead.events);
          }
          if (i + 2 < range.end()) {
            const Person& ahead = *persons[i + 2];
            if (ahead.birth) prefetch(&*ahead.birth);
            prefetch(ahead.sources.data());
            prefetch(ahead.events.data());
          }
          Person& p = *persons[i];
          for_each_citation_list(p, resolve);
          if constexpr (Count) raise_id_maxima(acc, p.id, p);
        }
        return acc;
      },
      [](IdNumberMaxima a, const IdNumberMaxima& b) {
        join_id_maxima(a, b);
        return a;
      });
  join_id_maxima(m, resolve_family_citation_targets<Count>(families, lookup));
  return m;
}

}  // namespace

void resolve_all_citation_targets(std::span<Person* const> persons, std::unordered_map<std::string, Family>& families,
                                  const SourceMap& sources, const StemIndex& source_stems) {
  resolve_citation_targets_of<false>(persons, families_of(families), sources, source_stems);
}

IdNumberMaxima resolve_all_citation_targets_counting(std::span<Person* const> persons,
                                                     std::unordered_map<std::string, Family>& families,
                                                     const SourceMap& sources, const StemIndex& source_stems) {
  return resolve_citation_targets_of<true>(persons, families_of(families), sources, source_stems);
}

void resolve_all_citation_targets(std::span<Person* const> persons, std::span<Family* const> families,
                                  const SourceMap& sources, const StemIndex& source_stems) {
  resolve_citation_targets_of<false>(persons, families, sources, source_stems);
}

IdNumberMaxima resolve_all_citation_targets_counting(std::span<Person* const> persons,
                                                     std::span<Family* const> families, const SourceMap& sources,
                                                     const StemIndex& source_stems) {
  return resolve_citation_targets_of<true>(persons, families, sources, source_stems);
}

struct FamilyFinisher::State {
  State(const SourceMap& sources, const StemIndex& source_stems, const StemTable& person_stems, bool count)
      : lookup(sources, source_stems), person_stems(person_stems), count(count) {}
  const SourceTables lookup;
  const StemTable& person_stems;
  const bool count;
  oneapi::tbb::combinable<IdNumberMaxima> maxima;
};

FamilyFinisher::FamilyFinisher(const SourceMap& sources, const StemIndex& source_stems, const StemTable& person_stems,
                               bool count)
    : state_(std::make_unique<State>(sources, source_stems, person_stems, count)) {}

FamilyFinisher::~FamilyFinisher() = default;

void FamilyFinisher::finish(Family& f) {
  // In the passes' order: the participants and citations first, as the
  // counting reads both.
  resolve_event_participants(f.events, state_->person_stems);
  resolve_targets_through(state_->lookup, f.sources);
  for (auto& e : f.events) resolve_targets_through(state_->lookup, e.sources);
  if (state_->count) raise_id_maxima(state_->maxima.local(), f);
}

IdNumberMaxima FamilyFinisher::maxima() {
  IdNumberMaxima all;
  state_->maxima.combine_each([&](const IdNumberMaxima& m) { join_id_maxima(all, m); });
  return all;
}

namespace {

const std::string* person_of_stem(const StemIndex& person_stems, const std::string& stem) {
  auto it = person_stems.find(stem);
  return it == person_stems.end() ? nullptr : &it->second;
}

const std::string* person_of_stem(const StemTable& person_stems, const std::string& stem) {
  return person_stems.find(stem);
}

template <class Stems>
void resolve_research_note_links_in(ResearchNote& note, const Stems& person_stems, const SourceMap& sources,
                                    const StemIndex& source_stems) {
  for (auto& person : note.people)
    if (const std::string* id = person_of_stem(person_stems, person)) person = *id;
  for (auto& search : note.searches)
    if (auto* found = std::get_if<SearchAttemptFound>(&search.outcome))
      resolve_target(found->target, sources, source_stems);
}

}  // namespace

void resolve_research_note_links(ResearchNote& note, const StemIndex& person_stems, const SourceMap& sources,
                                 const StemIndex& source_stems) {
  resolve_research_note_links_in(note, person_stems, sources, source_stems);
}

void resolve_research_note_links(ResearchNote& note, const StemTable& person_stems, const SourceMap& sources,
                                 const StemIndex& source_stems) {
  resolve_research_note_links_in(note, person_stems, sources, source_stems);
}

}  // namespace corvane
