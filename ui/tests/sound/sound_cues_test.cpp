// The sound of a frame: the cues a route run gives between two scans
// (tables of legs and markers built by hand), and the gate of the cue
// player through the App with a recording output: the cinema of the shown
// person only, each cue's switch, the volume (0 looks up no file), the
// slot's own file or the tone.
#include "gui/handlers/sound_cues.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/tempo.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;

// Marked as the story's own through story = 1; the table's side leg sets it back to 0. A leg
// arrives at start + travel, so start 1s with travel 2s arrives at 3s, unless a test also sets
// not_before.
RouteLeg story_leg(std::string person, FilmTime start, FilmTime travel, float x, float y, std::int32_t month) {
  RouteLeg leg;
  leg.person = std::move(person);
  leg.start = start;
  leg.travel = travel;
  leg.to_x = x;
  leg.to_y = y;
  leg.month = month;
  leg.story = 1;
  return leg;
}

// The position matters as much as the kind: an arrival finds its event by the leg's to_x and to_y,
// so a test gives the event and its leg the same coordinates. The month here counts from 1.
LaidOutEvent laid_event(std::string person, EventKind kind, std::int32_t year, std::uint8_t month, float x, float y) {
  LaidOutEvent e;
  e.person_id = std::move(person);
  e.kind = static_cast<std::uint8_t>(kind);
  e.year = year;
  e.month = month;
  e.x = x;
  e.y = y;
  return e;
}

// The side route I9 goes in ahead of the focus route I1, so a scan that simply took the first
// route would look up the wrong person's events.
MapLayout focus_layout(std::vector<LaidOutEvent> events) {
  MapLayout layout;
  MapRoute side;
  side.person_id = "I9";
  layout.routes.push_back(side);
  MapRoute focus;
  focus.person_id = "I1";
  focus.role = MapRole::focus();
  layout.routes.push_back(focus);
  layout.events = std::move(events);
  return layout;
}

// Months run on as year * 12 plus a month counted from 0, so May 1900 is 1900 * 12 + 4 = 22804. It
// has to name the same month as the 1900 and 5 given to laid_event, or the markers would find no
// events.
constexpr std::int32_t kMonth1900 = 1900 * 12 + 4;  // May 1900

