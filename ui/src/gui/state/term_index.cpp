#include "gui/state/term_index.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <memory>

#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_arena.h>

#include "gui/app/app.hpp"
#include "gui/app/panel_id.hpp"
#include "gui/app/profile.hpp"
#include "gui/kit/search.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "gui/state/derived_order.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/state/graph_changes.hpp"
#include "gui/state/kept_family_numbers.hpp"
#include "gui/state/panels.hpp"
#include "gui/state/recent_people.hpp"
#include "edit/note_writes.hpp"
#include "model/records.hpp"
#include "places/place_texts.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// The build reads texts in place: views into the tree, which outlives it,
// are hashed and only the distinct ones are copied, once, in byte order.
using ViewSet = std::unordered_set<std::string_view>;
using ViewCounts = std::unordered_map<std::string_view, std::size_t>;

std::vector<std::string> to_list(const ViewSet& set) {
  std::vector<std::string_view> views(set.begin(), set.end());
  std::sort(views.begin(), views.end());
  return {views.begin(), views.end()};
}

std::map<std::string, std::size_t> to_map(const ViewCounts& counts) {
  std::vector<std::pair<std::string_view, std::size_t>> sorted(counts.begin(), counts.end());
  std::sort(sorted.begin(), sorted.end());
  std::map<std::string, std::size_t> out;
  for (const auto& [text, count] : sorted) out.emplace_hint(out.end(), text, count);
  return out;
}

template <class Kind>
struct KindCounts {
  std::array<std::size_t, 256> counts{};
  void add(Kind kind) { ++counts[static_cast<std::uint8_t>(kind)]; }
  std::map<Kind, std::size_t> to_map() const {
    std::map<Kind, std::size_t> out;
    for (std::size_t k = 0; k < counts.size(); ++k)
      if (counts[k] != 0) out.emplace_hint(out.end(), static_cast<Kind>(k), counts[k]);
    return out;
  }
};

void add_if_filled(ViewSet& set, std::string_view s) {
  if (!text::is_blank(s)) set.insert(s);
}

struct Collector {
  KindCounts<EventKind> event_kinds{};
  KindCounts<AttributeKind> attribute_kinds{};
  ViewCounts event_types{}, attribute_types{}, relation_kinds{};
  ViewSet field_names{}, tags{}, surnames{};

  void event(const Event& e) {
    if (e.kind != EventKind::Other) {
      event_kinds.add(e.kind);
      return;
    }
    if (!e.event_type || text::is_blank(*e.event_type)) return;
    ++event_types[*e.event_type];
  }

  void attribute(const Attribute& a) {
    if (a.kind != AttributeKind::Other) {
      attribute_kinds.add(a.kind);
      return;
    }
    if (!a.attribute_type || text::is_blank(*a.attribute_type)) return;
    ++attribute_types[*a.attribute_type];
  }

  // The trimmed surname when it is filled, else the trimmed maiden name.
  void family_name(const PersonName& name) {
    for (const auto* part : {&name.surname, &name.maiden}) {
      if (!*part) continue;
      const std::string_view trimmed = text::trim(**part);
      if (trimmed.empty()) continue;
      surnames.insert(trimmed);
      return;
    }
  }

  void person(const Person& p) {
    // Birth and death are kept apart from the events and are not counted.
    for (const Event& e : p.events) event(e);
    for (const Attribute& a : p.attributes) attribute(a);
    for (const auto& [key, value] : p.custom_fields) add_if_filled(field_names, key);
    for (const Relation& r : p.relations)
      if (!text::is_blank(r.kind)) ++relation_kinds[r.kind];
    for (const std::string& tag : p.tags()) add_if_filled(tags, tag);
    family_name(p.name);
  }
};

// The keys of a count map: each counted text once, in byte order.
std::vector<std::string> keys_of(const std::map<std::string, std::size_t>& counts) {
  std::vector<std::string> out;
  out.reserve(counts.size());
  for (const auto& [text, count] : counts) out.push_back(text);
  return out;
}

