/*
 * Exercises which side panels show, when they ease in and out, and when the map music plays. The
 * first two tests call free functions on plain slot lists; the rest drive an App with an open
 * vault, changing slots or flags by hand and then sending a message or applying the layout.
 * Showing a screen also applies its layout, and that one step saves the tool panels of the screen
 * being left, brings back those of the new one and brings the music request up to date. Panel
 * easing is instead worked out after a message, by comparing the visible panels with the set noted
 * before.
 */
#include "gui/state/panels.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/settings_file.hpp"

#include "gui/app/update.hpp"
#include "panel_fixture.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;
using panels_testing::OpenVault;
namespace fs = std::filesystem;

PanelSlot left(PanelId kind, float width, bool open) { return {static_cast<std::uint8_t>(kind), width, false, open}; }
PanelSlot right(PanelId kind, float width, bool open) { return {static_cast<std::uint8_t>(kind), width, true, open}; }

// Expected lists are compared whole, so a changed width, side or order fails as much as a wrong
// open flag. In the first row People (300) and Health (360) both show on the left; Health comes
// last in the list, so the inspector opens at 360 instead of its own 340. The hidden panels keep
// their widths, and the tree on the right is left alone.
TEST(OpenSidePanelExclusive, TakesItsNeighboursPlaceOnItsSideOnly) {
  struct Case {
    const char* name;
    std::vector<PanelSlot> before;
    PanelId kind;
    std::vector<PanelSlot> after;
  };
  const std::vector<Case> cases = {
      {"hides the visible neighbours on its side and takes the last one's width",
       {left(PanelId::People, 300, true), left(PanelId::Health, 360, true), left(PanelId::Inspector, 340, false),
        right(PanelId::Tree, 260, true)},
       PanelId::Inspector,
       {left(PanelId::People, 300, false), left(PanelId::Health, 360, false), left(PanelId::Inspector, 360, true),
        right(PanelId::Tree, 260, true)}},
      {"nothing to replace: keeps its own width",
       {left(PanelId::People, 300, false), right(PanelId::Tree, 260, true)},
       PanelId::People,
       {left(PanelId::People, 300, true), right(PanelId::Tree, 260, true)}},
      {"already visible alone: nothing changes",
       {left(PanelId::People, 300, true)},
       PanelId::People,
       {left(PanelId::People, 300, true)}},
      {"a kind without an entry changes nothing",
       {left(PanelId::People, 300, true)},
       PanelId::Sources,
       {left(PanelId::People, 300, true)}},
      {"only the first entry of a kind opens",
       {right(PanelId::Filters, 200, false), left(PanelId::Filters, 250, false)},
       PanelId::Filters,
       {right(PanelId::Filters, 200, true), left(PanelId::Filters, 250, false)}},
  };
  for (const Case& c : cases) {
    std::vector<PanelSlot> panels = c.before;
    open_side_panel_exclusive(panels, c.kind);
    EXPECT_EQ(panels, c.after) << c.name;
  }
}

