// People on photos through the App driver: the photo overlay's messages as
// the overlay sends them, on the example vault in a scratch home, with real
// pictures written into its Media folder.
#include "gui/handlers/media_tags.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/app/photo_tag.hpp"
#include "gui/app/status.hpp"
#include "gui/shell/photo/faces.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "test_support.hpp"
#include "tk/image.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Every byte is 128, so the picture is a flat grey. The tests rely on its pixel size, from which
// the expected sizes of the cut-outs follow.
void write_picture(const fs::path& file, std::uint32_t width, std::uint32_t height) {
  fs::create_directories(file.parent_path());
  tk::Snapshot picture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 128)};
  ASSERT_TRUE(tk::save_png(picture, file));
}

// The shared steps for the photo tests: show a file in face mode, draw a box, pick a person. The
// accessors read the live tree and overlay again on each call, so they see the state after the
// last message.
struct PhotoTags : testing::ExampleVaultWindow {
  const Person& person(const std::string& id) { return ws().tree->persons.at(id); }
  std::string status() const { return testing::status_text(d.app()); }
  // Needs an open photo overlay: the optional is dereferenced unchecked, and std::get throws when
  // another kind of overlay is open.
  PhotoTagState& photo() { return *std::get<PhotoTagOverlay>(*ws().overlay).state; }
  void show(const fs::path& file) {
    d.send(m::PreviewImage{file});
    d.send(m::PhotoFacesMode{true});
  }
  // A picture in Media shown in face mode in the drawn window, a box
  // drawn on it: the person search beside it.
  tk::testing::Simulator& box_drawn_on(const std::string& name) {
    write_picture(vault / "Media" / name, 1000, 800);
    show(vault / "Media" / name);
    tk::testing::Simulator& sim = d.view();
    // The window is rebuilt once with the photo shown and again after the box is drawn, so that
    // the search field exists before a test clicks it.
    sim.rebuild();
    d.send(m::PhotoRegionDrawn{0.2f, 0.2f, 0.4f, 0.4f});
    sim.rebuild();
    return sim;
  }
  // The box is given as fractions of the picture, from 0 to 1, and must be drawn before the pick,
  // since a pick without a pending box has no effect.
  void tag(const std::string& id, float x, float y, float w, float h) {
    d.send(m::PhotoRegionDrawn{x, y, w, h});
    d.send(m::PhotoTagPick{id});
  }
};

