#include "importer/import_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "import_test_support.hpp"
#include "load/vault_load.hpp"
#include "notes/writer.hpp"
#include "vault/counters.hpp"
#include "vault_test_support.hpp"

namespace corvane::import_file_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::expect_golden;
using corvane::testing::import_fixture;
using corvane::testing::lines_of;
using corvane::testing::slurp;
using corvane::testing::spit;
using corvane::testing_vault::dump_tree;
using Texts = std::vector<std::string>;

TEST(ImporterRows, ByIdAndByExtension) {
  ASSERT_EQ(importer_entries().size(), 2u);
  const ImporterEntry* gedcom = importer_by_id("gedcom");
  const ImporterEntry* csv = importer_by_id("csv");
  ASSERT_NE(gedcom, nullptr);
  ASSERT_NE(csv, nullptr);
  EXPECT_EQ(gedcom->label_key, "action.import_gedcom");
  EXPECT_EQ(csv->label_key, "action.import_csv");
  EXPECT_EQ(importer_by_id("GEDCOM"), nullptr);
  struct Case {
    const char* path;
    const ImporterEntry* row;
  };
  for (const Case& c : std::vector<Case>{{"a/tree.ged", gedcom},
                                         {"TREE.GEDZ", gedcom},
                                         {"people.Csv", csv},
                                         {"tree.ged.txt", nullptr},
                                         {"ged", nullptr},
                                         {"tree.", nullptr},
                                         {".csv", nullptr}}) {
    EXPECT_EQ(importer_for_path(c.path), c.row) << c.path;
  }
}

class ImportIntoVault : public corvane::testing::ImportFolderTest {
 protected:
  Result<ImportReport> import(const fs::path& file, const fs::path& vault, ImportMode mode, bool forced = false) {
    stages_.clear();
    return replace_import(file, vault, mode, [&](RewriteStage stage) { stages_.push_back(stage); }, forced);
  }

  std::vector<RewriteStage> stages_;
};

// The table's tree, through a fresh vault folder and back: the same
// records, and the same warnings as the import in memory.
TEST_F(ImportIntoVault, PersonTableTripsThroughAFreshVault) {
  const fs::path vault = base_ / "vault";
  auto report = import(import_fixture("people.csv"), vault, ImportMode::Fresh);
  ASSERT_TRUE(report) << report.error().message;
  // No media links: no media stage.
  EXPECT_EQ(stages_, (std::vector<RewriteStage>{RewriteStage::Reading, RewriteStage::Parsing, RewriteStage::Places,
                                                RewriteStage::Writing, RewriteStage::Mapping,
                                                RewriteStage::Committing}));
  EXPECT_EQ(report->persons, 10u);
  EXPECT_EQ(report->families, 4u);
  EXPECT_EQ(report->sources, 0u);
  EXPECT_EQ(report->place_coordinates, 0u);
  EXPECT_FALSE(report->nobody);
  expect_golden("people.warnings.txt", lines_of(report->warnings));

  auto loaded = read_family_tree(vault);
  ASSERT_TRUE(loaded) << loaded.error().display();
  // The families are numbered anew by the load, and a family with one
  // person in both partner slots has no form in the notes.
  expect_golden("people.vault.txt", dump_tree(*loaded));
}

TEST_F(ImportIntoVault, ReplaceSetsTheOldRecordsAsideAndMergeKeepsThem) {
  const fs::path vault = base_ / "vault";
  ASSERT_TRUE(import(import_fixture("people.csv"), vault, ImportMode::Fresh));
  spit(base_ / "in" / "two.csv", "name,born,spouse\nAda Byron,1815,William King\nWilliam King,1805\n");

  auto merged = import(base_ / "in" / "two.csv", vault, ImportMode::Merge);
  ASSERT_TRUE(merged) << merged.error().message;
  EXPECT_EQ(merged->rewrite.import_merge, (ImportMergeReport{2, 0, 1}));
  EXPECT_EQ(stages_.front(), RewriteStage::Reading);
  auto after_merge = read_family_tree(vault);
  ASSERT_TRUE(after_merge);
  EXPECT_EQ(after_merge->persons.size(), 12u);

  // Two persons for twelve: only when forced.
  auto replaced = import(base_ / "in" / "two.csv", vault, ImportMode::Replace, true);
  ASSERT_TRUE(replaced) << replaced.error().message;
  EXPECT_FALSE(replaced->refused);
  EXPECT_EQ(replaced->persons, 2u);
  EXPECT_EQ(replaced->families, 1u);
  auto after_replace = read_family_tree(vault);
  ASSERT_TRUE(after_replace);
  EXPECT_EQ(after_replace->persons.size(), 2u);
  EXPECT_EQ(after_replace->persons.at("@I1@").name.full, "Ada Byron");
}

