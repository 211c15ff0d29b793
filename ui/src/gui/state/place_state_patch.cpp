// The place state patched for a few changed place entries. A text resolves
// through the index's lists and aliases filed under the keys of its comma
// prefixes, and a prefix's key is a prefix of the whole text's key: only
// texts whose key starts with a key a changed entry was or is filed under
// can resolve differently, and only the name lists of those keys list other
// rows or groups. Everything else is kept from the memo of the last build.
#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "gui/state/place_state.hpp"
#include "gui/state/place_state_memo.hpp"
#include "gui/state/term_index.hpp"
#include "model/place_name_key.hpp"
#include "places/place_choices.hpp"
#include "places/place_ref_table.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// A family's row has no person, so it is not a research row and its references count for the place
// uses.
bool is_research_row(const PlaceRefRow& row) { return row.person != nullptr && row.person->research; }

// Whether `key` is the key of the text's first comma parts, given the whole
// text's key: the key of a text's first parts is its whole key cut before a
// comma (and the one space a run of white space before it becomes).
bool has_prefix_key(std::string_view whole, std::string_view key) {
  // With the key "york", the whole keys "york", "york, england" and "york , england" pass, while
  // "yorkshire" and "york minster" start with it and are still refused, as no comma ends the part
  // there.
  if (!whole.starts_with(key)) return false;
  // Equal keys are settled first because the next line reads the character just after `key`, which
  // exists only when the whole key is longer.
  if (whole.size() == key.size()) return true;
  const char next = whole[key.size()];
  return next == ',' || (next == ' ' && key.size() + 1 < whole.size() && whole[key.size() + 1] == ',');
}

// The position in by_key of the first text whose name key is not less than `key`, or its end. It
// relies on by_key staying sorted by name key. A patch changes no name key, so the order made by
// the full build holds.
std::vector<std::uint32_t>::const_iterator first_text_from(const PlaceStateMemo& memo, std::string_view key) {
  return std::lower_bound(memo.by_key.begin(), memo.by_key.end(), key,
                          [&](std::uint32_t i, std::string_view k) { return memo.texts[i].name_key < k; });
}

// The texts that `key` is a first-parts key of, as indexes into memo.texts.
template <class Fn>
void for_texts_with_prefix_key(const PlaceStateMemo& memo, std::string_view key, Fn&& fn) {
  // In sorted order the keys starting with `key` form one run that begins here. The run can mix
  // matches and others: "york", "york minster", "york, england" sort in this order, so a key
  // refused by has_prefix_key is skipped and does not end the walk.
  for (auto at = first_text_from(memo, key); at != memo.by_key.end() && memo.texts[*at].name_key.starts_with(key); ++at)
    if (has_prefix_key(memo.texts[*at].name_key, key)) fn(*at);
}

// The texts whose name key is `key`.
template <class Fn>
void for_texts_with_key(const PlaceStateMemo& memo, std::string_view key, Fn&& fn) {
  // Texts of one key are visited by rising index, since by_key breaks ties that way.
  for (auto at = first_text_from(memo, key); at != memo.by_key.end() && memo.texts[*at].name_key == key; ++at) fn(*at);
}

// Resolves a text at most once for as long as `resolved` stays true. A patch clears the flag on a
// text to have it looked up in the changed index, so the flag must be cleared before the tallies
// are added again.
const PlaceResolution& resolution_of(const Gazetteer& places, PlaceMemoText& t) {
  if (!t.resolved) {
    t.resolution = places.resolve_text(t.text);
    t.resolved = true;
  }
  return t.resolution;
}

// --- What one text adds to the tallies.

void drop_text_tallies(PlaceStateMemo& memo, PlaceMemoText& t, std::set<std::string>& count_changed,
                       std::set<std::string>& used_changed) {
  // Takes back exactly what add_text_tallies recorded on the text, not what the text would add
  // today. This is why it works after the index has changed and after loose_uses has moved: with 5
  // uses counted and loose_uses now 2, it still subtracts 5.
  if (!t.counted_id.empty()) {
    memo.use_counts[t.counted_id] -= t.counted_uses;
    // The id is moved out only after it has served as the lookup key, and then cleared, because a
    // moved-from string need not be empty and an empty counted_id means that nothing is counted.
    count_changed.insert(std::move(t.counted_id));
    t.counted_id.clear();
    t.counted_uses = 0;
  }
  // The id goes into `used_changed` even if other holders remain; the patch looks at the final
  // holder count once all the texts are done.
  if (!t.used_id.empty()) {
    --memo.used_refs[t.used_id];
    used_changed.insert(std::move(t.used_id));
    t.used_id.clear();
  }
  // bare_all comes from the graph alone and a patch leaves it as it is, so the number subtracted
  // equals the number added earlier. A new place no text asks for any more must be erased, since
  // the size of backfill_new is itself shown as the count of new places.
  if (!std::holds_alternative<std::monostate>(t.target)) {
    memo.backfill_links -= t.bare_all;
    if (auto* key = std::get_if<NewPlaceKey>(&t.target))
      if (auto it = memo.backfill_new.find(*key); it != memo.backfill_new.end() && --it->second == 0)
        memo.backfill_new.erase(it);
    t.target = std::monostate{};
  }
}

