#pragma once
// The whole state of the windowed program. There is one; the toolkit's loop
// owns it, App::update changes it one message at a time on the GUI thread,
// and the view functions read it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "config/app_config.hpp"
#include "gui/app/clock.hpp"
#include "gui/app/message.hpp"
#include "gui/app/quiet_mark.hpp"
#include "gui/app/settings_section.hpp"
#include "gui/app/nav_history.hpp"
#include "gui/app/status.hpp"
#include "gui/app/workspace.hpp"
#include "tk/animation.hpp"
#include "tk/element.hpp"
#include "tk/geometry.hpp"
#include "tk/task.hpp"
#include "tk/theme.hpp"
#include "vault/rewrite.hpp"

namespace corvane::ui {

class ProductProfile;

// --- The vault phase --------------------------------------------------------

struct NoVault {
  std::string message;  // empty at launch
};
struct Loading {
  std::string message;  // "status.loading", or the reload text
};
struct Ready {
  VaultWorkspace workspace;
};
struct Failed {
  std::string error;
};
using VaultPhase = std::variant<NoVault, Loading, Ready, Failed>;

// --- Records of the App ------------------------------------------------------

// Requested and available size, in physical pixels, when the monitor is too
// small for the chosen preset.
struct WindowSizeNotice {
  std::uint32_t requested_width = 0, requested_height = 0;
  std::uint32_t available_width = 0, available_height = 0;
  bool operator==(const WindowSizeNotice&) const = default;
};

struct WindowState {
  tk::Size size{1280, 800};  // logical units
  std::optional<float> scale;
  std::optional<tk::Size> monitor;
  WindowPreset preset = WindowPreset::Maximized;
  std::string custom_width = "1280";
  std::string custom_height = "720";
  std::optional<WindowSizeNotice> size_notice;
  std::optional<tk::Size> pending_size;  // applied once the window left the maximised state
};

// What to show again after a reload, and the mark that the program changed
// the reloaded vault itself.
struct ReloadMarks {
  std::optional<std::pair<std::filesystem::path, StatusLine>> status_before_reload;
  std::optional<std::filesystem::path> own_write_reload;
};

struct ImportProgress {
  bool busy = false;
  std::optional<RewriteStage> stage;
  bool operator==(const ImportProgress&) const = default;
};

// The drag of a side panel's edge.
struct PanelResizeIdle {};
struct PanelResizePressed {
  PanelId panel = PanelId::People;
};
struct PanelResizeDragging {
  float last_x = 0, last_y = 0;
};
using PanelResize = std::variant<PanelResizeIdle, PanelResizePressed, PanelResizeDragging>;

struct VocabularyEditorState {
  std::string new_name;
  std::optional<std::string> renaming;
  bool add_form_open = false;
  RelationPlacement placement = RelationPlacement::Same;
  std::uint8_t tab = 0;
};

struct MapRequest {
  std::optional<std::string> person;
  bool person_map = false;
  bool life_story = false;
};

// A running batch that geocodes places without coordinates.
struct GeocodeRun {
  std::uint64_t serial = 0;
};

// Plays the map playback's sounds; opens its device only when first needed.
struct SoundPlayer {
  bool open = false;
};

// --- The App -----------------------------------------------------------------

struct App {
  App();
  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  // Drops the phase (the workspace and its watcher) before anything else.
  ~App();

  // 1. Vault and product.
  VaultPhase phase = NoVault{};
  std::shared_ptr<const ProductProfile> profile;
  std::shared_ptr<Clock> clock = system_clock();

  // 2. Settings kept in the state.
  bool autocommit = true;
  bool show_church_feasts = true;
  bool tree_horizontal = false;
  bool tree_portraits = true;
  bool tree_occupation = false;
  bool tree_birthplace = false;
  bool tree_show_all_spouses = false;
  bool tree_dim_dead_ends = true;
  bool tree_show_relations = true;
  bool tree_relation_colors = true;
  bool tree_relation_labels = true;
  corvane::TreeMarker tree_marker = corvane::TreeMarker::None;
  corvane::FiltersTab map_filters_tab = corvane::FiltersTab::Story;
  std::uint64_t map_label_limit = 100;
  std::uint64_t map_cluster_above = 1000;
  std::uint64_t map_recent_labels_life = 10;
  std::uint64_t map_recent_labels = 0;
  bool map_recent_labels_life_on = false;
  bool map_recent_labels_on = false;
  std::string map_label_limit_input;
  std::string map_cluster_above_input;
  std::string map_recent_labels_life_input;
  std::string map_recent_labels_input;
  GraphForcesConfig graph_forces;
  LifeStoryConfig life_story;
  std::string presence_span_input;
  std::map<std::string, std::string> event_color_inputs;
  // The light/dark choice, held in every phase so that no redraw reads a file.
  std::optional<corvane::ThemeChoice> theme_choice;

