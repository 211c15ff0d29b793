/*
 * Rebuilds each person's family lists from the family records, folds events that state one fact,
 * and finds sources by title. The families are the authority for memberships: two indexes from
 * person id to family ids are built from them, and the persons' own lists are then rewritten
 * against these. Title lookup takes two steps, an index built over all sources and a lookup in it
 * that tells none, one and several matches apart. Ids gathered from a map are sorted, so that
 * results do not hang on its walk order.
 */
#include "model/membership.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "dates/comparison.hpp"
#include "dates/stored_form.hpp"
#include "model/ids.hpp"
#include "text.hpp"

namespace corvane {
namespace {

// Shorter ids first, equal lengths byte by byte.
bool family_id_less(const std::string& a, const std::string& b) {
  // Length first keeps plainly numbered ids in number order without parsing them: "F9" comes
  // before "F10", which text order alone would turn round.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void append_once(std::vector<std::string>& list, const std::string& id) {
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

using Index = std::unordered_map<std::string, std::vector<std::string>>;

// Ids the index confirms keep the person's own order, and the missing ones follow in index order.
// With old [F3, F9, F3] and wanted [F1, F3] the result is [F3, F1] and `dropped` grows by one, for
// F9; the repeated F3 goes uncounted.
std::vector<std::string> rebuilt_list(const std::vector<std::string>& old, const Index& index,
                                      const std::string& person, std::size_t& dropped) {
  static const std::vector<std::string> kNone;
  auto it = index.find(person);
  const std::vector<std::string>& wanted = it == index.end() ? kNone : it->second;
  std::vector<std::string> out;
  for (const auto& id : old) {
    if (std::find(wanted.begin(), wanted.end(), id) != wanted.end()) {
      append_once(out, id);
    } else {
      ++dropped;
    }
  }
  for (const auto& id : wanted) append_once(out, id);
  return out;
}

template <class T>
void fill_if_missing(T& have, T& incoming) {
  if (!have && incoming) have = std::move(incoming);
}

}  // namespace

// The result counts only entries that no family backs. Added ids and removed duplicates are left
// out, so 0 does not mean that no list changed.
std::size_t FamilyTree::rebuild_family_memberships() {
  std::vector<std::string> ids;
  ids.reserve(families.size());
  for (const auto& [id, f] : families) ids.push_back(id);
  std::stable_sort(ids.begin(), ids.end(), family_id_less);

  Index spouse_index, child_index;
  for (const auto& id : ids) {
    const Family& f = families.at(id);
    // A person may fill both partner places of one family; append_once still gives a single entry.
    if (f.partner1) append_once(spouse_index[*f.partner1], id);
    if (f.partner2) append_once(spouse_index[*f.partner2], id);
    for (const auto& child : f.children) append_once(child_index[child], id);
  }

  std::size_t dropped = 0;
  for (auto& [pid, person] : persons) {
    person.families_as_spouse = rebuilt_list(person.families_as_spouse, spouse_index, pid, dropped);
    person.families_as_child = rebuilt_list(person.families_as_child, child_index, pid, dropped);
  }
  return dropped;
}

bool FamilyTree::remove_note_record(NoteKind kind, const std::string& id) {
  bool removed = false;
  switch (kind) {
    case NoteKind::Person:
      person_mtimes.erase(id);
      removed = persons.erase(id) > 0;
      break;
    case NoteKind::Source:
      source_mtimes.erase(id);
      source_stems.erase(id);
      removed = sources.erase(id) > 0;
      break;
    case NoteKind::Research:
      research_mtimes.erase(id);
      research_stems.erase(id);
      removed = research_notes.erase(id) > 0;
      break;
    default:
      break;
  }
  // Runs for every kind, even one the switch does not handle. `id` is read here after the record
  // is erased, so it must not refer to a string inside that record or its key.
  note_paths.erase(id);
  return removed;
}

void merge_event_into_list(std::vector<Event>& list, Event event, const EventMatch& matches) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Event& e) { return matches(e, event); });
  if (it == list.end()) {
    list.push_back(std::move(event));
    return;
  }
  // From here the existing event wins conflicts: apart from the date, an incoming value is used
  // only where there was none.
  Event& have = *it;
  have.date = pick_more_precise_date(have.date, event.date);
  fill_if_missing(have.place, event.place);
  fill_if_missing(have.value, event.value);
  fill_if_missing(have.event_type, event.event_type);
  if (event.texts().any_text()) {
    EventTexts& mine = have.texts_mut();
    for (const auto& t : kEventTextKeys) fill_if_missing(mine.*t.member, event.texts_mut().*t.member);
  }
  fill_if_missing(have.no_evidence, event.no_evidence);
  have.highlight = have.highlight || event.highlight;
  for (auto& p : event.participants) append_once(have.participants, p);
  // Sources are taken whole or not at all: when the existing event has some, the incoming ones are
  // dropped, unlike participants, which are joined.
  if (have.sources.empty()) have.sources = std::move(event.sources);
  for (auto& [key, value] : event.custom_fields) have.custom_fields.try_emplace(key, std::move(value));
}

