#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <tuple>

#include "logging.hpp"
#include "notes/walk.hpp"
#include "vault_test_support.hpp"

namespace walk_test {

namespace {

using namespace corvane;
using namespace corvane::testing_vault;

std::vector<std::string> relative(const fs::path& root, const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(vault_relative_slash_path(root, p).value_or("?"));
  return out;
}

// The load's text list holds the same paths, as texts equal to the paths'
// own, and the same special entries.
void expect_text_list_equal(const fs::path& root) {
  std::vector<fs::path> special_paths;
  std::vector<fs::path> special_texts;
  auto listed = list_markdown_files_checked(root, special_paths);
  auto texts = list_note_paths_checked(root, special_texts);
  ASSERT_TRUE(listed);
  ASSERT_TRUE(texts);
  ASSERT_EQ(texts->size(), listed->size());
  for (std::size_t i = 0; i < listed->size(); ++i) {
    EXPECT_EQ(texts->text(i), (*listed)[i].native());
    EXPECT_EQ(vault_relative_slash_text(root, texts->text(i)), vault_relative_slash_path(root, (*listed)[i]));
  }
  EXPECT_EQ(texts->paths(), *listed);
  EXPECT_EQ(special_texts, special_paths);
}

// The file rule, against its plain reading: the extension after the last
// '.' is exactly "md", and that dot does not start the name. Every name of
// up to six of the bytes that matter, and names of other bytes around them.
TEST(VaultWalk, TheFileRuleTakesExactlyTheNamesWithTheExtensionMd) {
  auto plain_rule = [](std::string_view n) {
    if (n == "..") return false;
    const std::size_t dot = n.rfind('.');
    return dot != std::string_view::npos && dot != 0 && n.substr(dot + 1) == "md";
  };
  const std::string bytes = ".mdM";
  std::vector<std::string> names = {"", "a.md", ".md", "..md", "a.MD", "a.md.txt", "I1.md", "Kowalski Jan.md",
                                    "a.md ", " .md", "\xc5\x81.md", "a.mdx", ".", ".."};
  std::vector<std::string> level = {""};
  for (int length = 1; length <= 6; ++length) {
    std::vector<std::string> next;
    for (const std::string& start : level)
      for (char c : bytes) next.push_back(start + c);
    names.insert(names.end(), next.begin(), next.end());
    level = std::move(next);
  }
  for (const std::string& name : names) {
    EXPECT_EQ(walk_takes_file(fs::path(name)), plain_rule(name)) << '"' << name << '"';
    EXPECT_EQ(walk_takes_file(fs::path("x" + name)), plain_rule("x" + name)) << "\"x" << name << '"';
  }
}

TEST(VaultWalk, FolderAndFileRulesAndPathOrder) {
  TempDir dir;
  const fs::path& v = dir.path();
  for (const char* f : {"B.md", "a.md", "Persons/a b.md", "Persons/a.md", "Persons/Smith/I2.md", "Persons/Smith.md",
                        "Queries/q.md", "Old.md/inside.md", ".notes.md", "I12.backup.md", "I12.MD", "I12.Md", ".md",
                        "notes", ".trash/x.md", ".obsidian/y.md", "queries/z.md", "graph/g.md", "Deep/graph/g.md",
                        "Deep/.hidden/h.md"})
    write_file(v / f, "x");
  auto listed = list_markdown_files_checked(v);
  ASSERT_TRUE(listed);
  EXPECT_EQ(relative(v, *listed),
            (std::vector<std::string>{".notes.md", "B.md", "I12.backup.md", "Old.md/inside.md", "Persons/Smith/I2.md",
                                      "Persons/Smith.md", "Persons/a b.md", "Persons/a.md", "Queries/q.md", "a.md"}));
  EXPECT_EQ(list_markdown_files(v), *listed);
  expect_text_list_equal(v);
  // A root given with a trailing "/", as "." or relative, joins as a path does.
  expect_text_list_equal(v.native() + "/");
  expect_text_list_equal(v / "Persons" / ".");
  fs::path here = fs::current_path();
  fs::current_path(v);
  expect_text_list_equal(".");
  expect_text_list_equal("Persons");
  fs::current_path(here);
}

TEST(VaultWalk, MissingFoldersAndLinks) {
  TempDir dir;
  const fs::path& v = dir.path();
  {
    log::Capture capture;
    EXPECT_TRUE(list_markdown_files(v / "Places").empty());
    EXPECT_EQ(capture.records().size(), 0u);
  }
  EXPECT_FALSE(list_markdown_files_checked(v / "Places").has_value());
  std::vector<fs::path> special;
  auto missing = list_note_paths_checked(v / "Places", special);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, list_markdown_files_checked(v / "Places").error().message);
  write_file(v / "Places.md", "x");
  EXPECT_EQ(list_note_paths_checked(v / "Places.md", special).error().message,
            list_markdown_files_checked(v / "Places.md").error().message);
  fs::remove(v / "Places.md");

