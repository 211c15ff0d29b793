#include "gui/state/term_index.hpp"

#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>

#include "gui/app/app.hpp"
#include "gui/app/panel_id.hpp"
#include "gui/app/profile.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "model/place_name_key.hpp"
#include "model/records.hpp"
#include "places/place_texts.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

using TextSet = std::set<std::string, std::less<>>;

std::vector<std::string> to_list(TextSet&& set) {
  std::vector<std::string> out;
  out.reserve(set.size());
  for (auto it = set.begin(); it != set.end();) out.push_back(std::move(set.extract(it++).value()));
  return out;
}

void add_if_filled(TextSet& set, std::string_view s) {
  if (!text::is_blank(s)) set.emplace(s);
}

struct Collector {
  VaultTermIndex& index;
  TextSet event_types{}, attribute_types{}, field_names{}, relation_kinds{}, tags{}, surnames{};

  void event(const Event& e) {
    if (e.kind != EventKind::Other) {
      ++index.event_kind_counts[e.kind];
      return;
    }
    if (!e.event_type || text::is_blank(*e.event_type)) return;
    ++index.custom_event_counts[*e.event_type];
    event_types.insert(*e.event_type);
  }

  void attribute(const Attribute& a) {
    if (a.kind != AttributeKind::Other) {
      ++index.attribute_kind_counts[a.kind];
      return;
    }
    if (!a.attribute_type || text::is_blank(*a.attribute_type)) return;
    ++index.custom_attribute_counts[*a.attribute_type];
    attribute_types.insert(*a.attribute_type);
  }

  void person(const Person& p) {
    // Birth and death are kept apart from the events and are not counted.
    for (const Event& e : p.events) event(e);
    for (const Attribute& a : p.attributes) attribute(a);
    for (const auto& [key, value] : p.custom_fields) add_if_filled(field_names, key);
    for (const Relation& r : p.relations) {
      if (text::is_blank(r.kind)) continue;
      ++index.relation_kind_counts[r.kind];
      relation_kinds.insert(r.kind);
    }
    for (const std::string& tag : p.tags) add_if_filled(tags, tag);
    if (std::optional<std::string> family_name = p.name.surname_or_maiden()) add_if_filled(surnames, *family_name);
  }
};

}  // namespace

VaultTermIndex build_vault_term_index(const FamilyTree& tree, const std::vector<std::string>& category_labels) {
  VaultTermIndex index;
  Collector c{index};
  for (const auto& [id, person] : tree.persons) c.person(person);
  for (const auto& [id, family] : tree.families)
    for (const Event& e : family.events) c.event(e);

  TextSet titles, categories;
  for (const auto& [id, source] : tree.sources) {
    add_if_filled(titles, source.title);
    if (!source.category || text::is_blank(*source.category)) continue;
    ++index.source_category_counts[*source.category];
    categories.insert(*source.category);
  }
  for (const std::string& label : category_labels) add_if_filled(categories, label);

  index.custom_event_types = to_list(std::move(c.event_types));
  index.custom_attribute_types = to_list(std::move(c.attribute_types));
  index.custom_field_names = to_list(std::move(c.field_names));
  index.relation_kinds = to_list(std::move(c.relation_kinds));
  index.tags = to_list(std::move(c.tags));
  index.surnames = to_list(std::move(c.surnames));
  index.source_titles = to_list(std::move(titles));
  index.source_categories = to_list(std::move(categories));
  index.place_texts = distinct_place_texts(tree);
  return index;
}

void App::rebuild_derived_lists() {
  std::vector<std::string> labels;
  if (profile) labels = translated_label_list([&] { return profile->source_categories(); });
  VaultWorkspace* ws = workspace();
  if (ws == nullptr) return;

  ws->people_rows = people_list_rows(ws->tree.persons);
  ws->source_category_labels = std::move(labels);
  ws->term_index = build_vault_term_index(ws->tree, ws->source_category_labels);
  ws->dashboard = compute_vault_dashboard(ws->tree, ws->vault_root.string());

  // An open form compares against the person as now stored; a person deleted
  // meanwhile leaves an empty baseline, so every filled field shows changed.
  for (auto& [id, state] : ws->edit_states) {
    const auto found = ws->tree.persons.find(id);
    const Person stored = found != ws->tree.persons.end() ? found->second : Person::create(id);
    state.baseline = PersonDraft::from_person(stored, ws->tree);
  }

  // The place state of the places panel replaces these texts when it is
  // built; until then the gazetteer's texts join those of the tree.
  if (panel_visible(ws->panel_layout, PanelId::Places)) {
    rebuild_place_state();
  } else {
    TextSet places(ws->term_index.place_texts.begin(), ws->term_index.place_texts.end());
    for (const auto& [key, entry] : ws->place_index.entries)
      if (!text::is_blank(entry.raw_first_seen)) places.insert(entry.raw_first_seen);
    ws->term_index.place_texts = to_list(std::move(places));
  }

  derived_lists_revision = ws->data_revision;
}

}  // namespace corvane::ui
