/*
 * Turns the App's state into the body of whichever side panel is asked for, as a fresh element
 * tree on each call. shell_view_context gathers borrowed pointers and a few flags, and
 * side_panel_host_view then picks the builder by panel id, passing on either that context or the
 * App itself. For the inspector, inspector_body_of decides first which face applies, and its
 * checks are what let the face builders dereference pointers and call at() without testing again.
 * Presses and toggles only send messages, so their effect shows when the view is next built from
 * changed state.
 */
#include "gui/shell/panels/host.hpp"

#include "gui/kit/swatch_colour.hpp"

#include <array>
#include <utility>
#include <vector>

#include "config/sound.hpp"
#include "config/style.hpp"
#include "edit/relative_edits.hpp"
#include "gui/quality/quality_panel.hpp"
#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/header.hpp"
#include "gui/detail_view/items.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/detail_view/person_view.hpp"
#include "gui/edit/form.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "gui/panels/anniversaries/anniversaries_panel.hpp"
#include "gui/panels/map_editor/map_editor_panel.hpp"
#include "gui/panels/map_panel.hpp"
#include "gui/panels/places/places_panel.hpp"
#include "gui/panels/research_log/research_list.hpp"
#include "gui/panels/sources/source_list.hpp"
#include "gui/shell/panels/graph_options.hpp"
#include "gui/shell/panels/map_packs.hpp"
#include "gui/shell/panels/people_list.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/views/tree/options_panel.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The body of a panel whose subsystem has not drawn it yet.
tk::Element not_drawn_yet() { return tk::element(tk::column({})); }

// Two groups of buttons, relatives to add and views to open, each in its own wrapping row so that
// a narrow panel breaks them onto further lines instead of cutting them off.
tk::Element actions_card(const std::string& id) {
  std::vector<tk::Element> relatives;
  relatives.push_back(tk::element(add_relative_button(id, lookup_text("ctx.add_parent"), RelativeKind::Parent)));
  relatives.push_back(tk::element(add_relative_button(id, lookup_text("ctx.add_child"), RelativeKind::Child)));
  relatives.push_back(tk::element(add_relative_button(id, lookup_text("ctx.add_spouse"), RelativeKind::Spouse)));
  std::vector<tk::Element> actions;
  // Holds `actions` by reference, so it may only be used while that vector is alive and not yet
  // moved into the row below.
  auto action = [&actions](std::string_view key, Message message) {
    actions.push_back(tk::element(small_action_button(lookup_text(key), std::move(message))));
  };
  action("action.tree", m::ShowTree{id});
  action("action.graph", m::ShowPersonGraph{id});
  action("action.person_map", m::ShowPersonMap{id});
  action("action.life_story", m::ShowLifeStory{id});
  action("action.timeline", m::GoToTimeline{id});
  action("action.print_reports", m::OpenReports{id});
  action("action.compare_with", m::CompareWith{id});
  tk::Column rows = tk::column({tk::wrapping_row(std::move(relatives)).spacing(4).line_spacing(4),
                                tk::wrapping_row(std::move(actions)).spacing(4).line_spacing(4)})
                        .spacing(4)
                        .width(tk::fill());
  return tk::element(tk::container(std::move(rows)).padding(12).style(card_style).width(tk::fill()));
}

// Needs a non-null context.tree that contains `id`; inspector_body_of returns Details only when
// both hold. Dashboard, vault root and App may all be missing, and each has a fallback here.
tk::Element person_details(const ShellViewContext& context, const std::string& id) {
  std::vector<tk::Element> items;
  items.push_back(action_button_pair(lookup_text("action.back"), m::InspectorBack{}, lookup_text("action.edit"),
                                     m::BeginEdit{}));
  items.push_back(actions_card(id));
  // at() throws for an unknown id, so a caller that skips inspector_body_of has to make the same
  // contains() test itself.
  const Person& person = context.tree->persons.at(id);
  // The empty defaults are static, so the references bound to them stay valid after this call
  // returns and no new object is built per frame.
  static const VaultDashboard kNoDashboard;
  const VaultDashboard& dashboard = context.dashboard ? *context.dashboard : kNoDashboard;
  static const std::filesystem::path kNoRoot;
  const std::filesystem::path& root = context.vault_root ? *context.vault_root : kNoRoot;
  items.push_back(person_header_card(person, root, context.fade));
  // A person without a strip to show adds no item, so the column gets no empty gap there.
  if (std::optional<tk::Element> strip = person_media_strip(person.media, root, true))
    items.push_back(std::move(*strip));
  // The sections read from the graph alone are kept per revision.
  const VaultWorkspace* ws = context.app ? context.app->workspace() : nullptr;
  // The workspace's revision number describes the workspace's own tree only. If context.tree
  // points elsewhere, 0 is passed, so that sections built from one tree are not taken for those of
  // another: with data_revision 7 and a different tree, `data` is 0.
  const Revision data = ws && ws->tree.get() == context.tree ? ws->data_revision : 0;
  const Revision derived = context.app ? context.app->derived_lists_revision.value_or(0) : 0;
  for (tk::Element& item : person_detail_items(*context.tree, person, id, root, dashboard, true, data, derived))
    items.push_back(std::move(item));
  // The whole face scrolls as one column, the back and edit buttons included.
  return tk::element(tk::scrollable(tk::column(std::move(items)).spacing(6).padding(20).width(tk::fill()))
                         .width(tk::fill())
                         .height(tk::fill())
                         .bar_width(10)
                         .scroller_width(10));
}