// The four events lie at four places in one month. Birth and baptism share bell group 0, marriage
// is group 1 and census falls to group 4, so a case can tell from the groups which events were
// heard.
TEST(FrameSoundCues, WhatAFrameSounds) {
  const MapLayout layout = focus_layout({
      laid_event("I1", EventKind::Birth, 1900, 5, 10, 10),
      laid_event("I1", EventKind::Baptism, 1900, 5, 20, 20),
      laid_event("I1", EventKind::Marriage, 1900, 5, 30, 30),
      laid_event("I1", EventKind::Census, 1900, 5, 40, 40),
  });
  struct Case {
    const char* name;
    RouteRun run;
    // Empty stands for a run that has not been scanned yet; the scan then reaches back to the
    // start of the run.
    std::optional<FilmTime> last;
    FilmTime now;
    // Compared as a vector, so the order counts too: lines come first, then the side tick, then
    // the bells by rising group.
    std::vector<SoundCue> cues;
  };
  auto run_of = [](std::vector<RouteLeg> legs, std::vector<RouteMarker> markers = {}) {
    RouteRun r;
    r.legs = std::move(legs);
    r.markers = std::move(markers);
    return r;
  };
  // A marker has no place of its own, just a month; the events it sounds are those of the focus
  // person laid in that month.
  auto marker = [](FilmTime at, std::int32_t month, bool in_story, bool spare) {
    RouteMarker m;
    m.at = at;
    m.month = month;
    m.in_story = in_story;
    m.spare = spare;
    return m;
  };
  // Only the 0 in story turns this arrival into a tick; the person and the place merely make it
  // look like a real side leg.
  RouteLeg side = story_leg("I9", 0s, 1s, 5, 5, kMonth1900);
  side.story = 0;
  // Departures sound from last up to but not including now, arrivals and markers after last up to
  // and including now. Scans that join end to end therefore give each moment once. In the marker
  // case the leg reached the birth at 1s, before last = 1500ms, so the 0 heard at 2s is the
  // baptism. In the first-scan case the two legs share a travel of 1s and give one line, and the
  // marker adds the census, while the baptism merges into the bell of group 0.
  const std::vector<Case> cases = {
      {"two arrivals of one group: one bell",
       run_of({story_leg("I1", 0s, 1s, 10, 10, kMonth1900), story_leg("I1", 0s, 1s, 20, 20, kMonth1900)}), 500ms,
       1s, {cue::Event{0}}},
      {"two departures of equal travel: one line",
       run_of({story_leg("I1", 1s, 2s, 10, 10, kMonth1900), story_leg("I1", 1s, 2s, 20, 20, kMonth1900)}), 500ms,
       1500ms, {cue::Line{2s}}},
      {"two travel times: two lines",
       run_of({story_leg("I1", 1s, 2s, 10, 10, kMonth1900), story_leg("I1", 1s, 3s, 20, 20, kMonth1900)}), 500ms,
       1500ms, {cue::Line{2s}, cue::Line{3s}}},
      {"a side arrival and a story arrival: tick and bell",
       run_of({side, story_leg("I1", 0s, 1s, 30, 30, kMonth1900)}), 500ms, 1s, {cue::Side{}, cue::Event{1}}},
      {"an arrival where no event lies: group 4", run_of({story_leg("I1", 0s, 1s, 99, 99, kMonth1900)}), 500ms, 1s,
       {cue::Event{4}}},
      {"the marker sounds only the events no leg arrives at",
       run_of({story_leg("I1", 0s, 1s, 10, 10, kMonth1900)}, {marker(2s, kMonth1900, true, false)}), 1500ms, 2s,
       {cue::Event{0}, cue::Event{1}, cue::Event{4}}},
      {"a spare marker is silent", run_of({}, {marker(2s, kMonth1900, true, true)}), 1500ms, 2s, {}},
      {"a marker outside the story is silent", run_of({}, {marker(2s, kMonth1900, false, false)}), 1500ms, 2s, {}},
      {"a departure at exactly now waits for the next scan", run_of({story_leg("I1", 2s, 1s, 10, 10, kMonth1900)}),
       1s, 2s, {}},
      {"a departure at the last scan sounds now", run_of({story_leg("I1", 2s, 1s, 10, 10, kMonth1900)}), 2s, 2500ms,
       {cue::Line{1s}}},
      {"an arrival at the last scan sounded before", run_of({story_leg("I1", 0s, 2s, 10, 10, kMonth1900)}), 2s,
       2500ms, {}},
      {"the first scan sounds everything up to now",
       run_of({story_leg("I1", 0s, 1s, 10, 10, kMonth1900), story_leg("I1", 3s, 1s, 30, 30, kMonth1900)},
              {marker(4s, kMonth1900, true, false)}),
       std::nullopt, 4s, {cue::Line{1s}, cue::Event{0}, cue::Event{1}, cue::Event{4}}},
      {"a leg of no travel arrives without a line", run_of({story_leg("I1", 1s, 0s, 40, 40, kMonth1900)}), 500ms,
       1s, {cue::Event{4}}},
  };
  for (const Case& c : cases) {
    const FrameSoundCues got = scan_frame_sound_cues(c.run, layout, c.last, c.now);
    EXPECT_EQ(got.cues, c.cues) << c.name;
    // The mark does not go back when now is earlier than last; in this table now is the later of
    // the two, so it equals now.
    EXPECT_EQ(got.scanned_to, c.last ? std::max(*c.last, c.now) : c.now) << c.name;
  }
}

