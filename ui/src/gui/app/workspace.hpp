#pragma once
// Everything that belongs to the one open vault. Opening or switching a
// vault replaces the workspace as a whole, so nothing of the old vault can
// leak into the new one.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.hpp"
#include "config/panel_layout.hpp"
#include "gap_rules/gap_rules.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/edit_state.hpp"
#include "gui/app/calendar_editor.hpp"
#include "gui/app/gap_rule_form.hpp"
#include "gui/app/job_token.hpp"
#include "gui/app/layouts.hpp"
#include "gui/app/map_editor_state.hpp"
#include "gui/app/map_packs_panel_state.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/panel_drafts.hpp"
#include "gui/app/place_records.hpp"
#include "gui/app/places_panel_state.hpp"
#include "gui/app/revision.hpp"
#include "gui/app/status.hpp"
#include "gui/app/view_tab.hpp"
#include "model/records.hpp"
#include "places/gazetteer.hpp"
#include "places/place_references.hpp"
#include "vault/git_history.hpp"
#include "vault/watcher.hpp"
#include "vocab.hpp"

namespace corvane::ui {

struct LoadedVault;
class PeopleSearchMatches;
class WatcherHandle;

// A fresh value of the process-wide revision counter (the first is 1).
Revision next_revision();

// The code of the home screen where a screen key is needed; 14 is "none yet".
inline constexpr std::uint8_t kHomeViewCode = 13;
inline constexpr std::uint8_t kNoViewCode = 14;

// The health panel's two scans keep their last results in their slots.
using DuplicateScanResult = Shared<std::vector<DuplicatePair>>;
struct QualityScanResult {
  Shared<std::vector<Issue>> quality;
  Shared<std::vector<Finding>> evidence;
};

// Per-panel states of screens not built yet: each starts empty.
struct QueryScreenState {};
// The day the anniversaries panel shows (0: none picked yet) and the year
// typed for its movable feasts.
struct AnniversariesState {
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::string feast_year_text;
};
struct MapScreenState {};

// The health panel's choices: the place list's filter, the places expanded
// with the persons that use them, the quality list's explanations and the
// pages of duplicate pairs shown.
struct HealthPanelState {
  PlaceDupFilter place_filter = PlaceDupFilter::Same;
  std::map<std::string, std::vector<PlaceReference>> place_refs;
  bool show_explained = false;
  std::uint32_t duplicate_pages = 1;
};

struct VaultWorkspace {
  // Defined in workspace.cpp: the record has some hundred members, and
  // defining its copies, moves and destructor in every unit that makes one
  // cost each of those units seconds of compile time.
  VaultWorkspace();
  VaultWorkspace(const VaultWorkspace&);
  VaultWorkspace(VaultWorkspace&&) noexcept;
  VaultWorkspace& operator=(const VaultWorkspace&);
  VaultWorkspace& operator=(VaultWorkspace&&) noexcept;
  ~VaultWorkspace();

  std::filesystem::path vault_root;
  // The open family graph, shared read-only with the jobs that run on it.
  // Never null. Read it through `tree->`; change it only through
  // App::tree_mut(), which copies it first while a job still holds it and
  // draws the fresh data revision.
  SharedTree tree = std::make_shared<const FamilyTree>();
  // Shared with the watcher's stream (gui/subscriptions/watcher_sub); none
  // when the watcher failed to start.
  std::shared_ptr<WatcherHandle> watcher;
  ViewTab main_tab;  // the home screen
  std::vector<ViewTab> extra_tabs;
  std::optional<std::string> selected_person;
  std::optional<std::string> add_relative_target;
  std::map<std::string, EditState> edit_states;
  std::optional<std::string> edited_person;
  std::optional<LayoutKey> last_layout_key;  // none yet
  std::vector<PanelSlot> panel_layout;
  std::vector<RememberedLayout> remembered_layouts;
  std::optional<std::string> context_menu_person;
  // Where the open context menu was opened, in window coordinates.
  float context_menu_x = 0.0f, context_menu_y = 0.0f;
  std::optional<Overlay> overlay;
  // The place index, shared read-only like `tree`; changed only through
  // App::places_mut(), which draws the fresh place revision.
  std::shared_ptr<const Gazetteer> place_index = std::make_shared<const Gazetteer>();
  Vocabulary vocabulary;
  std::shared_ptr<const GapRules> gap_rules;
  // What "evidence_gaps.toml" and "vocab.toml" held when last read or
  // written: a file that differs was changed outside the program.
  SettingsFileBytes gap_rules_bytes;
  SettingsFileBytes vocab_bytes;
  std::vector<GitCommit> history_commits;
  SourcesPanelState sources;
  ResearchLogState research_log;
  JobSlot<DuplicateScanResult> duplicate_scan;
  std::set<std::pair<std::string, std::string>> dismissed_pairs;
  JobSlot<QualityScanResult> quality_scan;
  PlaceDerivedState place_state;
  MapEditorState map_editor;
  std::vector<PersonListRow> people_rows;
  std::shared_ptr<PeopleRowsMemo> people_rows_memo;  // what rebuilding people_rows reuses
  RecentPeopleRows recent_people;                     // chosen with people_rows
  std::shared_ptr<PeopleSearchMatches> people_matches;  // a new one with every new people_rows
  std::shared_ptr<AnniversaryDateMemo> anniversary_dates;  // what the dashboard's calendar read
  VaultTermIndex term_index;
  VaultDashboard dashboard;
  Revision data_revision = 0;
  Revision tree_revision = 0;
  Revision place_revision = 0;
  PlacesPanelState places_panel;
  MapPacksPanelState map_packs_panel;
  QualityPanelState quality_panel;
  QueryScreenState query_screen;
  AnniversariesState anniversaries;
  HealthPanelState health;
  CalendarEditorState calendar_editor;
  MapScreenState map_screen;

  // --- tabs

  // --- panels and edit states

  // --- settings

  // --- reload

  // --- history

  // --- vault handler

  // --- vault loading
  // The source-category labels in the current language, in profile order.
  std::vector<std::string> source_category_labels;

  // --- refresh

  // --- side panels and language

  // --- duplicates and record capture

  // --- sources and research
};

}  // namespace corvane::ui