// Expects a text that adds nothing at the moment: a fresh one, or one drop_text_tallies has just
// cleared. The full build passes null for both sets, because it has no earlier state in which to
// mark changes.
void add_text_tallies(const Gazetteer& places, PlaceStateMemo& memo, PlaceMemoText& t,
                      std::set<std::string>* count_changed, std::set<std::string>* used_changed) {
  // A text without such references is not resolved at all. Any text that passes this line leaves
  // the function resolved, which tallies_of_key depends on.
  if (t.loose_uses == 0 && t.bare_all == 0) return;
  const PlaceResolution& r = resolution_of(places, t);
  const bool one = r.kind == PlaceResolution::Kind::One;
  // Only a text naming exactly one place adds to that place's count. Texts with no match or
  // several stay out of use_counts and are gathered by tallies_of_key.
  if (t.loose_uses > 0 && one) {
    t.counted_id = r.ids.front();
    t.counted_uses = t.loose_uses;
    memo.use_counts[t.counted_id] += t.counted_uses;
    if (count_changed) count_changed->insert(t.counted_id);
  }
  // From here on the bare references of research persons matter too: they put a place in use and
  // can be backfilled, though they add nothing to the use counts.
  if (t.bare_all == 0) return;
  if (one) {
    t.used_id = r.ids.front();
    ++memo.used_refs[t.used_id];
    if (used_changed) used_changed->insert(t.used_id);
  }
  // The empty alternative means the backfill has nothing to link for this text, so neither its
  // references nor a new place are counted.
  t.target = unlinked_place_target(places, t.text, r);
  if (std::holds_alternative<std::monostate>(t.target)) return;
  memo.backfill_links += t.bare_all;
  if (auto* key = std::get_if<NewPlaceKey>(&t.target)) ++memo.backfill_new[*key];
}

// The unresolved tally and the ambiguous use of one name key, from its texts
// (the first text is the one met first, as the full build meets them).
struct KeyTallies {
  // The text met first, trimmed, and the loose references of the whole key summed; absent when no
  // text of the key is unresolved.
  std::optional<std::pair<std::string, std::size_t>> unresolved;
  std::optional<AmbiguousPlaceText> ambiguous;
};

// Reads the resolutions without making them, so the texts of `key` that have references must have
// gone through add_text_tallies before. For two unresolved texts of one key, first met at rows 9
// and 4 with 3 and 2 loose uses, the result is the text of row 4 with a count of 5.
KeyTallies tallies_of_key(const PlaceStateMemo& memo, const std::string& key) {
  KeyTallies out;
  std::uint32_t first_loose = kNoPlaceRow, first_bare = kNoPlaceRow;
  for_texts_with_key(memo, key, [&](std::uint32_t i) {
    const PlaceMemoText& t = memo.texts[i];
    // Both no match and several matches count as unresolved here. Texts whose key is empty are
    // left out, as they have no name to list.
    if (t.loose_uses > 0 && t.resolution.kind != PlaceResolution::Kind::One && !key.empty()) {
      if (!out.unresolved) out.unresolved.emplace();
      out.unresolved->second += t.loose_uses;
      if (t.first_loose_uses < first_loose) {
        first_loose = t.first_loose_uses;
        out.unresolved->first = std::string(text::trim(t.text));
      }
    }
    // A text with several candidates can appear in both tallies: here with its bare references,
    // research persons included, and above with its loose uses. The candidates shown are those of
    // the text met first.
    if (t.bare_all > 0 && t.resolution.kind == PlaceResolution::Kind::Many) {
      if (!out.ambiguous) out.ambiguous.emplace();
      out.ambiguous->count += t.bare_all;
      if (t.first_bare_all < first_bare) {
        first_bare = t.first_bare_all;
        out.ambiguous->text = std::string(text::trim(t.text));
        out.ambiguous->candidates = t.resolution.ids;
      }
    }
  });
  return out;
}

// --- The sorted term lists, kept with a count of the rows giving each term.

void add_term(TextMap<std::uint32_t>& refs, std::vector<std::string>& sorted, const std::string& term) {
  // Only the step from 0 to 1 rows touches the sorted list. The increment must happen on each
  // call, or a later drop would take away a term that another row still gives.
  if (refs[term]++ != 0) return;
  auto at = std::lower_bound(sorted.begin(), sorted.end(), term);
  if (at == sorted.end() || *at != term) sorted.insert(at, term);
}

// The reverse of add_term: with 2 rows giving a term, the first drop leaves 1 and keeps it listed,
// the second reaches 0 and removes it. A term that was not counted is ignored.
void drop_term(TextMap<std::uint32_t>& refs, std::vector<std::string>& sorted, const std::string& term) {
  auto it = refs.find(term);
  if (it == refs.end() || --it->second != 0) return;
  refs.erase(it);
  auto at = std::lower_bound(sorted.begin(), sorted.end(), term);
  if (at != sorted.end() && *at == term) sorted.erase(at);
}

// Must pair with drop_row_terms on the same row contents, because both derive the label and the
// text from the row. A row whose name is to change has to be dropped before the change and added
// after it.
void add_row_terms(PlaceStateMemo& memo, VaultTermIndex& terms, const PlaceUse& use) {
  if (text::is_blank(use.name)) return;
  add_term(memo.label_refs, terms.place_labels, place_label_with_region(use));
  add_term(memo.use_text_refs, terms.place_use_texts, use.name);
}

