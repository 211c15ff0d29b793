// The Cinema tab's Cards, Camera and Frame sections, driven by clicks on
// the drawn panel: which controls show, which are inactive, the notes the
// riddle mask and the card choices bring, and the sound rows with the
// user's own files in a real sounds folder.
#include "gui/panels/map_cinema.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/panels/map_panel.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/portrait.hpp"
#include "i18n/locale.hpp"
#include "test_support.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

Portrait cinema_test_portrait(bool shadow, bool silhouette) {
  Portrait p;
  p.side = 1;
  p.face = tk::ImageHandle::from_rgba(1, 1, {10, 20, 30, 255});
  if (shadow) p.shadow = tk::ImageHandle::from_rgba(1, 1, {0, 0, 0, 200});
  if (silhouette) p.silhouette = tk::ImageHandle::from_rgba(1, 1, {0, 0, 0, 255});
  return p;
}

struct CinemaSections : ::testing::Test {
  MapFilterState filters;
  MapViewState view;
  MapLayout layout;
  corvane::SoundConfig sound;
  MapPanelInputs in;
  std::unique_ptr<tk::testing::Simulator> sim;

  void SetUp() override {
    filters.lineage = std::map<std::string, std::string>{{"I1", "I1"}};
    in.tab = MapFiltersSection::Cinema;
    in.earth_radius_km = 6371.0;
  }
  tk::testing::Simulator& draw() {
    in.filters = &filters;
    in.view = &view;
    in.layout = &layout;
    in.sound = &sound;
    sim = std::make_unique<tk::testing::Simulator>([this] { return map_panel_view(in); }, tk::Size{420, 4000});
    return *sim;
  }
  bool shows(std::string_view text) { return sim->find_text(text).has_value(); }
  bool shows_key(std::string_view key) { return shows(lookup_text(key)); }
  std::vector<Message> click(std::string_view text) {
    sim->take_messages();
    sim->click(text);
    std::vector<Message> out;
    for (const tk::Message& m : sim->take_messages())
      if (const Message* mine = message_of(m)) out.push_back(*mine);
    return out;
  }
  std::vector<Message> click_key(std::string_view key) { return click(lookup_text(key)); }
  // The messages a click on the n-th text reading `text` sends, top first.
  std::vector<Message> click_nth(std::string_view text, std::size_t n) {
    std::vector<tk::testing::Found> hits;
    for (const tk::testing::Found& f : sim->all_texts())
      if (f.text == text) hits.push_back(f);
    if (n >= hits.size()) return {};
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.bounds.y < b.bounds.y; });
    sim->take_messages();
    sim->click_at({hits[n].bounds.x + hits[n].bounds.width / 2, hits[n].bounds.y + hits[n].bounds.height / 2});
    std::vector<Message> out;
    for (const tk::Message& m : sim->take_messages())
      if (const Message* mine = message_of(m)) out.push_back(*mine);
    return out;
  }
  template <class T>
  std::optional<T> sent_nth(std::string_view key, std::size_t n) {
    const std::vector<Message> got = click_nth(lookup_text(key), n);
    if (got.size() != 1 || !got[0].get_if<T>()) return std::nullopt;
    return *got[0].get_if<T>();
  }
  template <class T>
  std::optional<T> sent(std::string_view key) {
    const std::vector<Message> got = click_key(key);
    if (got.size() != 1 || !got[0].get_if<T>()) return std::nullopt;
    return *got[0].get_if<T>();
  }
  // The messages typing one character into the input showing `placeholder` sends.
  std::vector<Message> type_into(std::string_view placeholder_key) {
    sim->take_messages();
    sim->click(lookup_text(placeholder_key));
    sim->type("x");
    std::vector<Message> out;
    for (const tk::Message& m : sim->take_messages())
      if (const Message* mine = message_of(m)) out.push_back(*mine);
    return out;
  }
  void riddle_with_card() {
    view.title_card = TitleCard::Riddle;
    view.opening_card = true;
  }
};

