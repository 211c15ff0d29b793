/*
 * Checks how key presses become messages, how chord overrides are parsed and merged with the
 * defaults, and how a new chord is captured and stored. The listener is called directly and its
 * answer depends on two process-wide values, the installed binding table and the capture flag, so
 * a test sets these up before it presses a key. Dispatch is checked on hand-built App states,
 * where a navigation history entry or the overlay shows what a message did. The rebinding tests
 * send messages through a Driver and compare three results: the table in force, the App's pending
 * action and the settings file as it reads back.
 */
#include "gui/shortcuts/shortcuts.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/settings_file.hpp"
#include "gui/app/update.hpp"
#include "logging.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using A = ShortcutAction;
using tk::NamedKey;
using Stored = std::map<std::string, std::string>;

// Masks that combine with | and are wrapped in tk::Modifiers where an event or a captured key
// needs them; zero stands for a press with no modifier held.
constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kCtrl = tk::Modifiers::kControl;
constexpr std::uint32_t kShift = tk::Modifiers::kShift;
constexpr std::uint32_t kAlt = tk::Modifiers::kAlt;
constexpr std::uint32_t kLogo = tk::Modifiers::kLogo;

// Makes a character key from its text. The text may be empty: during a capture such a key is
// reported as unidentified.
tk::Key ch(std::string c) { return tk::Key::of(std::move(c)); }
tk::Key key(NamedKey k) { return tk::Key::of(k); }

// Only the key and the modifiers vary between presses; the last two event fields are fixed, so no
// expectation here depends on them.
tk::Event press(tk::Key k, std::uint32_t mods) {
  return tk::event::KeyPressed{std::move(k), tk::Modifiers{mods}, {}, false};
}

// Passes the press as Ignored, the status under which the listener acts on it. The answer reflects
// the table and the capture flag at the moment of the call, and nothing is dispatched: a caller
// that wants the effect must send the returned message itself.
std::optional<Message> listen(tk::Key k, std::uint32_t mods) {
  return shortcut_key_listener(press(std::move(k), mods), tk::EventStatus::Ignored);
}

// Gives failure output a readable form for both outcomes, since an empty optional has no message
// to print.
std::string shown(const std::optional<Message>& m) { return m ? debug_text(*m) : std::string("nothing"); }

// The binding table and the capture flag are process-wide: every test
// starts and ends with the defaults and no capture.
class Shortcuts : public ::testing::Test {
 protected:
  void SetUp() override { reset_process_state(); }
  void TearDown() override { reset_process_state(); }
  // Two separate steps, because installing a table and lowering the flag are independent. An empty
  // override map puts the defaults in force. A flag left raised would turn the next test's presses
  // into KeybindCaptured messages instead of shortcuts.
  static void reset_process_state() {
    install_keybindings({});
    set_rebind_capture_active(false);
  }
};

// --- The table in force and the listener ----------------------------------------

