// The listing of a vault's notes that the watcher and the commit start from.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "platform/file_ops.hpp"
#include "test_support.hpp"
#include "vault/git_walk.hpp"

namespace corvane::note_walk_test {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path) {
  fs::create_directories(path.parent_path());
  testing::spit(path, "---\nid: x\n---\n");
}

TEST(NoteWalk, ListsNotesOnlyAndNeverFollowsLinks) {
  const fs::path vault = testing::fresh_test_dir("note-walk");
  const fs::path outside = testing::fresh_test_dir("note-walk-outside");
  write(vault / "persons" / "Ada.md");
  write(vault / "sources" / "Census 1901.md");
  write(vault / "..md");                  // a name before the extension: a note
  write(vault / ".md");                   // no name: not a note
  write(vault / "persons" / "Ada.md.bak");
  write(vault / ".git" / "hidden.md");    // skipped folders
  write(vault / "queries" / "q.md");
  write(vault / "graph" / "g.md");
  write(outside / "far" / "Far.md");
  fs::create_directory_symlink(outside / "far", vault / "linked-folder");
  fs::create_symlink(outside / "far" / "Far.md", vault / "Linked.md");

  std::vector<std::string> listed;
  for (const auto& path : list_vault_note_files(vault)) listed.push_back(path.lexically_relative(vault).generic_string());
  EXPECT_EQ(listed, (std::vector<std::string>{"..md", "persons/Ada.md", "sources/Census 1901.md"}));

  // The timed listing takes the same notes, each with the time a look of
  // its own would give, under the same full path.
  fs::last_write_time(vault / "persons" / "Ada.md", fs::file_time_type(std::chrono::seconds(12345)));
  std::vector<std::pair<std::string, fs::file_time_type>> timed, expected;
  for (const auto& note : list_vault_note_times(vault)) timed.emplace_back(note.path.native(), note.modified);
  for (const auto& path : list_vault_note_files(vault)) expected.emplace_back(path.native(), fs::last_write_time(path));
  std::sort(timed.begin(), timed.end());
  EXPECT_EQ(timed, expected);
  EXPECT_TRUE(list_vault_note_times(vault / "missing").empty());

  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(vault)) {
    const auto type = platform::listed_type(entry, ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(type, entry.symlink_status().type()) << entry.path();
  }
  fs::remove_all(vault);
  fs::remove_all(outside);
}

}  // namespace
}  // namespace corvane::note_walk_test