TEST_F(ImportIntoVault, AFileThatCannotBeImportedLeavesTheVaultAlone) {
  const fs::path vault = base_ / "vault";
  ASSERT_TRUE(import(import_fixture("people.csv"), vault, ImportMode::Fresh));
  const std::string before = dump_tree(*read_family_tree(vault), false);
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  const std::string in = (base_ / "in").string() + "/";
  const std::vector<Case> cases = {
      {"empty.csv", "\xEF\xBB\xBF\r\n", "empty file"},
      {"bad.csv", "name\nJos\xE9\n",
       in + "bad.csv: Unrecognized character encoding \u2014 re-save the file as UTF-8 and try again. (Invalid UTF-8 in "
       "line 2, column 4)"},
      {"people.txt", "name\nA\n", "no importer reads files like people.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spit(base_ / "in" / c.name, c.bytes);
    for (ImportMode mode : {ImportMode::Replace, ImportMode::Merge}) {
      auto report = import(base_ / "in" / c.name, vault, mode);
      ASSERT_FALSE(report);
      EXPECT_EQ(report.error().message, c.error);
    }
  }
  auto missing = import(base_ / "in" / "missing.csv", vault, ImportMode::Replace);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, in + "missing.csv: No such file or directory");
  EXPECT_EQ(dump_tree(*read_family_tree(vault), false), before);
}

// Every file and its bytes under `folder`, the history's included.
std::map<std::string, std::string> folder_files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).generic_string()] = slurp(entry.path());
  return files;
}

// A plain import (no --merge, no --replace) is for a new folder: into a
// folder that holds a vault, or only a note written by hand, it is refused
// before anything is written, whatever the file's kind, and the refusal
// names the two ways that do write into a vault. The sample file of three
// persons once overwrote I1-I3 and the counters of a vault of ten.
TEST_F(ImportIntoVault, APlainImportIntoAFolderWithNotesIsRefusedBeforeAnythingIsWritten) {
  const fs::path vault = base_ / "vault";
  ASSERT_TRUE(import(import_fixture("people.csv"), vault, ImportMode::Fresh));
  const fs::path notes = base_ / "notes";
  spit(notes / "Ideas" / "todo.md", "Ask aunt Ann about the photos.\n");
  spit(base_ / "in" / "two.csv", "name,born\nAda Byron,1815\nWilliam King,1805\n");
  struct Case {
    fs::path file;
    fs::path folder;
  };
  for (const Case& c : {Case{import_fixture("555SAMPLE.GED"), vault}, Case{base_ / "in" / "two.csv", vault},
                        Case{import_fixture("555SAMPLE.GED"), notes}}) {
    SCOPED_TRACE(c.file.filename().string() + " into " + c.folder.filename().string());
    const auto before = folder_files(c.folder);
    auto report = import(c.file, c.folder, ImportMode::Fresh);
    ASSERT_FALSE(report);
    EXPECT_NE(report.error().message.find("--merge"), std::string::npos) << report.error().message;
    EXPECT_NE(report.error().message.find("--replace"), std::string::npos) << report.error().message;
    EXPECT_TRUE(stages_.empty());
    EXPECT_EQ(folder_files(c.folder), before);
  }
  // An empty folder, or one of other files only, takes a plain import.
  fs::create_directories(base_ / "empty");
  spit(base_ / "other" / "readme.txt", "not a note\n");
  for (const char* folder : {"empty", "other"}) {
    auto report = import(import_fixture("555SAMPLE.GED"), base_ / folder, ImportMode::Fresh);
    ASSERT_TRUE(report) << folder << ": " << report.error().message;
    EXPECT_EQ(report->persons, 3u);
  }
}

