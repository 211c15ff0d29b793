#include <gtest/gtest.h>

#include <oneapi/tbb/task_arena.h>

#include <map>

#include "markdown/vault_load.hpp"
#include "markdown/writer.hpp"
#include "vault/counters.hpp"
#include "vault_test_support.hpp"

namespace {

using namespace corvane;
using namespace corvane::testing_vault;

FamilyTree load_with_threads(const fs::path& vault, int threads) {
  std::expected<FamilyTree, NoteError> result;
  oneapi::tbb::task_arena arena(threads);
  arena.execute([&] { result = read_family_tree(vault); });
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().display());
  return result ? std::move(*result) : FamilyTree{};
}

// The golden vault: a duplicated id, broken notes of two kinds, a person
// note among the sources, an unresolved link, a union listed by both
// partners, a source and a research note without id, a note with a BOM.
TEST(VaultLoad, GoldenVaultGivesTheExpectedTreeWhateverTheThreadCount) {
  TempDir dir;
  copy_tree(fixture("golden"), dir.path());
  const std::string one = dump_tree(load_with_threads(dir.path(), 1));
  const std::string eight = dump_tree(load_with_threads(dir.path(), 8));
  EXPECT_EQ(one, eight);

  const fs::path expected = fixture("golden.expected.txt");
  if (std::getenv("CORVANE_UPDATE_GOLDEN")) write_file(expected, one);
  EXPECT_EQ(one, read_file(expected));

  // The counters were raised to every number in use, the unresolved
  // [[@I57@|Jan]] and the place note L30 included.
  Counters counters = load_counters(dir.path());
  EXPECT_EQ(counters.person, 57u);
  EXPECT_EQ(counters.source, 1u);
  EXPECT_EQ(counters.place, 30u);
  EXPECT_EQ(counters.union_, 99u);
}

}  // namespace

namespace {

std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const fs::path& root) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      files[fs::relative(e.path(), root).generic_string()] = {read_file(e.path()), fs::last_write_time(e.path())};
  return files;
}

// Load, write every note into an empty folder, load that: the same records.
// A second write changes no byte and no modification time.
TEST(VaultLoad, WritingBackAndLoadingAgainGivesTheSameTree) {
  for (const fs::path& source : {fixture("golden"), source_dir() / "examples/vault"}) {
    SCOPED_TRACE(source.string());
    TempDir dir, copy;
    copy_tree(source, dir.path());
    FamilyTree first = load_with_threads(dir.path(), 4);
    ASSERT_TRUE(write_all_notes(first, copy.path()).has_value());
    FamilyTree second = load_with_threads(copy.path(), 4);
    EXPECT_EQ(dump_tree(first, false), dump_tree(second, false));
    EXPECT_EQ(first.persons, second.persons);
    EXPECT_EQ(first.families, second.families);
    EXPECT_EQ(first.sources, second.sources);
    EXPECT_EQ(first.research_notes, second.research_notes);

    auto before = snapshot(copy.path());
    ASSERT_TRUE(write_all_notes(second, copy.path()).has_value());
    EXPECT_EQ(before, snapshot(copy.path()));
  }
}

}  // namespace