  TempDir outside;
  write_file(outside.path() / "far.md", "x");
  write_file(v / "Persons/I1.md", "x");
  fs::create_directory_symlink(outside.path(), v / "Linked");
  fs::create_directory_symlink(v, v / "Persons/Loop");
  fs::create_symlink(outside.path() / "far.md", v / "Persons/far link.md");
  // Folder links are not followed (no loops, nothing outside the vault);
  // a link to a note file is listed under its own path.
  auto listed = list_markdown_files_checked(v);
  ASSERT_TRUE(listed);
  EXPECT_EQ(relative(v, *listed), (std::vector<std::string>{"Persons/I1.md", "Persons/far link.md"}));
  expect_text_list_equal(v);
}

TEST(VaultWalk, PipesAreNeverListedAndBrokenLinksAre) {
  TempDir dir;
  const fs::path& v = dir.path();
  write_file(v / "Persons/I1.md", "x");
  ASSERT_EQ(::mkfifo((v / "Persons/pipe.md").c_str(), 0600), 0);
  fs::create_symlink(v / "Persons/gone.md", v / "Persons/broken.md");
  fs::create_symlink(v / "Persons/pipe.md", v / "Persons/to pipe.md");
  // A broken link is listed (reading it reports the problem); a pipe, even
  // behind a link, could block the reader.
  auto listed = list_markdown_files_checked(v);
  ASSERT_TRUE(listed);
  EXPECT_EQ(relative(v, *listed), (std::vector<std::string>{"Persons/I1.md", "Persons/broken.md"}));
  EXPECT_EQ(list_markdown_files(v), *listed);
  expect_text_list_equal(v);
}

TEST(VaultWalk, RelativeSlashPaths) {
  EXPECT_EQ(vault_relative_slash_path("/v", "/v/Persons/Smith/I1.md"), "Persons/Smith/I1.md");
  EXPECT_EQ(vault_relative_slash_path("/v/", "/v//Persons/./I1.md"), "Persons/I1.md");
  EXPECT_EQ(vault_relative_slash_path("/v", "/v2/I1.md"), std::nullopt);
  EXPECT_EQ(vault_relative_slash_path("/v", "/v"), "");
  EXPECT_EQ(vault_relative_slash_path("/v", "/v/a/\xff.md"), "a/\xEF\xBF\xBD.md");
  // Paths the walk lists take a shorter way; the irregular ones must come
  // out as the general way gives them.
  const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> cases = {
      {"/v", "/v/Persons/I1.md", "Persons/I1.md"},
      {"v", "v/P\xc3\xa9/I1.md", "P\xc3\xa9/I1.md"},
      {"./v", "./v/I1.md", "I1.md"},
      {"/v", "/v/./I1.md", "I1.md"},
      {"/v", "/v/a/.", "a"},
      {"/v", "/v/.", ""},
      {"/v", "/v/a/", "a"},
      {"/v", "/v/a\\b.md", "a/b.md"},
      {"/v", "/v/.hidden/x.md", ".hidden/x.md"},
      {"/v", "/v/a/..md", "a/..md"},
      {"/v", "/vault/x.md", std::nullopt},
      {"/v/.", "/v/x.md", "x.md"},
  };
  for (const auto& [root, path, expected] : cases)
    EXPECT_EQ(vault_relative_slash_path(root, path), expected) << root << " " << path;
  EXPECT_TRUE(path_order_less("Persons/Smith/I2.md", "Persons/Smith.md"));
  EXPECT_TRUE(path_order_less("B.md", "a.md"));
  // Sorting a list keeps path_order_less's order, equal paths as they came.
  std::vector<fs::path> paths = {"Places/a-b.md", "Places/a/b.md", "Places/a.md", "Places\\a\\c.md",
                                 "Places/./a/b.md", "/v/Places/z.md", "Places//a.md", "B.md", "a.md",
                                 "Places/a/b.md", "Places/Ä.md", "Places/A.md", ""};
  std::vector<fs::path> expected = paths;
  std::stable_sort(expected.begin(), expected.end(), path_order_less);
  sort_in_path_order(paths);
  EXPECT_EQ(paths, expected);
}

// Trees of names that sort differently by component than as whole texts
// ("a-b" before "a/b" as texts, after it by component; bytes above 0x7F;
// a "\\" inside a name, a separator to the order): both listings give every
// note in the component order, whatever the order the folders list them in.
TEST(VaultWalk, ListingsFollowTheComponentOrder) {
  const std::vector<std::string> pieces = {"a", "a-b", "a.b", "a b", "a0", "A", "\xc3\xa9", "\x7f", "ab", "b", "a\\b"};
  std::mt19937 rng(7);
  for (int round = 0; round < 12; ++round) {
    TempDir dir;
    const fs::path& v = dir.path();
    // The "\\" names only in some rounds: the others take the texts' own order.
    const std::size_t usable = round % 3 == 0 ? pieces.size() : pieces.size() - 1;
    std::set<std::string> made;
    for (int n = 0; n < 60; ++n) {
      std::string rel;
      for (std::size_t depth = 1 + rng() % 3; depth > 0; --depth) {
        if (!rel.empty()) rel += '/';
        rel += pieces[rng() % usable];
        if (rng() % 2) rel += pieces[rng() % usable];
      }
      rel += ".md";
      write_file(v / rel, "x");
      made.insert(rel);
    }
    auto listed = list_markdown_files_checked(v);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), made.size());
    EXPECT_TRUE(std::is_sorted(listed->begin(), listed->end(), path_order_less)) << round;
    expect_text_list_equal(v);
  }
}

