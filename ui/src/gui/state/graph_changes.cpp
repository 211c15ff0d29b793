/*
 * Works out which derived tables a set of named record changes can have affected, so that a
 * rebuild can keep the others. A change goes through tree_mut_changing, which puts copies of the
 * named records in the log before handing out the mutable tree. At the rebuild
 * derived_tables_touched pairs each copy with the record now in the graph and raises one flag per
 * table whose inputs differ. The note title index follows the same log, and revision numbers
 * decide whether the log reaches back far enough to patch it. Log, title index and the flag for
 * unknown note times all hang on the workspace's people_rows_memo.
 */
#include "gui/state/graph_changes.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_reduce.h>

#include "edit/note_writes.hpp"
#include "gui/app/app.hpp"
#include "gui/state/back_references.hpp"
#include "gui/state/recent_people.hpp"
#include "model/citation_lists.hpp"
#include "model/names.hpp"
#include "model/record_persons.hpp"
#include "notes/note_paths.hpp"
#include "notes/writer.hpp"
#include "places/place_walk.hpp"

namespace corvane::ui {

namespace {

// --- What each table reads of a record ---------------------------------------
// Each `*_alike` is true when the table cannot tell the two records apart.
// They compare more than the table needs where that is simpler (positions
// kept, lists in their order): a false "differs" only costs a rebuild.

const std::optional<std::string>* date_of(const OptionalEvent& event) {
  // The static empty date gives a missing event something to point at, so callers dereference
  // without a null test. A missing birth and a birth without a date therefore compare equal.
  static const std::optional<std::string> none;
  return event ? &event->date : &none;
}

bool terms_alike_events(const std::vector<Event>& a, const std::vector<Event>& b) {
  return std::ranges::equal(a, b, [](const Event& x, const Event& y) {
    return x.kind == y.kind && x.event_type == y.event_type;
  });
}

// Custom fields count by key only: editing a field's value leaves the terms alike, while adding,
// removing or renaming a key does not. Attribute values are likewise not looked at, only their
// kind and type.
bool terms_alike(const Person& a, const Person& b) {
  auto field_keys = [](const Person& p) {
    std::vector<std::string_view> keys;
    for (const auto& [key, value] : p.custom_fields) keys.emplace_back(key);
    return keys;
  };
  return terms_alike_events(a.events, b.events) &&
         std::ranges::equal(a.attributes, b.attributes,
                            [](const Attribute& x, const Attribute& y) {
                              return x.kind == y.kind && x.attribute_type == y.attribute_type;
                            }) &&
         std::ranges::equal(a.relations, b.relations,
                            [](const Relation& x, const Relation& y) { return x.kind == y.kind; }) &&
         a.tags() == b.tags() && a.name.surname == b.name.surname && a.name.maiden == b.name.maiden &&
         field_keys(a) == field_keys(b);
}

// The place texts in the order the place walk meets them, with the person's
// research flag (a research person's places are left out).
std::vector<std::string_view> person_place_texts(const std::pair<const std::string, Person>& entry) {
  // The views point into the entry's own strings, so the entry must outlive the result and stay
  // unchanged while it is used.
  std::vector<std::string_view> texts;
  // A one-element array lets a single record go through the same walk as a whole graph. The family
  // span is empty, so the family callback has nothing to do.
  const PersonEntry* one[] = {&entry};
  walk_place_refs(
      std::span<const PersonEntry* const>(one), std::span<const FamilyEntry* const>(),
      [&](const Person&, PlaceRefSlot, const PlaceRef& ref) { texts.emplace_back(ref.text); },
      [](const Family&, PlaceRefSlot, const Event&) {});
  return texts;
}

// The callback reads e.place without testing it, relying on the walk to report only events that
// have a place.
std::vector<std::string_view> family_place_texts(const std::pair<const std::string, Family>& entry) {
  std::vector<std::string_view> texts;
  const FamilyEntry* one[] = {&entry};
  walk_place_refs(
      std::span<const PersonEntry* const>(), std::span<const FamilyEntry* const>(one),
      [](const Person&, PlaceRefSlot, const PlaceRef&) {},
      [&](const Family&, PlaceRefSlot, const Event& e) { texts.emplace_back(e.place->text); });
  return texts;
}

// Duplicates and order are kept. A citation whose target yields no source id is skipped, so a
// change among those does not show here; compare_persons covers names through cited_by_name.
std::vector<std::string_view> cited_sources(const Person& p) {
  std::vector<std::string_view> ids;
  for_each_citation_list(p, [&](const std::vector<SourceCitation>& list) {
    for (const SourceCitation& c : list)
      if (const SourceId* id = target_id(c.target)) ids.emplace_back(id->value);
  });
  return ids;
}

// The family's own citations come first, then those of its events in order, so a citation moved
// from the family to an event can change the list.
std::vector<std::string_view> cited_sources(const Family& f) {
  std::vector<std::string_view> ids;
  auto take = [&](const std::vector<SourceCitation>& list) {
    for (const SourceCitation& c : list)
      if (const SourceId* id = target_id(c.target)) ids.emplace_back(id->value);
  };
  take(f.sources);
  for (const Event& e : f.events) take(e.sources);
  return ids;
}

// Events are paired by position, so an added event makes the lists differ even when it has no
// participants.
bool participants_alike(const std::vector<Event>& a, const std::vector<Event>& b) {
  return std::ranges::equal(a, b, [](const Event& x, const Event& y) { return x.participants == y.participants; });
}

// Events inside unresolved marriages carry participants too, so they are compared along with the
// person's own.
bool shared_events_alike(const Person& a, const Person& b) {
  const auto& ua = a.unresolved_links().marriages;
  const auto& ub = b.unresolved_links().marriages;
  return participants_alike(a.events, b.events) &&
         std::ranges::equal(ua, ub, [](const UnresolvedUnion& x, const UnresolvedUnion& y) {
           return participants_alike(x.events, y.events);
         });
}

bool span_alike(const Person& a, const Person& b) {
  return a.research == b.research && *date_of(a.birth) == *date_of(b.birth) &&
         *date_of(a.death) == *date_of(b.death) &&
         std::ranges::equal(a.events, b.events, [](const Event& x, const Event& y) { return x.date == y.date; }) &&
         std::ranges::equal(a.attributes, b.attributes,
                            [](const Attribute& x, const Attribute& y) { return x.date == y.date; });
}

// Null means no marriage event at all, which is distinct from a marriage event with an empty date.
// The pointer refers into the family's events.
const std::optional<std::string>* first_marriage_date(const Family& f) {
  for (const Event& e : f.events)
    if (e.kind == EventKind::Marriage) return &e.date;
  return nullptr;
}

bool marriages_alike(const Family& a, const Family& b) {
  const auto* x = first_marriage_date(a);
  const auto* y = first_marriage_date(b);
  // Past this line both pointers are null or both are set, so testing x alone is enough. Gaining
  // an undated marriage counts as a difference; a new date on a second marriage does not, since
  // only the first is read.
  if ((x == nullptr) != (y == nullptr)) return false;
  return x == nullptr || *x == *y;
}

// Flags are only ever raised, so one result can gather many records. A null `was` means the person
// was made since the log began, a null `now` that it is gone; a person both made and removed has
// both null and marks every table as well.
void compare_persons(const PersonEntry* was, const PersonEntry* now, DerivedTablesTouched& t) {
  if (was == nullptr || now == nullptr) {
    // Made or removed: every table that counts persons or resolves ids.
    t = DerivedTablesTouched{true, true, true, true, true, true, true, true, true};
    return;
  }
  const Person& a = was->second;
  const Person& b = now->second;
  t.rows |= !person_rows_alike(a, b);
  t.terms |= !terms_alike(a, b);
  // Collecting the texts walks both records and allocates two lists, and `|=` on bools would not
  // short-circuit, hence the test that skips the work once the flag is up.
  if (!t.place_texts) t.place_texts = a.research != b.research || person_place_texts(*was) != person_place_texts(*now);
  t.cited_by |= cited_sources(a) != cited_sources(b) || cited_by_name(a) != cited_by_name(b);
  t.shared_events |= !shared_events_alike(a, b);
  // Only targets matter here; a relation that changes its kind but keeps its target touches the
  // terms instead.
  t.relation_backrefs |= !std::ranges::equal(a.relations, b.relations, [](const Relation& x, const Relation& y) {
    return x.target == y.target;
  });
  t.anniversaries |= a.research != b.research || *date_of(a.birth) != *date_of(b.birth) ||
                     *date_of(a.death) != *date_of(b.death);
  t.year_span |= !span_alike(a, b);
  t.counts |= a.research != b.research;
}

// Neither branch raises `rows` or `relation_backrefs`: a family change alone leaves those two as
// the person comparison set them.
void compare_families(const FamilyEntry* was, const FamilyEntry* now, DerivedTablesTouched& t) {
  if (was == nullptr || now == nullptr) {
    t.counts = true;
    t.terms |= !(was ? was->second.events : now->second.events).empty();
    t.place_texts = t.cited_by = t.shared_events = t.anniversaries = t.year_span = true;
    return;
  }
  const Family& a = was->second;
  const Family& b = now->second;
  // Partners are compared by slot, so swapping two different partners counts as a change and
  // touches the tables that depend on the couple.
  const bool partners_alike = a.partner1 == b.partner1 && a.partner2 == b.partner2;
  t.terms |= !terms_alike_events(a.events, b.events);
  if (!t.place_texts) t.place_texts = family_place_texts(*was) != family_place_texts(*now);
  t.cited_by |= !partners_alike || cited_sources(a) != cited_sources(b);
  t.shared_events |= record_person_ids(a) != record_person_ids(b) || !participants_alike(a.events, b.events);
  t.anniversaries |= !partners_alike || !marriages_alike(a, b);
  t.year_span |=
      !std::ranges::equal(a.events, b.events, [](const Event& x, const Event& y) { return x.date == y.date; });
}

// The null tests come first because the field comparisons dereference both sides. A source affects
// the terms alone, through its title and category.
void compare_sources(const GraphChangeLog::SourceEntry* was, const GraphChangeLog::SourceEntry* now,
                     DerivedTablesTouched& t) {
  if (was == nullptr || now == nullptr || was->second.title != now->second.title ||
      was->second.category != now->second.category)
    t.terms = true;
}

// Joins partial results from the parallel comparison. A flag left out here would be lost in the
// join and its table wrongly kept.
DerivedTablesTouched& operator|=(DerivedTablesTouched& a, const DerivedTablesTouched& b) {
  a.rows |= b.rows;
  a.terms |= b.terms;
  a.place_texts |= b.place_texts;
  a.cited_by |= b.cited_by;
  a.shared_events |= b.shared_events;
  a.relation_backrefs |= b.relation_backrefs;
  a.anniversaries |= b.anniversaries;
  a.year_span |= b.year_span;
  a.counts |= b.counts;
  return a;
}

// The records are compared on the pool: a rename names thousands.
template <class Map, class Entry, class Compare>
void compare_logged(const std::unordered_map<std::string, std::optional<Entry>>& logged, const Map& now,
                    DerivedTablesTouched& t, Compare&& compare) {
  // The map lookups are done up front, so the parallel part only reads through pointers into the
  // log and the graph; neither may change until it ends.
  std::vector<std::pair<const Entry*, const Entry*>> pairs;
  pairs.reserve(logged.size());
  for (const auto& [id, was] : logged) {
    const auto found = now.find(id);
    pairs.emplace_back(was ? &*was : nullptr, found != now.end() ? &*found : nullptr);
  }
  // Each part starts from all flags false and parts are joined by "or", so the way the range is
  // split cannot alter the result. A range of 64 pairs or fewer is not split further: 200 pairs
  // may go to 100 and then 50. An empty log yields no flags.
  t |= oneapi::tbb::parallel_reduce(
      oneapi::tbb::blocked_range<std::size_t>(0, pairs.size(), 64), DerivedTablesTouched{},
      [&](const oneapi::tbb::blocked_range<std::size_t>& range, DerivedTablesTouched part) {
        // `compare` runs on several threads at once and must write to nothing but its own `part`.
        for (std::size_t i = range.begin(); i != range.end(); ++i) compare(pairs[i].first, pairs[i].second, part);
        return part;
      },
      [](DerivedTablesTouched a, const DerivedTablesTouched& b) { return a |= b; });
}

template <class Map, class Entry>
void keep_first_copy(std::unordered_map<std::string, std::optional<Entry>>& logged,
                     std::unordered_map<std::string, const void*>* nodes, const Map& now,
                     const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    // The first copy wins, also for an id named twice in one change. If a surname goes from A to B
    // and then to C before a rebuild, the log keeps A and the comparison is A against C.
    if (logged.contains(id)) continue;
    const auto found = now.find(id);
    // The slot is created even when the graph has no such record. Without that empty entry, a
    // second change to a new record would log it as if it had existed at the base revision.
    auto& slot = logged[id];
    if (found != now.end()) slot.emplace(*found);
    if (nodes) (*nodes)[id] = found != now.end() ? static_cast<const void*>(&*found) : nullptr;
  }
}

// Addresses are only compared, not followed, so an entry erased since does no harm. An id absent
// then and now compares null with null and counts as unmoved.
template <class Map>
bool nodes_unmoved(const std::unordered_map<std::string, const void*>& nodes, const Map& now) {
  return std::ranges::all_of(nodes, [&](const auto& entry) {
    const auto found = now.find(entry.first);
    return (found != now.end() ? static_cast<const void*>(&*found) : nullptr) == entry.second;
  });
}

}  // namespace

