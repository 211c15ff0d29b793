// The root view end to end: the vault picker through a launched window in a
// scratch home, the other states, the switcher, the quick find and the
// banners on App states built here, each read through the Simulator.
#include "gui/shell/root/root.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/theme.hpp"
#include "gui/app/ui_msg.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "product_profile.hpp"
#include "support/driver.hpp"
#include "support/forwarding_profile.hpp"
#include "support/simulated_messages.hpp"
#include "test_support.hpp"
#include "text.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using testing::app_messages;

// The product's profile with no sample GEDCOM: the picker offers no demo.
class NoSampleProfile final : public testing::ForwardingProfile {
 public:
  // Hands the product's own profile to the forwarding base, so that the sample is the single
  // answer this class replaces.
  NoSampleProfile() : ForwardingProfile(desktop::product_profile()) {}
  // A default-built import carries no sample, and the picker then has to leave out its demo
  // button.
  SampleImport sample_gedcom() const override { return {}; }
};

// Writes settings with `count` vaults numbered from zero: 2 gives ids v0 and v1 named "Vault 0"
// and "Vault 1", so "Vault 2" is the first name that must not appear. A count of 0 leaves only the
// update_check line.
std::string vaults_toml(int count) {
  std::string text = "update_check = false\n";
  for (int i = 0; i < count; ++i)
    text += fmt::format("[[vaults]]\nid = \"v{0}\"\nname = \"Vault {0}\"\npath = \"/nowhere/vault-{0}\"\n", i);
  return text;
}

// A missing text is recorded as a failure but does not stop the test, and the messages are still
// collected. Tests that press several controls on one simulator compare with a single message each
// time, so they rely on app_messages handing over only what came since the last call.
std::vector<Message> clicked(tk::testing::Simulator& sim, std::string_view text) {
  EXPECT_TRUE(sim.click(text)) << text;
  return app_messages(sim);
}

// --- The picker -------------------------------------------------------------

TEST(VaultPicker, ListsTheKnownVaultsOfTheSettingsInOrder) {
  set_locale("en");
  struct Case {
    const char* name;
    int vaults;
  };
  for (const Case& c : {Case{"empty settings", 0}, Case{"three vaults", 3}}) {
    SCOPED_TRACE(c.name);
    // The settings are written in the driver's set-up callback, before start(), because the picker
    // reads its list when it is entered.
    testing::Driver d([&](testing::ScratchHome& home) { home.write_settings(vaults_toml(c.vaults)); });
    d.start();
    ASSERT_TRUE(std::holds_alternative<NoVault>(d.app().phase));
    auto& sim = d.view();
    for (const char* key : {"app.title", "app.vault_intro", "app.create_archive", "app.bring_in_folder", "app.try_demo",
                            "app.vault_gedcom_hint"})
      EXPECT_TRUE(sim.find_text(lookup_text(key))) << key;
    // The top edge of each name, gathered in settings order; if these never decrease, the rows
    // stand in that order on the screen. With no vaults the check holds trivially.
    std::vector<float> tops;
    for (int i = 0; i < c.vaults; ++i) {
      auto name = sim.find_text(fmt::format("Vault {}", i));
      ASSERT_TRUE(name) << i;
      EXPECT_TRUE(sim.find_text(fmt::format("/nowhere/vault-{}", i))) << i;
      tops.push_back(name->bounds.y);
    }
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << "list order";
    // One past the last vault: "Vault 0" for the empty settings, "Vault 3" for three vaults.
    EXPECT_FALSE(sim.find_text(fmt::format("Vault {}", c.vaults)));
  }
}