TEST_F(PhotoTags, TaggingCutsTheBoxOutCitesThePhotoAndReTaggingReplaces) {
  write_picture(vault / "Media" / "Wrona family 1890.png", 1000, 800);
  show(vault / "Media" / "Wrona family 1890.png");
  EXPECT_EQ(photo().image_size, (std::array<std::uint32_t, 2>{1000, 800}));
  tag("@I1@", 0.25f, 0.1f, 0.5f, 0.5f);

  EXPECT_EQ(status(), "Person tagged — the crop is now their portrait; cited to: Wrona family 1890.");
  EXPECT_FALSE(photo().pending_region) << "the pick takes the box";
  const std::string cut = "Media/portraits/I1_Wrona_family_1890.jpg";
  ASSERT_TRUE(fs::exists(vault / cut));
  const tk::ImageSize size = tk::image_dimensions(tk::ImageHandle::from_path(vault / cut));
  // Half of each side: 0.5 of 1000 pixels is 500, and 0.5 of 800 is 400.
  EXPECT_EQ(size.width, 500u);
  EXPECT_EQ(size.height, 400u);
  EXPECT_EQ(slurp(vault / cut).find("Exif"), std::string::npos);
  ASSERT_EQ(person("@I1@").photo_tags().size(), 1u);
  // The tag stores the photo's path relative to the vault and the box as fractions, not pixels.
  EXPECT_EQ(person("@I1@").photo_tags()[0], (PhotoTag{"Media/Wrona family 1890.png", 0.25f, 0.1f, 0.5f, 0.5f, {}}));
  EXPECT_EQ(person("@I1@").media, std::vector<std::string>{cut}) << "the only picture: the portrait";
  const std::string i1 = slurp(vault / "Persons" / "I1.md");
  EXPECT_NE(i1.find(cut), std::string::npos) << i1;
  // The source is found by its title, which is the photo's file name without the extension.
  const auto source = std::ranges::find_if(ws().tree->sources, [](const auto& s) { return s.second.title == "Wrona family 1890"; });
  ASSERT_NE(source, ws().tree->sources.end());
  EXPECT_EQ(source->second.media, std::vector<std::string>{"Media/Wrona family 1890.png"});
  // Drops the first and last character of the id to get the note's file name, just as @I1@ has its
  // note in I1.md.
  const std::string stem = source->first.substr(1, source->first.size() - 2);
  EXPECT_TRUE(fs::exists(vault / "Sources" / (stem + ".md")));
  // Taken after the first tag, so it already includes the photo's citation and must stay the same
  // when the person is tagged again.
  const std::size_t citations = person("@I1@").sources.size();

  // Again, another box: one tag, the same cut-out file, no second citation.
  tag("@I1@", 0.0f, 0.0f, 0.1f, 0.1f);
  // The status leaves out the part about the citation, as no new one was added.
  EXPECT_EQ(status(), "Person tagged — the crop is now their portrait.");
  ASSERT_EQ(person("@I1@").photo_tags().size(), 1u);
  EXPECT_EQ(person("@I1@").photo_tags()[0].w, 0.1f);
  // The cut-out is written again under the same name: its width falls from 500 to 100 pixels, a
  // tenth of 1000.
  EXPECT_EQ(tk::image_dimensions(tk::ImageHandle::from_path(vault / cut)).width, 100u);
  EXPECT_EQ(person("@I1@").media.size(), 1u);
  EXPECT_EQ(person("@I1@").sources.size(), citations);

  // A second person on the same photo cites the same source.
  const std::size_t sources = ws().tree->sources.size();
  tag("@I2@", 0.6f, 0.1f, 0.2f, 0.3f);
  EXPECT_EQ(ws().tree->sources.size(), sources);

  // A pick without a box does nothing.
  d.app().status.reset();
  d.send(m::PhotoTagPick{"@I3@"});
  EXPECT_TRUE(person("@I3@").photo_tags().empty());
  EXPECT_EQ(status(), "");

  // Untagging deletes the cut-out; a second untag writes nothing.
  d.send(m::PhotoTagRemove{"@I1@"});
  EXPECT_EQ(status(), "Tag removed.");
  EXPECT_TRUE(person("@I1@").photo_tags().empty());
  EXPECT_TRUE(person("@I1@").media.empty());
  EXPECT_FALSE(fs::exists(vault / cut));
  // Clearing the status first makes the empty text below prove that the second untag reported
  // nothing.
  d.app().status.reset();
  d.send(m::PhotoTagRemove{"@I1@"});
  EXPECT_EQ(status(), "");
}

// A tag is one change: with the person's note changed outside since it was
// read, it is refused before anything is written, and the outside text stays.
TEST_F(PhotoTags, ATagOnANoteChangedOutsideWritesNothing) {
  write_picture(vault / "Media" / "Wrona family 1890.png", 1000, 800);
  show(vault / "Media" / "Wrona family 1890.png");
  const fs::path note = vault / "Persons" / "I1.md";
  const std::string outside = slurp(note) + "\nA line from another editor.\n";
  // Read before the note is overwritten, so that the new time can be set relative to the old one.
  const auto before = fs::last_write_time(note);
  spit(note, outside);
  // Moves the time clearly forward, so the change can be seen even where two quick writes would
  // get the same timestamp.
  fs::last_write_time(note, before + std::chrono::seconds(5));
  const std::size_t sources = ws().tree->sources.size();
  // A default-built directory_iterator is the end of the range, so the distance is the number of
  // entries in the folder.
  const std::size_t source_notes = std::distance(fs::directory_iterator(vault / "Sources"), fs::directory_iterator());

  tag("@I1@", 0.25f, 0.1f, 0.5f, 0.5f);
  EXPECT_NE(status().find("I1.md"), std::string::npos) << status();
  EXPECT_EQ(slurp(note), outside);
  EXPECT_FALSE(fs::exists(vault / "Media" / "portraits" / "I1_Wrona_family_1890.jpg")) << "no crop left behind";
  EXPECT_EQ(std::distance(fs::directory_iterator(vault / "Sources"), fs::directory_iterator()), source_notes)
      << "no source note left behind";
  // The tree in memory must be as untouched as the files: no source and no tag may remain from the
  // refused change.
  EXPECT_EQ(ws().tree->sources.size(), sources);
  EXPECT_TRUE(person("@I1@").photo_tags().empty());
}