FamilyTree& tree_mut_changing(App& app, const GraphChange& change) {
  VaultWorkspace* ws = app.workspace();
  if (ws == nullptr) return app.tree_mut();  // which refuses, as without a change
  GraphChangeLog& log = graph_change_log(ws->people_rows_memo);
  // Example: lists built at revision 7 start a log with base 7. If the change draws 8, `upto`
  // becomes 8 and the next named change carries on from there. If an unnamed change draws 9 in
  // between, `upto` no longer matches, and the log stays invalid until the lists are current
  // again.
  if (app.derived_lists_revision == ws->data_revision) {
    // The lists are current: the log starts here.
    log.clear();
    log.valid = true;
    log.base = ws->data_revision;
  } else if (!log.valid || log.upto != ws->data_revision || app.derived_lists_revision != log.base) {
    log.clear();  // a change it did not see came first
  }
  if (log.valid) {
    // The copies must be taken before tree_mut and before the caller edits anything, or the log
    // would hold the new state as the old one.
    const FamilyTree& tree = *ws->tree;
    keep_first_copy(log.persons, &log.person_nodes, tree.persons, change.persons);
    keep_first_copy(log.families, &log.family_nodes, tree.families, change.families);
    keep_first_copy(log.sources, nullptr, tree.sources, change.sources);
  }
  // Only the address is kept, to notice tree_mut handing back a different tree object. The logged
  // entry addresses then belong to the former tree and say nothing about order in the new one.
  const FamilyTree* held = ws->tree.get();
  FamilyTree& tree = app.tree_mut();
  if (log.valid) {
    // Read after tree_mut, so that it is the revision this change left behind.
    log.upto = ws->data_revision;
    if (&tree != held) log.graph_copied = true;
  }
  return tree;
}