TEST(VaultPicker, ItsControlsSendTheirMessages) {
  set_locale("en");
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings(vaults_toml(3)); });
  d.start();
  App& app = d.app();
  // This simulator only draws the app and collects messages. Nothing passes them on to the driver,
  // so no press changes the state and every case meets the same picker.
  tk::testing::Simulator sim([&] { return app.view(); }, {1280, 1000}, app.theme());
  struct Case {
    std::string control;
    Message expected;
  };
  // The row is found by its name but the message carries the id from the settings, so "Vault 1"
  // must send "v1".
  const std::vector<Case> cases = {
      {"Vault 1", m::OpenArchive{"v1"}},
      {"Polski", m::SetLanguage{"pl"}},
      {"Español", m::SetLanguage{"es"}},
      {lookup_text("app.bring_in_folder"), m::BringInFolderPicker{}},
      {lookup_text("app.try_demo"), m::OpenDemoVault{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    EXPECT_EQ(clicked(sim, c.control), std::vector<Message>{c.expected});
  }
}

TEST(VaultPicker, CreateNeedsANameButEnterAlwaysAsks) {
  set_locale("en");
  struct Case {
    const char* typed;
    bool button_sends;
  };
  // A name of spaces counts as no name for the button, while " Kowalscy " is accepted with its
  // surrounding spaces still in the field.
  for (const Case& c : {Case{"", false}, Case{"   ", false}, Case{" Kowalscy ", true}}) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "'");
    App app;
    app.profile = desktop::product_profile();
    app.phase = NoVault{"", c.typed};
    tk::testing::Simulator sim([&] { return app.view(); }, {1280, 900});
    const std::vector<Message> from_button = clicked(sim, lookup_text("app.create_archive"));
    // Only whether the button sent something is compared. Reading its messages here also keeps
    // them out of the Enter check below.
    EXPECT_EQ(from_button.empty(), !c.button_sends);
    // The click puts the focus in the name field, without which Enter would not reach it.
    ASSERT_TRUE(sim.click_id("archive-name"));
    sim.tap_key(tk::NamedKey::Enter);
    // Enter sends the request even for a blank name, so whoever handles CreateArchive must cope
    // with a blank name itself.
    EXPECT_EQ(app_messages(sim), std::vector<Message>{m::CreateArchive{}});
  }
}

TEST(VaultPicker, APathThatIsNotTextShowsReplacementCharacters) {
  set_locale("en");
  App app;
  app.profile = desktop::product_profile();
  NoVault picker;
  // The bytes ff and fe never occur in UTF-8. Each becomes one replacement character, so two are
  // expected between "/home/a" and "/b". The hex escape ends at the slash because that is not a
  // hex digit.
  picker.known_vaults = {VaultEntry{"odd", "Odd", fs::path("/home/a\xff\xfe/b"), false, std::nullopt}};
  picker.known_vaults_read = true;
  app.phase = std::move(picker);
  tk::testing::Simulator sim([&] { return app.view(); }, {1280, 900});
  EXPECT_TRUE(sim.find_text("/home/a\uFFFD\uFFFD/b"));
  // The vault is opened by its id, so the unreadable path has no part in the message.
  EXPECT_EQ(clicked(sim, "Odd"), std::vector<Message>{m::OpenArchive{"odd"}});
}

TEST(VaultPicker, WithoutASampleThereIsNoDemoButton) {
  set_locale("en");
  App app;
  app.profile = std::make_shared<NoSampleProfile>();
  tk::testing::Simulator sim([&] { return app.view(); }, {1280, 900});
  EXPECT_FALSE(sim.find_text(lookup_text("app.try_demo")));
  // Shows that the picker was really drawn, since a blank window would pass the check above too.
  // The phase is left at App's default, which is the picker.
  EXPECT_TRUE(sim.find_text(lookup_text("app.bring_in_folder")));
}

