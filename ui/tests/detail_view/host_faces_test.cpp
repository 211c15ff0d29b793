// The side panel's inspector faces drawn with the person inspector: the
// header card over the strip without the portrait and the items in panel
// mode, and the not-found card.
#include <gtest/gtest.h>

#include "../shell/panels/host_fixture.hpp"
#include "detail_fixture.hpp"
#include "gui/detail_view/media.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

using InspectorFaces = host_testing::HostTest;

TEST_F(InspectorFaces, DetailsShowTheHeaderCardTheStripWithoutPortraitAndTheCards) {
  const std::filesystem::path root = ws().vault_root;
  std::filesystem::create_directories(root / "media");
  // The files must be on disk before the panel is drawn, since a picture that cannot be found
  // would bring up the silhouette instead of the portrait.
  corvane::testing::spit(root / "media" / "me.png", detail_testing::kTinyPng);
  corvane::testing::spit(root / "media" / "doc.pdf", "%PDF");
  Person p;
  p.id = "@I3@";
  p.name.given = "Ewa";
  p.name.surname = "Nowak";
  p.birth = Event{};
  p.birth->date = "1900";
  p.media = {"media/me.png", "media/doc.pdf"};
  // emplace keeps an entry that already exists, so this id has to be unused in the fixture's tree
  // for Ewa to be the person shown.
  app.tree_mut().persons.emplace(p.id, p);
  ws().selected_person = "@I3@";
  auto sim = simulate(PanelId::Inspector);
  const auto all = texts(*sim);
  EXPECT_TRUE(ui::testing::has(all, "Ewa Nowak")) << "the header card's title";
  EXPECT_TRUE(ui::testing::has(all, "\xE2\x9C\xB6 1900"));
  // The birth date appears once, in the header's life line; the labelled row for it is left out of
  // the items below.
  EXPECT_FALSE(ui::testing::has(all, "Born:")) << "panel mode";
  EXPECT_TRUE(ui::testing::has(all, lookup_text("section.details")));
  EXPECT_TRUE(ui::testing::has(all, "doc.pdf"));
  EXPECT_FALSE(sim->find_id("portrait-placeholder"));
  ASSERT_TRUE(sim->find_id(media_tile_id("media/me.png")));
  // A tile's id comes from its path, so a strip tile for the same picture would share it. The
  // width of 74 is the one the header gives its portrait.
  EXPECT_EQ(sim->find_id(media_tile_id("media/me.png"))->bounds.width, 74) << "only the header's portrait";
}

TEST_F(InspectorFaces, MissingPersonIsTheNotFoundCard) {
  ws().selected_person = "@I7@";
  auto sim = simulate(PanelId::Inspector);
  // The exact list shows that the card replaces the inspector: a message and a way back, with no
  // header or section around them.
  EXPECT_EQ(texts(*sim), (std::vector<std::string>{lookup_text("msg.person_not_found"), lookup_text("action.back")}));
  // The button sends one message and nothing else.
  EXPECT_EQ(press(*sim, lookup_text("action.back")), std::vector<Message>{m::InspectorBack{}});
}

}  // namespace
}  // namespace corvane::ui
