/*
 * Opens family trees, applies their options and starts their SVG export. Options come in two
 * sorts: switches that also set the App's default and are written to the settings, and choices
 * kept out of the settings, such as view, depth and filters. After a change the shown screen is
 * either rebuilt from the vault's tree or, for the filters, just refiltered. The export runs in
 * two steps, a save dialog and then a background job that works on its own copy of the options.
 */
#include "gui/handlers/tree.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/today.hpp"
#include "gui/background/export_jobs.hpp"
#include "gui/background/tree_export.hpp"
#include "gui/jobs/deliver.hpp"
#include "gui/state/tabs.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "gui/views/tree/screen.hpp"
#include "i18n/locale.hpp"
#include "logging.hpp"
#include "model/labels.hpp"
#include "model/privacy.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kTreeHandlerLog = "corvane_ui::gui::handlers::tree";

// Null when no vault is open or the main tab shows something else; trees in the extra tabs are not
// looked at.
TreeScreen* shown_tree(App& app) {
  VaultWorkspace* ws = app.workspace();
  return ws ? ws->main_tab.as<TreeScreen>() : nullptr;
}

// One load-modify-save of the settings; a failure is logged and the
// switch still takes effect in the window.
void save_tree_option(const char* key, const std::function<void(AppConfig&)>& change) {
  if (Status saved = update_app_config(change); !saved)
    LOG_WARN(kTreeHandlerLog, "tree setting {} not saved: {}", key, saved.error().what());
}

// The nine switches and the marker: the App's default, the shown tab's
// option (its pan reset where a switch moves the cards), the rebuild, the
// saved key.
void tree_switch(App& app, bool App::*defaults, bool TreeOptions::*field, bool value, bool reset_pan,
                 const char* key, std::optional<bool> AppConfig::*saved) {
  // The default is set even when no tree is shown. The three member pointers name the same switch
  // in the App, in the tab's options and in the saved settings, so a new switch must be given a
  // matching set.
  app.*defaults = value;
  if (TreeScreen* tree = shown_tree(app)) {
    tree->options.*field = value;
    if (reset_pan) tree->pan = {0, 0};
  }
  // The rebuild must follow the change of options, since it works from them; without a tree in
  // front it does nothing.
  rebuild_tree_view(app);
  save_tree_option(key, [&](AppConfig& c) { c.*saved = value; });
}

// Does the work of tree_switch for a value that is not a bool; the pan is left alone.
void set_tree_marker(App& app, TreeMarker marker) {
  app.tree_marker = marker;
  if (TreeScreen* tree = shown_tree(app)) tree->options.marker = marker;
  rebuild_tree_view(app);
  save_tree_option("tree_marker", [&](AppConfig& c) { c.tree_marker = marker; });
}

// View, depth and life filter live in the tab only.
template <class Value>
void tree_tab_option(App& app, Value TreeOptions::*field, Value value, bool reset_pan) {
  // Neither the App's default nor the settings are touched, so the choice goes no further than
  // this screen.
  if (TreeScreen* tree = shown_tree(app)) {
    tree->options.*field = value;
    if (reset_pan) tree->pan = {0, 0};
  }
  rebuild_tree_view(app);
}

void set_tree_life_filter(App& app, LifeFilter life) {
  TreeScreen* tree = shown_tree(app);
  if (!tree) return;
  tree->options.life_filter = life;
  // Filters go through refilter_tree_screen instead of the rebuild, and leave the pan as it is.
  refilter_tree_screen(*tree, *app.workspace()->tree);
}

}  // namespace

std::optional<std::int32_t> tree_export_reference_year(const App& app) {
  // The settings are loaded afresh at each call, so the choice in force when the export starts
  // counts. No year means that living people are not to be anonymized.
  if (!effective_anonymize_living_on_export(load_app_config())) return std::nullopt;
  return civil_date_at(app.clock->wall_now(), std::chrono::seconds(0)).year;
}

namespace {

bool pan_zoom_tree(App& app, tk::Vector offset, std::optional<float> zoom) {
  TreeScreen* tree = shown_tree(app);
  // False tells tree_arm that no tree took the move, so that it can pass the message on.
  if (!tree) return false;
  // The first move starts from the camera the canvas fitted; from then on
  // the camera is the user's, whatever size the canvas takes.
  if (!tree->camera_moved && tree->fitted && tree->fitted->size) tree->zoom = tree->fitted->zoom;
  // Set after the test above, which needs to know whether this is the first move. With a fitted
  // zoom of 0.5 and tree->zoom still at 1, a first pan goes on at 0.5; without that step the
  // picture would jump to 1.
  tree->camera_moved = true;
  tree->pan = offset;
  // A zoom given with the message overrides the fitted one taken over above; a plain pan passes
  // none and keeps it.
  if (zoom) tree->zoom = *zoom;
  tree->cache.clear();
  return true;
}

}  // namespace

