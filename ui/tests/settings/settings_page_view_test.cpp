// The settings page as drawn: the rail, the ask card, the hint line, and
// each section's cards, read and pressed through the Simulator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/index_record_url.hpp"
#include "gui/app/app.hpp"
#include "gui/app/settings_msg.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/settings/archive.hpp"
#include "gui/settings/cards.hpp"
#include "gui/settings/data.hpp"
#include "gui/settings/dialog.hpp"
#include "gui/settings/general.hpp"
#include "gui/settings/places.hpp"
#include "gui/settings/window.hpp"
#include "gui/shell/frame/overlay.hpp"
#include "gui/shortcuts/shortcuts.hpp"
#include "config/settings_reader.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "product_profile.hpp"
#include "model/snapshot.hpp"
#include "support/forwarding_profile.hpp"
#include "support/simulated_messages.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace settings_page_view_test {

using testing::app_messages;

// An App with an open (empty) vault, the page at `section` and settings
// read from `toml` into the page's snapshot.
struct PageView : ::testing::Test {
  // The Simulator's view functions read this object at each build, so it is declared before `sim`
  // and destroyed after it.
  App app;
  // Holds one Simulator at a time: a second open or open_frame destroys the first, and references
  // to that one must not be used any more.
  std::unique_ptr<tk::testing::Simulator> sim;

  void SetUp() override {
    set_locale("en");
    app.clock = std::make_shared<FakeClock>();
    app.profile = desktop::product_profile();
    VaultWorkspace ws;
    ws.vault_root = "/settings-view/vault";
    app.phase = Ready{std::move(ws)};
    // An empty text reads as a config of defaults, so the page has a snapshot even in tests that
    // set nothing.
    settings("");
  }
  // Installed key bindings live outside the App and would otherwise stay in force for the tests
  // that follow.
  void TearDown() override { install_keybindings({}); }

  // Replaces the whole snapshot, so settings from an earlier call do not add up. A page already
  // open shows the new values after a rebuild. If the text cannot be read, the assertion leaves
  // this helper only and the old snapshot stays.
  void settings(std::string_view toml) {
    auto read = deserialize_app_config(toml);
    ASSERT_TRUE(read) << read.error().message;
    app.settings_snapshot = std::make_shared<const AppConfig>(*read);
  }
  VaultWorkspace& ws() { return *app.workspace(); }
  // Valid only after open or open_frame has set the overlay; std::get throws if another kind of
  // overlay is up.
  SettingsOverlay& page() { return std::get<SettingsOverlay>(*ws().overlay); }
  // The whole page in the window.
  tk::testing::Simulator& open_frame(SettingsSection section, tk::Size window = {1280, 800}) {
    // The overlay comes first, because the view function reads it as soon as the page is built.
    // That function looks at the App afresh each time, so a test changes the App and calls rebuild
    // to see the effect.
    ws().overlay = SettingsOverlay{section, std::nullopt};
    sim = std::make_unique<tk::testing::Simulator>(
        [this] {
          const VaultWorkspace& w = *app.workspace();
          return overlay_view(*w.overlay, w.tree.get(), OverlayInputs{&app}).body;
        },
        window);
    return *sim;
  }
  // The section's body alone, tall enough that nothing scrolls away.
  tk::testing::Simulator& open(SettingsSection section) {
    // Same order as in open_frame: the state first, then the Simulator whose view reads it through
    // page().
    ws().overlay = SettingsOverlay{section, std::nullopt};
    sim = std::make_unique<tk::testing::Simulator>(
        [this] { return settings_dialog_view(page(), overlay_context_of(app)); }, tk::Size{640, 3000});
    return *sim;
  }
  // Looks at the page as last built; after a change to the App it gives the old answer until
  // rebuild is called.
  bool shows(std::string_view text) { return sim->find_text(text).has_value(); }
  std::vector<Message> press(std::string_view text) {
    // The click is found by its text and succeeds on a disabled button too, so an empty result
    // means that the press sent nothing. The messages are only collected and do not change the
    // App.
    EXPECT_TRUE(sim->click(text)) << text;
    return app_messages(*sim);
  }
};

// The one message sent, when it is an M (a copy: the list is a temporary).
template <class M>
std::optional<M> only(const std::vector<Message>& messages) {
  // None or several messages both give an empty result, so a test that passes through here has
  // also ruled out extra messages.
  if (messages.size() != 1) return std::nullopt;
  const M* m = messages.front().get_if<M>();
  if (!m) return std::nullopt;
  return *m;
}

std::optional<SettingsMsg> settings_payload(const std::vector<Message>& messages) {
  const auto s = only<m::Settings>(messages);
  // The message can arrive with an empty payload; that is treated like no message, so callers need
  // a single check.
  if (!s || !s->v0) return std::nullopt;
  return *s->v0;
}

