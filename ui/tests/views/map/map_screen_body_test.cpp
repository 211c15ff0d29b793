// The map screen's body and overlays: the film's card and hint counter,
// the odometer, the progress bar, the date pill, the legend, the
// inspector layer and the screen's header values.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/inspector.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/legend.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/screen.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;

// A life story of person "f" with one spouse route, on a world of 2000 × 1000.
struct FilmBench {
  // Declared first, so the English texts are in place before the other members are built and stay
  // until they are gone; the expected strings below are English.
  ThreadLocaleOverride en{build_locale_table("en")};
  FamilyTree vault;
  MapViewState view;
  MapFilterState filters;
  MapPlayback playback;
  // inputs() hands on this same object, so a test can change the layout between two calls and the
  // next call sees it.
  std::shared_ptr<MapLayout> layout = std::make_shared<MapLayout>();
  // A fixed instant instead of the clock: tests pass t0 plus an offset as now, which makes ages
  // and fades exact.
  Instant t0 = Instant{} + 1000h;

  // The date starts at January 1860, well inside 1850 to 1900. Code that behaves differently in
  // the last month is reached when a test sets December 1900 itself.
  FilmBench() {
    Person& p = vault.persons["f"];
    p.id = "f";
    p.name.given = "Anna";
    p.name.surname = "Wrona";
    layout->routes.push_back({.person_id = "f", .points = {}, .hosted = {}, .role = MapRole::focus()});
    layout->world_w = 2000;
    layout->world_h = 1000;
    layout->min_year = 1850;
    layout->max_year = 1900;
    filters.year = 1860;
    filters.month = 1;
    playback.life_story = true;
  }
  // Mostly pointers into the bench: the bench must outlive the result, and a later change to the
  // view, filters, playback or vault shows through inputs already built. The time does not follow;
  // it is fixed by the argument.
  MapBodyInputs inputs(Instant now) {
    MapBodyInputs in;
    in.playback = &playback;
    in.view = &view;
    in.layout = layout;
    in.vault = &vault;
    in.filters = &filters;
    in.product_name = "Corvane Family";
    in.earth_radius_km = 6371;
    in.life_story_mode = true;
    in.now = now;
    return in;
  }
  // Replaces the whole card, so a pause set on an earlier one does not carry over.
  void card(HoldCardKind kind, Instant start) { playback.hold_card = HoldCard{start, kind, std::nullopt}; }
  // The world point of a latitude and longitude.
  static RoutePoint at(double lat, double lon) {
    // A plain linear projection: longitude −180 to 180 spreads over x 0 to 2000, latitude 90 to
    // −90 over y 0 to 1000. Latitude 48.8566, longitude 2.3522 lands at about x 1013.1, y 228.6.
    // The 2000 and 1000 must equal world_w and world_h from the constructor, or distances worked
    // back from these points come out wrong.
    return {.year = 1860, .x = static_cast<float>((lon + 180) / 360 * 2000), .y = static_cast<float>((90 - lat) / 180 * 1000)};
  }
};

