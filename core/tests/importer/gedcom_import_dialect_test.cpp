#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "import_test_support.hpp"
#include "importer/gedcom/gedcom_convert.hpp"
#include "importer/gedcom/gedcom_import.hpp"
#include "vault_test_support.hpp"

namespace corvane::gedcom_import_dialect_test {
namespace {

namespace fs = std::filesystem;
using testing::import_fixture;
using testing_vault::dump_tree;
using testing_vault::read_file;
using testing_vault::sorted_keys;
using testing_vault::write_file;


// The tree as the notes show it, then what the notes do not show: the
// place coordinates and each record's media in their order.
std::string tree_text(const FamilyTree& tree) {
  std::string out = dump_tree(tree);
  out += "== place coordinates\n";
  for (const auto& place : sorted_keys(tree.place_coords)) {
    const auto [lat, lon] = tree.place_coords.at(place);
    out += fmt::format("{} {} {}\n", place, lat, lon);
  }
  out += "== media\n";
  auto list = [&out](const std::string& id, const std::vector<std::string>& media) {
    if (media.empty()) return;
    out += id + ":";
    for (const auto& path : media) out += " " + path;
    out += "\n";
  };
  for (const auto& id : sorted_keys(tree.persons)) list(id, tree.persons.at(id).media);
  for (const auto& id : sorted_keys(tree.families)) list(id, tree.families.at(id).media);
  for (const auto& id : sorted_keys(tree.sources)) list(id, tree.sources.at(id).media);
  return out;
}

// Compares with a golden file; CORVANE_UPDATE_GOLDEN=1 rewrites it instead.
void expect_golden(const std::string& actual, const fs::path& golden) {
  if (std::getenv("CORVANE_UPDATE_GOLDEN")) write_file(golden, actual);
  EXPECT_EQ(actual, read_file(golden)) << golden;
}

TEST(GedcomImportDialect, TheConvertedFileEqualsItsGoldenFiles) {
  auto outcome = convert_gedcom_text(read_file(import_fixture("dialect.ged")));
  ASSERT_TRUE(outcome) << outcome.error().message;
  expect_golden(tree_text(outcome->tree), import_fixture("dialect.tree.txt"));
  std::string warnings;
  for (const auto& w : outcome->warnings) warnings += w + "\n";
  expect_golden(warnings, import_fixture("dialect.warnings.txt"));
}

}  // namespace
}  // namespace corvane::gedcom_import_dialect_test