TEST_F(Shortcuts, StoredTablesAndKeyPresses) {
  struct Case {
    const char* name;
    // Overrides as action id to chord text, the same shape the settings file yields; an empty map
    // means the defaults alone.
    Stored stored;
    tk::Key key;
    std::uint32_t mods;
    // An empty optional means the listener must return no message for the press.
    std::optional<Message> want;
  };
  // An override first costs its action the default chord, whatever its text says: home set to
  // "ctrl+shift" has no key word, so it gains nothing and Ctrl+H is dead too. It also takes the
  // chord from its present holder: with home set to "ctrl+b", Ctrl+B no longer reaches
  // TogglePeople. Plain Space, Up and Down are decided before the table is consulted, so binding
  // them has no effect on the press.
  const std::vector<Case> cases = {
      // The defaults.
      {"ctrl+n", {}, ch("n"), kCtrl, m::Shortcut{A::NewPerson}},
      {"ctrl+comma", {}, ch(","), kCtrl, m::Shortcut{A::ToggleSettings}},
      {"F1", {}, key(NamedKey::F1), kNone, m::Shortcut{A::Info}},
      {"alt+left", {}, key(NamedKey::ArrowLeft), kAlt, m::Shortcut{A::NavBack}},
      {"alt+right", {}, key(NamedKey::ArrowRight), kAlt, m::Shortcut{A::NavForward}},
      {"escape", {}, key(NamedKey::Escape), kNone, m::Shortcut{A::ClearGraphHighlight}},
      {"ctrl+4 is the timeline", {}, ch("4"), kCtrl, m::Shortcut{A::Timeline}},
      // Unbinding and moving a chord.
      {"empty text unbinds", {{"toggle_people", ""}}, ch("b"), kCtrl, std::nullopt},
      {"blank text unbinds", {{"toggle_people", "  "}}, ch("b"), kCtrl, std::nullopt},
      {"a chord moves to home", {{"home", "ctrl+b"}}, ch("b"), kCtrl, m::Shortcut{A::Home}},
      {"home's old chord is gone", {{"home", "ctrl+b"}}, ch("h"), kCtrl, std::nullopt},
      {"unknown ids are skipped", {{"no_such_action", "ctrl+b"}}, ch("b"), kCtrl, m::Shortcut{A::TogglePeople}},
      {"ids are exact", {{"Home", "ctrl+j"}}, ch("j"), kCtrl, std::nullopt},
      // Chord texts.
      {"Control + Shift + K", {{"home", "Control + Shift + K"}}, ch("k"), kCtrl | kShift, m::Shortcut{A::Home}},
      {"ctrl+shift+k", {{"home", "ctrl+shift+k"}}, ch("k"), kCtrl | kShift, m::Shortcut{A::Home}},
      {"shift+CTRL+k", {{"home", "shift+CTRL+k"}}, ch("k"), kCtrl | kShift, m::Shortcut{A::Home}},
      {"option is alt", {{"home", "option+j"}}, ch("j"), kAlt, m::Shortcut{A::Home}},
      {"modifiers alone bind nothing", {{"home", "ctrl+shift"}}, ch("h"), kCtrl, std::nullopt},
      {"alt+pgup", {{"home", "alt+pgup"}}, key(NamedKey::PageUp), kAlt, m::Shortcut{A::Home}},
      {"alt+pageup", {{"home", "alt+pageup"}}, key(NamedKey::PageUp), kAlt, m::Shortcut{A::Home}},
      {"ctrl+esc", {{"home", "ctrl+esc"}}, key(NamedKey::Escape), kCtrl, m::Shortcut{A::Home}},
      {"arrowleft alias", {{"home", "ctrl+arrowleft"}}, key(NamedKey::ArrowLeft), kCtrl, m::Shortcut{A::Home}},
      {"del label", {{"home", "del"}}, key(NamedKey::Delete), kNone, m::Shortcut{A::Home}},
      {"the last key word wins", {{"home", "ctrl+a+j"}}, ch("j"), kCtrl, m::Shortcut{A::Home}},
      {"a multi-character word never fires", {{"home", "ctrl+hello"}}, ch("h"), kCtrl, std::nullopt},
      // Matching a press.
      {"shift must match", {}, ch("n"), kCtrl | kShift, std::nullopt},
      {"the system key is no part of a chord", {}, ch("n"), kCtrl | kLogo, m::Shortcut{A::NewPerson}},
      {"ASCII case is ignored", {}, ch("N"), kCtrl, m::Shortcut{A::NewPerson}},
      {"plain space", {}, key(NamedKey::Space), kNone, m::SpaceKey{}},
      {"plain down", {}, key(NamedKey::ArrowDown), kNone, m::QuickFindMove{1}},
      {"plain up", {}, key(NamedKey::ArrowUp), kNone, m::QuickFindMove{-1}},
      {"space beats a binding", {{"home", "space"}}, key(NamedKey::Space), kNone, m::SpaceKey{}},
      {"down beats a binding", {{"home", "down"}}, key(NamedKey::ArrowDown), kNone, m::QuickFindMove{1}},
      {"tab", {}, key(NamedKey::Tab), kNone, m::FocusNext{}},
      {"shift+tab", {}, key(NamedKey::Tab), kShift, m::FocusPrevious{}},
      {"ctrl+tab moves no focus", {}, key(NamedKey::Tab), kCtrl, std::nullopt},
      {"alt+tab moves no focus", {}, key(NamedKey::Tab), kAlt, std::nullopt},
      {"an unbound press", {}, ch("z"), kCtrl, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is rebuilt from the defaults plus this row's overrides, so a chord moved by an
    // earlier row does not carry over and the rows can stand in any order.
    install_keybindings(c.stored);
    const auto got = listen(c.key, c.mods);
    EXPECT_EQ(got, c.want) << shown(got) << " instead of " << shown(c.want);
  }
}

TEST_F(Shortcuts, ListenerIgnoresCapturedEventsAndOtherEvents) {
  // Ctrl+N with the status Ignored gives NewPerson, so the status alone makes the difference here.
  // The two checks below keep the status and change the kind of event.
  EXPECT_FALSE(shortcut_key_listener(press(ch("n"), kCtrl), tk::EventStatus::Captured));
  EXPECT_FALSE(shortcut_key_listener(tk::event::KeyReleased{ch("n"), tk::Modifiers{kCtrl}}, tk::EventStatus::Ignored));
  EXPECT_FALSE(shortcut_key_listener(tk::event::ImeCommit{"n"}, tk::EventStatus::Ignored));
}

TEST_F(Shortcuts, TwoOverridesOfOneChordLeaveTheLastInKeyOrder) {
  // "home" < "tree" in byte order: tree is processed last and keeps Ctrl+J,
  // however the table was written.
  install_keybindings({{"tree", "ctrl+j"}, {"home", "ctrl+j"}});
  // Traced: home drops Ctrl+H and takes Ctrl+J, then tree drops its own default and takes Ctrl+J
  // from home. Home ends with no chord at all, because losing one to a later override does not
  // bring its default back.
  EXPECT_EQ(listen(ch("j"), kCtrl), Message(m::Shortcut{A::Tree}));
  EXPECT_FALSE(action_chord_label(A::Home)) << "home lost its default and the chord";
}

TEST_F(Shortcuts, DefaultsFollowTheDisplayOrderAndLabelTheirChords) {
  const std::vector<Keybinding> defaults = default_keybindings();
  // Asserted rather than expected, because the slice of ten and back() below need a list that
  // long.
  ASSERT_EQ(defaults.size(), 25u) << "five actions have no default";
  std::vector<A> order;
  for (const Keybinding& b : defaults) order.push_back(b.action);
  const std::vector<A> first_ten = {A::NewPerson, A::SaveEdit, A::Home,           A::Tree,  A::Network,
                                    A::Map,       A::Timeline, A::Snapshot, A::Stats, A::ResearchHealth};
  EXPECT_EQ(std::vector<A>(order.begin(), order.begin() + 10), first_ten);
  EXPECT_EQ(order.back(), A::QuickFind);
  // Holds because the fixture has just installed an empty override map; the comparison covers
  // order as well as content.
  EXPECT_EQ(keybinding_table(), defaults);

  EXPECT_EQ(action_chord_label(A::ToggleSettings), "Ctrl+,");
  EXPECT_EQ(action_chord_label(A::NavBack), "Alt+Left");
  EXPECT_EQ(action_chord_label(A::Info), "F1");
  EXPECT_EQ(action_chord_label(A::ClearGraphHighlight), "Esc");
  EXPECT_FALSE(action_chord_label(A::ToggleVocabulary));
  // Ids are the keys of the stored table and unknown ids are skipped on load, so an action whose
  // id did not map back to it would lose its stored chord without notice.
  for (A action : kShortcutDisplayOrder) EXPECT_EQ(shortcut_action_of_id(shortcut_action_id(action)), action);
}

// --- Running an action ---------------------------------------------------------

// Whether the view-opening message an action stands for reached the
// dispatcher: it files a visit in the navigation history.
bool visited(const App& app, NavView view) {
  // A view may be missing from the histories or be present with no entries; both count as not
  // visited.
  for (const auto& [key, history] : app.nav_histories)
    if (key == view) return !history.entries.empty();
  return false;
}

TEST_F(Shortcuts, AShortcutDispatchesItsMessageUnlessAModalShows) {
  {
    SCOPED_TRACE("no vault");
    App app;
    app.update(m::Shortcut{A::Network});
    EXPECT_TRUE(visited(app, NavView::Graph));
  }
  {
    SCOPED_TRACE("vault, no modal");
    App app;
    // A default workspace has no overlay, so nothing stands between the shortcut and its message.
    app.phase = Ready{VaultWorkspace{}};
    app.update(m::Shortcut{A::Stats});
    EXPECT_TRUE(visited(app, NavView::Stats));
  }
  {
    SCOPED_TRACE("vault and a confirmation question");
    App app;
    VaultWorkspace ws;
    ws.overlay = ConfirmOverlay{"t", "b", Message{m::ClearStatus{}}};
    app.phase = Ready{std::move(ws)};
    // Must exist before the updates below, or their log lines would not be counted.
    log::Capture capture;
    app.update(m::Shortcut{A::Stats});
    app.update(m::Shortcut{A::NewPerson});
    EXPECT_FALSE(visited(app, NavView::Stats));
    EXPECT_EQ(capture.count(log::Level::Warn, "NewPerson"), 0u) << "dropped before any handler saw it";
    // Neither shortcut may answer or replace the question, so the overlay has to survive both.
    EXPECT_TRUE(app.workspace()->overlay) << "the question stays";
  }
  {
    SCOPED_TRACE("the settings page's own keys act while it shows");
    App app;
    app.phase = Ready{VaultWorkspace{}};
    app.update(m::Shortcut{A::Info});
    // Stops the test before the optional is dereferenced on the next line.
    ASSERT_TRUE(app.workspace()->overlay);
    // Points into the overlay held by the workspace, so it is read only before the next update,
    // which may replace or clear that overlay.
    const auto* page = std::get_if<SettingsOverlay>(&*app.workspace()->overlay);
    ASSERT_TRUE(page) << "F1 opens the settings page";
    EXPECT_EQ(page->section, SettingsSection::About);
    // Dropped like any other shortcut behind a modal, so the page stays open. ToggleSettings below
    // gets through the same gate, which is what lets its chord close the page it opened.
    app.update(m::Shortcut{A::NewPerson});
    EXPECT_TRUE(app.workspace()->overlay);
    app.update(m::Shortcut{A::ToggleSettings});
    EXPECT_FALSE(app.workspace()->overlay) << "Ctrl+, closes the page";
  }
}

TEST_F(Shortcuts, AViewActionSelectsAnOpenTabOfItsView) {
  App app;
  VaultWorkspace ws;
  // Both views are parked behind the main tab, so the action has to pick the tab by its view and
  // not just take the first or the last one.
  ws.extra_tabs.push_back(ViewTab{TreeScreen{}});
  ws.extra_tabs.push_back(ViewTab{StatsScreen{}});
  app.phase = Ready{std::move(ws)};
  app.update(m::Shortcut{A::Tree});
  ASSERT_TRUE(app.workspace()->main_tab.as<TreeScreen>()) << "the parked tree is in front";
  // Opening a view files a visit while selecting a tab does not, so the empty history shows that
  // the action became a selection.
  EXPECT_FALSE(visited(app, NavView::Tree)) << "no new tree was opened";

  // The main tab counts too; a life-story map is no map.
  MapScreen story_map;
  // This flag is the only thing that sets the tab apart from an ordinary map, so a lookup by
  // screen type alone would wrongly select it.
  story_map.life_story = true;
  const ViewTab life_story{story_map};
  EXPECT_EQ(shortcut_message(A::Tree, ViewTab{TreeScreen{}}, {}), Message(m::SelectView{view::Tree{}}));
  // The match is the second extra tab, behind a main tab of another view, so the search must go on
  // past tabs that do not fit.
  EXPECT_EQ(shortcut_message(A::Stats, ViewTab{}, {ViewTab{TreeScreen{}}, ViewTab{StatsScreen{}}}),
            Message(m::SelectView{view::Stats{}}));
  // The life-story tab is passed both as the main tab and as an extra one, so the exclusion is
  // checked in both places and the action falls back to opening a map.
  EXPECT_EQ(shortcut_message(A::Map, life_story, {life_story}), Message(m::ShowMap{}));
  // Home has no tab to select and gives the same message whatever is open.
  EXPECT_EQ(shortcut_message(A::Home, ViewTab{TreeScreen{}}, {}), Message(m::GoHome{}));
}

TEST_F(Shortcuts, ViewActionsWithoutAVaultOpenTheirViews) {
  // Each pair names the message that opens the view or runs the command when there is no tab to
  // select.
  const std::vector<std::pair<A, Message>> cases = {
      {A::Tree, m::ShowFounderTree{}},      {A::Network, m::ShowNetwork{}},
      {A::Map, m::ShowMap{}},               {A::Stats, m::ShowStats{}},
      {A::ResearchHealth, m::ShowResearchHealth{}}, {A::Timeline, m::ShowTimeline{}},
      {A::Snapshot, m::ShowSnapshot{}},     {A::Query, m::ShowQuery{QueryEntityKind::People}},
      {A::NewPerson, m::NewPerson{}},       {A::SaveEdit, m::Save{}},
      {A::ToggleMapEditor, m::TogglePanel{PanelId::MapEditor}},
  };
  for (const auto& [action, want] : cases) {
    SCOPED_TRACE(shortcut_action_id(action));
    EXPECT_EQ(shortcut_message_without_vault(action), want);
    // With a plain main tab and no extra ones, the tab search finds nothing and must fall back to
    // the same message as without a vault.
    EXPECT_EQ(shortcut_message(action, ViewTab{}, {}), want) << "no tab of the view is open";
  }
}

// --- Capturing a chord ----------------------------------------------------------

TEST_F(Shortcuts, CapturedPressesAndTheChordTheyStore) {
  struct Case {
    const char* name;
    CapturedKey key;
    std::uint32_t mods;
    // An empty optional means the press is refused as a chord, so it has no text to store.
    std::optional<std::string> chord;
  };
  // A letter or an arrow needs Ctrl or Alt, and Shift alone is not enough; F5 and Delete may stand
  // alone. Space, Enter, a blank and "+" are refused even with Ctrl; "+" is also the separator in
  // chord texts. Accepted chords are written in one form, with modifiers in the order ctrl, shift,
  // alt and the letter in lower case: "x" with all three gives "ctrl+shift+alt+x".
  const std::vector<Case> cases = {
      {"ctrl+shift+K", captured::Character{"K"}, kCtrl | kShift, "ctrl+shift+k"},
      {"alt+j", captured::Character{"j"}, kAlt, "alt+j"},
      {"ctrl+alt+shift order", captured::Character{"x"}, kAlt | kShift | kCtrl, "ctrl+shift+alt+x"},
      {"F5 alone", captured::Named{NamedKey::F5}, kNone, "f5"},
      {"page up with ctrl", captured::Named{NamedKey::PageUp}, kCtrl, "ctrl+pgup"},
      {"delete alone", captured::Named{NamedKey::Delete}, kNone, "del"},
      {"ctrl+left", captured::Named{NamedKey::ArrowLeft}, kCtrl, "ctrl+left"},
      {"a bare letter", captured::Character{"a"}, kNone, std::nullopt},
      {"shift with a letter", captured::Character{"A"}, kShift, std::nullopt},
      {"an arrow alone", captured::Named{NamedKey::ArrowUp}, kNone, std::nullopt},
      {"an arrow with shift", captured::Named{NamedKey::ArrowDown}, kShift, std::nullopt},
      {"ctrl+space", captured::Named{NamedKey::Space}, kCtrl, std::nullopt},
      {"ctrl+enter", captured::Named{NamedKey::Enter}, kCtrl, std::nullopt},
      {"ctrl+plus", captured::Character{"+"}, kCtrl, std::nullopt},
      {"ctrl+blank", captured::Character{" "}, kCtrl, std::nullopt},
      {"unidentified", captured::Unidentified{}, kCtrl, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(captured_chord_text(c.key, tk::Modifiers{c.mods}), c.chord);
    // What is stored reads back as the captured chord.
    if (c.chord) {
      const auto candidate = keybinding_from_key_event(c.key, tk::Modifiers{c.mods});
      ASSERT_TRUE(candidate);
      // An override is appended behind the remaining defaults, so home, third in the default
      // order, is now the last entry. That is why back() finds it.
      const std::vector<Keybinding> built = build_keybindings({{"home", *c.chord}});
      EXPECT_EQ(built.back().action, A::Home);
      EXPECT_TRUE(built.back().same_chord(*candidate));
    }
  }
}

TEST_F(Shortcuts, ConflictSearchSkipsThePendingAction) {
  const CapturedKey n = captured::Character{"n"};
  // The pending action is excluded so that pressing its own present chord again is not reported as
  // a clash. The search compares whole chords: adding Shift to Ctrl+N gives one that nobody holds.
  EXPECT_EQ(find_chord_conflict(n, tk::Modifiers{kCtrl}, A::Home), A::NewPerson);
  EXPECT_FALSE(find_chord_conflict(n, tk::Modifiers{kCtrl}, A::NewPerson));
  EXPECT_FALSE(find_chord_conflict(n, tk::Modifiers{kCtrl | kShift}, A::Home));
  EXPECT_FALSE(find_chord_conflict(n, tk::Modifiers{kNone}, A::Home)) << "not bindable";
}

// --- The rebinding flow, through the dispatcher and a real config.toml -------------

TEST_F(Shortcuts, DuringACaptureEveryPressIsKeybindCaptured) {
  testing::Driver d;
  d.start();
  d.send(m::StartRebind{A::Home});
  // Without the flag the listener would answer from the binding table, and the cases below would
  // not be testing a capture at all.
  ASSERT_TRUE(rebind_capture_active());
  struct Case {
    const char* name;
    tk::Key key;
    std::uint32_t mods;
    CapturedKey want;
  };
  // Tab, Space and Up normally have fixed messages and Ctrl+N a binding; the capture must come
  // before both. A character key with empty text becomes Unidentified, yet is still reported.
  const std::vector<Case> cases = {
      {"ctrl+n", ch("n"), kCtrl, captured::Character{"n"}},
      {"plain a", ch("a"), kNone, captured::Character{"a"}},
      {"escape", key(NamedKey::Escape), kNone, captured::Named{NamedKey::Escape}},
      {"tab", key(NamedKey::Tab), kNone, captured::Named{NamedKey::Tab}},
      {"space", key(NamedKey::Space), kNone, captured::Named{NamedKey::Space}},
      {"up", key(NamedKey::ArrowUp), kNone, captured::Named{NamedKey::ArrowUp}},
      {"no key", ch(""), kCtrl, captured::Unidentified{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The message is only compared and never sent, so one capture lasts through the whole loop.
    EXPECT_EQ(listen(c.key, c.mods), Message(m::KeybindCaptured{c.want, tk::Modifiers{c.mods}}));
  }
  // Presses that cannot be bound leave the capture running.
  for (auto [k, mods] : std::vector<std::pair<tk::Key, std::uint32_t>>{
           {ch("a"), kNone}, {ch("A"), kShift}, {key(NamedKey::ArrowLeft), kNone}, {key(NamedKey::Space), kCtrl}}) {
    // Dereferencing is valid only while the capture runs, since a plain "a" gives no message
    // otherwise. These presses really are dispatched, and the action must still be pending after
    // each.
    d.send(*listen(k, mods));
    EXPECT_EQ(d.app().pending_rebind, A::Home);
  }
  // A tick keeps it; a plain Escape ends it without storing anything.
  d.send(m::StatusTick{});
  EXPECT_TRUE(rebind_capture_active());
  d.send(*listen(key(NamedKey::Escape), kNone));
  EXPECT_FALSE(d.app().pending_rebind);
  EXPECT_FALSE(rebind_capture_active());
  EXPECT_EQ(listen(ch("n"), kCtrl), Message(m::Shortcut{A::NewPerson}));
  // The optional is empty, not an empty map: the settings hold no keybindings at all after an
  // abandoned capture.
  EXPECT_FALSE(load_app_config().keybindings);
}

TEST_F(Shortcuts, OtherMessagesAndCancelEndTheCapture) {
  testing::Driver d;
  d.start();
  for (const Message& ender : {Message(m::CancelRebind{}), Message(m::ClearStatus{})}) {
    SCOPED_TRACE(debug_text(ender));
    // A fresh capture for each ender, since the one before has ended it. ClearStatus stands for a
    // message unrelated to rebinding; a status tick, by contrast, does not end a capture.
    d.send(m::StartRebind{A::Tree});
    d.send(ender);
    EXPECT_FALSE(d.app().pending_rebind);
    EXPECT_FALSE(rebind_capture_active());
  }
  // A captured press with nothing pending only lowers the flag.
  set_rebind_capture_active(true);
  // The flag was raised by hand, so the App has no pending action to give the chord to. The press
  // must not store a binding, but it has to lower the flag, or later presses would go on being
  // captured.
  d.send(m::KeybindCaptured{captured::Character{"k"}, tk::Modifiers{kCtrl}});
  EXPECT_FALSE(rebind_capture_active());
  EXPECT_FALSE(load_app_config().keybindings);
}

TEST_F(Shortcuts, ARebindTakesTheChordAndUnbindsItsHolder) {
  // The callback fills the scratch home before the stored bindings are read, so the override is in
  // force once the driver is up.
  testing::Driver d([](testing::ScratchHome& home) {
    home.write_settings("[keybindings]\ntoggle_anniversaries = \"ctrl+shift+k\"\n");
  });
  d.start();
  ASSERT_EQ(listen(ch("k"), kCtrl | kShift), Message(m::Shortcut{A::ToggleAnniversaries}));

  d.send(m::StartRebind{A::Home});
  // The press carries a capital "K" because Shift is held; it is stored as "ctrl+shift+k" and so
  // matches the holder's chord.
  d.send(*listen(ch("K"), kCtrl | kShift));
  EXPECT_FALSE(d.app().pending_rebind);
  EXPECT_FALSE(rebind_capture_active());

  // The text is kept in a string because the second driver below starts from exactly this content.
  const std::string written = corvane::testing::slurp(app_config_path());
  EXPECT_NE(written.find("home = \"ctrl+shift+k\""), std::string::npos) << written;
  // The former holder is stored with empty text instead of being left out. A missing entry would
  // give it back its default Ctrl+K on the next load, although the user has just seen it lose its
  // chord.
  EXPECT_NE(written.find("toggle_anniversaries = \"\""), std::string::npos) << written;
  EXPECT_EQ(load_app_config().keybindings, (Stored{{"home", "ctrl+shift+k"}, {"toggle_anniversaries", ""}}));
  EXPECT_EQ(listen(ch("k"), kCtrl | kShift), Message(m::Shortcut{A::Home}));
  EXPECT_FALSE(action_chord_label(A::ToggleAnniversaries));
  EXPECT_FALSE(d.app().status);

  // The next launch reads what was stored.
  install_keybindings({});
  // The table was cleared to the defaults just above and this driver is never started, so a
  // binding found now can only have been read from the file during construction.
  testing::Driver again([&](testing::ScratchHome& home) { home.write_settings(written); });
  EXPECT_EQ(listen(ch("k"), kCtrl | kShift), Message(m::Shortcut{A::Home}));
  EXPECT_EQ(listen(ch("k"), kCtrl), std::nullopt) << "Ctrl+K went with the anniversaries' unbinding";
}

TEST_F(Shortcuts, ResetsRemoveStoredChords) {
  testing::Driver d([](testing::ScratchHome& home) {
    // Covers both kinds of override: home takes Ctrl+B from TogglePeople, and new_person has no
    // chord.
    home.write_settings("[keybindings]\nhome = \"ctrl+b\"\nnew_person = \"\"\n");
  });
  d.start();
  ASSERT_EQ(listen(ch("b"), kCtrl), Message(m::Shortcut{A::Home}));
  ASSERT_FALSE(listen(ch("n"), kCtrl));

  d.send(m::ResetKeybinding{A::Home});
  // Only the entry of the reset action goes; the stored unbinding of new_person has to survive.
  EXPECT_EQ(load_app_config().keybindings, (Stored{{"new_person", ""}}));
  // The table is built anew from the defaults and the overrides that remain, so the reset also
  // returns Ctrl+B to the action that had lost it to home.
  EXPECT_EQ(listen(ch("b"), kCtrl), Message(m::Shortcut{A::TogglePeople}));
  EXPECT_EQ(listen(ch("h"), kCtrl), Message(m::Shortcut{A::Home}));
  EXPECT_FALSE(listen(ch("n"), kCtrl));

  d.send(m::ResetAllKeybindings{});
  // Resetting everything removes the stored table as a whole, including the unbinding that the
  // single reset had kept.
  EXPECT_FALSE(load_app_config().keybindings);
  EXPECT_EQ(listen(ch("n"), kCtrl), Message(m::Shortcut{A::NewPerson}));
  EXPECT_EQ(keybinding_table(), default_keybindings());
}

TEST_F(Shortcuts, AChordThatCannotBeSavedIsReported) {
  testing::Driver d;
  d.start();
  // A folder where config.toml belongs: loading gives the defaults, saving fails.
  fs::create_directories(app_config_path());
  d.send(m::StartRebind{A::Home});
  d.send(m::KeybindCaptured{captured::Character{"j"}, tk::Modifiers{kCtrl}});
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  // rfind with position 0 tests for a prefix; the rest of the text is the reason for the failure
  // and is not pinned down.
  EXPECT_EQ(d.app().status->text.rfind("Saving failed: ", 0), 0u) << d.app().status->text;
  // In force for this run all the same, and the capture is over.
  EXPECT_EQ(listen(ch("j"), kCtrl), Message(m::Shortcut{A::Home}));
  EXPECT_FALSE(d.app().pending_rebind);
}

}  // namespace
}  // namespace corvane::ui