// The blank test has to match the one in add_row_terms, or the counts of the two would drift
// apart.
void drop_row_terms(PlaceStateMemo& memo, VaultTermIndex& terms, const PlaceUse& use) {
  if (text::is_blank(use.name)) return;
  drop_term(memo.label_refs, terms.place_labels, place_label_with_region(use));
  drop_term(memo.use_text_refs, terms.place_use_texts, use.name);
}

// --- The rows of place_uses.

std::pair<std::size_t, std::size_t> choice_rows_of(const PlaceStateMemo& memo, std::string_view key) {
  // The search stops at choice_rows because use_row_keys holds two sorted runs, the choices and
  // then the unresolved rows; as a whole it is not in order. The result is a half-open range, and
  // when the key has no rows both ends give the place where they would be inserted.
  const auto begin = memo.use_row_keys.begin();
  const auto end = begin + static_cast<std::ptrdiff_t>(memo.choice_rows);
  auto [lo, hi] = std::equal_range(begin, end, key, [](std::string_view a, std::string_view b) { return a < b; });
  return {static_cast<std::size_t>(lo - begin), static_cast<std::size_t>(hi - begin)};
}

// A place missing from the map and one whose count fell back to 0 both read as 0, so
// drop_text_tallies may leave zero counts behind.
std::size_t count_of(const PlaceStateMemo& memo, std::string_view lookup) {
  auto c = memo.use_counts.find(lookup);
  return c == memo.use_counts.end() ? 0 : c->second;
}

// The rows of one name list listed again from the changed index (their
// counts without the unresolved texts a row without a note takes in).
void relist_name_list(const Gazetteer& places, PlaceStateMemo& memo, PlaceDerivedState& state, VaultTermIndex& terms,
                      const std::string& key) {
  // If the changed index has no list for the key any more, `choices` stays empty and the old rows
  // are simply removed.
  std::vector<PlaceChoice> choices;
  if (auto list = places.name_index.find(key); list != places.name_index.end())
    places.name_list_choices(list->second, choices);
  auto [lo, hi] = choice_rows_of(memo, key);
  auto& rows = state.place_uses;
  // The terms are taken out while the rows still exist, since they are worked out from the row
  // contents.
  for (std::size_t i = lo; i < hi; ++i) drop_row_terms(memo, terms, rows[i]);
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(lo), rows.begin() + static_cast<std::ptrdiff_t>(hi));
  memo.use_row_keys.erase(memo.use_row_keys.begin() + static_cast<std::ptrdiff_t>(lo),
                          memo.use_row_keys.begin() + static_cast<std::ptrdiff_t>(hi));
  std::vector<PlaceUse> fresh;
  fresh.reserve(choices.size());
  for (PlaceChoice& choice : choices) {
    // The counts come from memo.use_counts, so the tallies of the changed texts have to be up to
    // date before a list is listed again.
    fresh.push_back(place_use_of_choice(places, memo.use_counts, std::move(choice)));
    add_row_terms(memo, terms, fresh.back());
  }
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(lo), std::make_move_iterator(fresh.begin()),
              std::make_move_iterator(fresh.end()));
  // use_row_keys gets the same erase and insert as the rows, at the same position, so that index i
  // means the same row in both.
  memo.use_row_keys.insert(memo.use_row_keys.begin() + static_cast<std::ptrdiff_t>(lo), fresh.size(), key);
  // With 5 choice rows, a list that had 2 rows and now has 3 gives 5 - 2 + 3 = 6. The unresolved
  // rows behind the choices shift along with their keys.
  memo.choice_rows = memo.choice_rows - (hi - lo) + fresh.size();
}

// A changed count of `id` into the rows that look it up: its note's row,
// and the rows without a note of the list of that name.
void recount_rows_of(const Gazetteer& places, PlaceStateMemo& memo, PlaceDerivedState& state, const std::string& id,
                     const std::set<std::string>& relisted) {
  auto& rows = state.place_uses;
  // A note's row is found through the name of its entry, because the rows are ordered by name key
  // and not by id.
  if (is_place_note_id(id)) {
    if (auto e = places.entries.find(id); e != places.entries.end()) {
      const std::string key = place_name_key(e->second.raw_first_seen);
      // A list that was just listed again already took its counts from use_counts.
      if (!relisted.contains(key)) {
        auto [lo, hi] = choice_rows_of(memo, key);
        for (std::size_t i = lo; i < hi; ++i)
          if (rows[i].note_id == id) rows[i].uses = count_of(memo, id);
      }
    }
  }
  // For rows without a note, the id is itself the key of their name list. The count written here
  // leaves out the unresolved texts, so settle_unresolved has to run for this key afterwards.
  if (relisted.contains(id)) return;
  auto [lo, hi] = choice_rows_of(memo, id);
  for (std::size_t i = lo; i < hi; ++i)
    if (!rows[i].note_id) rows[i].uses = count_of(memo, id);
}