// --- The frame --------------------------------------------------------------

TEST_F(PageView, TheRailListsTheNineSectionsAndEachSendsItsSection) {
  open_frame(SettingsSection::General);
  const std::vector<std::pair<const char*, SettingsSection>> rail{
      {"General", SettingsSection::General},           {"Archive and backups", SettingsSection::Archive},
      {"Import and export", SettingsSection::Data},    {"Map and places", SettingsSection::Places},
      {"Workspace", SettingsSection::Workspace},       {"Keyboard shortcuts", SettingsSection::Shortcuts},
      {"Window and recording", SettingsSection::Window}, {"Archive dictionary", SettingsSection::Vocabulary},
      {"About", SettingsSection::About}};
  // Starts above the window, so that the first label passes the comparison whatever its position.
  float last_y = -1;
  for (const auto& [label, section] : rail) {
    SCOPED_TRACE(label);
    // The first match is the rail's (the section's heading repeats its label).
    std::optional<tk::testing::Found> found;
    for (const auto& t : sim->all_texts())
      if (t.text == label) {
        found = t;
        break;
      }
    ASSERT_TRUE(found);
    EXPECT_GT(found->bounds.y, last_y);  // in section order, top to bottom
    last_y = found->bounds.y;
    // Clicks by position, 2 px inside the label's left edge at half height, so the press lands on
    // the rail entry and not on a heading with the same text.
    sim->click_at({found->bounds.x + 2, found->bounds.y + found->bounds.height / 2});
    // The message is not carried out, so the page stays on General and the rail looks the same for
    // each label.
    const std::optional<SettingsMsg> sent = settings_payload(app_messages(*sim));
    ASSERT_TRUE(sent);
    const auto* chosen = std::get_if<SettingsMsg::Section>(&sent->value);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->section, section);
  }
}