// The highlighted language button has the accent fill; a regional code
// matches none, so every button then looks alike.
TEST(VaultPicker, OnlyAnExactTwoLetterCodeHighlightsItsLanguage) {
  struct Case {
    const char* code;
    bool english_lit;
  };
  for (const Case& c : {Case{"en", true}, Case{"en-GB", false}}) {
    SCOPED_TRACE(c.code);
    // The locale has to be set before the view is drawn, as the highlight follows the current
    // code.
    set_locale(c.code);
    App app;
    app.profile = desktop::product_profile();
    tk::testing::Simulator sim([&] { return app.view(); }, {1280, 900}, app.theme());
    const auto english = sim.find_text("English");
    const auto polish = sim.find_text("Polski");
    ASSERT_TRUE(english && polish);
    const tk::Snapshot shot = sim.snapshot();
    // Just left of each label, inside the button's padding.
    auto fill_of = [&](const tk::testing::Found& f) {
      return shot.pixel(static_cast<std::uint32_t>(f.bounds.x - 4), static_cast<std::uint32_t>(f.bounds.y + 2));
    };
    const tk::Color a = fill_of(*english), b = fill_of(*polish);
    // The differences of the three channels are added up, and only a sum above 0.05 counts as
    // another colour, so slight drawing noise does not pass for a highlight.
    const bool differ = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.05f;
    EXPECT_EQ(differ, c.english_lit);
  }
  // The locale is shared by the whole process and the last case left it at en-GB.
  set_locale("en");
}

// The list is read when the picker is entered and after messages that may
// change it, never by a redraw: a broken file redrawn a hundred times
// leaves no .bad copy behind, and a file changed behind the window's back
// shows only after such a message.
TEST(VaultPicker, RedrawsNeverReadTheSettingsFile) {
  set_locale("en");
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings(vaults_toml(1)); });
  d.start();
  const fs::path config = app_config_path();
  // The window has read one vault and the file now holds two. "Vault 1", the second by zero-based
  // numbering, is therefore the sign that the file was read again.
  corvane::testing::spit(config, vaults_toml(2));
  auto& sim = d.view();
  for (int i = 0; i < 100; ++i) sim.redraw();
  EXPECT_FALSE(sim.find_text("Vault 1")) << "read by a redraw";
  d.send(m::ArchiveNameTyped{"x"});
  EXPECT_FALSE(d.view().find_text("Vault 1")) << "typing rereads nothing";
  // SwitchArchive enters the picker anew, which is one of the moments the list is read.
  d.send(m::SwitchArchive{});
  EXPECT_TRUE(d.view().find_text("Vault 1"));

  corvane::testing::spit(config, "this is [ not toml");
  // replace_extension drops the old extension and adds the dot itself, so a file config.toml gives
  // config.toml.bad.
  const fs::path bad = fs::path(config).replace_extension("toml.bad");
  std::error_code ec;
  // Clears any copy left from before, so that one found later must come from the loop. The
  // overload with an error code does not throw.
  fs::remove(bad, ec);
  // The typed name differs in each round, so the picker's state really changes a hundred times
  // while the broken file lies on disk.
  for (int i = 0; i < 100; ++i) {
    d.send(m::ArchiveNameTyped{std::to_string(i)});
    d.view().redraw();
  }
  EXPECT_FALSE(fs::exists(bad)) << "redraws and typing wrote a copy";
  EXPECT_TRUE(d.view().find_text("Vault 1")) << "the list read last stays";
  // Now the broken file is read, and the two vaults remembered until here must go. The create
  // button checked below shows that the picker itself survives.
  d.send(m::SwitchArchive{});
  EXPECT_FALSE(d.view().find_text("Vault 0")) << "a broken file lists nothing";
  EXPECT_TRUE(d.view().find_text(lookup_text("app.create_archive")));
}

TEST(VaultPicker, TheQuietReadLeavesEveryFileAsItIs) {
  const fs::path dir = corvane::testing::fresh_test_dir("quiet-vaults");
  struct Case {
    const char* name;
    // nullopt means that no file is written at all, which is not the same as an empty file.
    std::optional<std::string> bytes;
    std::size_t vaults;
  };
  // One bad byte in the language line costs the whole list: the third file also holds two
  // well-formed vaults, yet none is expected.
  const std::vector<Case> cases = {
      {"missing", std::nullopt, 0},
      {"broken", std::string("[[vaults]]\nid = \n"), 0},
      {"not utf-8", std::string("language = \"p\xffl\"\n") + vaults_toml(2), 0},
      {"two vaults", vaults_toml(2), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a folder of its own, so counting the entries there finds any extra file the
    // read may have made.
    const fs::path folder = dir / c.name;
    fs::create_directories(folder);
    const fs::path file = folder / "config.toml";
    if (c.bytes) corvane::testing::spit(file, *c.bytes);
    EXPECT_EQ(read_known_vaults_quietly(file).size(), c.vaults);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      (void)entry;
      ++files;
    }
    // A missing file must not be created, and a broken one must not gain a copy beside it.
    EXPECT_EQ(files, c.bytes ? 1u : 0u);
    if (c.bytes) {
      // The count alone would miss a file rewritten in place, so the bytes are compared as well.
      EXPECT_EQ(corvane::testing::slurp(file), *c.bytes);
    }
  }
}

