// The length of a life-story film on a copy of the example vault: the
// Cinema tab's length line read from the drawn window, the vault tool's
// printed length and the time at which the end card comes when the film
// is played through with a fake clock are one measure, for each legacy
// length, express or not.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/views/map/playback/film.hpp"
#include "gui/views/map/screen.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

void film_length_example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n",
                                  vault.string()));
}

// The tool beside this test binary: build/apps/vault-tool beside build/ui.
fs::path film_length_tool() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "apps" / "vault-tool" / "corvane-vault-tool";
}

// The tool's printed length in seconds; none when it failed or printed none.
std::optional<double> film_tool_length(const std::string& args) {
  const std::string command = fmt::format("'{}' film {}", film_length_tool().string(), args);
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 4096> buf{};
  while (const std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe.get())) out.append(buf.data(), n);
  const std::size_t at = out.rfind("\nlength ");
  if (at == std::string::npos) return std::nullopt;
  return std::stod(out.substr(at + 8));
}

constexpr const char* kFilmLengthPerson = "@I10@";

struct FilmLengthVault : ::testing::Test {
  testing::Driver d{film_length_example_vault};
  tk::testing::Simulator* sim = nullptr;
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    ASSERT_TRUE(fs::exists(film_length_tool()));
  }
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  // The life story opened afresh with an Auto film and the side panel's
  // Cinema tab shown.
  float window_height = 0;
  void open_story(tk::Size window) {
    window_height = window.height;
    d.send(m::ShowLifeStory{kFilmLengthPerson});
    ASSERT_TRUE(map() && map()->layout && map()->life_story);
    map()->view.film_length = film::Auto{};
    map()->view.express = false;
    map()->view.legacy_card = false;
    map()->view.opening_card = true;
    map()->view.end_card = EndCard::AtTheEnd;
    sim = &d.view(window);
    sim->rebuild();
    if (!sim->find_text(lookup_text("map.legacy"))) {
      if (!sim->find_text(lookup_text("filters.tab_cinema"))) {
        ASSERT_TRUE(sim->click(lookup_text("map.filters_panel")));
        d.advance(milliseconds(1000));  // the panel's opening
        sim = &d.view(window);
        sim->rebuild();
      }
      ASSERT_TRUE(sim->click(lookup_text("filters.tab_cinema")));
      sim->rebuild();
    }
    ASSERT_TRUE(sim->find_text(lookup_text("map.legacy")));
    (void)sim->snapshot();  // drawn once: the map canvas knows its size
  }
  // Clicks the first text of that label below the "Legacy" heading.
  bool click_legacy(const std::string& label) {
    sim->rebuild();
    std::optional<tk::testing::Found> heading = sim->find_text(lookup_text("map.legacy"));
    for (int i = 0; i < 40 && heading && heading->bounds.y > window_height - 140; ++i) {
      sim->scroll_at({heading->bounds.x, window_height - 60}, -3);
      sim->rebuild();
      heading = sim->find_text(lookup_text("map.legacy"));
    }
    if (!heading) return false;
    for (const tk::testing::Found& f : sim->all_texts())
      if (f.text == label && f.bounds.y > heading->bounds.y) {
        sim->click_at({f.bounds.x + f.bounds.width / 2, f.bounds.y + f.bounds.height / 2});
        return true;
      }
    return false;
  }
  // The length line as drawn.
  std::optional<std::string> length_line() {
    sim->rebuild();
    for (const tk::testing::Found& f : sim->all_texts())
      if (f.text.starts_with("Length:")) return f.text;
    return std::nullopt;
  }
  void check_cases(tk::Size window);
  // Plays the film from ▶ and gives the seconds until the end card shows.
  std::optional<double> end_card_after() {
    const Instant pressed = d.app().clock->now();
    d.send(m::MapPlayPause{});
    auto end_card = [&] {
      const auto& c = map()->film->playback.hold_card;
      return c && c->kind == HoldCardKind::End;
    };
    for (int frame = 0; frame < 6000 && !end_card(); ++frame) {
      d.advance(milliseconds(20));
      d.send(m::MapAnimFrame{d.app().clock->now()});
      if (frame % 6 == 0) d.send(m::MapTick{});
    }
    if (!end_card()) return std::nullopt;
    const double at = std::chrono::duration<double>(map()->film->playback.hold_card->start - pressed).count();
    d.send(m::MapPlayPause{});
    return at;
  }
};

struct FilmLengthCase {
  const char* legacy_pill;  // the Legacy choice clicked
  const char* tool_legacy;  // the tool's --legacy
  bool express;
};

// The measure counts the ticks the film spends; this test's ticks come
// 20 ms after the window's would, so the played film's end card comes that
// much later. The tab and the tool show the same figure exactly.
constexpr double kPlayedSlack = 0.05;

