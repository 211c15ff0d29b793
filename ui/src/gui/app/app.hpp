#pragma once
// The whole state of the windowed program. There is one; the toolkit's loop
// owns it, App::update changes it one message at a time on the GUI thread,
// and the view functions read it.
#include <cstdint>
#include <filesystem>
#include <functional>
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
#include "gui/app/geocode_state.hpp"
#include "gui/app/message.hpp"
#include "gui/app/quiet_mark.hpp"
#include "gui/app/settings_section.hpp"
#include "gui/app/nav_history.hpp"
#include "gui/app/place_field.hpp"
#include "gui/app/status.hpp"
#include "gui/app/workspace.hpp"
#include "gui/sound/sound_output.hpp"
#include "platform/open_url.hpp"
#include "tk/animation.hpp"
#include "tk/element.hpp"
#include "tk/geometry.hpp"
#include "tk/subscription.hpp"
#include "tk/task.hpp"
#include "tk/theme.hpp"
#include "vault/rewrite.hpp"

namespace corvane {
struct DownloadMeter;
}

namespace corvane::ui {

class ProductProfile;
struct JobStarters;

// --- The vault phase --------------------------------------------------------

struct NoVault {
  std::string message;  // empty at launch
  std::string typed_name{};  // the picker's archive name, as typed so far
  // The settings' known vaults, read by the update on entering the picker
  // and after messages that may change them; the view never reads the file.
  std::vector<VaultEntry> known_vaults{};
  bool known_vaults_read = false;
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
  // The size at which the frame showing the vault being opened was made
  // ready ahead of it (prepare_first_frame).
  std::optional<tk::Size> first_frame_prepared;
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
  PanelId panel = PanelId::People;
  float last_x = 0, last_y = 0;
};
using PanelResize = std::variant<PanelResizeIdle, PanelResizePressed, PanelResizeDragging>;

// The open rename of a vocabulary term: the term, the tab it was opened
// on, and the new name as typed (at first the term itself).
struct VocabRenameDraft {
  std::string old;
  VocabList list = VocabList::Events;
  std::string new_;
  bool operator==(const VocabRenameDraft&) const = default;
};

// The vocabulary editor: the tab shown, the add row and the rename.
struct VocabularyEditorState {
  VocabList vocab_tab = VocabList::Events;
  bool vocab_add_open = false;
  std::string vocab_add_name;
  RelationPlacement vocab_add_placement = RelationPlacement::Same;
  std::optional<VocabRenameDraft> vocab_rename;
};

struct MapRequest {
  std::optional<std::string> person;
  bool person_map = false;
  bool life_story = false;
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
  std::optional<corvane::FiltersTab> map_filters_tab;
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
  // config.toml as the settings page shows it: read when the page opens and
  // after each message while it is open, never while drawing.
  std::shared_ptr<const AppConfig> settings_snapshot;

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
  // The unions a save left as each partner's note has them (the notes
  // disagree on a fact), said after "Saved.".
  std::optional<std::string> union_facts_kept_notice;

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
  // A pass of another process holds the vault: what it writes is read, and
  // committed, once it has ended (a tick looks until then).
  bool outside_pass_waiting = false;
  // An action was refused while a pass ran: the status line says when the
  // pass has ended (a tick looks until then).
  bool pass_end_announce = false;
  std::optional<QuietMark> reload_in_flight;
  std::uint64_t write_generation_seen = 0;
  bool auto_snapshot_running = false;
  bool auto_snapshot_failing = false;
  std::optional<std::string> pending_commit_message;
  std::vector<std::string> drift_paths;
  // The drift check of the last open runs off the GUI thread: its number
  // (an answer of an earlier one is dropped); the status line (or none)
  // that its answer may replace, none when the open said more after the
  // check's place among its notices (the answer then keeps quiet there, as
  // the check's own line was once covered); and the copy of an unreadable
  // vocabulary the open set aside (the program's own move, no outside
  // change).
  std::uint64_t drift_check = 0;
  std::optional<std::optional<std::string>> drift_check_status;
  std::optional<std::string> drift_check_vocab_kept;
  bool migration_pending = false;
  std::optional<std::string> focus_after_reload;
  std::optional<std::string> focus_after_full_reload;
  bool founder_picker_after_import = false;
  // Geocoding: the one activity under way, the online run, the run count
  // that tells a late step from a current one, the keys an offline look-up
  // has had, and the re-check owed after a place-data pack changed.
  GeocodeProgress geocode_progress;
  std::optional<GeocodeRun> geocode_run;
  std::uint64_t geocode_generation = 0;
  std::set<std::string> offline_geocode_tried;
  bool place_data_recheck_pending = false;
  // One download of each kind at a time, with or without a vault: each kind
  // stages in one folder of the data folder (the views show the busy text
  // instead of the buttons while one is set).
  bool place_data_downloading = false;
  bool relief_downloading = false;
  bool era_packs_downloading = false;
  // How far each running download has come (the era maps count eras done
  // of all of them); none while it does not run. The status line shows it.
  std::shared_ptr<DownloadMeter> place_data_meter;
  std::shared_ptr<DownloadMeter> relief_meter;
  std::shared_ptr<DownloadMeter> era_packs_meter;
  // What the runs look places up with; tests put their own here.
  std::shared_ptr<const GeocodeLookups> geocode_lookups = default_geocode_lookups();
  // The latest request of each history job; an answer to an older one is
  // dropped (two quick clicks must not show the first file under the second).
  std::uint64_t snapshot_request = 0;
  std::uint64_t history_diff_request = 0;
  std::uint64_t file_diff_request = 0;
  // The job starters tried after every message (gui/jobs/starters); filled
  // with the window's own on first use, tests put theirs here.
  std::shared_ptr<const JobStarters> job_starters;