void show_tree_for_person(App& app, std::string person_id) {
  if (!app.vault_open()) return;
  // Open edits are closed before the focus moves to the new person.
  app.close_edit_keeping_changed_drafts();
  app.set_focus_person_remembered(person_id);
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  // The id is moved here, so this has to stay its last use. The screen is rebuilt before it is put
  // into the tab, so it does not appear without its content.
  TreeScreen screen = new_tree_screen(app, std::move(person_id));
  rebuild_tree_screen(screen, *ws->tree, ws->data_revision);
  app.founder_picker_open = false;
  ws->context_menu_person.reset();
  app.show_screen_in_tab(std::move(screen));
  app.apply_view_panel_layout();
}

void show_founder_tree(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const AppConfig config = load_app_config();
  const FamilyTree& graph = *ws->tree;
  // The founder set for this vault comes first, and the callback lets the lookup ask whether an id
  // is a person of the tree. Failing that, pick_root_person chooses one; if that finds nobody
  // either, the status line says so and the view stays as it is.
  std::optional<std::string> founder = vault_founder_person(
      config.archives, ws->vault_root, [&](std::string_view id) { return graph.persons.contains(std::string(id)); });
  if (!founder) founder = pick_root_person(*ws->tree);
  if (!founder) {
    app.set_status(StatusLine::ordinary(lookup_text("status.no_founder")));
    return;
  }
  // Steps replayed from the history are not recorded again, or going back would add new entries.
  // The entry takes a copy of the id, because the next line moves it away.
  if (!app.replaying_history) app.record_navigation(NavEntry{NavView::Tree, *founder});
  show_tree_for_person(app, std::move(*founder));
}

void rebuild_tree_view(App& app) {
  // The data revision goes in with the tree, so the screen is rebuilt against the state of the
  // data it was made from.
  if (TreeScreen* tree = shown_tree(app)) rebuild_tree_screen(*tree, *app.workspace()->tree, app.workspace()->data_revision);
}

void set_tree_surname_filter(App& app, std::string text) {
  TreeScreen* tree = shown_tree(app);
  if (!tree) return;
  tree->options.surname_filter = std::move(text);
  refilter_tree_screen(*tree, *app.workspace()->tree);
}

void set_tree_tag_filter(App& app, std::string text) {
  TreeScreen* tree = shown_tree(app);
  if (!tree) return;
  tree->options.tag_filter = std::move(text);
  refilter_tree_screen(*tree, *app.workspace()->tree);
}

void set_tree_spouse_choice(App& app, const std::string& family, const std::string& person) {
  TreeScreen* tree = shown_tree(app);
  if (!tree) return;
  // Choices are kept by person, so a new one for the same person replaces the old. It changes
  // which cards are laid out, hence the reset pan and the full rebuild.
  tree->options.chosen_families[person] = family;
  tree->pan = {0, 0};
  rebuild_tree_view(app);
}

tk::Task tree_svg_save_dialog() {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::SaveFile;
  request.filters.push_back(tk::FileFilter{"SVG", {"svg"}});
  request.file_name = "family-tree.svg";
  // The answer comes as a message whose path is empty when the dialog was cancelled; tree_arm
  // checks this before it exports.
  return file_dialog_task(std::move(request),
                          [](std::optional<std::filesystem::path> path) -> Message { return m::ExportTreeSvgTo{std::move(path)}; });
}

tk::Task map_svg_save_dialog() {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::SaveFile;
  request.filters.push_back(tk::FileFilter{"SVG", {"svg"}});
  request.file_name = "corvane-family-map.svg";
  // The same dialog for the map, but its answer, ExportMapSvgTo, is not among the messages
  // tree_arm takes.
  return file_dialog_task(std::move(request),
                          [](std::optional<std::filesystem::path> path) -> Message { return m::ExportMapSvgTo{std::move(path)}; });
}

tk::Task start_tree_svg_export(App& app, std::filesystem::path target, TreeOptions options,
                               std::optional<std::string> focus, SharedTree family) {
  TreeSvgExportJob job;
  job.target = std::move(target);
  job.options = std::move(options);
  job.focus = std::move(focus);
  job.family = std::move(family);
  // All that needs the App is read here, before the job is handed over, so the job itself holds no
  // reference to the App. The vault root is left unset when no vault is open.
  job.reference_year = tree_export_reference_year(app);
  if (const VaultWorkspace* ws = app.workspace()) job.vault_root = ws->vault_root;
  app.replace_status(StatusLine::ordinary(lookup_text("status.exporting")));
  // The lambda is mutable because it moves the job out when it runs, so it can do its work just
  // once.
  return export_result_task([job = std::move(job)]() mutable { return run_tree_svg_export(std::move(job)); });
}

