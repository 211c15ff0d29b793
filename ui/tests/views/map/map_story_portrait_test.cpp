// A person's map asks its geometry job for that person's portrait, through
// the App on a vault folder with real pictures: the tab holds the round
// portrait of the first picture inside the vault, none for a picture outside
// it or a person without pictures; the whole-family map asks for none.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/views/map/portrait.hpp"
#include "gui/views/map/screen.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/image_decode.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

tk::DecodedRgba story_portrait_picture(std::uint32_t w, std::uint32_t h) {
  tk::DecodedRgba image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t(y) * w + x) * 4];
      const bool figure = x > w / 3 && x < 2 * w / 3 && y > h / 4;
      p[0] = figure ? 60 : 220;
      p[1] = figure ? 50 : 225;
      p[2] = figure ? 40 : 230;
      p[3] = 255;
    }
  return image;
}

void write_story_portrait_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Portrait family";
  corvane::testing::spit(vault / "Places" / "L1.md",
                         "---\ntype: place\nid: L1\nname: Lipowiec\nlat: 50.02\nlon: 20.11\nsource: manual\n---\n");
  const auto person = [&](const char* id, const char* given, const char* born, const char* media) {
    corvane::testing::spit(vault / "Persons" / fmt::format("{}.md", id),
                           fmt::format("---\ntype: person\nid: {}\ngiven: {}\nsurname: Wrona\nborn: {}\n"
                                       "birthplace: '[[L1|Lipowiec]]'\n{}---\n",
                                       id, given, born, media));
  };
  person("I1", "Wojciech", "1840-04-23", "media:\n- Media/notes.pdf\n- Media/wojciech.png\n");
  person("I2", "Jan", "1866-02-01", "media:\n- ../outside.png\n");
  person("I3", "Anna", "1895-07-09", "");
  fs::create_directories(vault / "Media");
  tk::write_rgba_image(story_portrait_picture(64, 48), vault / "Media" / "wojciech.png", "png");
  corvane::testing::spit(vault / "Media" / "notes.pdf", "%PDF-1.4\n");
  tk::write_rgba_image(story_portrait_picture(64, 48), home.root() / "outside.png", "png");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"p\"\nname = \"P\"\npath = \"{}\"\n",
                                  vault.string()));
}

TEST(MapStoryPortrait, APersonsMapHoldsThePortraitOfTheirFirstPictureInsideTheVault) {
  testing::Driver d{write_story_portrait_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  auto map = [&] { return d.app().workspace()->main_tab.as<MapScreen>(); };
  struct Case {
    const char* person;  // none: the whole-family map
    bool life_story;
    std::uint32_t side;  // 0: no portrait
  };
  const std::vector<Case> cases = {
      {nullptr, false, 0}, {"I1", true, 48}, {"I2", true, 0}, {"I3", true, 0}, {"I1", false, 48},
      // The same tab shown for the whole family asks for no portrait and
      // keeps the one it has (no card of the whole family shows it).
      {nullptr, false, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.person ? c.person : "whole family", c.life_story ? "life story" : "map"));
    if (!c.person) d.send(m::ShowMap{});
    else if (c.life_story) d.send(m::ShowLifeStory{c.person});
    else d.send(m::ShowPersonMap{c.person});
    ASSERT_TRUE(map() && map()->has_geometry);
    if (c.side == 0) {
      EXPECT_EQ(map()->portrait, nullptr);
      continue;
    }
    ASSERT_NE(map()->portrait, nullptr);
    EXPECT_EQ(map()->portrait->side, c.side);
    EXPECT_EQ(map()->portrait->face.data()->width, c.side);
  }
}

}  // namespace
}  // namespace corvane::ui