// The unresolved texts of one name key: taken in by the first row without a
// note of that name, else a row of their own after the choices.
void settle_unresolved(PlaceStateMemo& memo, PlaceDerivedState& state, VaultTermIndex& terms, const std::string& key) {
  // Safe to run again for the same key, since it assigns the count and does not add to it: a row
  // with 2 counted uses and 3 unresolved ones becomes 5 each time.
  auto& rows = state.place_uses;
  const auto tally = memo.unresolved.find(key);
  const std::size_t extra = tally == memo.unresolved.end() ? 0 : tally->second.second;
  bool absorbed = false;
  auto [lo, hi] = choice_rows_of(memo, key);
  // Only the first row without a note takes the unresolved texts, so they are not counted twice
  // when the name has several such rows.
  for (std::size_t i = lo; i < hi; ++i) {
    if (rows[i].note_id) continue;
    rows[i].uses = count_of(memo, key) + extra;
    absorbed = true;
    break;
  }
  // The unresolved rows start at choice_rows and are sorted by key among themselves. If the key
  // has no row there, `at` is where one belongs, and `row` is the matching position in place_uses.
  const auto tail_begin = memo.use_row_keys.begin() + static_cast<std::ptrdiff_t>(memo.choice_rows);
  const auto at = std::lower_bound(tail_begin, memo.use_row_keys.end(), key);
  const auto row = rows.begin() + (at - memo.use_row_keys.begin());
  const bool has_tail = at != memo.use_row_keys.end() && *at == key;
  if (has_tail) {
    drop_row_terms(memo, terms, *row);
    // The row of its own goes when a choice row has taken the texts in, or when nothing of that
    // name is unresolved any more.
    if (absorbed || tally == memo.unresolved.end()) {
      rows.erase(row);
      memo.use_row_keys.erase(at);
      return;
    }
    // The text met first may have changed along with the count, so the name is replaced too,
    // between dropping the old terms and adding the new ones.
    row->name = tally->second.first;
    row->uses = tally->second.second;
    add_row_terms(memo, terms, *row);
    return;
  }
  // Nothing is left to place: the texts are already in a choice row, or there are none.
  if (absorbed || tally == memo.unresolved.end()) return;
  PlaceUse use;
  use.name = tally->second.first;
  use.uses = tally->second.second;
  add_row_terms(memo, terms, use);
  rows.insert(row, std::move(use));
  memo.use_row_keys.insert(at, key);
}

// --- The place text list.

struct ListChange {
  // The texts that left and entered the list, kept so that the patch can bring their historical
  // forms up to date afterwards. A text taken out and put back appears in both.
  std::vector<std::string> added, removed;
};

void relist_place_text(const Gazetteer& places, PlaceStateMemo& memo, PlaceDerivedState& state, VaultTermIndex& terms,
                       const std::string& key, ListChange& change) {
  auto& list = state.place_text_list;
  // The index of an id among the gazetteer texts, by place_id_order; for an id not in list_ids it
  // is the insertion point.
  auto position_of = [&](const std::string& id) {
    return static_cast<std::size_t>(
        std::lower_bound(memo.list_ids.begin(), memo.list_ids.end(), id,
                         [](const std::string& a, const std::string& b) { return place_id_order(a, b); }) -
        memo.list_ids.begin());
  };
  auto drop_text = [&](const std::string& t) {
    auto at = std::lower_bound(terms.place_texts.begin(), terms.place_texts.end(), t);
    if (at != terms.place_texts.end() && *at == t) terms.place_texts.erase(at);
  };
  if (auto old = memo.list_items.find(key); old != memo.list_items.end()) {
    // list_ids covers only the part of the list after the graph's texts, hence the offset: with 10
    // graph texts, position 2 in list_ids is index 12 in the list.
    const std::size_t i = position_of(old->second.first);
    memo.list_ids.erase(memo.list_ids.begin() + static_cast<std::ptrdiff_t>(i));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(memo.graph_texts + i));
    drop_text(old->second.second);
    // The stored text is moved away only after drop_text has used it, and the item is erased last
    // because both lines read from it.
    change.removed.push_back(std::move(old->second.second));
    memo.list_items.erase(old);
  }
  if (key.empty()) return;
  const auto graph = std::lower_bound(memo.graph_text_keys.begin(), memo.graph_text_keys.end(), key,
                                      [](const auto& item, const std::string& k) { return item.first < k; });
  // A text of the graph already stands for this name, so the index adds none.
  if (graph != memo.graph_text_keys.end() && graph->first == key) return;
  auto names = places.name_index.find(key);
  if (names == places.name_index.end() || names->second.empty()) return;
  // One entry speaks for the whole name: the first of its list. Its id also decides where the text
  // stands in the list.
  const std::string& id = names->second.front();
  auto e = places.entries.find(id);
  if (e == places.entries.end()) return;
  const std::string& text = e->second.raw_first_seen;
  const std::size_t i = position_of(id);
  memo.list_ids.insert(memo.list_ids.begin() + static_cast<std::ptrdiff_t>(i), id);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(memo.graph_texts + i), text);
  terms.place_texts.insert(std::lower_bound(terms.place_texts.begin(), terms.place_texts.end(), text), text);
  // The emplace takes effect because an earlier item of the key was erased above.
  memo.list_items.emplace(key, std::pair{id, text});
  change.added.push_back(text);
}

void refresh_historical_forms(const Gazetteer& places, PlaceDerivedState& state, const std::string& text) {
  // The old entry is erased first because emplace does not replace an existing one, and a text
  // without forms should have no entry.
  state.historical_name_variants.erase(text);
  std::vector<std::string> forms = historical_name_forms(places, text);
  if (!forms.empty()) state.historical_name_variants.emplace(text, std::move(forms));
}

// --- The name lists' groups.