void touch_written_person_notes(App& app, std::span<const std::string> ids) {
  VaultWorkspace* ws = app.workspace();
  if (ws == nullptr || ids.empty()) return;
  // Read before tree_locations_mut, which sets this flag itself; afterwards an older unknown
  // change could not be told from this one.
  const bool times_known = !recent_people_times_unknown(ws->people_rows_memo);
  FamilyTree& tree = app.tree_locations_mut();
  // The time each write left on its file, which the next guarded write
  // compares against; now only for a note the table does not know.
  for (const std::string& id : ids) {
    if (auto left = note_time_left(ws->vault_root, person_note_rel_path(tree, id)))
      tree.person_mtimes.insert_or_assign(id, *left);
    else
      touch_person_mtime(tree, id);
  }
  // Lists waiting for a build are chosen afresh by it.
  if (!times_known || app.derived_lists_revision != ws->data_revision) return;
  // The only times changed since the choice are those of `ids`, which are handled right below, so
  // the flag can be lowered.
  recent_people_times_unknown(ws->people_rows_memo) = false;
  RecentPeopleRows& recent = ws->recent_people;
  // Patching needs both the rows' positions and a successful patch; if either fails, the recent
  // persons are chosen from all rows at the end.
  if (const auto positions = people_row_positions(ws->people_rows_memo, ws->people_rows, ids))
    if (auto patched = patch_recent_people_rows(recent, ws->people_rows, tree, *positions)) {
      recent = std::move(*patched);
      return;
    }
  recent = recent_people_rows(ws->people_rows, tree);
}