bool is_divorce_filing(const Event& event) {
  return event.kind == EventKind::Divorce && event.event_type &&
         text::to_lower(text::trim(*event.event_type)) == text::to_lower(kDivorceFilingType);
}

bool couple_events_match(const Event& existing, const Event& incoming) {
  if (existing.kind != incoming.kind) return false;
  switch (existing.kind) {
    case EventKind::Divorce:
      // Checked before the dates, so a filing and a decree stay apart even when undated; two
      // filings go on to the date test.
      if (is_divorce_filing(existing) != is_divorce_filing(incoming)) return false;
      [[fallthrough]];
    case EventKind::Marriage:
    case EventKind::Annulment:
      // Dates can only rule a match out: when either is missing, the two events count as one fact.
      if (existing.date && incoming.date) return imprecise_dates_may_overlap(*existing.date, *incoming.date);
      return true;
    case EventKind::Other:
      return existing.event_type == incoming.event_type;
    default:
      return true;
  }
}

// "@S12@" gives (12, "@S12@"), while "S12a" gives the largest number and so sorts after ordinary
// ones. The id text settles ties such as "S7" and "S07".
std::pair<std::uint64_t, std::string> source_id_order_key(std::string_view id) {
  std::string inner = strip_xref_at_signs(id);
  std::uint64_t number = std::numeric_limits<std::uint64_t>::max();
  if (inner.size() >= 2 && inner[0] == 'S') {
    bool digits = true;
    std::uint64_t v = 0;
    bool overflow = false;
    for (std::size_t i = 1; i < inner.size(); ++i) {
      char c = inner[i];
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      auto d = static_cast<std::uint64_t>(c - '0');
      // Tells whether v * 10 + d would pass the maximum without computing it. The loop still runs
      // on, since a later non-digit must be noticed.
      if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
      else v = v * 10 + d;
    }
    if (digits) number = overflow ? std::numeric_limits<std::uint64_t>::max() : v;
  }
  return {number, std::string(id)};
}

SourceTitleIndex index_sources_by_title(const std::unordered_map<std::string, Source>& sources) {
  SourceTitleIndex index;
  for (const auto& [id, source] : sources) {
    std::string_view title = text::trim(source.title);
    if (title.empty()) continue;
    index[std::string(title)].push_back(id);
  }
  for (auto& [title, ids] : index) {
    if (ids.size() < 2) continue;
    std::stable_sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
      return source_id_order_key(a) < source_id_order_key(b);
    });
  }
  return index;
}

// Apart from outer white space the title must match exactly, case included.
SourceTitleMatch resolve_source_by_title(const SourceTitleIndex& index, std::string_view title) {
  std::string_view t = text::trim(title);
  if (t.empty() || index.empty()) return SourceTitleNone{};
  auto it = index.find(std::string(t));
  if (it == index.end() || it->second.empty()) return SourceTitleNone{};
  if (it->second.size() == 1) return SourceTitleOne{it->second.front()};
  return SourceTitleMany{it->second};
}

}  // namespace corvane