  // 8. Sound.
  // Plays the map film's cues and music; opens its device only when first needed.
  std::unique_ptr<SoundOutput> sound_output = silent_sound_output();
  SoundConfig sound;
  std::optional<std::string> life_story_sound_person;
  bool life_story_sound = false;

  // --- subscriptions

  // --- shortcuts

  // --- tabs

  // --- panels and edit states
  // Hands a web link to the system; tests put a recorder here.
  std::function<void(const std::string&)> url_opener = [](const std::string& url) { platform::open_url(url); };
  // Shows a folder in the system's file explorer; tests put a recorder here.
  std::function<void(const std::filesystem::path&)> folder_opener = [](const std::filesystem::path& folder) {
    platform::open_folder(folder);
  };

  // Opens a media file with the system's program; tests put a recorder here.
  std::function<void(const std::filesystem::path&)> media_opener = [](const std::filesystem::path& file) {
    platform::open_folder(file);
  };

  // Runs when a write has passed the look for a running pass, before it
  // takes the vault's pass lock; tests start another process's pass here.
  std::function<void()> after_pass_check;

  // --- settings
  // What the edit state of the person being edited says: whether it carries
  // a graph patch, and the flag its creator gave it.
  struct EditedPersonState {
    bool graph_patch = false;
    bool flag = false;
    bool operator==(const EditedPersonState&) const = default;
  };

  // --- reload

  // --- history

  // --- vault operations

  // --- vault handler

  // --- vault loading

  // --- refresh

  // --- side panels and language

  // --- duplicates and record capture

  // --- sources and research

  // --- Reading the phase.
  bool vault_open() const { return std::holds_alternative<Ready>(phase); }
  VaultWorkspace* workspace();
  const VaultWorkspace* workspace() const;

  // --- What the toolkit asks.
  tk::Task update(Message message);
  // Reads config.toml again for the settings page (quietly).
  void refresh_settings_snapshot();
  tk::Element view() const;
  std::string title() const;
  tk::Theme theme() const;

  // --- Services every handler uses.
  void set_status(StatusLine line);
  tk::Task open_confirm_overlay(std::string title, std::string body, Message on_confirm);
  void record_navigation(NavEntry entry);
  // With a vault open: the view's history goes (its tab closed).
  void drop_navigation_history(const ViewKind& kind);
  // Under the settings lock: the side-panel entries replace the stored
  // layout; a failed write says so on the status line.
  void save_panel_layout();

  // --- subscriptions (operations)
  // The event sources the window listens to in this state; reads only.
  tk::Subscription subscription() const;

  // --- shortcuts (operations)

  // --- tabs (operations)
  // Makes a freshly built screen the main tab; the old main tab is parked
  // unless the new screen has its key.
  void show_screen_in_tab(Screen screen);
  // The SelectView case: brings the tab of `key` to the front.
  void select_view(const ViewKind& key);
  // The CloseView case after its add-relative step: closes the tab of `key`
  // with its history and remembered panel layout.
  void close_view(const ViewKind& key);
  // Shows the comparison of two persons (no score: picked by the user).
  void open_compare(std::string keep, std::string drop, std::optional<std::uint8_t> score, std::string reason);
  void open_manual_compare(std::string a, std::string b);
  // After any change of the graph: every open tab's view models, the
  // snapshot tabs, the query panes and the health panel's scans.
  void refresh_open_tabs();
  // Small graphs run every query pane at once; larger ones mark them stale.
  void recompute_query_panes();
  // The query pane of that id: the active tab's screen first, then the other
  // tabs' in order; none without a vault or when it was closed.
  QueryPane* find_query_pane(std::uint64_t pane_id);
  // The health panel's audit and duplicate scans after a change of the vault
  // or of what the panel shows: dirty while their tab is in view (the old
  // lists stay until the new ones arrive), else reset.
  void refresh_quality_audit();
  void refresh_duplicate_scan();