void forget_graph_changes(App& app) {
  if (VaultWorkspace* ws = app.workspace()) graph_change_log(ws->people_rows_memo).clear();
}

namespace {

// Ids of persons removed since are included, so the title index also hears of those. The order is
// that of the hash map, that is, unspecified.
std::vector<std::string> logged_person_ids(const GraphChangeLog& log) {
  std::vector<std::string> ids;
  ids.reserve(log.persons.size());
  for (const auto& [id, was] : log.persons) ids.push_back(id);
  return ids;
}

}  // namespace

// Sources are not covered, since no entry addresses are logged for them. An invalid log answers
// false even though it holds no records.
bool logged_records_unmoved(const GraphChangeLog& log, const FamilyTree& tree) {
  return log.valid && !log.graph_copied && nodes_unmoved(log.person_nodes, tree.persons) &&
         nodes_unmoved(log.family_nodes, tree.families);
}

// Needs an open workspace. The reference belongs to the kept index, and a later call may replace
// that index.
NoteTitleIndex& current_note_titles(App& app) {
  VaultWorkspace& ws = *app.workspace();
  KeptNoteTitles& kept = kept_note_titles(ws.people_rows_memo);
  const GraphChangeLog& log = graph_change_log(ws.people_rows_memo);
  // With base 7 and `upto` 9, an index at revision 8 can be patched: the log names every change
  // from 7 on, so at worst some titles are redone. An index at 5 misses the changes between 5 and
  // 7 and is built whole.
  if (kept.index && kept.revision != ws.data_revision) {
    // Every change since the index was current is in the log, when the log
    // is whole and began no later.
    if (log.valid && log.upto == ws.data_revision && kept.revision >= log.base)
      kept.index->update_from(*ws.tree, logged_person_ids(log));
    else
      kept.index.reset();
  }
  if (!kept.index) kept.index = std::make_shared<NoteTitleIndex>(*ws.tree);
  kept.revision = ws.data_revision;
  return *kept.index;
}