TEST_F(PhotoTags, ThePortraitMovesTheCutOutToTheFront) {
  write_picture(vault / "Media" / "group.png", 200, 100);
  write_picture(vault / "Media" / "old.png", 10, 10);
  {
    FamilyTree& tree = d.app().tree_mut();
    // The person starts with another picture, so the new cut-out is added behind it. With an empty
    // list it would have been the portrait at once, as in the first tagging test.
    tree.persons.at("@I2@").media = {"Media/old.png"};
  }
  show(vault / "Media" / "group.png");
  tag("@I2@", 0.5f, 0.0f, 0.5f, 1.0f);
  EXPECT_EQ(person("@I2@").media, (std::vector<std::string>{"Media/old.png", "Media/portraits/I2_group.jpg"}));
  // Only the order of the list changes: the first entry is the portrait, and the old picture moves
  // to second place.
  d.send(m::PhotoTagPortrait{"@I2@"});
  EXPECT_EQ(status(), "Thumbnail updated — this photo's crop is now the portrait.");
  EXPECT_EQ(person("@I2@").media, (std::vector<std::string>{"Media/portraits/I2_group.jpg", "Media/old.png"}));
  // Without the cut-out in the list nothing changes.
  {
    FamilyTree& tree = d.app().tree_mut();
    // Takes the cut-out from the list while the photo tag itself stays, so the portrait message
    // finds a tag but nothing to move.
    tree.persons.at("@I2@").media = {"Media/old.png"};
  }
  d.app().status.reset();
  d.send(m::PhotoTagPortrait{"@I2@"});
  EXPECT_EQ(status(), "");
  EXPECT_EQ(person("@I2@").media, std::vector<std::string>{"Media/old.png"});
}

TEST_F(PhotoTags, APictureTheCodecCannotReadKeepsThePhotoPathAndAMediaLinkOutsideIsNeverWritten) {
  fs::create_directories(vault / "Media");
  // The explicit length of 12 keeps the leading zero bytes, which would otherwise end the string
  // at once. The literal is split because the f of ftypheic is a hex digit and would be read as
  // part of the escape before it.
  spit(vault / "Media" / "phone.heic", std::string("\0\0\0\x18" "ftypheic", 12));
  show(vault / "Media" / "phone.heic");
  // A size of 1 by 1 stands for a picture whose dimensions could not be read.
  EXPECT_EQ(photo().image_size, (std::array<std::uint32_t, 2>{1, 1})) << "read once";
  tag("@I2@", 0.1f, 0.1f, 0.2f, 0.2f);
  EXPECT_EQ(person("@I2@").photo_tags().size(), 1u);
  // With no cut-out possible, the whole photo goes into the media list in its place.
  EXPECT_EQ(person("@I2@").media, std::vector<std::string>{"Media/phone.heic"});
  EXPECT_FALSE(fs::exists(vault / "Media" / "portraits"));

  // Media is a link to a folder elsewhere: nothing is written or deleted there.
  const fs::path elsewhere = vault.parent_path() / "elsewhere";
  write_picture(elsewhere / "p.png", 100, 100);
  // The real folder has to go before a link can take its name. This deletes phone.heic too, but
  // the tag on @I2@ is still there for the untagging below.
  fs::remove_all(vault / "Media");
  fs::create_directory_symlink(elsewhere, vault / "Media");
  show(vault / "Media" / "p.png");
  tag("@I3@", 0.1f, 0.1f, 0.5f, 0.5f);
  // The tag is refused as a whole: neither the person nor the folder behind the link changes.
  EXPECT_TRUE(person("@I3@").photo_tags().empty());
  EXPECT_FALSE(fs::exists(elsewhere / "portraits"));
  // A tag stored before the link came stays, and its cut-out there stays too.
  write_picture(elsewhere / "portraits" / "I2_phone.jpg", 4, 4);
  // The file is gone by now, yet the overlay still opens on its path, which is what ties the
  // untagging to this photo.
  d.send(m::PreviewImage{vault / "Media" / "phone.heic"});
  d.send(m::PhotoTagRemove{"@I2@"});
  EXPECT_TRUE(fs::exists(elsewhere / "portraits" / "I2_phone.jpg"));
}