  // 3. Window.
  WindowState window;

  // 4. Status line and notices.
  std::optional<StatusLine> status;
  std::optional<Instant> status_shown_at;
  bool status_pinned = false;
  std::uint64_t status_changes = 0;
  std::uint64_t settings_status_changes = 0;
  std::optional<std::string> update_notice;
  std::optional<std::string> crash_report;
  ReloadMarks reload_marks;
  std::optional<std::string> places_created_notice;
  std::optional<std::string> couples_fused_notice;

  // 5. Navigation, tabs and panels.
  NavHistories nav_histories;
  bool replaying_history = false;
  std::set<PanelId> open_panel_kinds;
  std::map<PanelId, tk::Animation> panel_transitions;
  std::optional<PanelId> panel_before_inspector;
  PanelResize panel_resize = PanelResizeIdle{};
  std::optional<ComboId> open_combo;
  bool combo_just_opened = false;
  std::optional<ShortcutAction> pending_rebind;
  std::optional<std::string> scrolled_edit_person;
  std::optional<Instant> home_shown_at;
  std::optional<Instant> inspector_changed_at;
  HealthSection health_tab = HealthSection::Quality;
  SettingsSection settings_section = SettingsSection::General;
  std::uint64_t graph_sim_generation = 0;
  std::uint64_t map_playback_generation = 0;

  // 6. Pickers, searches and inputs of the views.
  std::string people_search;
  std::string founder_search;
  bool founder_picker_open = false;
  std::string export_person_search;
  std::optional<std::string> export_person;
  ExportScope export_scope = ExportScope::All;
  std::optional<std::string> quick_find_query;
  std::uint64_t quick_find_index = 0;
  std::optional<std::string> compare_with;
  VocabularyEditorState vocabulary_editor;
  std::optional<std::string> first_steps_pick;
  bool map_empty_dismissed = false;
  std::optional<MapRequest> map_request;
  std::map<std::string, std::string> tree_spouse_choices;

  // 7. Background work, guards and generations.
  std::optional<Revision> derived_lists_revision;
  ImportProgress import_progress;
  bool full_reload_pending = false;
  std::optional<QuietMark> reload_in_flight;
  std::uint64_t write_generation_seen = 0;
  bool auto_snapshot_running = false;
  bool auto_snapshot_failing = false;
  std::optional<std::string> pending_commit_message;
  std::vector<std::string> drift_paths;
  bool migration_pending = false;
  std::optional<std::string> focus_after_reload;
  std::optional<std::string> focus_after_full_reload;
  bool founder_picker_after_import = false;
  std::optional<GeocodeRun> geocode_run;
  std::uint64_t geocode_run_serial = 0;
  std::set<std::string> geocode_skip;
  bool prune_places_after_geocoding = false;

  // 8. Sound.
  SoundPlayer sound_player;
  SoundConfig sound;
  std::optional<std::string> life_story_sound_person;
  bool life_story_sound = false;

  // --- subscriptions

  // --- shortcuts

  // --- tabs

  // --- panels and edit states

  // --- settings

  // --- reload

  // --- history

  // --- vault operations

  // --- Reading the phase.
  bool vault_open() const { return std::holds_alternative<Ready>(phase); }
  VaultWorkspace* workspace();
  const VaultWorkspace* workspace() const;

  // --- What the toolkit asks.
  tk::Task update(Message message);
  tk::Element view() const;
  std::string title() const;
  tk::Theme theme() const;

  // --- Services every handler uses.
  void set_status(StatusLine line);
  tk::Task open_confirm_overlay(std::string title, std::string body, Message on_confirm);
  void record_navigation(NavEntry entry);
  // With a vault open: the view's history goes (its tab closed).
  void drop_navigation_history(const ViewKind& kind);
  // Under the settings lock: the side-panel entries replace the stored layout.
  void save_panel_layout() const;

  // --- subscriptions (operations)

  // --- shortcuts (operations)

  // --- tabs (operations)

  // --- panels and edit states (operations)

  // --- settings (operations)

  // --- reload (operations)

  // --- history (operations)

  // --- vault operations (operations)
  // Puts `line` on the status line as it is, past the pinned and error
  // rules of set_status (progress texts).
  void replace_status(StatusLine line);

};

}  // namespace corvane::ui