void regroup_name_list(const Gazetteer& places, std::vector<std::string>& keys, std::vector<PlaceDisplayGroup>& groups,
                       const std::string& key, bool namesakes) {
  // `keys` holds one name key per group, in the order of `groups`, so the range found in one is
  // the range to replace in the other.
  auto [lo, hi] = std::equal_range(keys.begin(), keys.end(), key);
  const auto from = lo - keys.begin();
  groups.erase(groups.begin() + from, groups.begin() + (hi - keys.begin()));
  // The groups are erased before this line because erasing from `keys` invalidates `lo` and `hi`;
  // `from` is kept as a number for the inserts that follow.
  keys.erase(lo, hi);
  std::vector<NamesakeGroup> found;
  if (auto list = places.name_index.find(key); list != places.name_index.end()) {
    if (namesakes)
      places.namesake_groups_of_list(list->second, found);
    else
      places.indistinguishable_groups_of_list(list->second, found);
  }
  std::vector<PlaceDisplayGroup> shown = label_place_groups(found, places);
  groups.insert(groups.begin() + from, std::make_move_iterator(shown.begin()), std::make_move_iterator(shown.end()));
  // Moving the groups out leaves the size of `shown` unchanged, so it still gives the number of
  // keys to insert.
  keys.insert(keys.begin() + from, shown.size(), key);
}

// Every entry of the list of `key` bears that name, and `entry` (when it
// is one) sits in the list of its name: what the rows and groups of a list
// are made from.
bool list_is_sound(const Gazetteer& places, const std::string& key) {
  // A key without a list is sound: the rows and groups of that name are then just removed.
  auto list = places.name_index.find(key);
  if (list == places.name_index.end()) return true;
  for (const std::string& id : list->second) {
    auto e = places.entries.find(id);
    if (e == places.entries.end() || place_name_key(e->second.raw_first_seen) != key) return false;
  }
  return true;
}

// An entry that is gone, or whose name gives an empty key, has no list to sit in and passes.
bool entry_is_filed(const Gazetteer& places, const std::string& id) {
  auto e = places.entries.find(id);
  if (e == places.entries.end()) return true;
  const std::string key = place_name_key(e->second.raw_first_seen);
  if (key.empty()) return true;
  auto list = places.name_index.find(key);
  return list != places.name_index.end() && std::find(list->second.begin(), list->second.end(), id) != list->second.end();
}

// The keys an entry can be found by: its name key first, then its aliases, found by walking the
// whole alias index. The aliases are collected even when the entry itself is absent, as long as
// the index still points them at the id.
std::vector<std::string> keys_of_entry(const Gazetteer& places, std::string_view id) {
  std::vector<std::string> keys;
  if (auto e = places.entries.find(id); e != places.entries.end()) {
    std::string key = place_name_key(e->second.raw_first_seen);
    if (!key.empty()) keys.push_back(std::move(key));
  }
  for (const auto& [alias, target] : places.alias_index)
    if (target.target == id) keys.push_back(alias);
  return keys;
}

}  // namespace

// Once the entry is removed or renamed, its old name key can no longer be worked out from the
// index, so a record taken late would lack the keys whose texts and lists must be redone.
PlaceEntryChange place_entry_change(const Gazetteer& places, std::string_view key) {
  return PlaceEntryChange{std::string(key), keys_of_entry(places, key), places.entries.contains(key)};
}