// By start + travel the leg would arrive at 1s, inside the first window of 500ms to 2s, yet
// nothing sounds there. The arrival moves to 3s, and the second window, which ends at exactly 3s,
// gives the bell of group 2 for the death. No line is heard either, as the departure at 0s lies
// before both windows.
TEST(FrameSoundCues, TheNotBeforeTimeHoldsTheArrivalBack) {
  const MapLayout layout = focus_layout({laid_event("I1", EventKind::Death, 1900, 5, 10, 10)});
  RouteRun run;
  run.legs.push_back(story_leg("I1", 0s, 1s, 10, 10, kMonth1900));
  run.legs.back().not_before = 3s;
  EXPECT_EQ(scan_frame_sound_cues(run, layout, 500ms, 2s).cues, std::vector<SoundCue>{});
  EXPECT_EQ(scan_frame_sound_cues(run, layout, 2s, 3s).cues, std::vector<SoundCue>{cue::Event{2}});
}

// --- The cue player ---------------------------------------------------------------------

struct PlayedCue {
  SoundCue cue;
  CueSource source;
  float volume = 0;
};

// The App takes ownership of the output, so the recorder writes into a vector held by the fixture,
// where the test can still read it.
class RecordingSoundOutput final : public SoundOutput {
 public:
  explicit RecordingSoundOutput(std::vector<PlayedCue>& played) : played_(played) {}
  void play(const SoundCue& cue, CueSource source, float volume) override {
    played_.push_back({cue, std::move(source), volume});
  }
  // Music requests leave no trace here, so the counts of played cues below are of cues alone.
  void set_music(const MusicRequest&) override {}
  void prepare() override {}

 private:
  std::vector<PlayedCue>& played_;
};

// Handed to the Driver so that the settings and a vault with person I1 are on disk when the App
// starts. I1 is the person whose life story the fixture then shows.
void write_cue_vault(testing::ScratchHome& home) {
  const std::filesystem::path vault = home.root() / "Cue family";
  corvane::testing::spit(vault / "Persons" / "I1.md",
                         "---\ntype: person\nid: I1\ngiven: Wojciech\nsurname: Wrona\nborn: 1840-04-23\n---\n");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"cue\"\nname = \"Cue\"\npath = \"{}\"\n",
                                  vault.string()));
}

struct CuePlayer : ::testing::Test {
  testing::Driver d{write_cue_vault};
  std::vector<PlayedCue> played;

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::ShowMap{});
    // arrange() uses the map screen without a check of its own, so a main tab that is no MapScreen
    // has to stop the test here.
    ASSERT_NE(d.app().workspace()->main_tab.as<MapScreen>(), nullptr);
    arrange();
  }
  // The cinema on for I1, whose life story the main tab shows.
  void arrange() {
    MapScreen* map = d.app().workspace()->main_tab.as<MapScreen>();
    map->life_story = true;
    map->person = "I1";
    // A cue passes only when this switch is on, the person below is the one on the map, and the
    // map shows a life story rather than the general map.
    d.app().life_story_sound = true;
    d.app().life_story_sound_person = "I1";
    // Resetting the whole config clears switches and file entries left by an earlier case. The
    // volume must be set after it, or the reset would overwrite it.
    d.app().sound = SoundConfig{};
    d.app().sound.volume = 0.5f;
    d.app().sound_output = std::make_unique<RecordingSoundOutput>(played);
  }
};

TEST_F(CuePlayer, TheCinemaOfTheShownPersonSoundsEachCueByItsSwitch) {
  struct Case {
    const char* name;
    std::function<void(App&)> change;
    SoundCue cue;
    bool sounds;
  };
  // Each row changes one thing from the arranged state. The title and the end share the cards
  // switch, and the side tick needs its switch turned on before it sounds.
  const std::vector<Case> cases = {
      {"as set up", [](App&) {}, cue::Event{1}, true},
      {"the cinema off", [](App& a) { a.life_story_sound = false; }, cue::Event{1}, false},
      {"the cinema of another person", [](App& a) { a.life_story_sound_person = "I2"; }, cue::Title{}, false},
      {"the general map", [](App& a) { a.workspace()->main_tab.as<MapScreen>()->life_story = false; }, cue::Title{},
       false},
      {"events off", [](App& a) { a.sound.events = false; }, cue::Event{0}, false},
      {"cards off silences the title", [](App& a) { a.sound.cards = false; }, cue::Title{}, false},
      {"cards off silences the end", [](App& a) { a.sound.cards = false; }, cue::End{}, false},
      {"lines off", [](App& a) { a.sound.lines = false; }, cue::Line{1s}, false},
      {"side is off by default", [](App&) {}, cue::Side{}, false},
      {"side on", [](App& a) { a.sound.side = true; }, cue::Side{}, true},
      {"volume 0", [](App& a) { a.sound.volume = 0; }, cue::End{}, false},
  };
  for (const Case& c : cases) {
    // Arranged afresh before each change, since the App lives on through the loop and a switch
    // turned off by one row would silence the next.
    arrange();
    played.clear();
    c.change(d.app());
    d.app().play_sound_cue(c.cue);
    // An assertion rather than an expectation, because played[0] is read below.
    ASSERT_EQ(played.size(), c.sounds ? 1u : 0u) << c.name;
    if (!c.sounds) continue;
    EXPECT_EQ(played[0].cue, c.cue) << c.name;
    // The tone is computed a second time and compared by its samples, so tone_for_cue must give
    // the same samples for the same cue.
    EXPECT_EQ(played[0].source, CueSource(CueSamples{tone_for_cue(c.cue)})) << c.name;
    EXPECT_EQ(played[0].volume, 0.5f) << c.name;
  }
}

