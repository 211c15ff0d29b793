// GEDCOM files imported into fresh vault folders and loaded back.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "exporter/export_context.hpp"
#include "exporter/gedcom_writer.hpp"
#include "exporter/gedz_bundle.hpp"
#include "import_test_support.hpp"
#include "importer/import_file.hpp"
#include "load/vault_load.hpp"
#include "vault_test_support.hpp"
#include "zip_fixtures.hpp"

namespace corvane::import_gedcom_vault_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::expect_golden;
using corvane::testing::import_fixture;
using corvane::testing::lines_of;
using corvane::testing::slurp;
using corvane::testing::spit;
using corvane::testing_vault::dump_tree;
using Texts = std::vector<std::string>;

class GedcomIntoVault : public corvane::testing::ImportFolderTest {
 protected:
  // Every file under `dir`, relative, sorted.
  static std::set<std::string> files_under(const fs::path& dir) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string rel = entry.path().lexically_relative(dir).generic_string();
      if (entry.is_regular_file() && !rel.starts_with(".git/")) files.insert(rel);
    }
    return files;
  }
};

TEST_F(GedcomIntoVault, DialectLoadsBackAsItsGoldenTree) {
  const fs::path vault = base_ / "vault";
  auto report = replace_import(import_fixture("dialect.ged"), vault, ImportMode::Fresh, {});
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(lines_of(report->warnings), slurp(import_fixture("dialect.warnings.txt")));
  EXPECT_GT(report->place_coordinates, 0u);
  auto loaded = read_family_tree(vault);
  ASSERT_TRUE(loaded) << loaded.error().display();
  expect_golden("dialect.vault.txt", dump_tree(*loaded));
}

// Ids that differ only in case or that hold path signs become distinct
// notes, all inside Persons/.
TEST_F(GedcomIntoVault, HostileIdsGiveDistinctNotesInsidePersons) {
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  const Texts ids = {"@I1@", "@i1@", "@I1_2@", "@CON@", "@a/b@", "@..@"};
  for (std::size_t i = 0; i < ids.size(); ++i) text += "0 " + ids[i] + " INDI\n1 NAME P" + std::to_string(i) + " /X/\n";
  text += "0 TRLR\n";
  spit(base_ / "in" / "ids.ged", text);
  const fs::path vault = base_ / "vault";
  auto report = replace_import(base_ / "in" / "ids.ged", vault, ImportMode::Fresh, {});
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->persons, 6u);
  std::set<std::string> notes;
  for (const std::string& file : files_under(vault)) {
    if (!file.ends_with(".md")) continue;
    EXPECT_TRUE(file.starts_with("Persons/") && file.find('/', 8) == std::string::npos) << file;
    notes.insert(file);
  }
  EXPECT_EQ(notes.size(), 6u);
  EXPECT_EQ(files_under(base_ / "in"), std::set<std::string>{"ids.ged"});
  auto loaded = read_family_tree(vault);
  ASSERT_TRUE(loaded);
  std::set<std::string> names;
  for (const auto& [id, person] : loaded->persons) names.insert(person.name.given.value_or(""));
  EXPECT_EQ(names, (std::set<std::string>{"P0", "P1", "P2", "P3", "P4", "P5"}));
}

// FILE paths that leave the imported file's folder are reported missing and
// never read; a path inside it is copied.
TEST_F(GedcomIntoVault, MediaPathsOutsideTheFileFolderAreMissingAndNothingIsCopied) {
  const Texts hostile = {"../../etc/passwd", "/etc/passwd", "C:\\Windows\\win.ini", "\\\\host\\share\\x.jpg",
                         "file:///etc/passwd", "../secret.jpg"};
  std::string text = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Lee/\n";
  for (const std::string& path : hostile) text += "1 OBJE\n2 FILE " + path + "\n";
  text += "1 OBJE\n2 FILE photos/ok.jpg\n0 TRLR\n";
  spit(base_ / "in" / "media.ged", text);
  spit(base_ / "in" / "photos" / "ok.jpg", "\xFF\xD8\xFF\xE0 a picture");
  spit(base_ / "secret.jpg", "\xFF\xD8\xFF\xE0 outside the folder");
  const fs::path vault = base_ / "vault";
  auto report = replace_import(base_ / "in" / "media.ged", vault, ImportMode::Fresh, {});
  ASSERT_TRUE(report) << report.error().message;
  const MediaReport& media = report->rewrite.media;
  EXPECT_EQ(media.copied, 1u);
  Texts missing;
  for (const auto& [record, link] : media.missing) missing.push_back(link);
  EXPECT_EQ(missing, hostile);
  std::set<std::string> copied;
  for (const std::string& file : files_under(vault))
    if (!file.ends_with(".md") && file != ".gitignore" && file != "counters.toml") copied.insert(file);
  EXPECT_EQ(copied.size(), 1u);
  for (const std::string& file : copied) EXPECT_EQ(slurp(vault / file), "\xFF\xD8\xFF\xE0 a picture") << file;
  auto loaded = read_family_tree(vault);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->persons.at("@I1@").media.size(), 1u);
}

// A bundle written by the export brings its media files along: they are
// unpacked into the new vault's media and linked again.
TEST_F(GedcomIntoVault, ABundleBringsItsMediaIntoTheVault) {
  corvane::testing::write_portrait_bundle(base_ / "source", base_ / "in" / "anna.gedz");

  const fs::path vault = base_ / "vault";
  auto report = replace_import(base_ / "in" / "anna.gedz", vault, ImportMode::Fresh, {});
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->rewrite.media.copied, 1u);
  EXPECT_TRUE(report->rewrite.media.missing.empty());
  auto loaded = read_family_tree(vault);
  ASSERT_TRUE(loaded);
  const auto& media = loaded->persons.at("@I1@").media;
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(slurp(vault / media.front()), "\xFF\xD8\xFF\xE0 a portrait");
}