// A replacement that would leave fewer persons than the vault holds is
// refused and writes nothing; a note the load cannot read counts as a
// person, also when it is the only one.
TEST_F(ImportIntoVault, AReplacementThatLosesPersonsIsRefusedUnlessForced) {
  const fs::path vault = base_ / "vault";
  ASSERT_TRUE(import(import_fixture("people.csv"), vault, ImportMode::Fresh));
  spit(base_ / "in" / "header.ged", "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n");
  spit(base_ / "in" / "ten.csv", "name\nA\nB\nC\nD\nE\nF\nG\nH\nI\nJ\n");
  spit(base_ / "in" / "eleven.csv", "name\nA\nB\nC\nD\nE\nF\nG\nH\nI\nJ\nK\n");
  const std::string typo = "---\ntype: person\ngiven: [Ann\n---\n\nTyped by hand, no copy anywhere.\n";
  spit(vault / "Persons" / "Typo.md", typo);
  const std::string before = dump_tree(*read_family_tree(vault), false);

  struct Case {
    const char* file;
    std::optional<ReplaceLoss> refused;
  };
  for (const Case& c : {Case{"header.ged", ReplaceLoss{11, 0}}, Case{"ten.csv", ReplaceLoss{11, 10}}}) {
    SCOPED_TRACE(c.file);
    auto report = import(base_ / "in" / c.file, vault, ImportMode::Replace);
    ASSERT_TRUE(report) << report.error().message;
    EXPECT_EQ(report->refused, c.refused);
    EXPECT_EQ(stages_, (std::vector<RewriteStage>{RewriteStage::Reading, RewriteStage::Parsing}));
    EXPECT_EQ(dump_tree(*read_family_tree(vault), false), before);
    EXPECT_EQ(slurp(vault / "Persons" / "Typo.md"), typo);
  }
  EXPECT_EQ(replace_loss_text(ReplaceLoss{11, 0}),
            "Not replaced: the file brings 0 people and the archive holds 11 (notes that could not be read count "
            "too). Nothing was changed.");

  // As many persons as the vault holds: no question.
  auto same = import(base_ / "in" / "eleven.csv", vault, ImportMode::Replace);
  ASSERT_TRUE(same) << same.error().message;
  EXPECT_FALSE(same->refused);
  EXPECT_EQ(read_family_tree(vault)->persons.size(), 11u);

  // A vault of nothing but an unreadable person note is not empty.
  const fs::path lone = base_ / "lone";
  spit(lone / "Persons" / "Typo.md", typo);
  auto refused = import(base_ / "in" / "header.ged", lone, ImportMode::Replace);
  ASSERT_TRUE(refused) << refused.error().message;
  EXPECT_EQ(refused->refused, (ReplaceLoss{1, 0}));
  EXPECT_EQ(slurp(lone / "Persons" / "Typo.md"), typo);
  auto forced = import(base_ / "in" / "header.ged", lone, ImportMode::Replace, true);
  ASSERT_TRUE(forced) << forced.error().message;
  EXPECT_FALSE(forced->refused);
}

// A fresh import that fails after it began to write leaves no half-made
// vault: a folder it made goes, and in a folder that was there only what
// it made goes. The conversion's own failure comes after the new vault's
// folder, history and journal were made beside it.
TEST_F(ImportIntoVault, AFailedFreshImportTakesAwayWhatItMade) {
  const fs::path bundle = base_ / "in" / "anna.gedz";
  corvane::testing::write_portrait_bundle(base_ / "source", bundle);
  // The photo declares more bytes than any media entry may hold.
  corvane::testing::declare_zip_entry_size(bundle, "media/portrait.jpg", 0xFFFFFFF0u);
  const fs::path refused = base_ / "in" / "refused.ged";
  spit(refused, "1 HEAD\n1 CHAR UTF-8\n");  // no level-0 record: the conversion refuses it
  const fs::path unreadable = base_ / "in" / "unreadable.gedz";
  spit(unreadable, "not a bundle");

  struct Row {
    const char* name;
    fs::path file;
  };
  for (const Row& row : {Row{"a bundle refused for its size", bundle}, Row{"a file the conversion refuses", refused},
                         Row{"a bundle that cannot be opened", unreadable}}) {
    SCOPED_TRACE(row.name);
    const fs::path made = base_ / "made" / row.file.filename();
    auto report = import(row.file, made, ImportMode::Fresh);
    ASSERT_FALSE(report);
    EXPECT_FALSE(fs::exists(made));

    const fs::path there = base_ / "there" / row.file.filename();
    spit(there / "mine.txt", "the user's");
    ASSERT_FALSE(import(row.file, there, ImportMode::Fresh));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(there)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"mine.txt"});
  }
}