// Every list and count but the place texts. The records are walked in id
// order, in which they lie in memory; what is collected does not depend on
// the order.
void collect_terms(const FamilyTree& tree, const TreeIdOrder& order, const std::vector<std::string>& category_labels,
                   VaultTermIndex& index) {
  Collector c;
  for (const auto* entry : order.persons) c.person(entry->second);
  for (const auto* entry : order.families)
    for (const Event& e : entry->second.events) c.event(e);

  ViewSet titles, categories;
  ViewCounts category_counts;
  for (const auto& [id, source] : tree.sources) {
    add_if_filled(titles, source.title);
    if (!source.category || text::is_blank(*source.category)) continue;
    ++category_counts[*source.category];
  }
  for (const auto& [category, count] : category_counts) categories.insert(category);
  for (const std::string& label : category_labels) add_if_filled(categories, label);

  index.event_kind_counts = c.event_kinds.to_map();
  index.attribute_kind_counts = c.attribute_kinds.to_map();
  index.custom_event_counts = to_map(c.event_types);
  index.custom_attribute_counts = to_map(c.attribute_types);
  index.relation_kind_counts = to_map(c.relation_kinds);
  index.source_category_counts = to_map(category_counts);
  index.custom_event_types = keys_of(index.custom_event_counts);
  index.custom_attribute_types = keys_of(index.custom_attribute_counts);
  index.relation_kinds = keys_of(index.relation_kind_counts);
  index.custom_field_names = to_list(c.field_names);
  index.tags = to_list(c.tags);
  index.surnames = to_list(c.surnames);
  index.source_titles = to_list(titles);
  index.source_categories = to_list(categories);
}

// The lists collect_terms fills, moved from `from` into `to`.
void take_collected_terms(VaultTermIndex& to, VaultTermIndex& from) {
  to.event_kind_counts = std::move(from.event_kind_counts);
  to.attribute_kind_counts = std::move(from.attribute_kind_counts);
  to.custom_event_counts = std::move(from.custom_event_counts);
  to.custom_attribute_counts = std::move(from.custom_attribute_counts);
  to.relation_kind_counts = std::move(from.relation_kind_counts);
  to.source_category_counts = std::move(from.source_category_counts);
  to.custom_event_types = std::move(from.custom_event_types);
  to.custom_attribute_types = std::move(from.custom_attribute_types);
  to.relation_kinds = std::move(from.relation_kinds);
  to.custom_field_names = std::move(from.custom_field_names);
  to.tags = std::move(from.tags);
  to.surnames = std::move(from.surnames);
  to.source_titles = std::move(from.source_titles);
  to.source_categories = std::move(from.source_categories);
}

}  // namespace

VaultTermIndex build_vault_term_index(const FamilyTree& tree, const std::vector<std::string>& category_labels) {
  return build_vault_term_index(tree, tree_id_order(tree), category_labels);
}

VaultTermIndex build_vault_term_index(const FamilyTree& tree, const TreeIdOrder& order,
                                      const std::vector<std::string>& category_labels) {
  VaultTermIndex index;
  // The place texts are the larger walk; the rest runs beside them.
  oneapi::tbb::parallel_invoke([&] { index.place_texts = distinct_place_texts(order.persons, order.families); },
                               [&] { collect_terms(tree, order, category_labels, index); });
  return index;
}

VaultTermIndex vault_terms_without_places(const FamilyTree& tree, const TreeIdOrder& order,
                                          const std::vector<std::string>& category_labels) {
  VaultTermIndex index;
  collect_terms(tree, order, category_labels, index);
  return index;
}