TEST_F(PageView, TheAskCardShowsOnlyForAConfirmQuestion) {
  open_frame(SettingsSection::General);
  struct Case {
    const char* name;
    std::optional<NestedOverlay> ask;
    bool card;
  };
  // Only the confirm question belongs to the card; the archive and import questions appear inside
  // their section's rows, and the card must stay away for them.
  const std::vector<Case> cases{
      {"none", std::nullopt, false},
      {"confirm", ConfirmOverlay{"Forget the vault?", "It stays on disk.", Message{m::ShowStats{}}}, true},
      {"leave archive", LeaveArchiveOverlay{}, false},
      {"import", ImportOverlay{"/x.ged", "gedcom", true, "moves away"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page().nested = c.ask;
    sim->rebuild();
    EXPECT_EQ(shows("Forget the vault?"), c.card);
    EXPECT_EQ(shows("Confirm"), c.card);
    if (!c.card) continue;
    // The button sends the page's own Confirm, not the ShowStats message stored in the overlay.
    const std::optional<SettingsMsg> yes = settings_payload(press("Confirm"));
    ASSERT_TRUE(yes);
    EXPECT_TRUE(std::holds_alternative<SettingsMsg::Confirm>(yes->value));
    const std::optional<SettingsMsg> no = settings_payload(press("Cancel"));
    ASSERT_TRUE(no);
    EXPECT_TRUE(std::holds_alternative<SettingsMsg::Cancel>(no->value));
  }
}

TEST_F(PageView, TheHintLineIsTheRebindPromptThenANewStatusThenTheLiveHint) {
  open_frame(SettingsSection::General);
  EXPECT_TRUE(shows("Changes apply at once. Esc closes the window."));
  app.status = StatusLine::ordinary("Saved.");
  // With the two counts equal, the page takes the status as old news and goes on showing the live
  // hint.
  app.settings_status_changes = app.status_changes;  // shown before the page opened
  sim->rebuild();
  EXPECT_FALSE(shows("Saved."));
  // The text is the same as before; the higher count alone makes it new and lets it replace the
  // hint.
  app.status_changes += 1;
  sim->rebuild();
  EXPECT_TRUE(shows("Saved."));
  EXPECT_FALSE(shows("Changes apply at once. Esc closes the window."));
  // The status is still new at this point, so its absence after the rebuild shows that the rebind
  // prompt goes before it.
  app.pending_rebind = ShortcutAction::QuickFind;
  sim->rebuild();
  EXPECT_FALSE(shows("Saved."));
  EXPECT_FALSE(shows("Changes apply at once. Esc closes the window."));
}

TEST_F(PageView, ALongBodyScrollsInsideACardThatFitsTheWindow) {
  open_frame(SettingsSection::Shortcuts, {1280, 500});
  // The frame's footer stays on screen: the card is no taller than the window leaves.
  auto hint = sim->find_text("Changes apply at once. Esc closes the window.");
  ASSERT_TRUE(hint);
  // The limit is 489: the window's 500 px less a margin of 12, with one pixel of slack.
  EXPECT_LT(hint->bounds.y + hint->bounds.height, 500 - 12 + 1);
  auto close = sim->find_text("Close");
  ASSERT_TRUE(close);
  EXPECT_GE(close->bounds.y, 12);
  // And at full height the card is at most 616 high.
  open_frame(SettingsSection::Shortcuts, {1280, 1000});
  auto low = sim->find_text("Changes apply at once. Esc closes the window.");
  auto top = sim->find_text("Settings");
  ASSERT_TRUE(low && top);
  // Measured from the top of the heading to the bottom of the hint, both inside the card, in a
  // window where 1000 px would leave room for more.
  EXPECT_LE(low->bounds.y + low->bounds.height - top->bounds.y, 616);
}

TEST_F(PageView, EachSectionGivesItsCards) {
  const OverlayContext context = overlay_context_of(app);
  struct Case {
    SettingsSection section;
    std::size_t cards;
  };
  // Asks for the cards directly, without drawing a page. General and Data are not among the cases.
  for (const Case c : {Case{SettingsSection::Places, 5}, Case{SettingsSection::Vocabulary, 1},
                       Case{SettingsSection::Shortcuts, 1}, Case{SettingsSection::Window, 1},
                       Case{SettingsSection::About, 1}, Case{SettingsSection::Archive, 2},
                       Case{SettingsSection::Workspace, 2}}) {
    SCOPED_TRACE(static_cast<int>(c.section));
    EXPECT_EQ(settings_section_cards(SettingsOverlay{c.section, std::nullopt}, context).size(), c.cards);
  }
}

// --- Map and places -------------------------------------------------------

class ProfileWithoutPlaceData final : public testing::ForwardingProfile {
 public:
  using ForwardingProfile::ForwardingProfile;
  // The one answer that differs from the wrapped profile. With it, Places goes from five cards to
  // three: the place database and the terrain relief drop out.
  bool zero_value() const override { return true; }
};

TEST_F(PageView, MapAndPlacesLeavesTheDownloadsOutOfAProductWithoutPlaceData) {
  open(SettingsSection::Places);
  for (const char* title : {"Map", "World place database", "Terrain relief", "Place coordinates",
                            "Presence on maps & snapshot", "Language of the online place search"})
    EXPECT_TRUE(shows(title)) << title;
  // The profile is changed while the page is open, so the open Simulator shows the shorter page
  // only after the rebuild below.
  app.profile = std::make_shared<ProfileWithoutPlaceData>(desktop::product_profile());
  EXPECT_EQ(map_places_section_cards(overlay_context_of(app)).size(), 3u);
  sim->rebuild();
  for (const char* gone : {"World place database", "Terrain relief", "Language of the online place search"})
    EXPECT_FALSE(shows(gone)) << gone;
  EXPECT_TRUE(shows("Map start country (ISO code, e.g. PL)"));
  EXPECT_TRUE(shows("Place coordinates"));
}

TEST_F(PageView, MapAndPlacesPlaceDatabaseAndReliefRows) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> pack;
    bool downloading;
    const char* label;
    const char* button;
    bool sends;
  };
  // An installed pack counts for more than the download flag: with 12345 places and a download
  // running, the button still reads "Remove". The count gets a thousands separator, and one place
  // takes the singular.
  const std::vector<Case> cases = {
      {"no pack", std::nullopt, false, "Not installed", "Download", true},
      {"downloading", std::nullopt, true, "Not installed", "Downloading…", false},
      {"one place", 1, false, "World place database: 1 place", "Remove", true},
      {"many, while downloading", 12345, true, "World place database: 12,345 places", "Remove", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The workspace is shared by the cases, so a pack set by one must be cleared before the next.
    ws().place_state.place_pack_summary.reset();
    if (c.pack) ws().place_state.place_pack_summary = std::pair<std::uint64_t, std::uint64_t>{*c.pack, 0};
    app.place_data_downloading = c.downloading;
    open(SettingsSection::Places);
    EXPECT_TRUE(shows(c.label));
    // The long note depends on the pack alone: it shows while none is installed, during a download
    // as well.
    EXPECT_EQ(shows("About 200 MB, one download, every country. Without it the app uses the 233,000 towns built "
                    "into the program."),
              !c.pack);
    const std::vector<Message> sent = press(c.button);
    // The "Downloading…" button can be found and clicked, but the press must send nothing, or a
    // second download could be asked for.
    if (!c.sends) {
      EXPECT_TRUE(sent.empty());
    } else if (c.pack) {
      EXPECT_TRUE(only<m::MapRemovePlaceData>(sent));
    } else {
      EXPECT_TRUE(only<m::MapInstallPlaceData>(sent));
    }
  }
  // The last case left this flag on; the relief rows below are to be judged by their own flag.
  app.place_data_downloading = false;

  // Relief: installed shows the note alone, whatever the download flag says.
  ws().place_state.relief_installed = false;
  open(SettingsSection::Places);
  EXPECT_TRUE(only<m::MapInstallRelief>(press("Download terrain relief (5 MB)")));
  app.relief_downloading = true;
  sim->rebuild();
  EXPECT_TRUE(press("Downloading relief…").empty());
  ws().place_state.relief_installed = true;
  sim->rebuild();
  EXPECT_TRUE(shows("Installed — drawn under the map; its switch is in the map's Filters."));
  EXPECT_FALSE(shows("Downloading relief…"));
  EXPECT_FALSE(shows("Shading of mountains and valleys under the map (Natural Earth). Without it the map is flat."));
  app.relief_downloading = false;
}

TEST_F(PageView, MapAndPlacesCoordinateToolsSendTheirMessages) {
  ws().place_state.auto_located_places_present = false;
  open(SettingsSection::Places);
  // The re-check row hangs on the flag for automatically located places; the other tools are there
  // without it.
  EXPECT_FALSE(shows("Re-check matched places"));
  EXPECT_TRUE(only<m::MapSaveCoords>(press("Save backup")));
  EXPECT_TRUE(only<m::MapRestoreCoords>(press("Restore")));
  EXPECT_TRUE(only<m::MapExportPlaces>(press("Export places…")));
  EXPECT_TRUE(only<m::MapImportPlaces>(press("Import places…")));
  EXPECT_TRUE(only<m::MapClearAdded>(press("Clear all placed")));
  ws().place_state.auto_located_places_present = true;
  sim->rebuild();
  EXPECT_TRUE(shows("Re-check matched places"));
  EXPECT_TRUE(only<m::MapRecheckMatched>(press("Re-check")));
}

TEST_F(PageView, MapAndPlacesCountryLanguageAndPresenceFields) {
  // The country field (found by its placeholder, which is its box): each
  // edit sends the whole text, the stored code included.
  settings("map_country = \"PL\"\n");
  open(SettingsSection::Places);
  const auto country_box = sim->find_text("automatic (from the language)");
  ASSERT_TRUE(country_box);
  // Four pixels inside the right edge puts the caret behind the stored "PL", so the typed "x" is
  // appended and the message carries "PLx".
  sim->click_at({country_box->bounds.x + country_box->bounds.width - 4, country_box->bounds.center().y});
  sim->type("x");
  const auto country = only<m::SetMapCountry>(app_messages(*sim));
  ASSERT_TRUE(country);
  // The field sends the text as typed. The check here is for the raw value, with no trimming or
  // change of case.
  EXPECT_EQ(country->v0, "PLx");

  // The search language: blank searches in Polish, shown chosen under its
  // label; then "uk" picked.
  ws().places_panel.editor.geocode_lang = "";
  sim->rebuild();
  EXPECT_FALSE(shows("uk"));
  const auto language_label = sim->find_text("Language of the online place search");
  const auto blank_choice = sim->find_text("pl");
  ASSERT_TRUE(language_label && blank_choice);
  EXPECT_GT(language_label->bounds.width, 100.0f);
  // The centres may differ by 12 px at most, which ties the "pl" found on the page to the label's
  // own row.
  EXPECT_NEAR(blank_choice->bounds.center().y, language_label->bounds.center().y, 12.0f);
  // A known choice must be on show first, because select finds the list by the text it currently
  // displays.
  ws().places_panel.editor.geocode_lang = "de";
  sim->rebuild();
  ASSERT_TRUE(sim->select("de", "uk"));
  const auto language = only<m::MapGeocodeLang>(app_messages(*sim));
  ASSERT_TRUE(language);
  EXPECT_EQ(language->v0, "uk");

  // Presence: the mode picked; with both dates required the span takes no input.
  const PresenceSettings before = presence_settings();
  // The box shows this text, so a "1" typed behind "75" must arrive as "751".
  app.presence_span_input = "75";
  set_presence_settings(before.span, corvane::PresenceMode::All);
  sim->rebuild();
  ASSERT_TRUE(sim->select("Show everyone", "Only with both dates (birth and death)"));
  const auto mode = only<m::SetPresenceMode>(app_messages(*sim));
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->v0, PresenceMode::BothRequired);
  // The span's box stands 12 px right of its label in the row.
  auto type_into_span = [&] {
    const auto label = sim->find_text("Assumed lifespan (yrs)");
    EXPECT_TRUE(label);
    // The missing label has already been recorded as a failure; returning early avoids
    // dereferencing an empty optional.
    if (!label) return std::vector<Message>{};
    sim->click_at({label->bounds.x + label->bounds.width + 12 + 40, label->bounds.center().y});
    sim->type("1");
    return app_messages(*sim);
  };
  const auto span = only<m::SetPresenceSpan>(type_into_span());
  ASSERT_TRUE(span);
  EXPECT_EQ(span->v0, "751");
  // Set directly, because the mode picked above was only collected as a message and never applied.
  set_presence_settings(before.span, corvane::PresenceMode::BothRequired);
  sim->rebuild();
  EXPECT_TRUE(type_into_span().empty());
  set_presence_settings(before.span, before.mode);
}