TEST(CinemaRiddleMask, EffectiveMaskFallsBackToWhatThePortraitHas) {
  const Portrait none = cinema_test_portrait(false, false);
  const Portrait shadow = cinema_test_portrait(true, false);
  const Portrait both = cinema_test_portrait(true, true);
  const Portrait only_silhouette = cinema_test_portrait(false, true);
  struct Case {
    RiddleMask chosen;
    const Portrait* portrait;
    RiddleMask drawn;
  };
  const Case cases[] = {
      {RiddleMask::Shadow, nullptr, RiddleMask::Question},
      {RiddleMask::Silhouette, nullptr, RiddleMask::Question},
      {RiddleMask::Question, &both, RiddleMask::Question},
      {RiddleMask::Shadow, &shadow, RiddleMask::Shadow},
      {RiddleMask::Shadow, &none, RiddleMask::Question},
      {RiddleMask::Shadow, &only_silhouette, RiddleMask::Question},
      {RiddleMask::Silhouette, &both, RiddleMask::Silhouette},
      {RiddleMask::Silhouette, &only_silhouette, RiddleMask::Silhouette},
      {RiddleMask::Silhouette, &shadow, RiddleMask::Shadow},
      {RiddleMask::Silhouette, &none, RiddleMask::Question},
  };
  for (const Case& c : cases)
    EXPECT_EQ(effective_riddle_mask(c.chosen, c.portrait), c.drawn)
        << static_cast<int>(c.chosen) << " " << (c.portrait ? "portrait" : "none");
}

TEST_F(CinemaSections, NoCardAtAllLeavesTheMaskAndLinesInactive) {
  view.title_card = TitleCard::Riddle;
  view.opening_card = false;
  view.end_card = EndCard::Off;
  view.riddle_mask = RiddleMask::Shadow;
  view.more_cards = true;
  in.portrait = nullptr;  // the mask cannot be drawn, but no card shows it
  draw();
  EXPECT_FALSE(shows("The end card reveals: Guess who"));
  EXPECT_TRUE(click_key("map.riddle_mask_shadow").empty());
  EXPECT_TRUE(click_key("map.riddle_mask_question").empty());
  EXPECT_FALSE(shows_key("map.riddle_mask_no_portrait"));
  EXPECT_FALSE(shows_key("map.riddle_mask_no_shape"));
  EXPECT_TRUE(type_into("map.title_line_hint").empty());
  EXPECT_TRUE(type_into("map.end_line_hint").empty());
  EXPECT_TRUE(click_key("map.riddle_call").empty());
  // The hint counter answers with a riddle whether or not a card shows.
  EXPECT_TRUE(sent<m::MapToggleHintCounter>("map.hint_counter_switch"));
}

TEST_F(CinemaSections, RevealAndAfterTheDrawingNotes) {
  view.opening_card = false;
  view.title_card = TitleCard::Riddle;
  view.end_card = EndCard::AtTheEnd;
  draw();
  EXPECT_TRUE(shows("The end card reveals: " + lookup_text("map.title_riddle")));
  EXPECT_FALSE(shows_key("map.end_card_after_note"));
  view.title_card = TitleCard::Portrait;
  view.end_card = EndCard::AfterTheDrawing;
  draw();
  EXPECT_TRUE(shows("The end card reveals: " + lookup_text("map.title_portrait")));
  EXPECT_TRUE(shows_key("map.end_card_after_note"));
  view.opening_card = true;
  draw();
  EXPECT_FALSE(shows("The end card reveals: " + lookup_text("map.title_portrait")));
}

TEST_F(CinemaSections, MaskNotesFollowWhatThePortraitHolds) {
  struct Case {
    const char* name;
    RiddleMask chosen;
    std::optional<Portrait> portrait;
    const char* note;  // none: no note
  };
  const std::vector<Case> cases = {
      {"silhouette over a shadow only", RiddleMask::Silhouette, cinema_test_portrait(true, false),
       "map.riddle_mask_no_alpha"},
      {"shadow without one", RiddleMask::Shadow, cinema_test_portrait(false, true), "map.riddle_mask_no_shape"},
      {"shadow, no portrait", RiddleMask::Shadow, std::nullopt, "map.riddle_mask_no_portrait"},
      {"silhouette, no portrait", RiddleMask::Silhouette, std::nullopt, "map.riddle_mask_no_portrait"},
      {"question mark, no portrait", RiddleMask::Question, std::nullopt, nullptr},
      {"silhouette held", RiddleMask::Silhouette, cinema_test_portrait(true, true), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    riddle_with_card();
    view.riddle_mask = c.chosen;
    in.portrait = c.portrait ? &*c.portrait : nullptr;
    draw();
    for (const char* key : {"map.riddle_mask_no_alpha", "map.riddle_mask_no_shape", "map.riddle_mask_no_portrait"})
      EXPECT_EQ(shows_key(key), c.note && std::string_view(c.note) == key) << key;
  }
  // With a card shown the mask pills answer.
  riddle_with_card();
  draw();
  auto mask = sent<m::MapSetRiddleMask>("map.riddle_mask_alpha");
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->v0, RiddleMask::Silhouette);
}