std::shared_ptr<PlaceStateMemo> build_place_state_memo(const PlaceRefTable& table, const PlaceDerivedState& state,
                                                       std::size_t graph_texts, std::vector<std::string> list_ids) {
  const Gazetteer& places = table.gazetteer;
  auto memo = std::make_shared<PlaceStateMemo>();
  PlaceStateMemo& m = *memo;
  m.texts.reserve(table.texts.size());
  // The texts keep the order of the table, because row.text is used below as an index into the
  // memo's own list.
  for (const PlaceRefText& t : table.texts) {
    PlaceMemoText& kept = m.texts.emplace_back();
    kept.text = std::string(t.text);
    kept.name_key = t.name_key;
    kept.resolution = t.resolution;
    kept.resolved = t.resolved;
  }

  // Each linked id's list, looked up once for all the references to it.
  std::vector<std::vector<std::uint32_t>*> of_link(table.links.size(), nullptr);
  for (std::uint32_t r = 0; r < table.rows.size(); ++r) {
    const PlaceRefRow& row = table.rows[r];
    PlaceMemoText& t = m.texts[row.text];
    const bool uses = !is_research_row(row);
    if (row.link == kNoPlaceLink) {
      // Research persons count here but not in bare_uses: a text cited by one research person and
      // two others has bare_all 3 and bare_uses 2.
      ++t.bare_all;
      t.first_bare_all = std::min(t.first_bare_all, r);
      if (uses) {
        ++t.bare_uses;
        t.first_bare_uses = std::min(t.first_bare_uses, r);
      }
      continue;
    }
    std::vector<std::uint32_t>*& of_this = of_link[row.link];
    if (!of_this) of_this = &m.links_by_id[row.ref->id->value];
    std::vector<std::uint32_t>& of_id = *of_this;
    // One record per pair of id and text, so further references of the same pair only add to its
    // count.
    auto link = std::find_if(of_id.begin(), of_id.end(), [&](std::uint32_t i) { return m.links[i].text == row.text; });
    std::uint32_t li = 0;
    if (link == of_id.end()) {
      li = static_cast<std::uint32_t>(m.links.size());
      m.links.push_back(PlaceMemoLink{row.ref->id->value, row.text, 0, kNoPlaceRow});
      of_id.push_back(li);
      t.links.push_back(li);
    } else {
      li = *link;
    }
    // A link found only on research persons keeps a record with 0 uses. It still marks its id as
    // used in the next loop, but moves no counts.
    if (uses) {
      ++m.links[li].uses;
      m.links[li].first_uses = std::min(m.links[li].first_uses, r);
    }
  }

  for (const auto& [id, of_id] : m.links_by_id) {
    // An id that references carry gets one holder here, however many references there are. A patch
    // does not take this holder away, so such an id stays in used_place_ids whatever its texts
    // resolve to.
    ++m.used_refs[id];
    // References whose id names no entry are not counted for the id; the loop below counts them
    // for their text.
    if (!places.entries.contains(id)) continue;
    for (std::uint32_t li : of_id)
      if (m.links[li].uses > 0) m.use_counts[id] += m.links[li].uses;
  }
  for (PlaceMemoText& t : m.texts) {
    t.loose_uses = t.bare_uses;
    t.first_loose_uses = t.first_bare_uses;
    for (std::uint32_t li : t.links) {
      const PlaceMemoLink& link = m.links[li];
      // A text with 2 bare uses and a link of 3 uses to an absent entry has 5 loose uses. If the
      // entry exists, those 3 belong to it and the text keeps 2.
      if (link.uses == 0 || places.entries.contains(link.id)) continue;
      t.loose_uses += link.uses;
      t.first_loose_uses = std::min(t.first_loose_uses, link.first_uses);
    }
    // Runs once loose_uses is final, since that number is recorded as the text's contribution. It
    // also resolves the texts the table left open.
    add_text_tallies(places, m, t, nullptr, nullptr);
  }

  m.by_key.resize(m.texts.size());
  for (std::uint32_t i = 0; i < m.by_key.size(); ++i) m.by_key[i] = i;
  std::sort(m.by_key.begin(), m.by_key.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = m.texts[a].name_key.compare(m.texts[b].name_key);
    // The index as second criterion gives texts of equal key a fixed order.
    return c != 0 ? c < 0 : a < b;
  });
  // Each turn handles one run of equal keys. It needs by_key sorted and the texts resolved, so it
  // comes after both steps. Going through the keys in order also leaves ambiguous_keys sorted, as
  // the patch's binary search requires.
  for (std::size_t i = 0; i < m.by_key.size();) {
    const std::string& key = m.texts[m.by_key[i]].name_key;
    KeyTallies tallies = tallies_of_key(m, key);
    if (tallies.unresolved) m.unresolved.emplace(key, std::move(*tallies.unresolved));
    if (tallies.ambiguous) m.ambiguous_keys.push_back(key);
    while (i < m.by_key.size() && m.texts[m.by_key[i]].name_key == key) ++i;
  }

  // The name lists in key order, each checked to hold exactly the entries of
  // its name.
  std::vector<const std::pair<const std::string, std::vector<std::string>>*> names;
  names.reserve(places.name_index.size());
  for (const auto& item : places.name_index) names.push_back(&item);
  // The rows and groups are later found by binary search on these keys, so the lists are walked in
  // sorted order; sorting pointers avoids copying them.
  std::sort(names.begin(), names.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::size_t filed = 0;
  std::vector<NamesakeGroup> scratch;
  for (const auto* name : names) {
    for (const std::string& id : name->second) {
      auto e = places.entries.find(id);
      // An entry listed under a name it does not bear would make relisting by key give wrong rows,
      // so such an index rules out patching.
      if (e == places.entries.end() || place_name_key(e->second.raw_first_seen) != name->first) m.usable = false;
      if (e == places.entries.end()) continue;
      ++filed;
      m.use_row_keys.push_back(name->first);
    }
    // A group needs at least two entries.
    if (name->second.size() < 2) continue;
    scratch.clear();
    places.namesake_groups_of_list(name->second, scratch);
    // One key per group found, so that the position in namesake_keys is the position in the
    // state's group list.
    m.namesake_keys.insert(m.namesake_keys.end(), scratch.size(), name->first);
    scratch.clear();
    places.indistinguishable_groups_of_list(name->second, scratch);
    m.indistinct_keys.insert(m.indistinct_keys.end(), scratch.size(), name->first);
  }
  std::size_t named = 0;
  for (const auto& [key, entry] : places.entries)
    if (!place_name_key(entry.raw_first_seen).empty()) ++named;
  m.choice_rows = m.use_row_keys.size();
  // The loop above showed that listed entries bear the name of their list; equal totals are the
  // check that named entries are not left out of the lists. The other tests compare the lengths of
  // key lists and state lists, since the patch uses a position in one as a position in the other.
  if (filed != named || m.choice_rows > state.place_uses.size() ||
      m.namesake_keys.size() != state.namesake_groups.size() ||
      m.indistinct_keys.size() != state.indistinguishable_groups.size() ||
      m.ambiguous_keys.size() != state.ambiguous_place_uses.size())
    m.usable = false;
  // The rows behind the choices are the unresolved texts, keyed by their name.
  for (std::size_t i = m.choice_rows; i < state.place_uses.size(); ++i)
    m.use_row_keys.push_back(place_name_key(state.place_uses[i].name));
  // Counts the terms by the same rule as add_row_terms, blank names skipped, so that later drops
  // reach 0 at the right moment.
  for (const PlaceUse& use : state.place_uses) {
    if (text::is_blank(use.name)) continue;
    ++m.label_refs[place_label_with_region(use)];
    ++m.use_text_refs[use.name];
  }

  // Capped by the list's length, so that the loops below stay inside it.
  m.graph_texts = std::min(graph_texts, state.place_text_list.size());
  m.graph_text_keys.reserve(m.graph_texts);
  for (std::size_t i = 0; i < m.graph_texts; ++i)
    m.graph_text_keys.emplace_back(place_name_key(state.place_text_list[i]), state.place_text_list[i]);
  std::sort(m.graph_text_keys.begin(), m.graph_text_keys.end());
  if (m.graph_texts + list_ids.size() != state.place_text_list.size()) m.usable = false;
  for (std::size_t i = 0; i < list_ids.size() && m.graph_texts + i < state.place_text_list.size(); ++i) {
    const std::string& text = state.place_text_list[m.graph_texts + i];
    m.list_items.emplace(place_name_key(text), std::pair{list_ids[i], text});
  }
  // Moved only now, because the loop above and the size check still read `list_ids`.
  m.list_ids = std::move(list_ids);
  m.had_historical = places.has_historical_names();
  return memo;
}

