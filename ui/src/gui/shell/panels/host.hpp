#pragma once
// The side-panel host: the body of each of the twelve side panels, drawn
// from a read-only view of the App assembled once per frame.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gui/app/combo_id.hpp"
#include "gui/app/graph_options.hpp"
#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/panel_id.hpp"
#include "gui/app/view_kind.hpp"
#include "gui/views/tree/records.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
struct GraphForcesConfig;
}  // namespace corvane

namespace corvane::ui {

struct App;
struct EditState;
struct VaultDashboard;
struct PersonListRow;
struct RecentPeopleRows;
class PeopleSearchMatches;
class ProductProfile;

// What the timeline filter shows of the timeline view's state.
struct TimelineFilterState {
  // The timeline has been laid out at least once.
  bool laid_out = false;
  // Hidden event colour groups, by group number (birth 0 … other 4).
  std::array<bool, 5> hidden{};
  bool show_bands = true;
};

// The relationship network's values that the graph options show.
struct NetworkOptionsState {
  // None while no network graph exists.
  std::optional<HighlightMode> highlight;
  std::uint32_t depth = 3;
  bool person_scope = false;
  bool show_places = false;
  bool family_nodes = false;
  bool show_marriages = true;
  bool show_relations = true;
  // The settings' forces; the panel reads defaults when none is given.
  const corvane::GraphForcesConfig* forces = nullptr;
};

// References into the App for one frame; nothing is copied but a few flags.
// Every pointer lives for one view call; absent members read as empty.
struct ShellViewContext {
  const App* app = nullptr;
  // The root view's fade progress, 0..1.
  float fade = 1.0f;

  // The active screen; none on the home screen.
  std::optional<ViewKind> screen;
  const corvane::FamilyTree* tree = nullptr;
  // The open vault's folder, against which media entries resolve.
  const std::filesystem::path* vault_root = nullptr;
  const VaultDashboard* dashboard = nullptr;
  const std::string* selected_person = nullptr;
  // The person whose details the inspector shows (the main frame's choice;
  // the selection unless it says otherwise).
  const std::string* inspected_person = nullptr;
  const std::string* edited_person = nullptr;
  const std::map<std::string, EditState>* edit_states = nullptr;

  std::span<const PersonListRow> people_rows;
  const RecentPeopleRows* recent_people = nullptr;
  PeopleSearchMatches* people_matches = nullptr;
  std::string_view people_search;
  ListScope people_scope = ListScope::Recent;

  TimelineFilterState timeline;
  NetworkOptionsState network;
  // The main tab's tree options while it shows a tree; the term index's
  // surnames and tags for the Tree panel's filters; the open combo.
  const TreeOptions* tree_options = nullptr;
  std::span<const std::string> tree_surnames;
  std::span<const std::string> tree_tags;
  std::optional<ComboId> open_combo;
  const ProductProfile* profile = nullptr;
};

// The context for one frame of the App.
ShellViewContext shell_view_context(const App& app, float fade);

// The body of the panel of `kind`; an empty column for a panel whose
// contents are not drawn yet.
tk::Element side_panel_host_view(PanelId kind, const ShellViewContext& context);

// The inspector's four faces, chosen afresh on every frame.
enum class InspectorBody : std::uint8_t { EditForm, NoSelection, NotFound, Details };

// The edit form while the selected person is the edited one and has an edit
// state; else the no-selection card without an inspected person, the
// not-found card when the graph lacks them, and their details otherwise.
InspectorBody inspector_body_of(const ShellViewContext& context);

tk::Element inspector_view(const ShellViewContext& context);
tk::Element timeline_filter_view(const TimelineFilterState& state);

}  // namespace corvane::ui