std::function<void()> note_titles_at_rebuild(App& app, const GraphChangeLog& log, bool patched) {
  VaultWorkspace& ws = *app.workspace();
  KeptNoteTitles& kept = kept_note_titles(ws.people_rows_memo);
  if (kept.index && kept.revision == ws.data_revision) return {};
  // The log ends at this rebuild, so `patched` stands in for the checks of validity and `upto`
  // made in current_note_titles; the lower bound is still needed.
  if (kept.index && patched && kept.revision >= log.base) {
    kept.index->update_from(*ws.tree, logged_person_ids(log));
    kept.revision = ws.data_revision;
    return {};
  }
  kept.index.reset();
  if (kept.built_once) return {};  // the next save builds it
  kept.built_once = true;
  kept.revision = ws.data_revision;
  // The function keeps its own share of the tree, but refers to `kept` by reference, so the memo
  // must outlive the run. Until it has run, the index is null although the revision is already
  // set.
  return [&kept, tree = ws.tree] { kept.index = std::make_shared<NoteTitleIndex>(*tree); };
}

// `valid` is not tested here. A cleared log names no records and gives all flags false, so the
// answer has meaning only for a log the caller has found valid.
DerivedTablesTouched derived_tables_touched(const GraphChangeLog& log, const FamilyTree& tree) {
  DerivedTablesTouched t;
  compare_logged(log.persons, tree.persons, t, compare_persons);
  compare_logged(log.families, tree.families, t, compare_families);
  compare_logged(log.sources, tree.sources, t, compare_sources);
  return t;
}

}  // namespace corvane::ui