TEST(MapStoryCard, RowsByKindAndStyle) {
  FilmBench b;
  struct Case {
    HoldCardKind kind;
    TitleCard style;
    bool opening;
    std::string title;
    std::vector<std::string> lines;
    std::optional<std::string> call;
  };
  // The opening flag matters for the riddle's end card: without an opening card it asks "Guess
  // who?" above the product name, with one the product name moves up to be the title and no line
  // is left. The named end card is the same either way.
  const Case cases[] = {
      {HoldCardKind::Opening, TitleCard::Riddle, true, "Guess who?", {}, "Guess in the comments"},
      {HoldCardKind::Opening, TitleCard::Named, true, "Anna Wrona", {"Life story"}, std::nullopt},
      {HoldCardKind::Legacy, TitleCard::Named, true, "…and their legacy", {"2 children"}, std::nullopt},
      {HoldCardKind::End, TitleCard::Riddle, false, "Guess who?", {"Corvane Family"},
       "Know who it is? Say it in the comments"},
      {HoldCardKind::End, TitleCard::Portrait, false, "Anna Wrona", {"Corvane Family"}, std::nullopt},
      {HoldCardKind::End, TitleCard::Riddle, true, "Corvane Family", {}, "Know who it is? Say it in the comments"},
      {HoldCardKind::End, TitleCard::Named, true, "Anna Wrona", {"Corvane Family"}, std::nullopt},
  };
  // One generation of two people, the source of "2 children" in the legacy row.
  b.playback.film.generation_counts = {2};
  // Were this taken as a real title, it would replace the names expected in the table.
  b.view.title_line = "   ";  // spaces only count as absent
  for (const Case& c : cases) {
    b.view.title_card = c.style;
    b.view.opening_card = c.opening;
    b.card(c.kind, b.t0);
    const auto card = build_story_card(b.inputs(b.t0 + 1s), false);
    // Stops here on an empty result, as the lines below dereference the card.
    ASSERT_TRUE(card);
    EXPECT_EQ(card->content.title, c.title);
    EXPECT_EQ(card->content.lines, c.lines) << c.title;
    EXPECT_EQ(card->content.call_line, c.call) << c.title;
    // The riddle never shows the portrait; with none the mark stands.
    if (c.style == TitleCard::Riddle && card->content.picture) {
      // The picture is a variant; get_if gives null for another kind, so a portrait on a riddle
      // card fails the next assertion instead of throwing.
      const auto* riddle = std::get_if<MapCardRiddle>(&*card->content.picture);
      ASSERT_NE(riddle, nullptr);
      EXPECT_EQ(riddle->shape, RiddleMaskShape::QuestionMark);
    }
  }
  // The full end card loses its product line under the watermark.
  b.view.title_card = TitleCard::Named;
  // The table's last row left this set.
  b.view.opening_card = false;
  b.card(HoldCardKind::End, b.t0);
  EXPECT_TRUE(build_story_card(b.inputs(b.t0 + 1s), true)->content.lines.empty());
  // No focus person in the vault: no card.
  b.vault.persons.clear();
  // The route for "f" and the hold card are still there, so the missing person alone takes the
  // card away.
  EXPECT_FALSE(build_story_card(b.inputs(b.t0 + 1s), false));
}

TEST(MapStoryCard, RiddleMaskFallsBackToShadowThenQuestionMark) {
  FilmBench b;
  b.view.title_card = TitleCard::Riddle;
  b.view.riddle_mask = RiddleMask::Silhouette;
  b.card(HoldCardKind::Opening, b.t0);
  Portrait portrait;
  // A default handle is enough, since what counts is whether the optional holds one.
  portrait.shadow = tk::ImageHandle{};
  MapBodyInputs in = b.inputs(b.t0 + 1s);
  // Points at the local portrait, so the edits below reach the next build without new inputs.
  in.portrait = &portrait;
  // std::get throws if the picture is not a riddle, which fails the test too.
  auto shape = [&] { return std::get<MapCardRiddle>(*build_story_card(in, false)->content.picture).shape; };
  EXPECT_EQ(shape(), RiddleMaskShape::Shadow);
  portrait.silhouette = tk::ImageHandle{};
  // Both pictures are present now, and the silhouette asked for wins over the shadow.
  EXPECT_EQ(shape(), RiddleMaskShape::Silhouette);
  portrait.silhouette.reset();
  portrait.shadow.reset();
  EXPECT_EQ(shape(), RiddleMaskShape::QuestionMark);
}