// --- Loading and error --------------------------------------------------------

App app_in(VaultPhase phase) {
  App app;
  app.profile = desktop::product_profile();
  app.phase = std::move(phase);
  return app;
}

TEST(LoadingAndError, ShowWhatTheAppHolds) {
  set_locale("en");
  {
    App app = app_in(Loading{"Reading 12 notes"});
    tk::testing::Simulator sim([&] { return app.view(); }, {1024, 640});
    EXPECT_TRUE(sim.find_text("Reading 12 notes"));
    // No control anywhere: presses on a grid over the window send nothing.
    for (float x = 8; x < 1024; x += 64)
      for (float y = 8; y < 640; y += 48) sim.click_at({x, y});
    // The grid is 16 columns (x from 8 to 968) by 14 rows (y from 8 to 632), 224 presses in all.
    EXPECT_TRUE(app_messages(sim).empty());
  }
  {
    // The held text is shown as it is, even when it looks like a text key.
    App app = app_in(Failed{"app.error: folder gone"});
    tk::testing::Simulator sim([&] { return app.view(); }, {1024, 640});
    EXPECT_TRUE(sim.find_text(lookup_text("app.error")));
    EXPECT_TRUE(sim.find_text("app.error: folder gone"));
    EXPECT_EQ(clicked(sim, lookup_text("app.pick_another_vault")), std::vector<Message>{m::SwitchArchive{}});
  }
}

// --- The open vault -------------------------------------------------------------

PersonListRow row_of(std::string id, std::string name) {
  PersonListRow row;
  row.id = std::move(id);
  // Copied rather than moved, because the name is needed again for the search text.
  row.display_name = name;
  // Search texts are stored folded.
  row.search_text = text::to_lower(name);
  return row;
}

App open_app(Screen main = HomeScreen{}) {
  App app;
  app.profile = desktop::product_profile();
  // The workspace gets a root and a main tab and nothing else: no rows, extra tabs, overlay or
  // computed models. Tests add what they need to the returned app.
  VaultWorkspace ws;
  ws.vault_root = "/home/someone/Smith family";
  ws.main_tab = ViewTab{std::move(main)};
  app.phase = Ready{std::move(ws)};
  return app;
}