// A random file of persons sharing names (their titles then need telling
// apart), with places, couples and their families.
std::string random_family_file(unsigned seed, std::size_t first_number) {
  std::mt19937 rng(seed);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  const char* given[] = {"Anna", "Jan", "Ewa"};
  const char* surnames[] = {"Nowak", "Lis"};
  const char* places[] = {"Kraków, Polska", "Lwów", "Wilno, Litwa", "Poznań, Polska"};
  const std::size_t persons = 12 + pick(20);
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  for (std::size_t i = 0; i < persons; ++i) {
    const std::size_t n = first_number + i;
    text += fmt::format("0 @I{}@ INDI\n1 NAME {} /{}/\n1 SEX {}\n", n, given[pick(3)], surnames[pick(2)],
                        i % 2 ? "F" : "M");
    if (pick(3) != 0) text += fmt::format("1 BIRT\n2 DATE {}\n2 PLAC {}\n", 1800 + pick(40), places[pick(4)]);
    if (pick(4) == 0) text += fmt::format("1 DEAT\n2 PLAC {}\n", places[pick(4)]);
    if (i % 2 == 1) text += fmt::format("1 FAMS @F{}@\n", n);
  }
  for (std::size_t i = 1; i < persons; i += 2) {
    const std::size_t n = first_number + i;
    text += fmt::format("0 @F{}@ FAM\n1 HUSB @I{}@\n1 WIFE @I{}@\n", n, n - 1, n);
    if (pick(2) == 0) text += fmt::format("1 MARR\n2 PLAC {}\n", places[pick(4)]);
  }
  return text + "0 TRLR\n";
}

// Every note file of the folder with its bytes.
std::map<std::string, std::string> note_files(const fs::path& vault) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(vault)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
    const std::string rel = entry.path().lexically_relative(vault).generic_string();
    if (rel.starts_with(".")) continue;
    out.emplace(rel, slurp(entry.path()));
  }
  return out;
}

// The highest number of the stems in a folder's notes that start with `letter`.
std::uint64_t highest_stem_number(const fs::path& folder, char letter) {
  std::uint64_t highest = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string stem = entry.path().stem().string();
    if (stem.size() < 2 || stem[0] != letter) continue;
    highest = std::max<std::uint64_t>(highest, std::stoull(stem.substr(1)));
  }
  return highest;
}

// Each kind of pass on random files: the counters stand at the highest
// person and place numbers its notes use (counted while the notes are
// written), and the notes of a fresh or replacing pass are those the writer
// writes for the tree the vault then holds (the titles, the place links and
// the relation lists agree, although the pass works the titles and the note
// paths out beside its place steps).
TEST_F(ImportIntoVault, APassWritesWhatTheWriterWritesAndCountsWhatItWrote) {
  struct Case {
    const char* name;
    ImportMode mode;
  };
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (const Case& c : {Case{"fresh", ImportMode::Fresh}, Case{"replace", ImportMode::Replace},
                          Case{"merge", ImportMode::Merge}}) {
      SCOPED_TRACE(fmt::format("{}, seed {}", c.name, seed));
      const fs::path dir = base_ / fmt::format("{}-{}", c.name, seed);
      const fs::path vault = dir / "vault";
      if (c.mode != ImportMode::Fresh) {
        spit(dir / "first.ged", random_family_file(seed + 100, 1));
        ASSERT_TRUE(import(dir / "first.ged", vault, ImportMode::Fresh));
      }
      spit(dir / "in.ged", random_family_file(seed, c.mode == ImportMode::Merge ? 500 : 1));
      // Counters only rise: a replaced vault's numbers stay taken.
      const Counters before = load_counters(vault);
      auto report = import(dir / "in.ged", vault, c.mode, true);
      ASSERT_TRUE(report) << report.error().message;

      const Counters counters = load_counters(vault);
      EXPECT_EQ(counters.person, std::max(before.person, highest_stem_number(vault / "Persons", 'I')));
      EXPECT_EQ(counters.place, std::max(before.place, highest_stem_number(vault / "Places", 'L')));
      EXPECT_GT(counters.place, 0u);

      // A merge orders a person's unions as it met them, a load as the
      // notes list them: only a pass that writes every note from one tree
      // is the writer's fixpoint.
      if (c.mode == ImportMode::Merge) continue;
      const auto written = note_files(vault);
      auto loaded = read_family_tree(vault);
      ASSERT_TRUE(loaded) << loaded.error().display();
      ASSERT_TRUE(write_all_notes(*loaded, vault));
      EXPECT_EQ(note_files(vault), written);
    }
  }
}

}  // namespace
}  // namespace corvane::import_file_test