TEST(MapStoryCard, OpacityFadesAtBothEndsAndStandsStillWhilePaused) {
  FilmBench b;
  b.card(HoldCardKind::Opening, b.t0);  // 2.5 s
  auto opacity = [&](std::chrono::milliseconds at) { return build_story_card(b.inputs(b.t0 + at), false)->opacity; };
  // Half opacity 175 ms after the start and, as 2500 − 2325 = 175, the same time before the end:
  // each fade takes 350 ms if it is symmetric about its middle.
  EXPECT_NEAR(opacity(175ms), 0.5f, 1e-4f);
  EXPECT_NEAR(opacity(2325ms), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(opacity(1s), 1.0f);
  // Past its 2.5 s the card is still built, at opacity 0; the helper dereferences it, so an absent
  // card would not do.
  EXPECT_FLOAT_EQ(opacity(5s), 0.0f);
  // The pause freezes the card's age at 1 s, so at 10 s it is still fully opaque instead of long
  // gone.
  b.playback.hold_card->paused_at = b.t0 + 1s;
  EXPECT_FLOAT_EQ(opacity(10s), 1.0f);
}

TEST(MapHintCounter, CountsRevealedKeyStopsOfTheStory) {
  FilmBench b;
  b.view.title_card = TitleCard::Riddle;
  // The total shown after the slash. The two events below supply the months at which the stops are
  // revealed.
  b.layout->root_key_stops = 2;
  for (int month : {3, 6}) {
    LaidOutEvent e;
    e.person_id = "f";
    e.year = 1860;
    e.month = static_cast<std::uint8_t>(month);
    e.is_key_stop = true;
    b.layout->events.push_back(e);
  }
  RouteRun& run = b.playback.run.emplace();
  run.origin = b.t0;
  // Played time is now minus origin. At 0.5 s neither marker is reached and there is no counter;
  // at 1.5 s March has come, giving 1 of 2; at 5 s June has too, giving 2 of 2.
  run.markers = {{.at = 1s, .beat = 1s, .month = month_number(1860, 3)}, {.at = 3s, .beat = 1s, .month = month_number(1860, 6)}};
  b.playback.playing = true;
  EXPECT_FALSE(build_hint_counter(b.inputs(b.t0 + 500ms)));
  EXPECT_EQ(build_hint_counter(b.inputs(b.t0 + 1500ms)), (HintCounter{1, 2}));
  EXPECT_EQ(build_hint_counter(b.inputs(b.t0 + 5s)), (HintCounter{2, 2}));
  // Paused at the last month, the captions are over and the counter goes.
  b.playback.playing = false;
  b.filters.year = 1900;
  b.filters.month = 12;
  // The same instant gave 2 of 2 while playing, so the pause in the last month makes the
  // difference.
  EXPECT_FALSE(build_hint_counter(b.inputs(b.t0 + 5s)));
  // Playing again, so the pause cannot be what hides the counter in the next check; the named
  // title card is.
  b.playback.playing = true;
  b.view.title_card = TitleCard::Named;
  EXPECT_FALSE(build_hint_counter(b.inputs(b.t0 + 5s)));
}

TEST(MapOdometer, SumsGreatCircleLegsAsTheyAreTravelled) {
  FilmBench b;
  b.view.odometer = true;
  b.layout->routes[0].points = {FilmBench::at(51.5074, -0.1278)};
  // One point makes no leg: the reading is 0, not absent.
  EXPECT_DOUBLE_EQ(*map_odometer_km(b.inputs(b.t0), std::nullopt), 0.0);
  b.layout->routes[0].points.push_back(FilmBench::at(48.8566, 2.3522));
  // London to Paris over the sphere of radius 6371 km. The points are kept as float world
  // coordinates and turned back into angles, hence a tolerance and not an exact value. With no
  // run, the whole route counts as travelled.
  EXPECT_NEAR(*map_odometer_km(b.inputs(b.t0), std::nullopt), 343.5, 1.0);
  // A leg not started counts 0; half-way it counts the eased half.
  b.playback.run.emplace().origin = b.t0;
  // Segment 0 joins points 0 and 1. At 1 s the leg has not begun; at 11 s it is (11 − 10) / 2 =
  // 0.5 through, and the easing leaves one half at one half, so about 171.8 km are counted.
  b.playback.run->legs.push_back({.person = "f", .start = 10s, .travel = 2s, .segment = 0});
  EXPECT_DOUBLE_EQ(*map_odometer_km(b.inputs(b.t0 + 1s), std::nullopt), 0.0);
  EXPECT_NEAR(*map_odometer_km(b.inputs(b.t0 + 11s), std::nullopt), 343.5 * 0.5, 1.0);
  // Under the opening card, or without an earth radius: none.
  StoryCard opening;
  opening.kind = HoldCardKind::Opening;
  EXPECT_FALSE(map_odometer_km(b.inputs(b.t0), opening));
  MapBodyInputs in = b.inputs(b.t0);
  // The bench sets a radius, so it has to be taken out for this case.
  in.earth_radius_km.reset();
  EXPECT_FALSE(map_odometer_km(in, std::nullopt));
}

TEST(MapFilmProgress, CardsPinTheEndsAndTheBarNeverRunsBack) {
  FilmBench b;
  // Carried from call to call through progress_shown: the function reads the highest value shown
  // so far and raises it. The order of the checks below therefore matters.
  float shown = 0;
  auto progress = [&](std::optional<StoryCard> card, Instant now) {
    MapBodyInputs in = b.inputs(now);
    in.progress_shown = &shown;
    return map_film_progress(in, card);
  };
  StoryCard opening, end;
  opening.kind = HoldCardKind::Opening;
  end.kind = HoldCardKind::End;
  EXPECT_FLOAT_EQ(*progress(opening, b.t0), 0.0f);
  // A target length of 10 s, 4 s played and 1 s of the plan left: the
  // budget's rest counts while the last month is ahead.
  b.playback.playing = true;
  b.playback.film_budget = FilmTime{10s};
  b.playback.clock_accumulated = FilmTime{4s};
  // 10 − 4 = 6 s are still to come, so 4 / (4 + 6) = 0.4.
  EXPECT_NEAR(*progress(std::nullopt, b.t0), 0.4f, 1e-5f);
  // Past the last month the plan's remaining time alone counts: none left.
  b.filters.year = 1900;
  b.filters.month = 12;
  // With nothing left to come, 4 / (4 + 0) = 1.
  EXPECT_FLOAT_EQ(*progress(std::nullopt, b.t0), 1.0f);
  // Back in 1860 the sum alone would give 0.4 again.
  b.filters.year = 1860;
  EXPECT_FLOAT_EQ(*progress(std::nullopt, b.t0), 1.0f);  // never lower than shown
  // Without this the 1.0 already shown would hide the next figure.
  shown = 0;
  // The remaining time never falls below 0.12 s before the last month.
  b.playback.clock_accumulated = FilmTime{20s};
  // 20 s played on a budget of 10 s leaves −10 s, which is raised to 0.12 s: 20 / 20.12 is about
  // 0.994, so the bar stops just short of full.
  EXPECT_NEAR(*progress(std::nullopt, b.t0), 20.0f / 20.12f, 1e-5f);
  EXPECT_FLOAT_EQ(*progress(end, b.t0), 1.0f);
  b.view.progress_bar = false;
  // The switch wins over the end card, which would otherwise pin the bar at 1.
  EXPECT_FALSE(progress(end, b.t0));
}

TEST(MapDatePill, DaysRollAtSixteenASecondAndStopAtTheMonthsEnd) {
  EXPECT_EQ(map_pill_day(1900, 2, 0s), 1);
  // Day 1 plus 16 days for the second gone by. After 10 s the sum is 161, so the checks below meet
  // the month's last day instead.
  EXPECT_EQ(map_pill_day(1900, 2, 1s), 17);
  EXPECT_EQ(map_pill_day(1900, 2, 10s), 28);
  // 1900 is divisible by 100 but not by 400 and has no 29 February; 2000 is divisible by 400 and
  // has one.
  EXPECT_EQ(map_pill_day(2000, 2, 10s), 29);
  EXPECT_EQ(map_pill_day(2004, 2, 10s), 29);
  EXPECT_EQ(map_pill_day(1901, 4, 10s), 30);
  // Month 0 stands for an unknown month and is given 31 days.
  EXPECT_EQ(map_pill_day(1901, 0, 10s), 31);
}

TEST(MapLegend, LineageAndEventLegends) {
  FilmBench b;
  b.layout->routes.push_back({.person_id = "s", .points = {}, .hosted = {}, .role = MapRole::partner(0, std::nullopt)});
  b.layout->routes.push_back({.person_id = "c0", .points = {}, .hosted = {}, .role = MapRole::descendant(1, 0)});
  b.layout->routes.push_back({.person_id = "c7", .points = {}, .hosted = {}, .role = MapRole::descendant(1, 7)});
  b.layout->routes.push_back({.person_id = "c18", .points = {}, .hosted = {}, .role = MapRole::descendant(1, 18)});
  b.layout->branch_roots = {"f"};
  // Holds pointers into the bench, so later changes to the view, film and layout reach the next
  // build. With no run and no playback time, nobody is held back as not yet revealed.
  MapLegendInputs in{&b.view, &b.playback.film, b.layout.get(), &b.vault, nullptr, std::nullopt, false, true};
  auto legend = build_map_legend(in);
  ASSERT_TRUE(legend);
  ASSERT_EQ(legend->size(), 6u);
  EXPECT_EQ((*legend)[0].label, "Focus person");
  EXPECT_EQ((*legend)[1].label, "Spouse");
  EXPECT_EQ((*legend)[2].label, "Anna Wrona");
  EXPECT_EQ((*legend)[3].label, "Descendants");
  // Present although the layout has no events yet; beside role entries it does not depend on them.
  EXPECT_EQ((*legend)[5].label, "Event");
  // Line 7: palette colour 1 lightened 22 %; line 18: colour 0 lightened 60 %.
  EXPECT_NEAR((*legend)[3].colour.r, 0.25f + 0.75f * 0.22f, 1e-5f);
  // Lightening moves a channel that share of the way to 1: 0.25 + 0.75 × 0.22 = 0.415 above, and
  // 0.58 + 0.42 × 0.6 = 0.832 here.
  EXPECT_NEAR((*legend)[4].colour.g, 0.58f + 0.42f * 0.6f, 1e-5f);
  EXPECT_FLOAT_EQ((*legend)[4].colour.a, 0.9f);
  // The riddle film names no line.
  b.playback.film.title_card = TitleCard::Riddle;
  EXPECT_EQ((*build_map_legend(in))[2].label, "Line 1");
  // During playback only revealed persons' lines: focus, spouse, event.
  RouteRun run;
  LaidOutEvent e;
  e.person_id = "c0";
  e.year = 1860;
  e.month = 1;
  b.layout->events.push_back(e);
  // The month of c0's one event, reached at 1 s. At time 0 c0 is hidden; at 5 s c0 is revealed and
  // its line makes the fourth entry. c7 and c18 have no events and stay hidden.
  run.markers = {{.at = 1s, .beat = 1s, .month = month_number(1860, 1)}};
  in.run = &run;
  in.playback_time = FilmTime{0};
  EXPECT_EQ(build_map_legend(in)->size(), 3u);
  EXPECT_NEAR(map_legend_height(3), 102.4f, 1e-4f);
  in.playback_time = FilmTime{5s};
  EXPECT_EQ(build_map_legend(in)->size(), 4u);
  // In the clean frame, or with the switch off: none.
  in.clean_frame = true;
  EXPECT_FALSE(build_map_legend(in));
  in.clean_frame = false;
  b.view.legend = false;
  EXPECT_FALSE(build_map_legend(in));
  b.view.legend = true;
  // Without role entries: one entry per event group; none with no events.
  b.layout->routes.clear();
  auto events = build_map_legend(in);
  ASSERT_TRUE(events);
  EXPECT_EQ(events->size(), 1u);
  // Two entries fewer than the 102.4 above is 39.2 less, so 19.6 an entry on top of a fixed 43.6.
  // With no entries the fixed part goes as well, and the height is 0.
  EXPECT_NEAR(map_legend_height(1), 63.2f, 1e-4f);
  b.layout->events.clear();
  // An empty list, unlike the clean frame and the switch, which give no list at all.
  EXPECT_TRUE(build_map_legend(in)->empty());
  EXPECT_FLOAT_EQ(map_legend_height(0), 0.0f);
}

TEST(MapInspector, SafeFrameMarginsDateTextAndFit) {
  const InspectorMargins tall = inspector_margins(400, 800);
  // A tall frame leaves 12 % of its height at the top, 15 % of its width at the sides and 25 % of
  // its height at the bottom.
  EXPECT_NEAR(tall.top, 96, 1e-3f);
  EXPECT_NEAR(tall.side, 60, 1e-3f);
  EXPECT_NEAR(tall.bottom, 200, 1e-3f);
  // A wide frame takes 5 % of each dimension: 20 of 400, 40 of 800.
  EXPECT_EQ(inspector_margins(800, 400), (InspectorMargins{20, 40, 20}));
  // 5 % of 100 is 5, raised to the least margin of 12. The tall shares would give 12, 15 and 25,
  // so a square counts as wide.
  EXPECT_EQ(inspector_margins(100, 100), (InspectorMargins{12, 12, 12}));
  EXPECT_EQ(date_pill_text(1850, 8, 3), "1850  ·  08  ·  03");
  const std::string text = date_pill_text(1850, 8, 3);
  EXPECT_FLOAT_EQ(date_pill_font_size(text, 1280, 800, 100), 24.0f);
  // Strictly between the largest size, 24, and the smallest, 8: the text is fitted to the space,
  // not switched between two sizes.
  const float narrow = date_pill_font_size(text, 200, 150, 100);
  EXPECT_LT(narrow, 24.0f);
  EXPECT_GT(narrow, 8.0f);
  EXPECT_FLOAT_EQ(date_pill_font_size(text, 30, 30, 100), 8.0f);
}

TEST(MapInspector, PinnedBarNamesTheUnknownAndKeepsItsButtons) {
  ThreadLocaleOverride en(build_locale_table("en"));
  FamilyTree vault;
  PinnedInspectorInput in;
  in.vault = &vault;
  in.pinned_person_id = "gone";
  // The builder captures in by reference, so the rebuild further down draws the changed input.
  tk::testing::Simulator sim([&] { return pinned_inspector_card(in, 800, 600); }, {800, 600});
  EXPECT_TRUE(sim.find_text("(unknown)"));
  ASSERT_TRUE(sim.click("✕"));
  const auto sent = sim.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  const Message* m = message_of(sent[0]);
  ASSERT_TRUE(m && m->get_if<m::MapPin>());
  // An empty person in the pin message means unpin.
  EXPECT_FALSE(m->get_if<m::MapPin>()->v0);
  in.pinned_person_id.reset();
  sim.rebuild();
  EXPECT_FALSE(sim.find_text("Inspector"));
}

TEST(MapEmptyCard, StaysNarrowAndOffersFirstSteps) {
  ThreadLocaleOverride en(build_locale_table("en"));
  tk::testing::Simulator sim([] { return map_empty_layer(); }, {1280, 800});
  const auto card = sim.find_id("map-empty-card");
  ASSERT_TRUE(card);
  EXPECT_LE(card->bounds.width, 420.0f);
  // Half of the window's 1280, so the card is centred across it.
  EXPECT_NEAR(card->bounds.x + card->bounds.width / 2, 640.0f, 1.0f);
  ASSERT_TRUE(sim.click("First steps →"));
  // The simulator collects messages and nothing acts on them, so the card is still there for this
  // second click.
  ASSERT_TRUE(sim.click("✕"));
  const auto sent = sim.take_messages();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(message_of(sent[0])->get_if<m::GoHome>());
  EXPECT_TRUE(message_of(sent[1])->get_if<m::MapEmptyDismiss>());
}

TEST(MapScreenHeader, TitlesCountsSliderErasAndSpeeds) {
  ThreadLocaleOverride en(build_locale_table("en"));
  MapLayout layout;
  layout.min_year = 1850;
  layout.max_year = 1900;
  LaidOutEvent e;
  e.person_id = "p";
  e.person_name = "Jan Wrona";
  e.year = 1860;
  e.month = 1;
  layout.events.push_back(e);
  // The name comes from the events of the layout, not from a vault. "x" has no event, so the title
  // falls back to the mode's name.
  EXPECT_EQ(map_screen_title(layout, std::string("p"), false), "Jan Wrona");
  EXPECT_EQ(map_screen_title(layout, std::string("x"), true), "Life story");
  EXPECT_EQ(map_screen_title(layout, std::string("x"), false), "Person map");
  EXPECT_EQ(map_screen_title(layout, std::nullopt, false), "Map");
  EXPECT_EQ(map_counts_line(map_header_counts(layout, nullptr, std::nullopt), 3),
            "· 1 person, 1 event · 3 places need coordinates");
  RouteRun run;
  run.markers = {{.at = 1s, .beat = 1s, .month = month_number(1860, 1)}};
  // The marker comes at 1 s: at time 0 nothing is revealed and both counts are 0, at 2 s person
  // and event count.
  EXPECT_EQ(map_header_counts(layout, &run, FilmTime{0}), (MapHeaderCounts{0, 0}));
  EXPECT_EQ(map_header_counts(layout, &run, FilmTime{2s}), (MapHeaderCounts{1, 1}));

  EraStore eras(2);
  eras[0].name = "Old";
  eras[0].from = 1000;
  eras[0].to = 1900;
  eras[1].name = "Narrow";
  eras[1].from = 1850;
  eras[1].to = 1870;
  MapFilterState f;
  f.year = 1860;
  auto slider = map_year_slider(layout, f, &eras, false, false, {});
  // Slider values are months, year × 12 + month − 1. The older era pulls the start back from 1850
  // to 1000 × 12 = 12000; the end is December 1900, 1900 × 12 + 11 = 22811.
  EXPECT_EQ(slider.min, 12000);
  EXPECT_EQ(slider.max, 22811);
  f.year_span = std::pair{1850, 1900};
  // A chosen span overrides the eras: 1850 × 12 = 22200.
  EXPECT_EQ(map_year_slider(layout, f, &eras, false, false, {}).min, 22200);
  f.year_span.reset();
  EXPECT_EQ(map_year_slider(layout, f, &eras, true, false, {}).min, 22200);
  // A start month handed in moves the left end to April 1850, 22200 + 3. The next check shows the
  // fifth argument cancelling that.
  EXPECT_EQ(map_year_slider(layout, f, &eras, true, false, {22203}).min, 22203);
  EXPECT_EQ(map_year_slider(layout, f, &eras, true, true, {22203}).min, 22200);
  f.year = 1700;
  slider = map_year_slider(layout, f, nullptr, false, false, {});
  // 1700 lies before the range, so both the year shown and the value are held at its start.
  EXPECT_EQ(slider.displayed_year, 1850);
  EXPECT_EQ(slider.value, slider.min);
  f.year = 1860;
  f.month = 0;
  const auto m0 = map_year_slider(layout, f, nullptr, false, false, {}).value;
  f.month = 1;
  EXPECT_EQ(map_year_slider(layout, f, nullptr, false, false, {}).value, m0);
  // An unknown month stands at January, 22320, and not one month earlier.
  EXPECT_EQ(m0, 1860 * 12);

  EXPECT_EQ(map_era_label(&eras, 1860), "Narrow");
  // No era covers the year: an empty label. Without a store, as in the next check, there is no
  // label at all.
  EXPECT_EQ(map_era_label(&eras, 1950), "");
  EXPECT_FALSE(map_era_label(nullptr, 1860));
  eras[1].from = 1000;  // an equal span: the first in the list wins
  eras[1].to = 1900;
  EXPECT_EQ(map_era_label(&eras, 1860), "Old");

  MapViewState v;
  EXPECT_EQ(map_selected_speed(v, 12), 12);
  EXPECT_EQ(map_selected_speed(v, 0), 1);
  v.film_length = film::Seconds{60};
  // A fixed film length overrides the chosen speed.
  EXPECT_EQ(map_selected_speed(v, 12), 1);
}

}  // namespace
}  // namespace corvane::ui
