// The title and end cards of a life story on a copy of the example vault,
// through the App: the film starts at the family's first event, before the
// story person's own events, and the title card names him all the same.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/playback/film.hpp"
#include "gui/views/map/screen.hpp"
#include "model/labels.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

void story_card_example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n",
                                  vault.string()));
}

struct StoryCardVault : ::testing::Test {
  testing::Driver d{story_card_example_vault};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  // The card the screen shows now, read as the map screen reads it.
  std::optional<StoryCard> card() {
    const MapScreen& s = *map();
    MapBodyInputs in;
    in.playback = map_screen_playback(s);
    in.view = &s.view;
    in.layout = s.layout;
    in.vault = d.app().workspace()->tree.get();
    in.filters = &s.filters;
    in.product_name = "Corvane Family";
    in.life_story_mode = s.life_story;
    in.now = d.app().clock->now();
    return build_story_card(in, false);
  }
};

// Jan Wrona (born 1864) is the son of the family's first couple, whose
// events start the film in 1838.
TEST_F(StoryCardVault, TheTitleCardShowsAtAFilmStartBeforeThePersonsOwnEventsAndTheEndCardAtItsEnd) {
  const FamilyTree& tree = *d.app().workspace()->tree;
  const std::string jan = "@I5@";
  ASSERT_TRUE(tree.persons.contains(jan));
  d.send(m::ShowLifeStory{jan});
  ASSERT_TRUE(map() && map()->layout && map()->life_story);
  map()->view.opening_card = true;
  map()->view.end_card = EndCard::AtTheEnd;
  map()->view.express = true;
  map()->view.film_length = film::Seconds{15};
  d.send(m::MapPlayPause{});
  ASSERT_TRUE(map()->film && map()->film->playback.playing);
  ASSERT_TRUE(map()->film->playback.hold_card);
  EXPECT_LT(map()->filters.year, 1864);  // the film stands before his birth

  const std::string name = format_person_name_global(tree.persons.at(jan));
  std::optional<StoryCard> shown = card();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->kind, HoldCardKind::Opening);
  EXPECT_EQ(shown->content.title, name);
  // Halfway through its 2.5 s the card stands fully drawn.
  d.advance(milliseconds(1200));
  d.send(m::MapTick{});
  shown = card();
  ASSERT_TRUE(shown);
  EXPECT_FLOAT_EQ(shown->opacity, 1.0f);

  auto end_card = [&] {
    const auto& c = map()->film->playback.hold_card;
    return c && c->kind == HoldCardKind::End;
  };
  for (int frame = 0; frame < 3000 && !end_card(); ++frame) {
    d.advance(milliseconds(20));
    d.send(m::MapAnimFrame{d.app().clock->now()});
    if (frame % 6 == 0) d.send(m::MapTick{});
  }
  ASSERT_TRUE(end_card());
  shown = card();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->kind, HoldCardKind::End);
  EXPECT_EQ(shown->content.title, name);
}

}  // namespace
}  // namespace corvane::ui