// --- General ----------------------------------------------------------------

TEST_F(PageView, GeneralShowsTheDefaultColourTextsAndAStoredTextAsTyped) {
  const std::vector<EventColorGroup> groups{EventColorGroup::Birth, EventColorGroup::Death, EventColorGroup::Marriage,
                                            EventColorGroup::Migration, EventColorGroup::Other};
  // The colour slots are shared beyond this fixture, so each is cleared before the defaults are
  // compared.
  for (EventColorGroup g : groups) set_event_color_slot(g, std::nullopt);
  const std::vector<std::string> defaults{"#33994d", "#404047", "#bf5973", "#d98c26", "#4073bf"};
  // The two lists are matched by index, so the expected colours must stand in the order of the
  // groups.
  for (std::size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(event_colour_field_text({}, groups[i]), defaults[i]);
  const std::map<std::string, std::string> typed{{"death", "not a colour"}};
  // A stored text is returned even when it is no colour, so a half-typed entry is not replaced
  // under the user's hands.
  EXPECT_EQ(event_colour_field_text(typed, EventColorGroup::Death), "not a colour");
  // 1.5 is cut to 1 and gives ff, -0.2 is cut to 0 and gives 00, and 0.5 × 255 = 127.5 rounds to
  // 128, which is 80. No text is stored for Birth, so the slot decides.
  set_event_color_slot(EventColorGroup::Birth, Rgba{1.5f, -0.2f, 0.5f, 1});
  EXPECT_EQ(event_colour_field_text(typed, EventColorGroup::Birth), "#ff0080");  // channels outside 0..1 clamp
  set_event_color_slot(EventColorGroup::Birth, std::nullopt);
  open(SettingsSection::General);
  for (const char* label : {"Births", "Deaths", "Marriages", "Migrations", "Other"}) EXPECT_TRUE(shows(label)) << label;
}

TEST_F(PageView, GeneralThemeChipsAndLanguageChoicesSendTheirValues) {
  open(SettingsSection::General);
  const auto theme = only<m::SetTheme>(press("Dark"));
  ASSERT_TRUE(theme);
  EXPECT_EQ(theme->v0, ThemeChoice::Dark);
  EXPECT_TRUE(shows("English"));  // "en" selects English
  // A locale without a language choice of its own is shown as English, so the list does not come
  // up blank.
  for (const char* code : {"pt", "xx"}) {
    set_locale(code);
    sim->rebuild();
    EXPECT_TRUE(shows("English")) << code;
  }
  // The locale is global, and the loop left it on "xx"; the choice below is to start from a plain
  // English page.
  set_locale("en");
  sim->rebuild();
  ASSERT_TRUE(sim->select("English", "Polski"));
  const auto language = only<m::SetLanguage>(app_messages(*sim));
  ASSERT_TRUE(language);
  EXPECT_EQ(language->v0, "pl");
}

TEST_F(PageView, ChurchFeastsAreUncheckedOnlyByABooleanFalse) {
  struct Case {
    const char* toml;
    bool checked;
  };
  // The number 1 is not a boolean, so it counts like a missing value and the box stays checked;
  // only a real false clears it.
  for (const Case c : {Case{"", true}, Case{"[app]\nshow_church_feasts = true\n", true}, Case{"[app]\nshow_church_feasts = 1\n", true},
                       Case{"[app]\nshow_church_feasts = false\n", false}}) {
    SCOPED_TRACE(c.toml);
    settings(c.toml);
    EXPECT_EQ(church_feasts_checked(*app.settings_snapshot), c.checked);
  }
}

TEST_F(PageView, TheGenetekaRegionListShowsTheStoredRegionAndSendsEachChoice) {
  open(SettingsSection::General);
  EXPECT_TRUE(shows(lookup_text("settings.geneteka_default")));
  // The name comes from the region table by its code, so the test does not spell it out; value()
  // throws if the code is not in the table.
  const std::string lubelskie(voivodeship_name("03lb").value());
  settings("[app]\ngeneteka_voivodeship = \"03lb\"\n");
  sim->rebuild();
  EXPECT_TRUE(shows(lubelskie));
  ASSERT_TRUE(sim->select(lubelskie, lookup_text("settings.geneteka_default")));
  const auto none = only<m::SetGenetekaVoivodeship>(app_messages(*sim));
  ASSERT_TRUE(none);
  // Two levels matter here: the message was sent, and its payload is empty, which means no region.
  EXPECT_FALSE(none->v0);
  // The regions the open menu shows without scrolling; each sends its code.
  for (std::size_t i = 0; i < 8; ++i) {
    const Voivodeship& region = VOIVODESHIPS[i];
    if (region.code == "03lb") continue;  // picking the shown entry again sends nothing
    SCOPED_TRACE(region.code);
    // The earlier choice was not applied, so the list still shows the stored region, and each
    // round starts from that same entry.
    sim->rebuild();
    ASSERT_TRUE(sim->select(lubelskie, region.name));
    const auto chosen = only<m::SetGenetekaVoivodeship>(app_messages(*sim));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->v0, std::string(region.code));
  }
}