void App::rebuild_derived_lists() {
  std::vector<std::string> labels;
  if (profile) labels = translated_label_list([&] { return profile->source_categories(); });
  VaultWorkspace* ws = workspace();
  if (ws == nullptr) return;

  // The three read the tree only and write their own results, so they run
  // side by side on the pool (each also spreads its own work over it). The
  // cited-by lists take their names from the rows, so they follow them, and
  // take the lists an edit left as they were from the dashboard they replace.
  // After changes that named their records (graph_changes.hpp), only the
  // tables those records differ in are built again; the rest are kept.
  GraphChangeLog& log = graph_change_log(ws->people_rows_memo);
  const bool patch = log.valid && derived_lists_revision == log.base && log.upto == ws->data_revision &&
                     log.base != ws->data_revision && labels == ws->source_category_labels;
  DerivedTablesTouched touched;
  if (patch) touched = derived_tables_touched(log, *ws->tree);
  const bool records_unmoved = patch && logged_records_unmoved(log, *ws->tree);
  const std::function<void()> build_note_titles = note_titles_at_rebuild(*this, log, patch);
  std::vector<std::string> logged_persons;
  // Times changed unnamed since the recent persons were chosen: afresh.
  const bool recent_times_known = !std::exchange(recent_people_times_unknown(ws->people_rows_memo), false);
  if (patch && recent_times_known) {
    logged_persons.reserve(log.persons.size());
    for (const auto& [id, was] : log.persons) logged_persons.push_back(id);
  }
  patch_kept_family_numbers(*this);  // while the log still names the changes
  log.clear();

  ws->source_category_labels = std::move(labels);
  const TreeIdOrder order = tree_id_order_of_rows(ws->tree, ws->people_rows_memo, records_unmoved);
  std::vector<PersonListRow> rows;
  std::vector<PersonListRow> previous_rows = std::move(ws->people_rows);
  CitedByIndex cited_by;
  RecentPeopleRows recent;
  VaultTermIndex terms;
  VaultDashboard dashboard;
  oneapi::tbb::parallel_invoke(
      [&] {
        if (patch && !touched.rows && people_rows_still_current(ws->people_rows_memo, previous_rows)) {
          rows = std::move(previous_rows);  // the rows' memo knows them where they lie
          previous_rows.clear();
          if (!touched.cited_by) cited_by = std::move(ws->dashboard.cited_by);
          else cited_by = cited_by_index(order, {}, ws->dashboard.cited_by);
          // The rows stay where they were: only the logged persons' times
          // can have moved among the recent ones.
          if (const auto changed = recent_times_known ? people_row_positions(ws->people_rows_memo, rows, logged_persons)
                                                      : std::nullopt)
            if (auto patched = patch_recent_people_rows(ws->recent_people, rows, *ws->tree, *changed)) {
              recent = std::move(*patched);
              return;
            }
        } else {
          std::vector<RowName> names;
          rows = update_people_list_rows(order, previous_rows, ws->people_rows_memo, &names);
          if (patch && !touched.cited_by) cited_by = std::move(ws->dashboard.cited_by);
          else cited_by = cited_by_index(order, names, ws->dashboard.cited_by);
        }
        recent = recent_people_rows(rows, *ws->tree);
      },
      [&] {
        if (!patch) {
          terms = build_vault_term_index(*ws->tree, order, ws->source_category_labels);
          log.tree_place_texts = terms.place_texts;
          return;
        }
        oneapi::tbb::parallel_invoke(
            [&] {
              if (touched.place_texts) log.tree_place_texts = distinct_place_texts(order.persons, order.families);
              terms.place_texts = log.tree_place_texts;
            },
            [&] {
              if (!touched.terms) {
                take_collected_terms(terms, ws->term_index);
                return;
              }
              VaultTermIndex collected;
              collect_terms(*ws->tree, order, ws->source_category_labels, collected);
              take_collected_terms(terms, collected);
            });
      },
      [&] {
        dashboard = patch ? patch_vault_dashboard_without_cited_by(*ws->tree, ws->vault_root.string(), order,
                                                                   ws->anniversary_dates, ws->dashboard, touched)
                          : compute_vault_dashboard_without_cited_by(*ws->tree, ws->vault_root.string(), order,
                                                                     &ws->anniversary_dates);
      },
      [&] {
        if (build_note_titles) build_note_titles();
      });
  dashboard.cited_by = std::move(cited_by);
  // The lists replaced are a few hundred thousand strings: freeing them is
  // handed to the pool, so the window does not wait for it.
  struct Replaced {
    std::vector<PersonListRow> rows;
    VaultTermIndex terms;
    VaultDashboard dashboard;
  };
  auto replaced = std::make_shared<Replaced>();
  replaced->rows = std::move(previous_rows);
  std::swap(replaced->terms, ws->term_index);
  std::swap(replaced->dashboard, ws->dashboard);
  ws->people_rows = std::move(rows);  // the move keeps the rows where `recent` saw them
  ws->recent_people = std::move(recent);
  ws->people_matches = std::make_shared<PeopleSearchMatches>();
  ws->term_index = std::move(terms);
  ws->dashboard = std::move(dashboard);
  oneapi::tbb::this_task_arena::enqueue([replaced = std::move(replaced)] { Replaced gone = std::move(*replaced); });

  // An open form compares against the person as now stored; a person deleted
  // meanwhile leaves an empty baseline, so every filled field shows changed.
  for (auto& [id, state] : ws->edit_states) {
    const auto found = ws->tree->persons.find(id);
    const Person stored = found != ws->tree->persons.end() ? found->second : Person::create(id);
    PersonDraft now = PersonDraft::from_person(stored, *ws->tree);
    // A form nobody typed in follows the note as it now reads (a change
    // made outside, by another program or a command): none of the file's
    // new values is the user's change, and a save keeps them.
    const bool untouched = state.opened ? state.draft == *state.opened
                                        : person_field_diff(state.baseline, state.draft).total() == 0;
    if (found != ws->tree->persons.end() && untouched && !state.graph_patch && !state.rebase_on_reload &&
        !(now == state.draft)) {
      state.draft = now;
      state.opened = now;
      state.notes_editor = tk::editor::Content(now.notes);
      state.loaded = loaded_note_state(*ws->tree, NoteKind::Person, id);
      state.both_ways.clear();
    }
    state.baseline = std::move(now);
  }

  // The place state of the places panel replaces these texts when it is
  // built; until then the gazetteer's texts join those of the tree.
  if (panel_visible(ws->panel_layout, PanelId::Places)) {
    rebuild_place_state();
  } else {
    // The term lists are no longer the place state's: nothing to patch them from.
    ws->place_state.memo.memo.reset();
    // Both lists sorted and without repeats, then merged: the tree's texts
    // move, and only the gazetteer's texts the tree lacks are copied.
    std::vector<std::string_view> extra;
    extra.reserve(ws->place_index->entries.size());
    for (const auto& [key, entry] : ws->place_index->entries)
      if (!text::is_blank(entry.raw_first_seen)) extra.emplace_back(entry.raw_first_seen);
    std::sort(extra.begin(), extra.end());
    extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
    std::vector<std::string>& tree_texts = ws->term_index.place_texts;
    std::vector<std::string> merged;
    merged.reserve(tree_texts.size() + extra.size());
    auto t = tree_texts.begin();
    auto e = extra.begin();
    while (t != tree_texts.end() || e != extra.end()) {
      if (e == extra.end() || (t != tree_texts.end() && std::string_view(*t) < *e)) {
        merged.push_back(std::move(*t++));
      } else if (t == tree_texts.end() || *e < std::string_view(*t)) {
        merged.emplace_back(*e++);
      } else {
        merged.push_back(std::move(*t++));
        ++e;
      }
    }
    tree_texts = std::move(merged);
  }

  derived_lists_revision = ws->data_revision;
}

}  // namespace corvane::ui