// Many notes (enough for the listing to sort them on several threads) whose
// names share long starts and differ before, at and after their eighth and
// sixteenth byte, some as a folder beside a note of the same name ("Jan/…" against
// "Jan …", "Jan-…", "Jan.md"): the listing is in component order, the same
// for the paths and the texts, with the vault's own folder shared by all.
TEST(VaultWalk, LongNamesWithSharedStartsFollowTheComponentOrder) {
  const std::vector<std::string> starts = {"Kowalski", "Kowalsk", "Kowalski Jan", "Kowalski-Jan", "Kowalski Jan (1801)",
                                           "Kowalski Jan (1801\xe2\x80\x93" "1870)", "Kowalski\xc3\xa9", "K", "Ko",
                                           "Kowalskie", "Kowalski Jana"};
  const std::vector<std::string> ends = {"", " 2", " 10", " (2)", "a", "/x", "/Kowalski", "\x7f", "0"};
  std::mt19937 rng(11);
  for (int round = 0; round < 3; ++round) {
    TempDir dir;
    const fs::path v = dir.path() / "Persons";
    std::set<std::string> made;
    while (made.size() < 900) {
      std::string rel = starts[rng() % starts.size()] + ends[rng() % ends.size()];
      if (rng() % 3 == 0) rel += "/" + starts[rng() % starts.size()] + ends[rng() % ends.size()];
      rel += rng() % 4 == 0 ? std::to_string(rng() % 1000) + ".md" : ".md";
      if (made.insert(rel).second) write_file(v / rel, "x");
    }
    auto listed = list_markdown_files_checked(v);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), made.size());
    EXPECT_TRUE(std::is_sorted(listed->begin(), listed->end(), path_order_less)) << round;
    expect_text_list_equal(v);
    expect_text_list_equal(dir.path());
  }
}