TEST_F(PhotoTags, ArrowKeysMoveTheHighlightThroughTheResultsAndEnterTagsTheHighlightedPerson) {
  tk::testing::Simulator& sim = box_drawn_on("Group.png");
  // The click gives the search field the keyboard; the typing and the arrow keys that follow
  // depend on it.
  ASSERT_TRUE(sim.click_id("photo_tag_input"));
  sim.type("Wrona");
  sim.rebuild();
  ASSERT_EQ(photo().query, "Wrona");
  std::vector<std::string> found;
  // The expected order comes from the same search function, so the test does not depend on
  // particular names in the example vault.
  for (const PersonListRow* row : photo_tag_results(ws().people_rows, "Wrona")) found.push_back(row->id);
  // With four results or more, last is at least 3, so the final step below presses the key at
  // least once.
  ASSERT_GE(found.size(), 4u);
  const auto last = static_cast<std::uint32_t>(found.size() - 1);
  struct Step {
    tk::NamedKey key;
    int times;
    std::uint32_t highlight;
  };
  // Each step starts where the one before it ended. Five presses up from 1 stop at 0, and 60
  // presses down stop at the last result. From there last - 2 presses up lead to 2: with six
  // results, last is 5 and three presses go 4, 3, 2.
  const Step steps[] = {
      {tk::NamedKey::ArrowDown, 1, 1}, {tk::NamedKey::ArrowDown, 1, 2}, {tk::NamedKey::ArrowUp, 1, 1},
      {tk::NamedKey::ArrowUp, 5, 0},   {tk::NamedKey::ArrowDown, 60, last}, {tk::NamedKey::ArrowUp, int(last) - 2, 2},
  };
  for (const Step& step : steps) {
    for (int i = 0; i < step.times; ++i) sim.tap_key(step.key);
    EXPECT_EQ(photo().highlight, step.highlight) << step.times << " presses";
  }
  // Typing again starts from the first result.
  sim.type(" ");
  EXPECT_EQ(photo().highlight, 0u);
  sim.tap_key(tk::NamedKey::ArrowDown);
  sim.tap_key(tk::NamedKey::ArrowDown);
  // Two presses down from the first result highlight index 2. The added space must leave the
  // results as they were, since the loop below compares them with the list collected earlier.
  sim.tap_key(tk::NamedKey::Enter);
  EXPECT_FALSE(photo().pending_region);
  for (std::size_t i = 0; i < found.size(); ++i) {
    const bool tagged = std::ranges::any_of(person(found[i]).photo_tags(),
                                            [](const PhotoTag& t) { return t.photo == "Media/Group.png"; });
    // Only the highlighted person may carry the tag, so everyone else found is checked as well.
    EXPECT_EQ(tagged, i == 2) << found[i];
  }
  EXPECT_NE(slurp(vault / "Persons" / (found[2].substr(1, found[2].size() - 2) + ".md")).find("Media/Group.png"),
            std::string::npos);

  // Without a box the arrows are quick find's: the overlay's highlight stays.
  d.send(m::PhotoRegionDrawn{0.5f, 0.5f, 0.2f, 0.2f});
  // Cancelling drops the box but leaves the overlay open, so its state can still be read after the
  // key press.
  d.send(m::PhotoTagCancel{});
  sim.tap_key(tk::NamedKey::ArrowDown);
  EXPECT_EQ(photo().highlight, 0u);
}

TEST_F(PhotoTags, TheSearchKeepsTheKeyboardWhenTheStatusLineComesAndGoes) {
  tk::testing::Simulator& sim = box_drawn_on("Pair.png");
  ASSERT_TRUE(sim.click_id("photo_tag_input"));
  // The status line appears, then goes, while the user types.
  const std::pair<bool, const char*> steps[] = {{true, "Wo"}, {false, "jc"}, {true, "ie"}, {false, "ch"}};
  for (const auto& [shown, typed] : steps) {
    if (shown) d.app().set_status(StatusLine::ordinary("A passing word."));
    else d.send(m::ClearStatus{});
    // The window is rebuilt between the change of the status line and the typing, so the keys
    // reach the new layout and not the old one.
    sim.rebuild();
    sim.type(typed);
    sim.rebuild();
  }
  EXPECT_EQ(photo().query, "Wojciech");
  sim.tap_key(tk::NamedKey::Enter);
  ASSERT_FALSE(person("@I1@").photo_tags().empty()) << "Enter tags the one person found";
  EXPECT_EQ(person("@I1@").photo_tags().back().photo, "Media/Pair.png");
}