TEST(OpenVault, EachScreenKindWithAndWithoutItsModel) {
  set_locale("en");
  const std::string computing = lookup_text("status.computing");
  MapScreen drawn_map;
  drawn_map.has_geometry = true;
  struct Case {
    const char* name;
    Screen screen;
    bool computing;
  };
  // The last column is true where a screen cannot draw without a model that open_app leaves unset.
  // The map is listed twice because has_geometry alone decides it.
  const std::vector<Case> cases = {
      {"home", HomeScreen{}, false},
      {"tree", TreeScreen{}, false},
      {"graph", GraphScreen{}, false},
      {"map without geometry", MapScreen{}, true},
      {"map with geometry", std::move(drawn_map), false},
      {"stats", StatsScreen{}, true},
      {"snapshot", SnapshotScreen{}, true},
      {"research health", ResearchHealthScreen{}, true},
      {"query", QueryScreen{}, false},
      {"analysis", AnalysisScreen{"ages", {}}, true},
      {"timeline", TimelineScreen{}, true},
      {"compare", CompareScreen{"a", "b", std::nullopt, ""}, false},
      {"history diff", HistoryDiffScreen{}, false},
      {"add relative", AddRelativeScreen{"a"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app = open_app(c.screen);
    tk::testing::Simulator sim([&] { return app.view(); }, {1280, 800});
    // Compared as a bool in both directions, so a screen that wrongly shows the computing text
    // fails just like one that lacks it.
    EXPECT_EQ(sim.find_text(computing).has_value(), c.computing);
    // The switcher is around every screen.
    EXPECT_TRUE(sim.find_text(lookup_text("shell.home")));
    EXPECT_TRUE(sim.find_text(lookup_text("query.title")));
  }
}

TEST(ScreenSwitcher, EntriesPreferAnOpenTabAndChipsOnlyForPersonTabs) {
  set_locale("en");
  App app = open_app(TreeScreen{});
  app.workspace()->extra_tabs.push_back(ViewTab{TimelineScreen{}});
  MapScreen story;
  // A life story has the same type as the map, MapScreen; this flag and the person set it apart.
  story.life_story = true;
  story.person = "I1";
  app.workspace()->extra_tabs.push_back(ViewTab{story});
  app.workspace()->extra_tabs.push_back(ViewTab{CompareScreen{"a", "b", std::nullopt, ""}});
  tk::testing::Simulator sim([&] { return app.view(); }, {1400, 800});
  struct Case {
    std::string control;
    Message expected;
  };
  // The workspace has no row or tree entry for I1, so the title falls back to the id as the name.
  const std::string story_title = lookup_text_with_args("tab.life_story_of", {{"name", "I1"}});
  // The tree is the main tab and the timeline an extra one, so their entries select the open tab.
  // Map, network, statistics and query have no tab yet and send the message that opens one. The
  // last two are the chips.
  const std::vector<Case> cases = {
      {lookup_text("shell.home"), m::GoHome{}},
      {lookup_text("action.tree"), m::SelectView{view::Tree{}}},
      {lookup_text("tab.timeline"), m::SelectView{view::Timeline{}}},
      // A life story is not the map: the map entry opens the map.
      {lookup_text("action.map"), m::ShowMap{}},
      {lookup_text("action.network"), m::ShowNetwork{}},
      {lookup_text("stats.title"), m::ShowStats{}},
      {lookup_text("query.title"), m::ShowQuery{QueryEntityKind::People}},
      {story_title, m::SelectView{view::LifeStory{}}},
      {lookup_text("tab.compare"), m::SelectView{view::Compare{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    EXPECT_EQ(clicked(sim, c.control), std::vector<Message>{c.expected});
  }
  // Two chips (life story, compare), none for the tree or the timeline.
  std::vector<tk::testing::Found> closers;
  // The closing signs are collected in layout order, so the first belongs to the life story, which
  // was added before the comparison.
  for (const auto& found : sim.all_texts())
    if (found.text == "×") closers.push_back(found);
  ASSERT_EQ(closers.size(), 2u);
  // Both chips bear the same sign, so a click by text could not tell them apart and the press goes
  // to the middle of the first one.
  sim.click_at({closers[0].bounds.x + closers[0].bounds.width / 2, closers[0].bounds.y + closers[0].bounds.height / 2});
  EXPECT_EQ(app_messages(sim), std::vector<Message>{m::CloseView{view::LifeStory{}}});
}

// --- Quick find -----------------------------------------------------------------

App quick_find_app(int rows, std::string query, std::uint64_t cursor) {
  App app = open_app();
  // Ids count as I0, I1 and so on, while names are padded to two digits, so "Kowalski 02" is never
  // mistaken for part of "Kowalski 20".
  for (int i = 0; i < rows; ++i)
    app.workspace()->people_rows.push_back(row_of(fmt::format("I{}", i), fmt::format("Kowalski {:02}", i)));
  // Setting the query, even to an empty text, is what puts the quick find on the screen. The
  // cursor is stored as given and may lie past the end of the list.
  app.quick_find_query = std::move(query);
  app.quick_find_index = cursor;
  return app;
}

// The returned list also holds whatever the focusing click sent, so a caller that expects exactly
// one message checks that the click sent none.
std::vector<Message> enter_in_quick_find(tk::testing::Simulator& sim) {
  EXPECT_TRUE(sim.click_id("quick_find_input"));
  sim.tap_key(tk::NamedKey::Enter);
  std::vector<Message> sent = app_messages(sim);
  // Focusing by a click may publish nothing else.
  return sent;
}

TEST(QuickFind, ShowsTwentyAndEnterOpensTheHighlightedRow) {
  set_locale("en");
  struct Case {
    const char* name;
    int rows;
    std::string query;
    std::uint64_t cursor;
    std::optional<std::string> opened;
  };
  // Twenty rows are shown, with places 0 to 19. A cursor of 25 is held to the last of them, so
  // Enter opens I19 and not I25. The queries "kow" and "Kowalski" both match, as case does not
  // count.
  const std::vector<Case> cases = {
      {"30 matches, cursor 25", 30, "kow", 25, "I19"},
      {"empty query keeps every row", 30, "", 0, "I0"},
      {"cursor inside the list", 30, "Kowalski", 3, "I3"},
      {"nothing matches", 30, "Nowak", 0, std::nullopt},
      {"no rows at all", 0, "", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app = quick_find_app(c.rows, c.query, c.cursor);
    tk::testing::Simulator sim([&] { return app.view(); }, {1280, 800});
    EXPECT_TRUE(sim.find_text("Kowalski 00") || !c.opened);
    EXPECT_FALSE(sim.find_text("Kowalski 20")) << "at most twenty";
    // The text for no matches needs a query to refer to; an empty list with an empty query shows
    // nothing and Enter stays silent.
    const bool no_match_text = !c.opened && !c.query.empty();
    EXPECT_EQ(sim.find_text(lookup_text("list.no_match")).has_value(), no_match_text);
    const std::vector<Message> sent = enter_in_quick_find(sim);
    if (c.opened) {
      EXPECT_EQ(sent, std::vector<Message>{m::GoToDetail{*c.opened}});
    } else {
      EXPECT_TRUE(sent.empty());
    }
  }
}

TEST(QuickFind, CompareModeLeavesOutTheSourceAndNamesIt) {
  set_locale("en");
  struct Case {
    const char* name;
    std::string source;
    std::string prompt_name;
  };
  // The 25 rows have ids I0 to I24, so I99 belongs to nobody. The prompt then uses the text for an
  // unknown person, and the comparison can still be opened.
  const std::vector<Case> cases = {
      {"source among the rows", "I0", "Kowalski 00"},
      {"source missing", "I99", lookup_text("relation.unknown")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app = quick_find_app(25, "", 0);
    app.compare_with = c.source;
    tk::testing::Simulator sim([&] { return app.view(); }, {1280, 800});
    EXPECT_TRUE(sim.find_text(lookup_text_with_args("compare.with_prompt", {{"name", c.prompt_name}})));
    if (c.source == "I0") {
      // The source's row goes and the twenty shown start one later.
      EXPECT_TRUE(sim.find_text("Kowalski 20"));
      EXPECT_FALSE(sim.find_text("Kowalski 21"));
      // The source comes first and the picked row second. The extra parentheses keep the macro
      // from splitting its arguments at the comma inside the braces.
      EXPECT_EQ(clicked(sim, "Kowalski 01"), (std::vector<Message>{m::OpenManualCompare{"I0", "I1"}}));
    } else {
      // A source that is not among the rows removes none, so the list still starts at "Kowalski
      // 00".
      EXPECT_EQ(clicked(sim, "Kowalski 00"), (std::vector<Message>{m::OpenManualCompare{"I99", "I0"}}));
    }
  }
}

TEST(QuickFind, APressOnTheCardKeepsItOneBesideItCloses) {
  set_locale("en");
  App app = quick_find_app(2, "", 0);
  tk::testing::Simulator sim([&] { return app.view(); }, {1280, 800});
  const auto card = sim.find_id("quick_find_card");
  ASSERT_TRUE(card);
  // The card's padding, away from its controls.
  sim.click_at({card->bounds.x + 4, card->bounds.y + 4});
  // Together with the press above this covers two opposite corners, each 4 px inside the card.
  sim.click_at({card->bounds.x + card->bounds.width - 4, card->bounds.y + card->bounds.height - 4});
  // Reading the messages here means that the check below sees only the press beside the card.
  EXPECT_TRUE(app_messages(sim).empty());
  sim.click_at({card->bounds.x - 40, card->bounds.y + 40});
  EXPECT_EQ(app_messages(sim), std::vector<Message>{m::CloseQuickFind{}});
}

// --- Status banners ---------------------------------------------------------------

TEST(StatusBanners, MessageButtonsByKind) {
  set_locale("en");
  struct Case {
    const char* name;
    StatusKind kind;
    bool details;
  };
  for (const Case& c : {Case{"ordinary", StatusKind::Ordinary, false}, Case{"error", StatusKind::Error, true}}) {
    SCOPED_TRACE(c.name);
    // The banner has to work in each state without an open vault. The phase is taken by value so
    // that it can be moved into the app.
    for (VaultPhase phase : {VaultPhase{NoVault{}}, VaultPhase{Loading{"…"}}, VaultPhase{Failed{"x"}}}) {
      App app = app_in(std::move(phase));
      app.status = StatusLine{"Saved 0 of 0", std::nullopt, c.kind, false};
      tk::testing::Simulator sim([&] { return app.view(); }, {1280, 900});
      EXPECT_TRUE(sim.find_text("Saved 0 of 0"));
      EXPECT_EQ(sim.find_text(lookup_text("error.details")).has_value(), c.details);
      if (c.details) {
        // The message is only collected, never applied, so the banner is still there for the
        // closing button below.
        EXPECT_EQ(clicked(sim, lookup_text("error.details")), std::vector<Message>{m::ShowErrorDetails{}});
      }
      EXPECT_EQ(clicked(sim, "✕"), std::vector<Message>{m::ClearStatus{}});
    }
  }
}

// With an overlay open the banner floats over the state, which keeps the
// whole window; without one the state gives the banner its row.
TEST(StatusBanners, FloatAboveAnOverlay) {
  set_locale("en");
  for (bool overlay : {false, true}) {
    SCOPED_TRACE(overlay ? "overlay" : "no overlay");
    MapScreen map;
    map.has_geometry = true;
    App app = open_app(map);  // a screen still drawn as the placeholder
    app.status = StatusLine::ordinary("Saved.");
    // Any overlay would do; the message boxed in this one is never sent.
    if (overlay) app.workspace()->overlay = Overlay{ConfirmOverlay{"t", "b", Box<Message>(m::GoHome{})}};
    tk::testing::Simulator sim([&] { return app.view(); }, {1280, 800});
    const auto status = sim.find_id("status-line");
    const auto screen = sim.find_id("screen-placeholder");
    ASSERT_TRUE(status && screen);
    // The banner ends at the window's bottom edge, 800, in both cases. What changes with an
    // overlay is where the screen below it ends.
    EXPECT_NEAR(status->bounds.y + status->bounds.height, 800, 0.5);
    const float screen_bottom = screen->bounds.y + screen->bounds.height;
    if (overlay) {
      EXPECT_NEAR(screen_bottom, 800, 0.5);
    } else {
      EXPECT_LE(screen_bottom, status->bounds.y + 0.5);
    }
  }
}

TEST(StatusBanners, TheEditingReminderNamesThePerson) {
  set_locale("en");
  struct Case {
    const char* name;
    std::string given, surname, maiden;
    std::optional<std::string> tree_name;
    bool inspector_open;
    std::optional<std::string> shown;
  };
  // The blank-trimmed given name is joined by one space to the surname, or to the maiden name if
  // the surname is blank, so " Anna " and " Nowak " give "Anna Nowak". If all are blank the name
  // from the tree is used, and failing that the id I7. An open inspector shows the edit itself, so
  // no reminder appears.
  const std::vector<Case> cases = {
      {"draft names", " Anna ", " Nowak ", "", std::nullopt, false, "Anna Nowak"},
      {"maiden for a blank surname", "Anna", "  ", "Lis", std::nullopt, false, "Anna Lis"},
      {"only a surname", "", "Nowak", "", std::nullopt, false, "Nowak"},
      {"blank draft, name from the tree", " ", "", "", "Jan Kos", false, "Jan Kos"},
      {"blank draft, not in the tree", "", "", "", std::nullopt, false, "I7"},
      {"inspector open", "Anna", "Nowak", "", std::nullopt, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app = open_app(TreeScreen{});
    VaultWorkspace& ws = *app.workspace();
    PersonDraft draft;
    draft.given = c.given;
    draft.surname = c.surname;
    draft.maiden = c.maiden;
    ws.edit_states.emplace("I7", EditState(std::move(draft), std::nullopt, false));
    // Must be the same id as the key of the edit state above, since the reminder looks up the
    // draft through it.
    ws.edited_person = "I7";
    if (c.tree_name) {
      Person person;
      person.id = "I7";
      person.name.full = *c.tree_name;
      app.tree_mut().persons.emplace("I7", std::move(person));
    }
    PanelSlot inspector;
    // The slot stores its kind as a plain byte, hence the cast from PanelId.
    inspector.kind = static_cast<std::uint8_t>(PanelId::Inspector);
    inspector.open = c.inspector_open;
    ws.panel_layout.push_back(inspector);
    tk::testing::Simulator sim([&] { return app.view(); }, {1280, 800});
    if (!c.shown) {
      EXPECT_FALSE(sim.find_id("editing-reminder"));
      continue;
    }
    const std::string text = lookup_text_with_args("status.editing_hidden", {{"name", *c.shown}});
    EXPECT_EQ(clicked(sim, text), std::vector<Message>{m::ReturnToEdit{}});
  }
}

// --- What the view samples from the clock ---------------------------------------

TEST(RootClock, FadeProgress) {
  const Instant t0 = Instant{} + std::chrono::hours(1);
  struct Case {
    const char* name;
    std::optional<Instant> start;
    Instant now;
    float expected;
  };
  // Half way at 300 ms means the fade lasts 600 ms. The result stays within 0 and 1: a start still
  // to come gives 0, five seconds give 1, and no start counts as finished.
  const std::vector<Case> cases = {
      {"no start", std::nullopt, t0, 1.0f},
      {"start in the future", t0 + std::chrono::seconds(1), t0, 0.0f},
      {"at the start", t0, t0, 0.0f},
      {"half way", t0, t0 + std::chrono::milliseconds(300), 0.5f},
      {"capped", t0, t0 + std::chrono::seconds(5), 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(fade_progress(c.start, c.now), c.expected, 1e-5);
  }
}

TEST(RootClock, PanelOpennessFollowsTheAnimationRecords) {
  // An hour past the clock's zero leaves room to set a start ten seconds earlier, as the settled
  // animation below does.
  const Instant t0 = Instant{} + std::chrono::hours(1);
  App app;
  tk::Animation opening(0.0f);
  // With linear easing the value follows the time directly, so 100 of 200 ms must give 0.5.
  opening.duration(std::chrono::milliseconds(200)).easing(tk::Easing::Linear);
  opening.go(1.0f, t0);
  tk::Animation settled(1.0f);
  // Started ten seconds ago, so it has long reached its target of 0 and is read as exactly that.
  settled.go(0.0f, t0 - std::chrono::seconds(10));
  app.panel_transitions.emplace(PanelId::People, opening);
  app.panel_transitions.emplace(PanelId::Sources, settled);
  const auto mid = panel_openness_at(app, t0 + std::chrono::milliseconds(100));
  // One entry for each animation record. The size is asserted first because at() throws for a
  // missing panel.
  ASSERT_EQ(mid.size(), 2u);
  EXPECT_NEAR(mid.at(PanelId::People), 0.5f, 1e-3);
  EXPECT_EQ(mid.at(PanelId::Sources), 0.0f);
  const auto done = panel_openness_at(app, t0 + std::chrono::seconds(1));
  // Past its end the animation rests on its target, so the value is compared exactly and not
  // within a tolerance.
  EXPECT_EQ(done.at(PanelId::People), 1.0f);
}

}  // namespace
}  // namespace corvane::ui
