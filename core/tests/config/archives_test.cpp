/*
 * Covers how a new archive vault gets its id and its folder. A typed name is turned into a slug,
 * the slug is numbered until neither the known entries nor the disk hold it, and the folder is
 * then created under the default root. The slug tests need only entries in memory, while the
 * fixture tests work in a temporary data folder, because new_archive_vault_path really creates
 * directories.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "app_identity.hpp"
#include "config/archives.hpp"
#include "test_support.hpp"

namespace archives_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane;

// Entries differ only in id and the name derived from it, so comparing two lists compares their
// order.
std::vector<VaultEntry> with_ids(std::initializer_list<const char*> ids) {
  std::vector<VaultEntry> out;
  for (auto id : ids) {
    VaultEntry e;
    e.id = id;
    e.name = std::string("name of ") + id;
    out.push_back(e);
  }
  return out;
}

// With n = 47 the tail starts at the last place that the 48-character slug limit allows.
std::string joined(std::size_t n, char c, std::string_view tail) {
  std::string s(n, c);
  s.append(tail);
  return s;
}

TEST(VaultSlug, NamesBecomeLowerCaseSlugs) {
  struct Case {
    std::string name;
    std::string slug;
  };
  // Runs of other characters become one hyphen, with none left at either end, and a name without
  // letters or digits becomes "archive". The limit counts characters, not bytes: 47 a's plus ł is
  // 48 characters but 49 bytes. With "!!!!x" the hyphen would be the 48th character and is dropped
  // after the cut, leaving 47. Lower-casing İ gives i plus a combining dot, which is kept.
  const Case cases[] = {
      {"Kowalski & Nowak", "kowalski-nowak"},
      {"  Smith  ", "smith"},
      {"Łódź 1900", "łódź-1900"},
      {"", "archive"},
      {" ,.;! ", "archive"},
      {std::string(60, 'A'), std::string(48, 'a')},
      {joined(47, 'a', "łbcd"), joined(47, 'a', "ł")},
      {joined(47, 'a', "!!!!x"), joined(47, 'a', "")},
      {"İstanbul", "i\xcc\x87stanbul"},
      {"٣ Ω", "٣-ω"},
  };
  for (const auto& c : cases) EXPECT_EQ(unique_vault_slug({}, c.name), c.slug) << c.name;
}

// Numbers start at 2 and rise until an id is free. Ids are compared exactly, so "Smith" does not
// block "smith".
TEST(VaultSlug, TakenIdsGetANumber) {
  EXPECT_EQ(unique_vault_slug(with_ids({"archive"}), "?"), "archive-2");
  EXPECT_EQ(unique_vault_slug(with_ids({"smith", "smith-2"}), "Smith"), "smith-3");
  EXPECT_EQ(unique_vault_slug(with_ids({"Smith"}), "Smith"), "smith");
}

// The other entries keep their order, and an unknown id or one already in front changes nothing.
TEST(PromoteVaultEntry, MovesOneEntryToTheFront) {
  auto entries = with_ids({"a", "b", "c", "d"});
  promote_vault_entry(entries, "x");
  EXPECT_EQ(entries, with_ids({"a", "b", "c", "d"}));
  promote_vault_entry(entries, "c");
  EXPECT_EQ(entries, with_ids({"c", "a", "b", "d"}));
  promote_vault_entry(entries, "c");
  EXPECT_EQ(entries, with_ids({"c", "a", "b", "d"}));
}

class ArchivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("corvane-archives-" + std::to_string(::getpid()));
    // Clears leftovers but creates nothing, so the tests also show that missing parent folders are
    // made when a vault is claimed.
    fs::remove_all(dir_);
    data_home_.set(dir_.c_str());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  corvane::testing::ScopedEnv data_home_{"XDG_DATA_HOME", nullptr};
};

TEST_F(ArchivesTest, NewManagedVaultClaimsAFolderOfItsOwn) {
  auto root = default_archives_root();
  ASSERT_TRUE(root);
  EXPECT_EQ(*root, dir_ / "Corvane Archives" / app_identity().display_name);

  auto entry = new_archive_vault_path({}, "The Smiths");
  ASSERT_TRUE(entry) << entry.error().text();
  EXPECT_EQ(entry->id, "the-smiths");
  EXPECT_EQ(entry->name, "The Smiths");
  EXPECT_EQ(entry->path, *root / "the-smiths");
  EXPECT_TRUE(entry->managed);
  EXPECT_FALSE(entry->last_backup_at);
  EXPECT_TRUE(fs::is_directory(entry->path));

  // An existing folder, empty or not, is never taken over: the next slug
  // is claimed, and the typed name stays as it was.
  auto second = new_archive_vault_path({}, "The Smiths");
  ASSERT_TRUE(second) << second.error().text();
  EXPECT_EQ(second->id, "the-smiths-2");
  EXPECT_EQ(second->name, "The Smiths");
  std::ofstream(entry->path / "note.md") << "x";
  // Both sources of taken ids meet here: the first two slugs exist on disk, and the third is known
  // only from the entries. The result is therefore 4, and no folder may appear for 3.
  auto third = new_archive_vault_path(with_ids({"the-smiths-3"}), "The Smiths");
  ASSERT_TRUE(third) << third.error().text();
  EXPECT_EQ(third->id, "the-smiths-4");
  EXPECT_TRUE(fs::is_directory(third->path));
  EXPECT_FALSE(fs::exists(*root / "the-smiths-3"));
}

TEST_F(ArchivesTest, AFileInTheWayIsPassedOver) {
  auto root = default_archives_root();
  ASSERT_TRUE(root);
  // The root has to exist before the file can be written into it; a plain file blocks the slug
  // just as a folder does.
  fs::create_directories(*root);
  std::ofstream(*root / "kin") << "x";
  auto entry = new_archive_vault_path({}, "Kin");
  ASSERT_TRUE(entry) << entry.error().text();
  EXPECT_EQ(entry->id, "kin-2");
}

TEST_F(ArchivesTest, NoLocalDataFolderIsReported) {
  // A relative XDG_DATA_HOME is not used as a data folder, so with HOME unset too there may be no
  // place left.
  data_home_.set("relative");
  corvane::testing::ScopedEnv home("HOME", nullptr);
  // Without HOME the account database may still name a home folder; nothing
  // is then made there, in the real account's folders.
  if (default_archives_root()) GTEST_SKIP() << "the account database names a home folder";
  auto r = new_archive_vault_path({}, "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "no data directory on this platform");
}

}  // namespace

}  // namespace archives_test