// The player chooses by whether the file is there and does not look inside: a single letter passes
// for a sound. Whether it decodes is left to the output. The end's file is recorded in the
// settings but not written, so that cue falls back to its tone.
TEST_F(CuePlayer, TheSlotsOwnFileWhenItIsThereElseTheTone) {
  const std::filesystem::path sounds = app_data_folder() / "sounds";
  corvane::testing::spit(sounds / "title-12.ogg", "x");
  corvane::testing::spit(sounds / "lines.wav", "x");
  d.app().sound.files = {{"title", "title-12.ogg"}, {"end", "end-3.mp3"}, {"lines", "lines.wav"}};
  d.app().play_sound_cue(cue::Title{});
  d.app().play_sound_cue(cue::End{});
  d.app().play_sound_cue(cue::Line{4s});
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[0].source, CueSource(CueFile{sounds / "title-12.ogg"}));
  EXPECT_EQ(played[1].source, CueSource(CueSamples{tone_for_cue(cue::End{})})) << "recorded, but not there";
  EXPECT_EQ(played[2].source, CueSource(CueFile{sounds / "lines.wav"}));
  // The cue travels along with the file, since the output needs the travel time to know how long
  // the file may play.
  EXPECT_EQ(played[2].cue, SoundCue(cue::Line{4s}));
}

// A FIFO exists under the recorded name, but opening one to read can block until somebody writes
// to it. The check therefore has to ask for a regular file and not just for a name that exists.
TEST_F(CuePlayer, AFifoRecordedAsTheSlotsFileIsNoFile) {
  const std::filesystem::path sounds = app_data_folder() / "sounds";
  std::filesystem::create_directories(sounds);
  ASSERT_EQ(::mkfifo((sounds / "events.mp3").c_str(), 0600), 0);
  d.app().sound.files = {{"events", "events.mp3"}};
  d.app().play_sound_cue(cue::Event{3});
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].source, CueSource(CueSamples{tone_for_cue(cue::Event{3})}));
}

// The first call has no earlier scan, so at 1s it gives both the departure at 0s and the arrival
// at 1s. It stores 1s in the run; the second call covers the time after that, finds nothing, and
// the count stays at two.
TEST_F(CuePlayer, AFrameScanPlaysItsCuesAndMovesTheScanOn) {
  const MapLayout layout = focus_layout({laid_event("I1", EventKind::Birth, 1900, 5, 10, 10)});
  RouteRun run;
  run.legs.push_back(story_leg("I1", 0s, 1s, 10, 10, kMonth1900));
  play_frame_sound_cues(d.app(), run, layout, 1s);
  EXPECT_EQ(run.last_cue_scan, std::optional<FilmTime>(1s));
  play_frame_sound_cues(d.app(), run, layout, 2s);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].cue, SoundCue(cue::Line{1s}));
  EXPECT_EQ(played[1].cue, SoundCue(cue::Event{0}));
}

}  // namespace
}  // namespace corvane::ui