TEST(PanelAllowedForView, ToolPanelsBelongToTheirScreensOthersGoAnywhere) {
  using K = std::optional<ViewKind>;
  // The table below refers to these by index, so a new key belongs at the end; inserting one
  // earlier would shift the rows without a compile error. Index 0, the empty key, is home.
  const std::vector<K> keys = {std::nullopt,     view::Tree{},     view::Graph{},          view::Map{},
                               view::LifeStory{}, view::Timeline{}, view::Analysis{"gaps"}, view::Stats{},
                               view::Compare{}};
  // For each panel, the keys (by position above) that allow it.
  const std::vector<std::pair<PanelId, std::vector<int>>> table = {
      {PanelId::Filters, {3, 4, 5}}, {PanelId::MapPacks, {3, 4}}, {PanelId::MapEditor, {3}},
      {PanelId::Graph, {2}},         {PanelId::Tree, {1}},
      {PanelId::People, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {PanelId::Inspector, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {PanelId::Places, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  // Each panel of the table is tried with all nine keys, so a key missing from its row is asserted
  // as refused. Filters list 3, 4 and 5, hence allowed on map, life story and timeline and refused
  // on the other six.
  for (const auto& [kind, allowed] : table)
    for (int i = 0; i < static_cast<int>(keys.size()); ++i)
      EXPECT_EQ(panel_allowed_for_view(kind, keys[static_cast<std::size_t>(i)]), std::ranges::count(allowed, i) == 1)
          << enum_name(kind) << " with key #" << i;
}

// --- The per-screen layout ---------------------------------------------------------

using PanelLayout = OpenVault;

// A screen's tool panels are saved when it is left, not when a panel opens. Going to the tree
// therefore stores the graph's open panel, and returning to the graph stores the tree's before the
// graph's own comes back.
TEST_F(PanelLayout, EachScreenGetsBackTheToolPanelsItWasLeftWith) {
  show(view::Graph{});
  open_side_panel_exclusive(ws().panel_layout, PanelId::Graph);
  show(view::Tree{});
  EXPECT_FALSE(visible(PanelId::Graph));
  EXPECT_FALSE(visible(PanelId::Tree)) << "the tree was never left with its controls open";
  open_side_panel_exclusive(ws().panel_layout, PanelId::Tree);
  show(view::Graph{});
  EXPECT_TRUE(visible(PanelId::Graph));
  EXPECT_FALSE(visible(PanelId::Tree));
  // Home in between keeps what both screens remembered.
  show(std::nullopt);
  EXPECT_FALSE(visible(PanelId::Graph));
  show(view::Tree{});
  EXPECT_TRUE(visible(PanelId::Tree));
  EXPECT_FALSE(visible(PanelId::Graph));
}

TEST_F(PanelLayout, TheMapRemembersFiltersAndEditorTheLifeStoryNeverShowsTheEditor) {
  slot(PanelId::MapEditor).right = false;  // both fit: one on each side
  show(view::Map{});
  // Opening a panel this way hides visible neighbours on its side, so with the editor still on the
  // side of the filters the second call would close the first panel.
  open_side_panel_exclusive(ws().panel_layout, PanelId::Filters);
  open_side_panel_exclusive(ws().panel_layout, PanelId::MapEditor);
  show(view::Stats{});
  show(view::Map{});
  EXPECT_TRUE(visible(PanelId::Filters));
  EXPECT_TRUE(visible(PanelId::MapEditor));

  // A life story left with the editor open (it got there some other way)
  // never shows it again, but keeps its filters.
  show(view::LifeStory{});
  open_side_panel_exclusive(ws().panel_layout, PanelId::Filters);
  open_side_panel_exclusive(ws().panel_layout, PanelId::MapEditor);
  // Applying again without changing screen still closes a panel the current screen doesn't allow.
  // The editor is thus shut before the life story is left.
  app.apply_view_panel_layout();
  EXPECT_FALSE(visible(PanelId::MapEditor));
  show(view::Stats{});
  show(view::LifeStory{});
  EXPECT_TRUE(visible(PanelId::Filters));
  EXPECT_FALSE(visible(PanelId::MapEditor));
}

TEST_F(PanelLayout, ScreensWithoutToolPanelsShowNone) {
  for (const std::optional<ViewKind>& key : {std::optional<ViewKind>(view::Stats{}), std::optional<ViewKind>(view::Query{}),
                                             std::optional<ViewKind>(view::Analysis{"gaps"}),
                                             std::optional<ViewKind>(view::Compare{}), std::optional<ViewKind>()}) {
    show(view::Map{});
    // The flags are set directly because the exclusive opening would leave one panel per side, and
    // the test wants all tool panels open at once when the map is left.
    for (PanelId kind : kViewPanels) slot(kind).open = true;
    slot(PanelId::People).open = true;
    show(key);
    for (PanelId kind : kViewPanels) EXPECT_FALSE(visible(kind)) << enum_name(kind) << " on view #" << (key ? key->index() : 13);
    EXPECT_TRUE(visible(PanelId::People)) << "not a tool panel";
  }
}

TEST_F(PanelLayout, AnalysesAreRememberedPerIdentifier) {
  show(view::Analysis{"gaps"});
  // Analyses allow no tool panel, so what is remembered is the empty list;
  // a second analysis is a different screen all the same.
  show(view::Analysis{"brick-walls"});
  // Leaving the second analysis is what records it. The tree, still on screen, has no entry yet,
  // and home, where the test began, gets none, so two keys are expected, in the order the screens
  // were left.
  show(view::Tree{});
  std::vector<ViewKind> keys;
  for (const RememberedLayout& layout : ws().remembered_layouts) keys.push_back(layout.key);
  EXPECT_EQ(keys, (std::vector<ViewKind>{view::Analysis{"gaps"}, view::Analysis{"brick-walls"}}));
}

TEST_F(PanelLayout, AForgottenScreenStartsWithNoToolPanel) {
  show(view::Graph{});
  open_side_panel_exclusive(ws().panel_layout, PanelId::Graph);
  show(view::Tree{});
  // This has to come after the switch to the tree: forgotten while still on screen, the graph
  // would be saved again on leaving.
  forget_remembered_layout(ws(), view::Graph{});
  show(view::Graph{});
  EXPECT_FALSE(visible(PanelId::Graph));
}

TEST_F(PanelLayout, NothingHappensWithoutAVault) {
  close_vault();
  // The fixture's ws() dereferences the workspace pointer, so once the vault is closed the test
  // looks only at fields of the app itself.
  app.apply_view_panel_layout();
  app.open_inspector_panel();
  EXPECT_FALSE(app.panel_before_inspector);
}

// --- The inspector ------------------------------------------------------------------

using Inspector = OpenVault;

TEST_F(Inspector, OpeningReplacesThePeopleListAndRemembersIt) {
  slot(PanelId::Inspector).open = false;
  slot(PanelId::People).open = true;
  // A width unlike the inspector's own 340 shows that the inspector took it over from the list.
  slot(PanelId::People).width = 420;
  app.open_inspector_panel();
  EXPECT_TRUE(visible(PanelId::Inspector));
  EXPECT_FALSE(visible(PanelId::People));
  EXPECT_EQ(slot(PanelId::Inspector).width, 420);
  EXPECT_EQ(app.panel_before_inspector, PanelId::People);

  // Opening it again while it shows keeps the panel to go back to.
  app.open_inspector_panel();
  // By now the inspector has no visible neighbour to replace; storing that result as it is would
  // lose the people list.
  EXPECT_EQ(app.panel_before_inspector, PanelId::People);
}

// Each row replaces a panel with the inspector, moves to view_after and then goes back. The
// replaced panel returns if view_after allows it, but the memory of it is cleared either way, so a
// refused panel doesn't turn up on a later back.
TEST_F(Inspector, BackBringsThePanelItReplacedOnlyWhereThatPanelBelongs) {
  struct Case {
    const char* name;
    PanelId replaced;
    std::optional<ViewKind> view_after;
    bool comes_back;
  };
  const std::vector<Case> cases = {
      {"the people list comes back on any screen", PanelId::People, view::Map{}, true},
      {"the tree controls come back on the tree", PanelId::Tree, view::Tree{}, true},
      {"the tree controls stay away after a switch to the map", PanelId::Tree, view::Map{}, false},
      {"the map filters stay away on home", PanelId::Filters, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Run again for each row to get a new workspace, without the layouts remembered by the row
    // before. Fields of the app such as panel_before_inspector are not reset here; the row before
    // must have left that one empty.
    SetUp();
    // All four sit on the left, because the inspector replaces only panels on its own side.
    ws().panel_layout = {left(PanelId::Inspector, 340, false), left(PanelId::People, 300, false),
                         left(PanelId::Tree, 260, false), left(PanelId::Filters, 260, false)};
    // The starting screen must be one where the replaced panel belongs: the map for the filters,
    // the tree for its controls. People would fit either.
    show(c.replaced == PanelId::Filters ? std::optional<ViewKind>(view::Map{}) : std::optional<ViewKind>(view::Tree{}));
    open_side_panel_exclusive(ws().panel_layout, c.replaced);
    app.open_inspector_panel();
    ASSERT_EQ(app.panel_before_inspector, c.replaced) << c.name;
    show(c.view_after);

    app.update(m::InspectorBack{});
    EXPECT_FALSE(visible(PanelId::Inspector)) << c.name;
    EXPECT_EQ(visible(c.replaced), c.comes_back) << c.name;
    EXPECT_FALSE(app.panel_before_inspector) << c.name;

    // A second time only hides the hidden inspector.
    const std::vector<PanelSlot> before = ws().panel_layout;
    app.update(m::InspectorBack{});
    EXPECT_EQ(ws().panel_layout, before) << c.name;
  }
}

TEST_F(Inspector, BackWithoutAVaultForgetsThePanel) {
  // This field lives in the app and not in the workspace, so it outlasts the vault and the message
  // has to clear it even with no panel to bring back.
  app.panel_before_inspector = PanelId::People;
  close_vault();
  app.update(m::InspectorBack{});
  EXPECT_FALSE(app.panel_before_inspector);
}

TEST_F(Inspector, TheListOpensInPlaceOfTheInspector) {
  slot(PanelId::Inspector).open = true;
  app.update(m::GoToList{});
  EXPECT_TRUE(visible(PanelId::People));
  EXPECT_FALSE(visible(PanelId::Inspector));
  EXPECT_EQ(slot(PanelId::People).width, 340) << "the inspector's width";
}

// --- Transitions after each message ------------------------------------------------

using Transitions = OpenVault;

TEST_F(Transitions, OpeningAndClosingEaseAndForgetWhatBelongedToThePanel) {
  // The set of panels visible after the last message. It is made to agree with the slots first, so
  // that only the changes below count as openings or closings.
  app.open_panel_kinds = {PanelId::Inspector, PanelId::Places, PanelId::MapEditor};
  for (PanelId kind : app.open_panel_kinds) slot(kind).open = true;
  app.panel_before_inspector = PanelId::People;
  ws().places_panel.editor.picking_coord = true;
  ws().map_editor.tool.kind = MapEditTool::Kind::Country;
  ws().map_editor.vertices = {{1, 2}};
  ws().map_editor.saving = true;

  // The list replaces the inspector; the two others close by hand.
  slot(PanelId::Places).open = false;
  slot(PanelId::MapEditor).open = false;
  // The comparison runs once the message is handled, so it sees the people list opened, the
  // inspector replaced and both hand-closed panels together. Each closed panel drops its own
  // state: the panel to go back to, the coordinate picking, the editor's tool and vertices.
  app.update(m::GoToList{});

  EXPECT_EQ(app.open_panel_kinds, (std::set<PanelId>{PanelId::People}));
  EXPECT_FALSE(app.panel_before_inspector);
  EXPECT_FALSE(ws().places_panel.editor.picking_coord);
  EXPECT_EQ(ws().map_editor.tool.kind, MapEditTool::Kind::None);
  EXPECT_TRUE(ws().map_editor.vertices.empty());
  EXPECT_TRUE(ws().map_editor.saving) << "a running write keeps its mark";
  // The fake clock hasn't moved since the message, so this is the moment the easing began: 0 for
  // the opening panel, 1 for the closing one.
  const Instant t0 = clock->now();
  ASSERT_TRUE(app.panel_transitions.contains(PanelId::People));
  EXPECT_EQ(app.panel_transitions.at(PanelId::People).value(t0), 0.0f);
  EXPECT_EQ(app.panel_transitions.at(PanelId::Inspector).value(t0), 1.0f);
  // The easing lasts 200 ms, so 100 ms gives t = 0.5, cos(pi / 2) = 0 and a value of 0.5. Rounding
  // calls for a tolerance here, while both ends are expected exactly.
  EXPECT_NEAR(app.panel_transitions.at(PanelId::People).value(t0 + 100ms), 0.5f, 1e-3) << "(1 - cos(pi t)) / 2";
  EXPECT_EQ(app.panel_transitions.at(PanelId::People).value(t0 + 200ms), 1.0f);
  EXPECT_EQ(app.panel_transitions.at(PanelId::Inspector).value(t0 + 200ms), 0.0f);

  // Closing half-way turns back from where it is.
  clock->advance(100ms);
  slot(PanelId::People).open = false;
  app.update(m::GoToList{});  // reopens it: nothing changed since the last message
  EXPECT_EQ(app.panel_transitions.at(PanelId::People).target(), 1.0f);
  slot(PanelId::People).open = false;
  // A message that has nothing to do with panels is enough to notice the slot closed by hand. The
  // new easing starts from the current 0.5 and heads for 0; starting from 1 would make the panel
  // jump.
  app.update(m::OpenUrl{"mailto:x@example.org"});
  const tk::Animation& people = app.panel_transitions.at(PanelId::People);
  EXPECT_EQ(people.target(), 0.0f);
  EXPECT_NEAR(people.value(clock->now()), 0.5f, 1e-3);
}

TEST_F(Transitions, AnUnchangedSetTouchesNothing) {
  app.open_panel_kinds = {PanelId::Inspector};  // the default layout shows it
  app.panel_before_inspector = PanelId::People;
  app.update(m::OpenUrl{"http://x"});
  EXPECT_TRUE(app.panel_transitions.empty());
  EXPECT_EQ(app.panel_before_inspector, PanelId::People);
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// --- The map music --------------------------------------------------------------------

class RecordingPlayer final : public SoundOutput {
 public:
  // The app takes ownership of the player, so the requests go into a vector of the fixture, where
  // the test can still read them.
  explicit RecordingPlayer(std::vector<MusicRequest>& requests) : requests_(requests) {}
  void set_music(const MusicRequest& request) override { requests_.push_back(request); }
  void play(const SoundCue&, CueSource, float) override {}
  void prepare() override {}

 private:
  std::vector<MusicRequest>& requests_;
};

struct MapMusic : OpenVault {
  std::vector<MusicRequest> requests;
  fs::path sounds;
  // Some tests call this again for each row. It renews the workspace, the player and the sound
  // settings, but requests keeps growing, so tests look at the last entry and not at the count.
  void SetUp() override {
    OpenVault::SetUp();
    app.sound_output = std::make_unique<RecordingPlayer>(requests);
    app.sound = SoundConfig{};
    app.sound.volume = 0.5f;
    sounds = app_data_folder() / "sounds";
    // The misfit names exist on disk too, so when one is refused it is for its name and not for a
    // missing file.
    for (const char* name : {"music.flac", "music-12.ogg", "Music.flac", "music-.mp3", "music.aiff", "sub/music.mp3"})
      corvane::testing::spit(sounds / name, "x");
  }
  // The sound flag and person are set after the screen is shown, so the caller still has to sync,
  // directly or by applying the layout, before a request reflects them.
  void play_life_story(const std::string& person) {
    show(life_story_map(person, true));
    app.life_story_sound = true;
    app.life_story_sound_person = person;
  }
};

TEST_F(MapMusic, AChosenFilePlaysOnlyWhenItsNameFitsAndItExists) {
  struct Case {
    std::string chosen;
    bool plays_it;
  };
  // A number after the dash is accepted, a bare dash or a capital is not. The path through
  // ../sounds leads to an existing file and is refused all the same, as is the one in a subfolder;
  // music.mp3 was never written.
  const std::vector<Case> cases = {
      {"music.flac", true},  {"music-12.ogg", true}, {"Music.flac", false},  {"music-.mp3", false},
      {"music.aiff", false}, {"sub/music.mp3", false}, {"../sounds/music.flac", false}, {"music.mp3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sound_file_path({{"music", c.chosen}}, 4),
              c.plays_it ? std::optional<fs::path>(sounds / c.chosen) : std::nullopt)
        << c.chosen;
  }
  EXPECT_EQ(sound_file_path({{"events", "music.flac"}}, 4), std::nullopt) << "another slot's entry";
  EXPECT_EQ(sound_file_path({{"music", "music.flac"}}, 6), std::nullopt) << "no such slot";

  app.sound.files = {{"music", "music-12.ogg"}};
  play_life_story("I1");
  app.sync_map_sound();
  EXPECT_EQ(requests.back(), MusicRequest(MusicPlay{0.5f, sounds / "music-12.ogg"}));
  // A refused choice doesn't silence the life story: the request is still a play at volume 0.5,
  // only without a path.
  app.sound.files = {{"music", "Music.flac"}};
  app.sync_map_sound();
  EXPECT_EQ(requests.back(), MusicRequest(MusicPlay{0.5f, std::nullopt})) << "the player's own music";
}

TEST_F(MapMusic, MusicNeedsTheRunningLifeStoryOfTheFlaggedPersonAndSound) {
  struct Case {
    const char* name;
    std::function<void(MapMusic&)> change;
  };
  // Each row breaks a single condition of a state that plays, so the stop can be traced to it.
  // Volume 0 counts as a stop, not as a play at zero.
  const std::vector<Case> cases = {
      {"the music switch off", [](MapMusic& t) { t.app.sound.music = false; }},
      {"volume 0", [](MapMusic& t) { t.app.sound.volume = 0.0f; }},
      {"playback paused", [](MapMusic& t) { t.ws().main_tab.as<MapScreen>()->playback_running = false; }},
      {"sound switched on for another person", [](MapMusic& t) { t.app.life_story_sound_person = "I2"; }},
      {"no vault", [](MapMusic& t) { t.close_vault(); }},
  };
  for (const Case& c : cases) {
    SetUp();
    play_life_story("I1");
    app.sync_map_sound();
    // Confirms that the last request is a play before the change; otherwise a stop left over from
    // the previous row could satisfy the check below.
    ASSERT_TRUE(std::holds_alternative<MusicPlay>(requests.back())) << c.name;
    c.change(*this);
    app.sync_map_sound();
    EXPECT_EQ(requests.back(), MusicRequest(MusicStop{})) << c.name;
  }
}

TEST_F(MapMusic, LeavingTheLifeStoryStopsItAndReturningDoesNotRestartIt) {
  play_life_story("I1");
  // No sync call is needed here, since applying the layout also updates the music.
  app.apply_view_panel_layout();
  ASSERT_TRUE(std::holds_alternative<MusicPlay>(requests.back()));

  show(view::Stats{});
  EXPECT_EQ(requests.back(), MusicRequest(MusicStop{}));
  EXPECT_FALSE(app.life_story_sound);
  EXPECT_FALSE(app.life_story_sound_person);

  app.select_view(view::LifeStory{});
  // With playback set running by hand, what still keeps the music off is the sound flag and person
  // dropped on leaving.
  ws().main_tab.as<MapScreen>()->playback_running = true;
  app.apply_view_panel_layout();
  EXPECT_EQ(requests.back(), MusicRequest(MusicStop{})) << "only switching the sound on starts it again";
}

}  // namespace
}  // namespace corvane::ui