// --- Cards ------------------------------------------------------------------

TEST_F(PageView, ImportHintsAndTheImportQuestionReplaceOnlyTheirRow) {
  const std::vector<std::string_view> exts{"ged", "GEDZ"};
  // A plain extension is written with a dot, as in ".ged", while "GEDZ" is replaced by its own
  // text, even in upper case.
  EXPECT_EQ(import_hint("settings.import_merge_hint", exts),
            lookup_text("settings.import_merge_hint") + " Accepts: .ged, " + lookup_text("settings.import_ext_gedz") + ".");
  EXPECT_EQ(import_hint("settings.import_merge_hint", {}), lookup_text("settings.import_merge_hint") + " Accepts: .");

  struct Case {
    const char* name;
    std::optional<NestedOverlay> ask;
    bool replace_row;
    bool merge_row;
  };
  // The flag in the import question decides the row: true takes the replace row, false the merge
  // row. A question from another importer or about leaving the archive leaves both rows as they
  // are.
  const std::vector<Case> cases{
      {"none", std::nullopt, true, true},
      {"replace", ImportOverlay{"/x.ged", "gedcom", true, "The notes move to .corvane-backup."}, false, true},
      {"merge", ImportOverlay{"/x.ged", "gedcom", false, "Nothing is replaced."}, true, false},
      {"other importer", ImportOverlay{"/x.csv", "csv-other", true, "x"}, true, true},
      {"leave archive", LeaveArchiveOverlay{}, true, true},
  };
  open(SettingsSection::Data);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page().nested = c.ask;
    sim->rebuild();
    // The question's heading stands in the row's place, so seeing it means that the row is gone;
    // hence the negation.
    EXPECT_EQ(!shows("Replace vault contents?"), c.replace_row);
    EXPECT_EQ(!shows("Import and merge into this vault?"), c.merge_row);
    // The optional is tested before it is dereferenced, and only questions in the "gedcom" format
    // are expected to show their detail here.
    if (const auto* import = c.ask ? std::get_if<ImportOverlay>(&*c.ask) : nullptr; import && import->format == "gedcom") {
      EXPECT_TRUE(shows(import->detail));  // the warning of the ordinary confirmation
    }
  }
}