// The edited person's form, with the field diff and the name check of this frame.
tk::Element edit_form_face(const ShellViewContext& context) {
  // Both lookups rely on inspector_body_of having found an edited person with an entry in
  // edit_states. It does not test the tree for this face, so context.tree may be null here.
  const std::string& id = *context.edited_person;
  const EditState& state = context.edit_states->at(id);
  // `diff` and `in` live on this stack frame and `in` holds a pointer to `diff`. The form view may
  // therefore read them during the call, but the element it returns must not keep them.
  PersonFieldDiff diff = person_field_diff(state.baseline, state.draft);
  diff.both_ways = state.both_ways;
  const VaultWorkspace* ws = context.app ? context.app->workspace() : nullptr;
  EditFormInputs in;
  in.state = &state;
  in.note_id = id;
  in.tree = context.tree;
  // Without a workspace the suggestion lists stay as EditFormInputs sets them up, and the form is
  // still drawn.
  if (ws) {
    const VaultTermIndex& terms = ws->term_index;
    // Labels replace the plain place texts as a whole and the two are never mixed: with 3 labels
    // and 10 texts the form is offered the 3 labels, and the texts serve only when there is no
    // label at all.
    in.place_names = terms.place_labels.empty() ? terms.place_texts : terms.place_labels;
    in.citation_lists = {terms.source_titles, terms.source_categories};
    in.vocabulary = &ws->vocabulary;
    in.vault_tags = terms.tags;
    in.vault_property_keys = terms.custom_field_names;
    in.event_types_in_use = terms.custom_event_types;
    in.attribute_types_in_use = terms.custom_attribute_types;
    in.relation_kinds_in_use = terms.relation_kinds;
  }
  in.people_rows = context.people_rows;
  in.people_matches = context.people_matches;
  in.vault_root = context.vault_root;
  in.profile = context.profile;
  in.save_needs_name = context.app && context.app->edited_draft_needs_name();
  in.open_combo = context.open_combo;
  in.diff = &diff;
  // Same rule as in person_details: revisions are passed only for the workspace's own tree. A
  // non-null `ws` also proves that context.app is non-null, which the dereference below needs.
  if (ws && ws->tree.get() == context.tree) {
    in.data_revision = ws->data_revision;
    in.derived_revision = context.app->derived_lists_revision.value_or(0);
  }
  return person_edit_form_view(in);
}

// Built-in colours, in group order; a colour set in the style settings wins.
constexpr std::array<corvane::EventColorGroup, 5> kGroups = {
    corvane::EventColorGroup::Birth, corvane::EventColorGroup::Death, corvane::EventColorGroup::Marriage,
    corvane::EventColorGroup::Migration, corvane::EventColorGroup::Other};

}  // namespace