TEST_F(CinemaSections, OtherStylesHaveNoRiddleControls) {
  view.title_card = TitleCard::Named;
  view.more_cards = true;
  view.riddle_hint = RiddleHint::Note;
  view.caption_notes = true;
  draw();
  for (const char* key : {"map.riddle_mask", "map.riddle_mask_question", "map.riddle_hint", "map.riddle_hint_place",
                          "map.riddle_hint_note_warn", "map.riddle_call"})
    EXPECT_FALSE(shows_key(key)) << key;
  EXPECT_TRUE(shows_key("map.hint_counter_switch"));
  EXPECT_TRUE(click_key("map.hint_counter_switch").empty());
  // The riddle style brings them, and the warning over the note.
  view.title_card = TitleCard::Riddle;
  draw();
  EXPECT_TRUE(shows_key("map.riddle_hint_note_warn"));
  auto hint = sent<m::MapSetRiddleHint>("map.riddle_hint_event");
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->v0, RiddleHint::EventOnly);
  auto call = sent<m::MapToggleRiddleCall>("map.riddle_call");
  ASSERT_TRUE(call);
  EXPECT_FALSE(call->v0);
}

TEST_F(CinemaSections, CardPillsMoreButtonsAndLines) {
  view.opening_card = true;
  view.end_card = EndCard::AtTheEnd;
  draw();
  EXPECT_FALSE(shows_key("map.title_line"));
  // Both sections' buttons read "▸ More…"; the Cards section's comes first.
  const auto opened = click_nth("▸ " + lookup_text("filters.more"), 0);
  ASSERT_EQ(opened.size(), 1u);
  const auto* open = opened[0].get_if<m::MapFiltersMore>();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->v0, MapMoreSection::Cards);
  EXPECT_TRUE(open->v1);
  view.more_cards = true;
  draw();
  EXPECT_TRUE(shows("▾ " + lookup_text("filters.more")));
  const auto title_typed = type_into("map.title_line_hint");
  ASSERT_EQ(title_typed.size(), 1u);
  EXPECT_TRUE(title_typed[0].get_if<m::MapTitleLine>());
  const auto end_typed = type_into("map.end_line_hint");
  ASSERT_EQ(end_typed.size(), 1u);
  EXPECT_TRUE(end_typed[0].get_if<m::MapEndLine>());
  auto odometer = sent<m::MapToggleOdometer>("map.odometer_switch");
  ASSERT_TRUE(odometer);
  EXPECT_TRUE(odometer->v0);
  // Without an earth radius there is no distance counter.
  in.earth_radius_km.reset();
  draw();
  EXPECT_FALSE(shows_key("map.odometer_switch"));
  // Card pills send their codes.
  // "None" is the title card's first, then the end card's.
  auto none = sent_nth<m::MapSetOpeningCard>("map.title_card_none", 0);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->v0);
  auto style = sent<m::MapSetTitleCard>("map.title_riddle");
  ASSERT_TRUE(style);
  EXPECT_EQ(style->v0, TitleCard::Riddle);
  auto end = sent<m::MapSetEndCard>("map.end_card_after");
  ASSERT_TRUE(end);
  EXPECT_EQ(end->v0, EndCard::AfterTheDrawing);
  // Only the end card left off: the end line is read-only, the title line not.
  view.end_card = EndCard::Off;
  draw();
  EXPECT_TRUE(type_into("map.end_line_hint").empty());
  EXPECT_EQ(type_into("map.title_line_hint").size(), 1u);
}

TEST_F(CinemaSections, FollowTargetsOnlyWhileFollowing) {
  view.follow = false;
  view.follow_target = FollowTarget::Whole;
  draw();
  for (const char* key : {"map.follow_centre", "map.follow_clear", "map.follow_whole"})
    EXPECT_TRUE(click_key(key).empty()) << key;
  auto follow = sent<m::MapToggleFollow>("map.follow");
  ASSERT_TRUE(follow);
  EXPECT_TRUE(follow->v0);
  view.follow = true;
  draw();
  auto target = sent<m::MapSetFollowTarget>("map.follow_clear");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->v0, FollowTarget::Clear);
  auto bar = sent<m::MapToggleProgressBar>("map.progress_bar");
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->v0);
  auto mark = sent<m::MapToggleWatermark>("map.watermark");
  ASSERT_TRUE(mark);
  EXPECT_FALSE(mark->v0);
}

