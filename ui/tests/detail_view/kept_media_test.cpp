// The inspector's media strips keep what the disk said while no folder on
// the way changes: after each change to the media folder or to the person's
// list the inspector shows what the per-entry rule finds on disk, and once
// the folders have settled, drawing again looks at no file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "detail_fixture.hpp"
#include "gui/detail_view/media.hpp"

namespace corvane::ui::detail_testing {
namespace {

struct KeptMedia : DetailFixture {
  fs::path outside = corvane::testing::fresh_test_dir("detail_view_kept_media_outside");
  void SetUp() override {
    DetailFixture::SetUp();
    Person& anna = add("@I1@", "Anna", "Kos");
    anna.media = {"media/a.jpg", "media/b.pdf", "media/c.jpg", "notes.txt"};
    picture("media/a.jpg");
    file("notes.txt");
    corvane::testing::spit(outside / "elsewhere.jpg", kTinyPng);
    settle();
  }
  // The folders' times an hour back, as on a vault nobody is changing.
  void settle() {
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::path& dir : {root, root / "media"})
      if (fs::exists(dir)) fs::last_write_time(dir, past);
  }
  // Which entries the drawn inspector shows: pictures by their tile, the
  // other files by their button or text.
  std::vector<std::string> shown_by_inspector() {
    const std::unique_ptr<tk::testing::Simulator> sim = plain("@I1@");
    const std::vector<std::string> drawn = texts(*sim);
    std::vector<std::string> shown;
    for (const std::string& entry : tree.persons.at("@I1@").media) {
      const std::string name = fs::path(entry).filename().string();
      if (sim->find_id(media_tile_id(entry)) || ui::testing::has(drawn, name)) shown.push_back(entry);
    }
    return shown;
  }
  // The same by the per-entry rule, asked of the disk afresh.
  std::vector<std::string> shown_by_disk() {
    const std::optional<fs::path> real = vault_real_root(root);
    std::vector<std::string> shown;
    for (const std::string& entry : tree.persons.at("@I1@").media)
      if (vault_media_file(root, real, entry)) shown.push_back(entry);
    return shown;
  }
};

TEST_F(KeptMedia, AfterEachChangeTheInspectorShowsTheDiskAndWithNoneItLooksAtNoFile) {
  struct Step {
    const char* change;
    std::function<void()> apply;
  };
  const std::vector<Step> steps = {
      {"nothing", [] {}},
      {"a picture added to the media folder", [&] { picture("media/c.jpg"); }},
      {"a PDF added", [&] { file("media/b.pdf"); }},
      {"the portrait removed", [&] { fs::remove(root / "media" / "a.jpg"); }},
      {"a picture replaced by a link leading outside",
       [&] {
         fs::remove(root / "media" / "c.jpg");
         fs::create_symlink(outside / "elsewhere.jpg", root / "media" / "c.jpg");
       }},
      {"the note edited: a new entry naming a file already there",
       [&] {
         picture("media/d.jpg");
         settle();
         tree.persons.at("@I1@").media.push_back("media/d.jpg");
       }},
      {"the note edited: an entry taken out", [&] { tree.persons.at("@I1@").media.erase(
                                                       tree.persons.at("@I1@").media.begin()); }},
      {"the media folder replaced by a link leading outside",
       [&] {
         fs::remove_all(root / "media");
         fs::create_directory_symlink(outside, root / "media");
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    EXPECT_EQ(shown_by_inspector(), shown_by_disk()) << "just after the change";
    settle();
    EXPECT_EQ(shown_by_inspector(), shown_by_disk()) << "once the folders settled";
    const std::uint64_t checked = media_entries_checked_on_disk();
    EXPECT_EQ(shown_by_inspector(), shown_by_disk()) << "drawn again";
    EXPECT_EQ(media_entries_checked_on_disk(), checked) << "nothing changed: no file looked at again";
  }
  EXPECT_EQ(shown_by_disk(), std::vector<std::string>{"notes.txt"}) << "the folder link shows nothing from elsewhere";
}

}  // namespace
}  // namespace corvane::ui::detail_testing