  // --- panels and edit states (operations)
  // After every change of the main tab or of the panels: remembers the tool
  // panels of the screen left, restores those of the screen shown, and ends
  // the life-story music when it no longer applies.
  void apply_view_panel_layout();
  // Shows the inspector in place of the visible panel on its side.
  void open_inspector_panel();
  // Hands the current music request to the sound output.
  void sync_map_sound();
  // One moment of the film sounds, when the cinema plays the shown person's
  // story and the cue's switch and the volume allow it: the slot's own file,
  // else the cue's tone (gui/handlers/sound).
  void play_sound_cue(const SoundCue& cue);
  // The music that the main tab asks for now.
  MusicRequest music_request() const;
  // Opens or resumes the edit of a person (the form's own operations are
  // gui/handlers/edit_form).
  void begin_person_edit(std::string id);
  // Expands (true) or collapses every section of the edited person's form.
  void set_all_sections(bool expand);
  // Whether the edited draft may not be saved for want of a name.
  bool edited_draft_needs_name() const;
  // Puts a place label into a place field of the edited person's draft.
  void set_edited_place(const PlaceField& field, std::string label);
  // Creates or replaces the edit state of a note.
  void store_edit_state(std::string id, PersonDraft draft, std::optional<GraphPatch> patch, bool flag);
  // Drops the edit states of the edited person and of the person whose
  // relative is being added, and clears both ids.
  void drop_edit_states();
  // Writes the graph patches of the edited person's edit and of the later
  // edits that touch the same records back into the graph, newest first.
  void preview_edit_in_graph();
  // Removes one note's record from the graph; true when a record went.
  bool forget_note_in_graph(NoteKind kind, const std::string& id);
  // Before the selection moves: an edit with unsaved changes is kept (only
  // its ids are cleared), one without is closed.
  void close_edit_keeping_changed_drafts();
  // Selects a person, reopens their kept edit, and remembers them for the vault.
  void set_focus_person_remembered(std::string id);
  // The one writer of the open graph: copies it first while a job still
  // holds it (so no job ever sees a change), then draws fresh data and tree
  // revisions. Only with a vault open. Read the graph as `workspace()->tree->`.
  FamilyTree& tree_mut();
  // The same for a change of where notes lie only: the data revision (and
  // with it every job's result) stays.
  FamilyTree& tree_locations_mut();
  // The one writer of the place index, copy-on-write like the graph; draws a
  // fresh place revision.
  Gazetteer& places_mut();
  // tree_mut() for callers that may run without a vault (none then).
  FamilyTree* take_graph_revisions();

  // --- settings (operations)
  // Empties the settings page's half-typed texts (root-person and export
  // person searches, the vocabulary editor's inputs) and writes the presence
  // span in effect into its input.
  void reset_settings_page_inputs();
  // Does what accepting a question of the settings page means; the task of
  // the message it dispatches.
  tk::Task run_overlay_action(NestedOverlay overlay);
  // Abandons the edit in progress (its displaced graph records written back)
  // and leaves the vault for the picker.
  tk::Task leave_vault_abandoning_edit();
  // Both false without a vault, without an edited person or without a state
  // for that person.
  EditedPersonState edited_person_state() const;

  // --- reload (operations)
  // Puts `next` in place of the vault phase. A replaced workspace (its family
  // graph, indexes and watcher) is freed by the returned task on a worker:
  // freeing a large one would cost the GUI thread several frames.
  tk::Task replace_vault_phase(VaultPhase next);
  // Puts the App into Loading with `loading_text` and opens `vault` again
  // (after the program's own rewrite of it): notes whether the open vault
  // was written since the last accounted write, keeps the status line to
  // show again after the load, and returns the open job's task.
  tk::Task begin_vault_reload(std::filesystem::path vault, std::string loading_text);
  // Starts the full background read when one was asked for
  // (full_reload_pending) and may start now: none running, no import, a
  // vault open (else the request is dropped), no write in flight on it and
  // no pass of another process running in it (else the request waits).
  // None when nothing started.
  std::optional<tk::Task> start_full_vault_reload();

  // --- history (operations)

  // --- vault operations (operations)
  // Puts `line` on the status line as it is, past the pinned and error
  // rules of set_status (progress texts).
  void replace_status(StatusLine line);

  // --- vault handler (operations)

  // --- vault loading (operations)

  // --- refresh (operations)

  // --- side panels and language (operations)

  // --- duplicates and record capture (operations)

  // --- derived lists (operations)
  // The people rows, term index, dashboard, edit baselines and place texts
  // built again from the tree, once per data revision.
  void rebuild_derived_lists();
  // The place lists, counts and groups of the places panel, the place
  // pick lists and the backfill counts, built again from the tree and the
  // place index; does nothing without an open vault.
  void rebuild_place_state();

  // --- background work (operations)
  // After every message: starts the job of every starter whose view is on
  // screen and whose slot is due; the batch of their tasks (none when
  // nothing started).
  tk::Task start_background_work();
  // The jobs' shared read-only copy of the open graph, made on the first
  // call after a change and shared by every job started until the next one;
  // none without an open vault.
  SharedTree vault_model_shared_snapshot();

  // --- era map packs (operations); both do nothing without a vault
  // The era-maps panel's rows read again from the maps folder (none when
  // it cannot be read).
  void refresh_map_pack_list();
  // The open map and timeline tabs take the installed eras afresh.
  void apply_reloaded_eras();

  // --- sources and research (operations)
  // The question before a named record is deleted: the body's text, " — "
  // and the name; `on_confirm` is sent when it is accepted.
  tk::Task confirm_delete_named(std::string title, std::string_view body_key, std::string name, Message on_confirm);

};

}  // namespace corvane::ui