TEST_F(CinemaSections, SoundSwitchesAndTheVolumeSlider) {
  sound.events = true;
  sound.cards = false;
  sound.volume = 1.4f;
  draw();
  // The switches list "Cards"; the file kinds are not shown yet.
  // "Cards" is the section's title first, then the sound switch.
  auto cards = sent_nth<m::SoundSwitch>("map.sound_cards", 1);
  ASSERT_TRUE(cards);
  EXPECT_EQ(cards->v0, SoundChannel::Cards);
  EXPECT_TRUE(cards->v1);
  auto events = sent<m::SoundSwitch>("map.sound_events");
  ASSERT_TRUE(events);
  EXPECT_EQ(events->v0, SoundChannel::Events);
  EXPECT_FALSE(events->v1);
  EXPECT_FALSE(shows(lookup_text("map.sound_events") + " — " + lookup_text("map.sound_builtin")));
  // A press at the slider's left end sends the lowest volume.
  const auto label = sim->find_text(lookup_text("map.sound_volume"));
  ASSERT_TRUE(label);
  sim->take_messages();
  sim->click_at({label->bounds.x + label->bounds.width + 6, label->bounds.y + label->bounds.height / 2});
  bool low = false;
  for (const tk::Message& m : sim->take_messages())
    if (const Message* mine = message_of(m))
      if (const auto* v = mine->get_if<m::SoundVolume>()) low = v->v0 <= 0.05f;
  EXPECT_TRUE(low);
}

TEST_F(CinemaSections, OwnSoundRowsShowOnlyFilesThatFitTheirKind) {
  const fs::path sounds = corvane::testing::fresh_test_dir("cinema-sounds") / "sounds";
  fs::create_directories(sounds);
  for (const char* name : {"events-2.mp3", "events.mp3", "end.aac", "music.ogg"})
    corvane::testing::spit(sounds / name, "x");
  sound.files = {{"events", "events-2.mp3"},  // the second events file: the kind's own
                 {"title", "events.mp3"},     // named after another kind
                 {"end", "end.aac"},          // another extension
                 {"lines", "lines.wav"},      // missing from the folder
                 {"music", "music.ogg"}};
  in.sounds_folder = sounds;
  view.more_sound = true;
  draw();
  const std::string dash = " — ";
  const std::string builtin = lookup_text("map.sound_builtin");
  EXPECT_TRUE(shows(lookup_text("map.sound_events") + dash + "events-2.mp3"));
  EXPECT_TRUE(shows(lookup_text("map.sound_title") + dash + builtin));
  EXPECT_TRUE(shows(lookup_text("map.sound_end") + dash + builtin));
  EXPECT_TRUE(shows(lookup_text("map.sound_lines") + dash + builtin));
  EXPECT_TRUE(shows(lookup_text("map.sound_music") + dash + "music.ogg"));
  EXPECT_TRUE(shows(lookup_text("map.sound_side") + dash + builtin));
  EXPECT_FALSE(shows(lookup_text("map.sound_cards") + dash + builtin));
  // Two own files: two "Default" buttons, the first of the events row.
  std::size_t defaults = 0;
  for (const tk::testing::Found& f : sim->all_texts()) defaults += f.text == lookup_text("map.sound_default");
  EXPECT_EQ(defaults, 2u);
  auto reset = sent_nth<m::SoundFileDefault>("map.sound_default", 0);
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->v0, SoundSlot::Events);
  auto pick = sent_nth<m::SoundPickFile>("map.sound_choose", 0);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->v0, SoundSlot::Events);
  auto last = sent_nth<m::SoundPickFile>("map.sound_choose", 5);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->v0, SoundSlot::Side);
  const auto closed = click("▾ " + lookup_text("filters.more"));
  ASSERT_EQ(closed.size(), 1u);
  const auto* more = closed[0].get_if<m::MapFiltersMore>();
  ASSERT_TRUE(more);
  EXPECT_EQ(more->v0, MapMoreSection::Sound);
  EXPECT_FALSE(more->v1);
  fs::remove_all(sounds.parent_path());
}

}  // namespace
}  // namespace corvane::ui