bool patch_place_state(const FamilyTree& tree, const Gazetteer& places, std::span<const PlaceEntryChange> changes,
                       PlaceDerivedState& state, VaultTermIndex& terms) {
  std::shared_ptr<PlaceStateMemo>& slot = state.memo.memo;
  // Without a usable memo the caller has to build the state again.
  if (!slot || !slot->usable) return false;

  // Every key a changed entry was or is filed under, names and aliases alike
  // (the list of an alias's key is listed again for nothing, which is cheap).
  std::set<std::string> keys;
  for (const PlaceEntryChange& change : changes) {
    // Old and new keys are both needed: when an entry is renamed, texts of the old name may lose
    // it while texts of the new name may gain it.
    keys.insert(change.keys_before.begin(), change.keys_before.end());
    for (std::string& key : keys_of_entry(places, change.key)) keys.insert(std::move(key));
  }
  // Both checks come before the first write, which is what lets a false result leave the state and
  // the terms untouched.
  for (const std::string& key : keys)
    if (!list_is_sound(places, key)) return false;
  for (const PlaceEntryChange& change : changes)
    if (!entry_is_filed(places, change.key)) return false;

  // Another holder may share the memo, so it is copied before it is written to; a memo held only
  // here is patched in place.
  if (slot.use_count() > 1) slot = std::make_shared<PlaceStateMemo>(*slot);
  PlaceStateMemo& memo = *slot;

  // References whose id names an entry that came or went count for it, or
  // for their text, now.
  std::set<std::uint32_t> touched;
  std::set<std::string> count_changed, used_changed;
  for (const PlaceEntryChange& change : changes) {
    const bool exists = places.entries.contains(change.key);
    // An entry that was only altered keeps its linked references, so their counts do not move.
    if (exists == change.existed_before) continue;
    auto of_id = memo.links_by_id.find(change.key);
    if (of_id == memo.links_by_id.end()) continue;
    for (std::uint32_t li : of_id->second) {
      const PlaceMemoLink& link = memo.links[li];
      // A link from research persons alone takes no part in the use counts.
      if (link.uses == 0) continue;
      PlaceMemoText& t = memo.texts[link.text];
      // When an entry appears and a text has 5 loose uses, 3 of them through this id, the text
      // drops to 2 and the entry gains 3; when the entry goes, the same 3 move back. The
      // subtraction cannot go below 0 because those uses were part of the number subtracted from.
      if (exists) {
        t.loose_uses -= link.uses;
        memo.use_counts[change.key] += link.uses;
      } else {
        t.loose_uses += link.uses;
        memo.use_counts[change.key] -= link.uses;
      }
      // A minimum cannot be corrected by subtraction, so the first loose row is found again from
      // the bare references and the links whose entry is absent now.
      t.first_loose_uses = t.first_bare_uses;
      for (std::uint32_t other : t.links) {
        const PlaceMemoLink& l = memo.links[other];
        if (l.uses > 0 && !places.entries.contains(l.id)) t.first_loose_uses = std::min(t.first_loose_uses, l.first_uses);
      }
      touched.insert(link.text);
    }
    count_changed.insert(change.key);
  }

  // The texts that can resolve differently, and those whose counts moved.
  std::set<std::uint32_t> reresolve;
  for (const std::string& key : keys)
    for_texts_with_prefix_key(memo, key, [&](std::uint32_t i) { reresolve.insert(i); });
  std::set<std::string> tally_keys;
  // The order matters: the old contribution is dropped, the resolution is cleared if the index may
  // answer differently, and only then is the new contribution added.
  auto redo_text = [&](std::uint32_t i, bool resolve) {
    PlaceMemoText& t = memo.texts[i];
    drop_text_tallies(memo, t, count_changed, used_changed);
    if (resolve) t.resolved = false;
    add_text_tallies(places, memo, t, &count_changed, &used_changed);
    // A text left without counted references skips resolving, so an old resolution is not kept: if
    // the text comes into use again later, it is resolved on the index of that time.
    if (t.loose_uses == 0 && t.bare_all == 0) t.resolved = false;
    tally_keys.insert(t.name_key);
  };
  // Texts in both sets are redone once, with a new resolution; those whose counts alone moved keep
  // the resolution they have.
  for (std::uint32_t i : reresolve) redo_text(i, true);
  for (std::uint32_t i : touched)
    if (!reresolve.contains(i)) redo_text(i, false);

  // Texts sharing a key share one row, so the tallies are taken again from all the texts of the
  // key and not adjusted by the difference.
  for (const std::string& key : tally_keys) {
    KeyTallies tallies = tallies_of_key(memo, key);
    if (tallies.unresolved)
      memo.unresolved.insert_or_assign(key, std::move(*tallies.unresolved));
    else
      memo.unresolved.erase(key);
    auto at = std::lower_bound(memo.ambiguous_keys.begin(), memo.ambiguous_keys.end(), key);
    // ambiguous_keys and the state's rows run in step, so the position found in one serves the
    // other for replacing, inserting and erasing.
    const auto row = state.ambiguous_place_uses.begin() + (at - memo.ambiguous_keys.begin());
    const bool had = at != memo.ambiguous_keys.end() && *at == key;
    if (tallies.ambiguous && had) {
      *row = std::move(*tallies.ambiguous);
    } else if (tallies.ambiguous) {
      state.ambiguous_place_uses.insert(row, std::move(*tallies.ambiguous));
      memo.ambiguous_keys.insert(at, key);
    } else if (had) {
      state.ambiguous_place_uses.erase(row);
      memo.ambiguous_keys.erase(at);
    }
  }

  // Decided from the final holder counts: an id dropped by one text and taken up by another in the
  // same patch stays in use.
  for (const std::string& id : used_changed) {
    auto refs = memo.used_refs.find(id);
    if (refs != memo.used_refs.end() && refs->second > 0) {
      state.used_place_ids.insert(id);
    } else {
      if (refs != memo.used_refs.end()) memo.used_refs.erase(refs);
      state.used_place_ids.erase(id);
    }
  }

  // The rows: the changed lists listed again, moved counts put into the
  // other rows, then the unresolved texts of every name that moved.
  for (const std::string& key : keys) relist_name_list(places, memo, state, terms, key);
  // Runs after the relisting, whose rows it skips, and before the settling, because it writes
  // counts without the unresolved texts.
  for (const std::string& id : count_changed) recount_rows_of(places, memo, state, id, keys);
  std::set<std::string> settle = keys;
  settle.insert(tally_keys.begin(), tally_keys.end());
  // Recounting may have overwritten a total that included unresolved texts. That concerns rows
  // without a note, so note ids need no settling.
  for (const std::string& id : count_changed)
    if (!is_place_note_id(id)) settle.insert(id);
  for (const std::string& key : settle) settle_unresolved(memo, state, terms, key);
  // Summed from the finished rows, so it has to follow the settling.
  state.place_counts = count_place_uses(state.place_uses);
  state.auto_located_places_present = auto_located_present(places);

  // The text list, and the historical forms of the texts that can resolve
  // differently or came into the list.
  ListChange change;
  for (const std::string& key : keys) relist_place_text(places, memo, state, terms, key, change);
  const bool historical = places.has_historical_names();
  // When the index gains its first historical name or loses its last one, the forms of the whole
  // list are made again or cleared, and not just those under the changed keys.
  if (historical != memo.had_historical) {
    state.historical_name_variants.clear();
    if (historical)
      for (const std::string& t : state.place_text_list) refresh_historical_forms(places, state, t);
    memo.had_historical = historical;
  } else if (historical) {
    // Removed texts are cleared first and added ones refreshed last, so a text in both lists ends
    // with its current forms.
    for (const std::string& t : change.removed) state.historical_name_variants.erase(t);
    for (const std::string& key : keys) {
      auto graph = std::lower_bound(memo.graph_text_keys.begin(), memo.graph_text_keys.end(), key,
                                    [](const auto& item, const std::string& k) { return item.first < k; });
      for (; graph != memo.graph_text_keys.end() && graph->first.starts_with(key); ++graph)
        if (has_prefix_key(graph->first, key)) refresh_historical_forms(places, state, graph->second);
      // Here list_items, a map ordered by key, gives the same run of prefix matches as the sorted
      // graph texts above.
      for (auto item = memo.list_items.lower_bound(key);
           item != memo.list_items.end() && item->first.starts_with(key); ++item)
        if (has_prefix_key(item->first, key)) refresh_historical_forms(places, state, item->second.second);
    }
    for (const std::string& t : change.added) refresh_historical_forms(places, state, t);
  }

  for (const std::string& key : keys) {
    regroup_name_list(places, memo.namesake_keys, state.namesake_groups, key, true);
    regroup_name_list(places, memo.indistinct_keys, state.indistinguishable_groups, key, false);
  }
  // Comes after the regrouping, since it keeps an expanded place only while that place is still in
  // a group.
  refresh_expanded_place_references(tree, places, state);
  // Three texts that ask for two distinct new places count as 2 here, while the second number
  // counts references.
  state.backfill_counts = {memo.backfill_new.size(), memo.backfill_links};
  return true;
}

}  // namespace corvane::ui