TEST_F(FilmLengthVault, TheLengthLineTheToolAndThePlayedFilmAgree) { check_cases({1280, 1400}); }

// On a small screen the panel scrolls to its Legacy section; the map's
// frame, and with it the express time map, is smaller.
TEST_F(FilmLengthVault, TheSameOnASmallWindow) { check_cases({1024, 768}); }

// The measure of a film that is not express plans the film off the GUI
// thread: the line keeps the last length until the run answers, and an
// answer for options changed since is dropped.
TEST_F(FilmLengthVault, TheLineWaitsForTheMeasureRunAndDropsAStaleOne) {
  open_story({1280, 1400});
  ASSERT_TRUE(click_legacy("Auto"));
  const std::optional<std::string> auto_line = length_line();
  ASSERT_TRUE(auto_line && *auto_line != "Length: —");
  d.tasks().hold_jobs = true;
  ASSERT_TRUE(click_legacy("3 s"));
  EXPECT_EQ(d.tasks().held_jobs.size(), 1u);
  EXPECT_EQ(length_line(), auto_line);  // the last length while it measures
  d.release_jobs();
  const std::optional<std::string> timed_line = length_line();
  ASSERT_TRUE(timed_line);
  EXPECT_NE(*timed_line, *auto_line);
  EXPECT_TRUE(d.tasks().held_jobs.empty());
  // Auto asked for, then Off before the answer: Auto's answer is dropped
  // and the pass after it measures Off.
  ASSERT_TRUE(click_legacy("Auto"));
  ASSERT_EQ(d.tasks().held_jobs.size(), 1u);
  ASSERT_TRUE(click_legacy("Off"));
  EXPECT_EQ(d.tasks().held_jobs.size(), 1u);  // one run out at a time
  EXPECT_EQ(length_line(), timed_line);
  d.release_jobs();
  EXPECT_EQ(length_line(), timed_line);
  ASSERT_EQ(d.tasks().held_jobs.size(), 1u);
  d.release_jobs();
  d.tasks().hold_jobs = false;
  const std::string vault = (d.home().root() / "Example").string();
  const tk::Size frame = *map()->last_bounds;
  const std::optional<double> off = film_tool_length(fmt::format("'{}' {} --auto --legacy off --frame {}x{}", vault,
                                                                 kFilmLengthPerson, std::lround(frame.width),
                                                                 std::lround(frame.height)));
  ASSERT_TRUE(off);
  EXPECT_EQ(length_line(), fmt::format("Length: ≈ {} s", std::lround(*off)));
}

void FilmLengthVault::check_cases(tk::Size window) {
  const std::string vault = (d.home().root() / "Example").string();
  std::optional<std::string> off_line[2];
  for (const FilmLengthCase c : {FilmLengthCase{"Off", "off", false}, FilmLengthCase{"Auto", "auto", false},
                                 FilmLengthCase{"3 s", "3", false}, FilmLengthCase{"Off", "off", true},
                                 FilmLengthCase{"Auto", "auto", true}, FilmLengthCase{"3 s", "3", true}}) {
    SCOPED_TRACE(fmt::format("legacy {}, express {}", c.legacy_pill, c.express));
    open_story(window);
    if (c.express) {
      ASSERT_TRUE(sim->click(lookup_text("map.express")));
    }
    ASSERT_TRUE(click_legacy(c.legacy_pill));
    ASSERT_TRUE(map()->view.express == c.express);
    const std::optional<std::string> line = length_line();
    ASSERT_TRUE(line);
    ASSERT_TRUE(map()->last_bounds && map()->last_bounds->width > 0 && map()->last_bounds->height > 0);
    const tk::Size frame = *map()->last_bounds;
    const std::optional<double> tool =
        film_tool_length(fmt::format("'{}' {} --auto --legacy {}{} --frame {}x{}", vault, kFilmLengthPerson,
                                     c.tool_legacy, c.express ? " --express" : "", std::lround(frame.width),
                                     std::lround(frame.height)));
    ASSERT_TRUE(tool);
    EXPECT_EQ(*line, fmt::format("Length: ≈ {} s", std::lround(*tool)));
    const std::optional<double> played = end_card_after();
    ASSERT_TRUE(played);
    EXPECT_NEAR(*played, *tool, kPlayedSlack);
    std::printf("legacy %s, express %d: line \"%s\", tool %.3f s, end card at %.3f s\n", c.legacy_pill, c.express,
                line->c_str(), *tool, *played);
    if (std::string_view(c.legacy_pill) == "Off") off_line[c.express] = line;
    // A legacy part with a hold of its own changes the line.
    if (std::string_view(c.legacy_pill) == "3 s") {
      EXPECT_NE(*line, *off_line[c.express]);
    }
  }
}

}  // namespace
}  // namespace corvane::ui