// Values that exist without an open vault are set first, then those that need a workspace. Since
// the result borrows from `app`, it has to be built again after the App changes.
ShellViewContext shell_view_context(const App& app, float fade) {
  ShellViewContext context;
  context.app = &app;
  context.fade = fade;
  context.profile = app.profile.get();
  context.network.forces = &app.graph_forces;
  const VaultWorkspace* ws = app.workspace();
  // On this path the people search, its scope and the open combo also keep their defaults,
  // although two of them are read from the App itself.
  if (!ws) return context;
  context.screen = view_key(ws->main_tab);
  context.tree = ws->tree.get();
  context.vault_root = &ws->vault_root;
  context.dashboard = &ws->dashboard;
  // Both pointers start at the same string. A caller may then redirect inspected_person alone,
  // which changes the details shown but not the selection that the edit form is matched against.
  if (ws->selected_person) context.selected_person = context.inspected_person = &*ws->selected_person;
  if (ws->edited_person) context.edited_person = &*ws->edited_person;
  context.edit_states = &ws->edit_states;
  context.people_rows = ws->people_rows;
  context.recent_people = &ws->recent_people;
  context.people_matches = ws->people_matches.get();
  context.people_search = app.people_search;
  context.people_scope = ws->sources.people_scope;
  // Points into the tree screen held by the main tab, and stays null while another kind of screen
  // is in front.
  if (const TreeScreen* tree = ws->main_tab.as<TreeScreen>()) context.tree_options = &tree->options;
  context.tree_surnames = ws->term_index.surnames;
  context.tree_tags = ws->term_index.tags;
  context.open_combo = app.open_combo;
  // The network and the timeline in front, for the Graph and Filters panels.
  if (const GraphScreen* g = ws->main_tab.as<GraphScreen>()) {
    context.network.highlight = g->highlight_mode;
    context.network.depth = g->options.depth;
    context.network.person_scope = g->focus.has_value();
    context.network.show_places = g->options.places;
    context.network.family_nodes = g->options.family_nodes;
    context.network.show_marriages = g->options.marriages;
    context.network.show_relations = g->options.relations;
  }
  if (const TimelineScreen* t = ws->main_tab.as<TimelineScreen>()) {
    context.timeline.laid_out = t->job.result.has_value();
    // The bucket's number is used as the index, so it must stay within 0 to 4 and follow the order
    // of kGroups. A hidden bucket 2 sets hidden[2], which timeline_filter_view pairs with
    // kGroups[2], marriage.
    for (EventBucket b : t->hidden) context.timeline.hidden[static_cast<std::size_t>(b)] = true;
    context.timeline.show_bands = t->bands;
  }
  return context;
}

// The edit form is tested first and looks at the selection, not at the inspected person. With A
// both selected and edited and B inspected, the result is still EditForm for A.
InspectorBody inspector_body_of(const ShellViewContext& context) {
  if (context.edited_person && context.selected_person && *context.edited_person == *context.selected_person &&
      context.edit_states && context.edit_states->contains(*context.edited_person))
    return InspectorBody::EditForm;
  if (!context.inspected_person) return InspectorBody::NoSelection;
  // A missing tree counts as not found too. The null tests come before the dereferences, so
  // passing this line proves what person_details relies on.
  if (!context.tree || !context.tree->persons.contains(*context.inspected_person)) return InspectorBody::NotFound;
  return InspectorBody::Details;
}

