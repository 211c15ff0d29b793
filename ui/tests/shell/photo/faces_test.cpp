// The photo overlay's face canvas driven as a person drives it (the
// toolkit's Simulator: presses, moves and releases over the drawn canvas),
// and the list of faces it draws.
#include "gui/shell/photo/faces.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/ui_msg.hpp"
#include "gallery/gallery_support.hpp"
#include "tk/kept.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/user_interface.hpp"

namespace corvane::ui {
namespace {

constexpr tk::Size kFacesWindow{1000, 800};

struct FaceBench {
  std::vector<FaceMark> faces;
  std::array<std::uint32_t, 2> size{1000, 800};
  std::vector<Message> seen;
  tk::testing::Simulator sim{[this] { return face_canvas(faces, size, std::nullopt); }, kFacesWindow};
  FaceBench() {
    sim.set_update([this](const tk::Message& m) {
      if (const Message* mine = message_of(m)) seen.push_back(*mine);
    });
  }
  std::vector<Message> drag(tk::Point from, tk::Point to) {
    seen.clear();
    sim.press_at(from);
    sim.move_to(to);
    sim.release_at(to);
    return std::exchange(seen, {});
  }
};

TEST(FaceCanvas, ADragProposesABoxOnlyFromSixPixelsAndClampedToThePhoto) {
  FaceBench b;
  struct Case {
    const char* name;
    std::array<std::uint32_t, 2> size;
    tk::Point from, to;
    std::optional<std::array<float, 4>> want;
  };
  const Case cases[] = {
      {"5 × 200: too narrow", {1000, 800}, {100, 100}, {105, 300}, std::nullopt},
      {"200 × 5: too low", {1000, 800}, {100, 100}, {300, 105}, std::nullopt},
      {"6 × 6", {1000, 800}, {100, 100}, {106, 106}, std::array<float, 4>{0.1f, 0.125f, 0.006f, 0.0075f}},
      // The photo is 500 wide in the middle of the canvas (250 to 750).
      // Only the 10 pixels on the photo are the box (it once ran to 0.51).
      {"ending left of the photo", {500, 800}, {260, 100}, {5, 300}, std::array<float, 4>{0.0f, 0.125f, 0.02f, 0.25f}},
      // The photo is 600 high in the middle of the canvas (100 to 700).
      {"dragged past the bottom edge", {1000, 600}, {100, 550}, {300, 790}, std::array<float, 4>{0.1f, 0.75f, 0.2f, 0.25f}},
      {"dragged up past the top edge", {1000, 600}, {400, 300}, {200, 20}, std::array<float, 4>{0.2f, 0.0f, 0.2f, 1.0f / 3}},
      {"only a sliver of it on the photo", {1000, 600}, {100, 104}, {300, 20}, std::nullopt},
      {"a press beside the photo starts nothing", {500, 800}, {100, 100}, {300, 300}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.size = c.size;
    b.sim.rebuild();
    const auto sent = b.drag(c.from, c.to);
    if (!c.want) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    const auto* drawn = sent[0].get_if<m::PhotoRegionDrawn>();
    ASSERT_TRUE(drawn);
    EXPECT_NEAR(drawn->v0, (*c.want)[0], 1e-5);
    EXPECT_NEAR(drawn->v1, (*c.want)[1], 1e-5);
    EXPECT_NEAR(drawn->v2, (*c.want)[2], 1e-5);
    EXPECT_NEAR(drawn->v3, (*c.want)[3], 1e-5);
    EXPECT_LE(drawn->v0 + drawn->v2, 1.0f);
    EXPECT_LE(drawn->v1 + drawn->v3, 1.0f);
  }
}

// A box dragged from inside the photo past its edge, in windows of two
// sizes, ends on the photo's edge, and is drawn there: the pending box
// that comes back is drawn inside the picture (gallery: face_box_edge_*).
TEST(FaceCanvas, ABoxDraggedPastThePhotosEdgeEndsOnIt) {
  const std::filesystem::path dir = gallery::gallery_dir() / "faces";
  std::filesystem::create_directories(dir);
  for (const tk::Size window : {tk::Size{1000, 800}, tk::Size{1024, 768}}) {
    SCOPED_TRACE(window.width);
    // A landscape photo: bands of canvas above and below it.
    const std::array<std::uint32_t, 2> size{1600, 900};
    std::vector<Message> seen;
    std::optional<std::array<float, 4>> pending;
    tk::testing::Simulator sim{[&] { return face_canvas({}, size, pending); }, window};
    sim.set_update([&](const tk::Message& m) {
      if (const Message* mine = message_of(m)) seen.push_back(*mine);
    });
    const tk::Rect photo = photo_fit(window, size);
    // Press in the lower right of the photo, move in steps past its bottom
    // and right edges into the band below, release there.
    const tk::Point from{photo.x + photo.width * 0.7f, photo.y + photo.height * 0.8f};
    sim.press_at(from);
    for (int step = 1; step <= 8; ++step)
      sim.move_to({from.x + 40.0f * step, std::min(from.y + 30.0f * step, window.height - 2)});
    const tk::Point to{std::min(from.x + 320, window.width - 2), window.height - 2};
    sim.move_to(to);
    sim.release_at(to);
    ASSERT_EQ(seen.size(), 1u);
    const auto* drawn = seen[0].get_if<m::PhotoRegionDrawn>();
    ASSERT_TRUE(drawn);
    EXPECT_NEAR(drawn->v0, 0.7f, 1e-4);
    EXPECT_NEAR(drawn->v1, 0.8f, 1e-4);
    EXPECT_LE(drawn->v0 + drawn->v2, 1.0f);
    EXPECT_LE(drawn->v1 + drawn->v3, 1.0f);
    EXPECT_NEAR(drawn->v1 + drawn->v3, 1.0f, 1e-4);
    pending = std::array<float, 4>{drawn->v0, drawn->v1, drawn->v2, drawn->v3};
    sim.rebuild();
    const tk::Snapshot shot = tk::render_element(face_canvas({}, size, pending), window, gallery::app_theme(false));
    EXPECT_TRUE(tk::save_png(shot, dir / fmt::format("face_box_edge_{}x{}.png", window.width, window.height)));
  }
}

TEST(FaceCanvas, AGlyphSquareSendsItsMessageAndNeverStartsADrag) {
  FaceBench b;
  // Frame (500, 400, 200, 160): ✕ at x 684..700, ★ at x 666..682, y 400..416.
  b.faces = {{"@I1@", "Ann", 0.5f, 0.5f, 0.2f, 0.2f}, {"@I2@", "Bob", 0.5f, 0.5f, 0.2f, 0.2f}};
  b.sim.rebuild();
  auto sent = b.drag({690, 405}, {650, 500});
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].get_if<m::PhotoTagRemove>());
  EXPECT_EQ(sent[0].get_if<m::PhotoTagRemove>()->v0, "@I1@") << "the first face in the list wins";
  sent = b.drag({670, 405}, {670, 405});
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].get_if<m::PhotoTagPortrait>());
}