// Tries the variants one after the other; an empty task means the message was handled, even if
// there was nothing to change.
std::optional<tk::Task> tree_arm(App& app, Message& message) {
  // Opening a tree.
  if (auto* m = message.get_if<m::ShowTree>()) {
    show_tree_for_person(app, std::move(m->person_id));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::GoToTree>()) {
    show_tree_for_person(app, std::move(m->person_id));
    return tk::Task{};
  }
  if (message.get_if<m::ShowFounderTree>()) {
    show_founder_tree(app);
    return tk::Task{};
  }

  // The switches (App default, tab, pan reset, saved key).
  if (const auto* m = message.get_if<m::TreeToggleOrientation>()) {
    // Turning the tree moves the cards, so the pan goes back to the origin; the `true` asks for
    // that.
    tree_switch(app, &App::tree_horizontal, &TreeOptions::horizontal, m->v0, true, "tree_horizontal",
                &AppConfig::tree_horizontal);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TreePortraitsToggled>()) {
    tree_switch(app, &App::tree_portraits, &TreeOptions::portraits, m->v0, true, "tree_portraits",
                &AppConfig::tree_portraits);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TreeOccupationToggled>()) {
    tree_switch(app, &App::tree_occupation, &TreeOptions::occupation, m->v0, true, "tree_occupation",
                &AppConfig::tree_occupation);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TreeBirthplaceToggled>()) {
    tree_switch(app, &App::tree_birthplace, &TreeOptions::birthplace, m->v0, true, "tree_birthplace",
                &AppConfig::tree_birthplace);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TreeShowAllSpousesToggled>()) {
    tree_switch(app, &App::tree_show_all_spouses, &TreeOptions::show_all_spouses, m->v0, true,
                "tree_show_all_spouses", &AppConfig::tree_show_all_spouses);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TreeDimDeadEndsToggled>()) {
    // Dimming leaves the cards where they are, so the pan is kept.
    tree_switch(app, &App::tree_dim_dead_ends, &TreeOptions::dim_dead_ends, m->v0, false, "tree_dim_dead_ends",
                &AppConfig::tree_dim_dead_ends);
    // The network draws with the same default.
    if (VaultWorkspace* ws = app.workspace())
      for_each_screen_of_kind<GraphScreen>(*ws, [](GraphScreen& g) { g.cache.clear(); });
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TreeShowRelations>()) {
    tree_switch(app, &App::tree_show_relations, &TreeOptions::show_relations, m->v0, false, "tree_show_relations",
                &AppConfig::tree_show_relations);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TreeRelationColors>()) {
    tree_switch(app, &App::tree_relation_colors, &TreeOptions::relation_colors, m->v0, false,
                "tree_relation_colors", &AppConfig::tree_relation_colors);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TreeRelationLabels>()) {
    tree_switch(app, &App::tree_relation_labels, &TreeOptions::relation_labels, m->v0, false,
                "tree_relation_labels", &AppConfig::tree_relation_labels);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TreeSetMarker>()) {
    set_tree_marker(app, m->v0);
    return tk::Task{};
  }

  // The tab's own options.
  if (const auto* m = message.get_if<m::TreeSetView>()) {
    tree_tab_option(app, &TreeOptions::view, m->v0, true);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TreeSetDepth>()) {
    // The limit is applied before the cast, while the value is still unsigned: 5 stays 5, and
    // 4000000000 becomes 12 instead of a negative depth.
    tree_tab_option(app, &TreeOptions::depth, static_cast<std::int32_t>(std::min<std::uint32_t>(m->v0, 12)), true);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::TreeFilterLife>()) {
    set_tree_life_filter(app, m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::TreeFilterSurname>()) {
    set_tree_surname_filter(app, std::move(m->v0));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::TreeFilterTag>()) {
    set_tree_tag_filter(app, std::move(m->v0));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::TreeSetSpouse>()) {
    VaultWorkspace* ws = app.workspace();
    if (!ws) return tk::Task{};
    ws->context_menu_person.reset();
    // The choice is remembered in the App even when no tree is in front; set_tree_spouse_choice
    // then applies it to the shown tree, if there is one.
    app.tree_spouse_choices[m->person] = m->family;
    set_tree_spouse_choice(app, m->family, m->person);
    return tk::Task{};
  }

  // The SVG export.
  if (message.get_if<m::ExportTreeSvg>()) return tree_svg_save_dialog();
  if (auto* m = message.get_if<m::ExportTreeSvgTo>()) {
    if (!m->v0) return tk::Task{};
    // The tree is looked up when the dialog answers, not when it opened, so the export draws the
    // tree shown at that moment, or nothing if the tab has changed to another view.
    TreeScreen* tree = shown_tree(app);
    if (!tree) return tk::Task{};
    std::optional<std::string> focus = tree->focus;
    // The focus and the options are copied, so later changes in the tab do not reach the running
    // export.
    TreeOptions options = tree->options;
    SharedTree family = app.vault_model_shared_snapshot();
    return start_tree_svg_export(app, std::move(*m->v0), std::move(options), std::move(focus), std::move(family));
  }

  // Pan and zoom, on a tree tab.
  if (const auto* m = message.get_if<m::CanvasPan>()) {
    if (pan_zoom_tree(app, m->v0, std::nullopt)) return tk::Task{};
    // CanvasPan and Zoom also serve other views, so without a tree in front they are left for
    // another arm, such as timeline_arm.
    return std::nullopt;
  }
  if (const auto* m = message.get_if<m::Zoom>()) {
    if (pan_zoom_tree(app, m->offset, m->scale)) return tk::Task{};
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace corvane::ui