tk::Element inspector_view(const ShellViewContext& context) {
  switch (inspector_body_of(context)) {
    case InspectorBody::EditForm: return edit_form_face(context);
    case InspectorBody::NoSelection:
      return panel_section_card("inspector", lookup_text("shell.no_selection"), std::nullopt);
    case InspectorBody::NotFound: return person_not_found_card();
    case InspectorBody::Details: return person_details(context, *context.inspected_person);
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return not_drawn_yet();
}

tk::Element timeline_filter_view(const TimelineFilterState& state) {
  if (!state.laid_out) return tk::element(sized_text(lookup_text("filters.no_map"), 13));
  std::vector<tk::Element> rows;
  // One index serves three lists: i = 3 reads hidden[3], takes the colour and word of kGroups[3],
  // migration, and sends bucket 3 when pressed. Reordering kGroups alone would make a pill toggle
  // a different group from the one it names.
  for (std::size_t i = 0; i < kGroups.size(); ++i) {
    const bool shown = !state.hidden[i];
    const corvane::Rgba rgba = corvane::event_group_color(kGroups[i]);
    const tk::Color color{rgba.r, rgba.g, rgba.b, rgba.a};
    // The style closure is handed the theme later, so it captures colour and flag by value;
    // references would dangle once this pass of the loop ends. A shown group keeps its colour's
    // own alpha, a hidden one takes the theme's dimmed alpha.
    tk::Container swatch =
        tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
            .width(tk::fixed(8))
            .height(tk::fixed(8))
            .style([color, shown](const tk::Theme& theme) {
              const float alpha = shown ? color.a : off_swatch_alpha(theme);
              return tinted_box_style(theme, swatch_colour(theme, color), alpha);
            });
    // The text key is put together from the group's word, so a word such as "birth" would look up
    // "style.birth". A new or renamed word needs a text under the matching key.
    std::string label = lookup_text(std::string("style.") + std::string(corvane::event_color_group_word(kGroups[i])));
    rows.push_back(tk::element(
        tk::button(tk::row({std::move(swatch), sized_text(std::move(label), 12)}).spacing(4).align_y(tk::Alignment::Center))
            .padding(tk::Padding(3, 8))
            .style([shown](const tk::Theme& theme, tk::Status status) {
              return dimmable_pill_style(theme, status, shown);
            })
            .on_press(msg(m::TimelineToggleBucket{static_cast<EventBucket>(i)}))));
  }
  rows.push_back(tk::element(tk::checkbox(lookup_text("timeline.bands"), state.show_bands)
                                 .size(16)
                                 .spacing(8)
                                 .on_toggle([](bool on) { return msg(timeline_bands_toggle(on)); })));
  return icon_titled_card_single("filters", lookup_text("timeline.filter"),
                                 tk::element(tk::column(std::move(rows)).spacing(6)));
}

// The map's panel while the main tab shows a map; otherwise the line that asks for one.
tk::Element map_panel_slot_view(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  // `map` can be non-null only when `ws` is, so the code after the early return uses `ws` without
  // another test.
  const MapScreen* map = ws ? ws->main_tab.as<MapScreen>() : nullptr;
  if (!map) return tk::element(sized_text(lookup_text("filters.no_map"), 13));
  MapPanelInputs in;
  // While no section has been picked, the default of MapPanelInputs stands.
  if (app.map_filters_tab) in.tab = static_cast<MapFiltersSection>(*app.map_filters_tab);
  in.filters = &map->filters;
  in.view = &map->view;
  in.layout = map->layout.get();
  in.focus_person = map->person;
  in.family_rings = map->view.family_rings;
  // Installed is tested first and wins, so a download that runs while the relief is already there
  // still reads as Installed.
  in.relief = ws->place_state.relief_installed ? ReliefState::Installed
              : app.relief_downloading            ? ReliefState::Downloading
                                                  : ReliefState::NotInstalled;
  in.open_combo = app.open_combo;
  in.sound = &app.sound;
  if (app.profile) in.earth_radius_km = app.profile->earth_radius_km();
  in.portrait = map->portrait.get();
  in.sounds_folder = corvane::sounds_folder();
  in.label_limit_text = app.map_label_limit_input;
  in.cluster_above_text = app.map_cluster_above_input;
  in.recent_life_text = app.map_recent_labels_life_input;
  in.recent_text = app.map_recent_labels_input;
  return map_panel_view(in);
}

// Panels that read the App directly become an empty column when the context has none; the others
// get the context, or part of it, and deal with absent members themselves.
tk::Element side_panel_host_view(PanelId kind, const ShellViewContext& context) {
  switch (kind) {
    case PanelId::People: return people_list_view(context);
    case PanelId::Inspector: return inspector_view(context);
    case PanelId::Filters:
      // Only the timeline has filters of its own here. Any other screen, and the home screen where
      // `screen` is empty, goes on to the map slot, which asks for a map if none is in front.
      if (context.screen && std::holds_alternative<view::Timeline>(*context.screen))
        return timeline_filter_view(context.timeline);
      return context.app ? map_panel_slot_view(*context.app) : not_drawn_yet();
    case PanelId::Places: return context.app ? places_slot_view(*context.app) : not_drawn_yet();
    case PanelId::MapPacks:
      // A missing App and a missing workspace both end in the empty column below. Inside the
      // branch context.app is known to be non-null, because `ws` came from it.
      if (const VaultWorkspace* ws = context.app ? context.app->workspace() : nullptr)
        return map_packs_panel_view(ws->map_packs_panel, context.app->era_packs_downloading);
      return not_drawn_yet();
    case PanelId::MapEditor: return context.app ? map_editor_slot_view(*context.app) : not_drawn_yet();
    case PanelId::Graph: return graph_options_view(context.network);
    case PanelId::Tree:
      return tree_options_panel(context.tree_options, context.tree_surnames, context.tree_tags, context.open_combo);
    case PanelId::Health: return context.app ? quality_panel_view(context.app->health_tab, *context.app) : not_drawn_yet();
    case PanelId::Sources: return context.app ? sources_slot_view(*context.app) : not_drawn_yet();
    case PanelId::ResearchLog: return context.app ? research_log_slot_view(*context.app) : not_drawn_yet();
    case PanelId::Anniversaries: return context.app ? anniversaries_slot_view(*context.app) : not_drawn_yet();
  }
  return not_drawn_yet();
}

}  // namespace corvane::ui