// The load's order of walked path texts, against the component order of
// the same paths as a stable sort gives it: random sets of names sharing
// long starts or none, differing only in case, accents, spaces, dots and
// digits, folders beside notes of the same name, more than sixteen shared
// bytes, in listing orders already sorted, reversed or shuffled; and texts
// the plain order cannot take ("\\", "//", "/./", some naming a path
// listed already), which take the general one.
TEST(VaultWalk, WalkedTextsTakeTheComponentOrderOfTheirPaths) {
  const std::vector<std::string> pieces = {"a", "A", "a b", "a.b", "a-b", "a0", "a10", "a9", "\xc3\xa9", "e\xcc\x81",
                                           "E", "\x7f", "\xff", "Kowalski Jan (1801)", "Kowalski Jan (1801", "I1",
                                           "I10", "I100000", "I99999", "Persons", "persons", ".", " "};
  const std::vector<std::string> odd = {"a\\b", "a//b", "a/./b", "./a"};
  std::mt19937 rng(23);
  for (int round = 0; round < 60; ++round) {
    const std::string folder = round % 4 == 0 ? "/v/Persons" : (round % 4 == 1 ? "v" : "/v/");
    const std::size_t count = round % 5 == 0 ? 1 + rng() % 8 : (round % 5 == 1 ? 3000 + rng() % 3000 : rng() % 400);
    std::set<std::string> made;
    while (made.size() < count) {
      std::string rel;
      const bool shared = round % 3 == 0;
      for (std::size_t depth = 1 + rng() % 3; depth > 0; --depth) {
        if (!rel.empty()) rel += '/';
        if (shared) rel += "Kowalski Jan (1801)";
        rel += pieces[rng() % pieces.size()];
        if (rng() % 2) rel += pieces[rng() % pieces.size()];
        if (rng() % 3 == 0) rel += std::to_string(rng() % 100000);
        if (rel.back() == '.' && (rel.size() == 1 || rel[rel.size() - 2] == '/')) rel += "x";
      }
      // One kind of odd text a round: any one of them takes the whole set aside.
      const std::string& kind = odd[(round / 6) % odd.size()];
      if (round % 6 == 5 && rng() % 4 == 0) rel += kind;
      rel += rng() % 7 == 0 ? ".MD.md" : ".md";
      made.insert(rel);
      // Now and then a text naming a path listed already, by other pieces.
      if (const std::size_t slash = rel.find('/'); round % 6 == 5 && slash != std::string::npos && rng() % 3 == 0)
        made.insert(rel.substr(0, slash) + (kind == "a//b" ? "//" : "/./") + rel.substr(slash + 1));
    }
    std::vector<std::string> texts;
    for (const std::string& rel : made) texts.push_back((folder.ends_with('/') ? folder : folder + "/") + rel);
    if (round % 7 == 1) std::reverse(texts.begin(), texts.end());
    else if (round % 7 != 2) std::shuffle(texts.begin(), texts.end(), rng);
    std::vector<std::size_t> expected(texts.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::size_t a, std::size_t b) { return path_order_less(texts[a], texts[b]); });
    EXPECT_EQ(note_path_order(texts.size(), fs::path(folder), [&](std::size_t i) { return std::string_view(texts[i]); }),
              expected)
        << round;
  }
}

}  // namespace

}  // namespace walk_test