TEST(FaceCanvas, TheFacesOfAPhotoInTheVaultSortedByName) {
  FamilyTree tree = FamilyTree::new_empty();
  auto person = [&](std::string id, std::string given, std::vector<PhotoTag> tags) {
    Person p = Person::create(id);
    p.name.given = std::move(given);
    p.set_photo_tags(std::move(tags));
    tree.persons.insert_or_assign(id, std::move(p));
  };
  person("@I1@", "Zofia", {{"Media/a.jpg", 0.1f, 0.1f, 0.1f, 0.1f, {}}, {"Media/b.jpg", 0, 0, 1, 1, {}}});
  person("@I2@", "Adam", {{"Media/a.jpg", 0.5f, 0.5f, 0.1f, 0.1f, {}}});
  person("@I3@", "Ewa", {{"media/a.jpg", 0.5f, 0.5f, 0.1f, 0.1f, {}}});
  const std::filesystem::path vault = "/v/Archive";
  const auto faces = face_marks(tree, vault, vault / "Media" / "a.jpg");
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].person_id, "@I2@");
  EXPECT_EQ(faces[1].person_id, "@I1@");
  EXPECT_EQ(faces[1].x, 0.1f);
  EXPECT_TRUE(face_marks(tree, vault, "/elsewhere/Media/a.jpg").empty()) << "a photo outside the vault";
  EXPECT_EQ(photo_fit({1000, 800}, {500, 800}), tk::Rect(250, 0, 500, 800));
  EXPECT_EQ(photo_fit({100, 100}, {0, 0}), tk::Rect(0, 0, 100, 100));
}


// The person search beside a drawn box is kept between frames: each frame
// must show what a list built afresh shows, whatever changed since.
std::vector<PersonListRow> search_rows(const std::string& place) {
  std::vector<PersonListRow> rows;
  for (const char* name : {"Adam Nowak", "Anna Wrona", "Jan Kos", "Hanna Lis", "Adela Bak", "Piotr Sowa"}) {
    PersonListRow row;
    row.id = std::string("@") + name + "@";
    row.display_name = name;
    row.sort_name = name;
    row.birth_date = "1901";
    row.birth_place = place;
    row.search_text = name + (" " + place);
    for (char& c : row.search_text) c = char(std::tolower(static_cast<unsigned char>(c)));
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST(PhotoTagResults, AKeptListShowsWhatAFreshOneShows) {
  struct Step {
    const char* name;
    std::string query;
    std::uint32_t highlight = 0;
    bool rebuilt_rows = false;  // the rows made again under a new revision
    bool laid_out = true;       // the kept list laid out again
  };
  const Step steps[] = {
      {"first", "a", 0},
      {"the same again", "a", 0, false, false},
      {"another row highlighted", "a", 2},
      {"another query", "an", 2},
      {"the rows made again", "an", 2, true},
      {"the same again", "an", 2, false, false},
  };
  const FamilyTree tree = FamilyTree::new_empty();
  const std::filesystem::path vault = "/v/Archive";
  std::vector<PersonListRow> rows = search_rows("Krakow");
  Revision lists = 7;
  const tk::Theme theme = gallery::app_theme(false);
  tk::UserInterface window({1000, 760});
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.rebuilt_rows) {
      rows = search_rows("Gdansk");
      ++lists;
    }
    PhotoTagState state;
    state.path = vault / "Media" / "group.png";
    state.image_size = {1000, 800};
    state.faces_mode = true;
    state.pending_region = std::array<float, 4>{0.4f, 0.5f, 0.2f, 0.3f};
    state.query = step.query;
    state.highlight = step.highlight;
    const std::size_t layouts = tk::kept_layout_count();
    window.rebuild(photo_faces_view(state, tree, vault, rows, 0, lists));
    const tk::Snapshot kept = tk::render(window, theme);
    EXPECT_EQ(tk::kept_layout_count() > layouts, step.laid_out);
    const tk::Snapshot fresh = tk::render_element(photo_faces_view(state, tree, vault, rows), {1000, 760}, theme);
    EXPECT_TRUE(kept.rgba == fresh.rgba);
  }
}
}  // namespace
}  // namespace corvane::ui
