/*
 * Checks the table of embedded files against itself and against the assets folder on disk. Entries
 * are read both by index and by path, and the two ways must agree. The folder is read when the
 * test runs, so a file added or changed there after the table was built makes the comparison fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "assets.hpp"

namespace assets_test {

namespace {

TEST(Assets, TableIsSortedAndLookupFindsEveryEntry) {
  using namespace corvane::assets;
  for (std::size_t i = 0; i < embedded_count(); ++i) {
    auto entry = embedded_at(i);
    if (i > 0) {
      // Strictly less, so a repeated path fails as well as a wrong order.
      EXPECT_LT(embedded_at(i - 1).path, entry.path);
    }
    auto found = embedded_asset(entry.path);
    ASSERT_TRUE(found.has_value()) << entry.path;
    // Compares addresses: the lookup must return the table's own bytes, not a copy.
    EXPECT_EQ(found->data(), entry.bytes.data());
  }
  EXPECT_FALSE(embedded_asset("no/such/file.txt").has_value());
}

// Each entry's bytes, by table and by lookup, are its file's under assets/
// (a size or a pointer taken from a neighbouring entry shows here), and
// every file there is in the table.
TEST(Assets, EveryEntryHoldsItsFilesBytes) {
  using namespace corvane::assets;
  namespace fs = std::filesystem;
  const fs::path root = fs::path(CORVANE_TEST_SOURCE_DIR) / "assets";
  std::set<std::string> on_disk;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    // Forward slashes on every platform, to match the paths in the table.
    const std::string rel = fs::relative(item.path(), root).generic_string();
    // Also skips files inside hidden folders: "a/.b/c" contains "/.".
    bool hidden = rel.starts_with(".") || rel.find("/.") != std::string::npos;
    if (item.is_regular_file() && !hidden) on_disk.insert(rel);
  }
  std::set<std::string> in_table;
  for (std::size_t i = 0; i < embedded_count(); ++i) {
    auto entry = embedded_at(i);
    in_table.emplace(entry.path);
    std::ifstream in(root / fs::path(std::string(entry.path)), std::ios::binary);
    ASSERT_TRUE(in) << entry.path;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(entry.bytes == bytes) << entry.path << ": " << entry.bytes.size() << " bytes, file " << bytes.size();
    auto found = embedded_asset(entry.path);
    ASSERT_TRUE(found.has_value()) << entry.path;
    EXPECT_TRUE(*found == bytes) << entry.path;
  }
  // Set equality works both ways: a file without an entry and an entry without a file both fail.
  EXPECT_EQ(in_table, on_disk);
}

}  // namespace

TEST(Assets, ReadmeIsEmbedded) {
  auto readme = corvane::assets::embedded_asset("README.md");
  ASSERT_TRUE(readme.has_value());
  EXPECT_EQ(readme->substr(0, 17), "Files in this fol");
}

}  // namespace assets_test