TEST_F(PhotoTags, TheDrawnFramesFollowEveryTagAndUntag) {
  write_picture(vault / "Media" / "Frames.png", 1000, 800);
  show(vault / "Media" / "Frames.png");
  tk::testing::Simulator& sim = d.view();
  // Tagging and untagging set a status text, which would alter the pixels. Clearing it before each
  // picture leaves the frames as the difference to compare.
  const auto drawn = [&] {
    d.send(m::ClearStatus{});
    sim.rebuild();
    return sim.snapshot().rgba;
  };
  const std::vector<std::uint8_t> untagged = drawn();
  // Shows that drawing is repeatable; without that, the exact comparisons below would mean
  // nothing.
  EXPECT_TRUE(drawn() == untagged) << "the same frame twice";
  tag("@I1@", 0.2f, 0.2f, 0.3f, 0.3f);
  const std::vector<std::uint8_t> one = drawn();
  EXPECT_TRUE(one != untagged) << "the new frame is drawn";
  tag("@I2@", 0.6f, 0.2f, 0.3f, 0.3f);
  EXPECT_TRUE(drawn() != one) << "and the second";
  d.send(m::PhotoTagRemove{"@I2@"});
  // Equal to the picture taken with one tag, pixel for pixel, so the other person's frame must
  // also be where it was.
  EXPECT_TRUE(drawn() == one) << "untagging takes its frame away";
  d.send(m::PhotoTagRemove{"@I1@"});
  EXPECT_TRUE(drawn() == untagged);
}

TEST_F(PhotoTags, TheCutOutNameAndTheOverlaysOwnMessages) {
  // The name joins the id without its @ signs to the photo's file name, in which spaces and
  // brackets each become one underscore: the space and bracket before 1920 give two. Folders do
  // not count, so IMG_1.jpg from a or b yields the same name for one person.
  struct Case {
    const char* id;
    const char* photo;
    const char* want;
  };
  const Case cases[] = {
      {"@I12@", "Media/Smith family 1920.jpg", "Media/portraits/I12_Smith_family_1920.jpg"},
      {"@I1@", "Media/Smith family (1920).jpg", "Media/portraits/I1_Smith_family__1920_.jpg"},
      {"@I1@", "Media/a/IMG_1.jpg", "Media/portraits/I1_IMG_1.jpg"},
      {"@I1@", "Media/b/IMG_1.jpg", "Media/portraits/I1_IMG_1.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(tag_portrait_path(c.id, c.photo), c.want) << c.photo;

  d.send(m::PhotoTagSearch{"ignored without the overlay"});
  // A search message without an open overlay is ignored and must not open one.
  EXPECT_FALSE(ws().overlay);
  d.send(m::PreviewImage{vault / "Media" / "x.png"});
  ASSERT_TRUE(ws().overlay);
  // Apart from the path, a newly opened overlay equals a default state. The file x.png was never
  // written, so opening does not need it to exist.
  PhotoTagState fresh;
  fresh.path = vault / "Media" / "x.png";
  EXPECT_EQ(photo(), fresh);
  // Calls update directly to get hold of the task it returns, which carries the request for focus.
  tk::Task focus = d.app().update(m::PhotoRegionDrawn{0.1f, 0.2f, 0.3f, 0.4f});
  EXPECT_FALSE(focus.is_none()) << "the search box takes the focus";
  d.send(m::PhotoTagSearch{"Wro"});
  EXPECT_EQ(photo().query, "Wro");
  d.send(m::PhotoTagCancel{});
  EXPECT_FALSE(photo().pending_region);
  // After the cancel, a new box begins with an empty search; the text typed for the earlier box
  // does not come back.
  d.send(m::PhotoRegionDrawn{0.1f, 0.2f, 0.3f, 0.4f});
  EXPECT_EQ(photo().query, "");
  d.send(m::PhotoFacesMode{false});
  EXPECT_FALSE(photo().pending_region) << "leaving face mode forgets the box";
}

}  // namespace
}  // namespace corvane::ui