TEST_F(PageView, TheButtonRowsFirstButtonAndEachSendsItsMessage) {
  open(SettingsSection::Archive);
  // The presses are only collected as messages: no copy is made and no picker opens, so all three
  // buttons can be pressed on one page.
  EXPECT_TRUE(only<m::BackupNow>(press("Make a copy now")));
  EXPECT_TRUE(only<m::RestoreBackupPicker>(press("Restore a copy…")));
  EXPECT_TRUE(only<m::BackupFolderPicker>(press("Folder for copies…")));
}

// --- Archive ----------------------------------------------------------------

TEST_F(PageView, TheLastCopysAgeCountsWholeDaysOfTheClock) {
  constexpr std::int64_t now = 1'700'000'000;
  struct Case {
    std::optional<std::uint64_t> at;
    std::string text;
  };
  // A day is 86,400 seconds. At 86,399 the age is still no whole day and reads as today, 86,400 is
  // one day and 172,800 is two. A copy stamped later than now also reads as today.
  const std::vector<Case> cases{
      {std::nullopt, lookup_text("settings.copies_last_never")},
      {now - 86'399, lookup_text("settings.copies_last_today")},
      {now - 86'400, "last copy: 1 day ago"},
      {now - 172'800, "last copy: 2 days ago"},
      {now + 5'000, lookup_text("settings.copies_last_today")},
  };
  for (const Case& c : cases) EXPECT_EQ(last_copy_text(c.at, now), c.text);
}

TEST_F(PageView, ArchiveWithNoVaultsAndNoFounderShowsTheDefaults) {
  open(SettingsSection::Archive);
  EXPECT_TRUE(shows(lookup_text("settings.copies_last_never")));
  EXPECT_TRUE(shows(lookup_text("settings.copies_none")));
  EXPECT_TRUE(shows(lookup_text("settings.founder_auto")));
  // The reset button makes sense only with a founder chosen, so it must be missing while the
  // automatic one is used.
  EXPECT_FALSE(shows(lookup_text("settings.founder_reset")));
}

TEST_F(PageView, AFounderNotInTheTreeCountsAsNone) {
  // The table's key must equal the vault_root given in SetUp, or the founder would be missing for
  // the wrong reason. The vault has no persons, so @I9@ cannot be found in it.
  settings("[archives.\"/settings-view/vault\"]\nfounder = \"@I9@\"\n");
  open(SettingsSection::Archive);
  EXPECT_TRUE(shows(lookup_text("settings.founder_auto")));
  EXPECT_FALSE(shows(lookup_text("settings.founder_reset")));
}

TEST_F(PageView, TheFounderSearchListsTheFirstSixMatchesAndNoneForBlank) {
  for (int i = 0; i < 7; ++i) {
    PersonListRow row;
    row.id = "@I" + std::to_string(i) + "@";
    row.display_name = "Anna Nowak " + std::to_string(i);
    // All seven rows carry the same search text and match "anna", so it is the limit of six that
    // leaves out the last one and not the filter.
    row.search_text = "anna nowak";
    ws().people_rows.push_back(row);
  }
  open(SettingsSection::Archive);
  // Three blanks must count as no search; matched as text, they could bring up a list nobody asked
  // for.
  app.founder_search = "   ";
  sim->rebuild();
  EXPECT_FALSE(shows("Anna Nowak 0"));
  app.founder_search = "anna";
  sim->rebuild();
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(shows("Anna Nowak " + std::to_string(i))) << i;
  EXPECT_FALSE(shows("Anna Nowak 6"));
  const auto set = only<m::SetFounder>(press("Anna Nowak 2"));
  ASSERT_TRUE(set);
  // The message carries the row's id and not its name, and the button pressed was the third row,
  // @I2@.
  EXPECT_EQ(set->v0, std::optional<std::string>("@I2@"));
}

TEST_F(PageView, ALeaveArchiveQuestionTakesTheSwitchRowsPlace) {
  open(SettingsSection::Archive);
  const std::optional<SettingsMsg> asked = settings_payload(press(lookup_text("settings.change_vault")));
  ASSERT_TRUE(asked);
  ASSERT_TRUE(std::holds_alternative<SettingsMsg::Ask>(asked->value));
  // Pressing the button only sent an Ask; the test puts the question up itself to see how the
  // section is drawn with it.
  page().nested = LeaveArchiveOverlay{};
  sim->rebuild();
  EXPECT_FALSE(shows(lookup_text("settings.change_vault")));
  EXPECT_TRUE(shows(lookup_text("settings.ask_leave_archive")));
  EXPECT_TRUE(shows(lookup_text("settings.change_vault_note")));
  // The founder row must still be there: the question takes over one row, not the whole section.
  EXPECT_TRUE(shows(lookup_text("settings.founder")));
  const std::optional<SettingsMsg> yes = settings_payload(press(lookup_text("settings.ask_leave_yes")));
  ASSERT_TRUE(yes);
  EXPECT_TRUE(std::holds_alternative<SettingsMsg::Confirm>(yes->value));
}

// --- Import and export ------------------------------------------------------

TEST_F(PageView, TheMiniTreeDepthIsCappedAtThreeAndTwoWhenAbsent) {
  struct Case {
    const char* toml;
    std::uint32_t shown;
  };
  // A missing value gives 2 and a 7 is capped to 3, while a stored 0 is kept, since it means that
  // the tree is off and not that nothing was set.
  for (const Case c : {Case{"", 2}, Case{"site_tree_gens = 7\n", 3}, Case{"site_tree_gens = 0\n", 0}}) {
    settings(c.toml);
    EXPECT_EQ(site_tree_gens_shown(*app.settings_snapshot), c.shown) << c.toml;
  }
  settings("site_tree_gens = 0\n");
  open(SettingsSection::Data);
  EXPECT_TRUE(shows(lookup_text_with_args("settings.site_tree_gens", {{"gens", lookup_text("settings.site_tree_gens_off")}})));
}

TEST_F(PageView, TheBranchPersonRowShowsOnlyForABranchScope) {
  open(SettingsSection::Data);
  EXPECT_FALSE(shows(lookup_text("settings.export_pick_person")));
  // The scope the App starts with shows no person row; choosing Descendants, which needs a person
  // to start from, brings it in.
  app.export_scope = ExportScope::Descendants;
  sim->rebuild();
  EXPECT_TRUE(shows(lookup_text("settings.export_pick_person")));
}

// --- Shortcuts --------------------------------------------------------------

TEST_F(PageView, ShortcutRowsShowTheirKeysAndThePendingRowItsPrompt) {
  // The bindings are given in lower case and drawn with capitals. Two actions share one
  // combination here.
  install_keybindings({{"quick_find", "ctrl+shift+alt+y"}, {"home", "ctrl+shift+alt+y"}});
  open(SettingsSection::Shortcuts);
  EXPECT_TRUE(shows("Ctrl+Shift+Alt+Y"));
  // From now on this action's row offers the prompt and a Cancel button, and the button must send
  // CancelRebind and not close the page.
  app.pending_rebind = ShortcutAction::QuickFind;
  sim->rebuild();
  EXPECT_TRUE(shows(lookup_text("settings.shortcut_press")));
  EXPECT_TRUE(only<m::CancelRebind>(press("Cancel")));
}

// --- Window -----------------------------------------------------------------

TEST_F(PageView, ApplyIsEnabledOnlyForAValidCustomSize) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Widths from 200 to 8192 are valid, both ends included, so 199 and 8193 fail. Outer blanks and
  // a leading plus are accepted; an empty text, letters, a lone sign and a negative number are
  // not.
  const std::vector<Case> cases{{"200", true},  {"8192", true}, {"199", false}, {"8193", false},
                                {"", false},    {"a", false},   {"-300", false}, {"+", false},
                                {" 1080 ", true}, {"+1080", true}};
  app.window.preset = WindowPreset::Custom;
  open(SettingsSection::Window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app.window.custom_width = c.text;
    // The height is valid in each case, so the result depends on the width alone.
    app.window.custom_height = "720";
    sim->rebuild();
    // The button can be clicked in each case; when the size is not valid the press sends no
    // message, and that is what the next line compares.
    EXPECT_TRUE(sim->click(lookup_text("settings.window_apply")));
    EXPECT_EQ(only<m::WindowApply>(app_messages(*sim)).has_value(), c.valid);
  }
}

TEST_F(PageView, TheCurrentSizeIsInScreenPixels) {
  // 1280 × 1.5 = 1920 and 720 × 1.5 = 1080. A scale of 0 or one that is not a number is treated as
  // 1, so the size comes back unchanged.
  EXPECT_EQ(window_screen_pixels(1280, 720, 1.5f), (std::pair<std::uint32_t, std::uint32_t>{1920, 1080}));
  EXPECT_EQ(window_screen_pixels(1280, 720, 0), (std::pair<std::uint32_t, std::uint32_t>{1280, 720}));
  EXPECT_EQ(window_screen_pixels(1280, 720, std::nanf("")), (std::pair<std::uint32_t, std::uint32_t>{1280, 720}));
  open(SettingsSection::Window);
  // No size has been reported yet, so the line is left out and no zeros are shown.
  EXPECT_FALSE(sim->find_text("Now:").has_value());
  app.window.size = {1280, 720};
  app.window.scale = 1.5f;
  sim->rebuild();
  EXPECT_TRUE(shows("Now: 1920 × 1080 px"));
  EXPECT_EQ(window_preset_label(WindowPreset::Landscape), "1920 × 1080 — landscape 16:9 (YouTube)");
  app.window.size_notice = WindowSizeNotice{1080, 1920, 1920, 1080};
  sim->rebuild();
  // The notice's four numbers fill the text in order: the wanted width and height first, then the
  // largest ones that fit.
  EXPECT_TRUE(sim->find_text(lookup_text_with_args("settings.window_too_big", {{"w", "1080"}, {"h", "1920"},
                                                                               {"mw", "1920"}, {"mh", "1080"}})));
}

// --- About ------------------------------------------------------------------

TEST_F(PageView, AboutWithoutASiteAddressHasNoLinksButItsCredits) {
  open(SettingsSection::About);
  EXPECT_TRUE(shows(lookup_text("info.licenses_fonts")));
  EXPECT_TRUE(shows(lookup_text("info.licenses_places")));
  EXPECT_TRUE(shows(lookup_text("info.licenses_era")));
  // The credits above stand on their own: they are shown although the contact line is absent.
  EXPECT_FALSE(shows(lookup_text("info.contact")));
}

}  // namespace settings_page_view_test
}  // namespace corvane::ui