// A bundle round trip keeps every media link the export packed, whatever
// its name's ending, and names that differ only in case stay two files
// whose names differ in more than case.
TEST_F(GedcomIntoVault, ABundleRoundTripKeepsEveryPackedMediaLink) {
  const fs::path source = base_ / "source";
  const Texts names = {"Media/archive_tar.gz", "Media/_jpg", "Media/README", "Media/Photo.jpg", "Media/photo.jpg"};
  FamilyTree tree;
  Person anna = Person::create("@I1@");
  anna.name.given = "Anna";
  for (const std::string& name : names) {
    spit(source / name, "bytes of " + name);
    anna.media.push_back(name);
  }
  tree.persons.emplace(anna.id, anna);
  ExportContext context;
  context.vault_folder = source;
  fs::create_directories(base_ / "in");
  ASSERT_TRUE(export_gedz_bundle(tree, context, base_ / "in" / "anna.gedz"));

  const fs::path vault = base_ / "vault";
  auto report = replace_import(base_ / "in" / "anna.gedz", vault, ImportMode::Fresh, {});
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->rewrite.media.copied, names.size());
  auto loaded = read_family_tree(vault);
  ASSERT_TRUE(loaded);
  const auto& media = loaded->persons.at("@I1@").media;
  ASSERT_EQ(media.size(), names.size());
  std::set<std::string> folded;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(slurp(vault / media[i]), "bytes of " + names[i]) << media[i];
    std::string lower = media[i];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(folded.insert(lower).second) << media[i] << " collides on a case-insensitive folder";
  }
}

// Two packed entries whose names differ only in case (a bundle another
// program wrote) become two vault files with distinct names.
TEST_F(GedcomIntoVault, BundleEntriesDifferingOnlyInCaseGetDistinctNames) {
  fs::create_directories(base_ / "in");
  const fs::path bundle = base_ / "in" / "case.gedz";
  corvane::testing::make_zip(bundle, {{"family.ged",
                                       "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME A /B/\n"
                                       "1 OBJE\n2 FILE Scan.png\n1 OBJE\n2 FILE scan.png\n0 TRLR\n",
                                       false},
                                      {"Scan.png", "upper", false},
                                      {"scan.png", "lower", false}});
  const fs::path vault = base_ / "vault";
  auto report = replace_import(bundle, vault, ImportMode::Fresh, {});
  ASSERT_TRUE(report) << report.error().message;
  auto loaded = read_family_tree(vault);
  ASSERT_TRUE(loaded);
  const auto& media = loaded->persons.at("@I1@").media;
  ASSERT_EQ(media.size(), 2u);
  EXPECT_EQ(slurp(vault / media[0]), "upper");
  EXPECT_EQ(slurp(vault / media[1]), "lower");
  std::string a = media[0], b = media[1];
  for (auto* s : {&a, &b})
    for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(a, b);
}

// A family of one wife with no partner, child or event is kept as her
// marriage entry with no spouse, and is there again after an export and a
// second import; family records that name no person of the file have no
// note to live in: they are dropped and said so, and the summary counts the
// families the vault holds.
TEST_F(GedcomIntoVault, AOneWifeFamilyIsKeptAndTheSummaryCountsWhatIsHeld) {
  spit(base_ / "in" / "wife.ged",
       "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Solo/\n1 SEX F\n1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 NAME Bo /Pair/\n1 FAMS @F2@\n0 @I3@ INDI\n1 NAME Cy /Pair/\n1 FAMS @F2@\n"
       "0 @F1@ FAM\n1 WIFE @I1@\n0 @F2@ FAM\n1 HUSB @I2@\n1 WIFE @I3@\n"
       "0 @F8@ FAM\n1 WIFE @I99@\n0 @F9@ FAM\n0 TRLR\n");
  const fs::path vault = base_ / "vault";
  auto report = replace_import(base_ / "in" / "wife.ged", vault, ImportMode::Fresh, {});
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->families, 2u);
  EXPECT_EQ(report->warnings, Texts{"skipped 2 family record(s) that name no person of the file"});
  EXPECT_NE(slurp(vault / "Persons" / "I1.md").find("marriages:\n- {}\n"), std::string::npos)
      << slurp(vault / "Persons" / "I1.md");
  for (int round = 0; round < 2; ++round) {
    auto loaded = read_family_tree(vault);
    ASSERT_TRUE(loaded) << loaded.error().display();
    ASSERT_EQ(loaded->families.size(), 2u) << round;
    const Person& ann = loaded->persons.at("@I1@");
    ASSERT_EQ(ann.families_as_spouse.size(), 1u) << round;
    const Family& alone = loaded->families.at(ann.families_as_spouse[0]);
    EXPECT_EQ(alone.partner1.value_or(alone.partner2.value_or("")), "@I1@");
    EXPECT_FALSE(alone.partner1 && alone.partner2);
    if (round == 1) break;
    spit(base_ / "in" / "again.ged", write_gedcom(*loaded, ExportContext{}));
    fs::remove_all(vault);
    report = replace_import(base_ / "in" / "again.ged", vault, ImportMode::Fresh, {});
    ASSERT_TRUE(report) << report.error().message;
    EXPECT_EQ(report->families, 2u);
    EXPECT_EQ(report->warnings, Texts{});
  }
}

}  // namespace
}  // namespace corvane::import_gedcom_vault_test
