#pragma once
// Helpers of the import tests: fixtures of this folder and golden texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/export_context.hpp"
#include "exporter/exporters.hpp"
#include "exporter/gedcom_writer.hpp"
#include "exporter/gedz_bundle.hpp"
#include "load/vault_load.hpp"
#include "model/records.hpp"
#include "places/gazetteer.hpp"
#include "test_support.hpp"

namespace corvane::testing {

inline std::filesystem::path import_fixture(std::string_view name) {
  return source_dir() / "core/tests/fixtures/gedcom_import" / name;
}

// `actual` against the fixture `name`; CORVANE_UPDATE_GOLDEN=1 writes it.
inline void expect_golden(std::string_view name, const std::string& actual) {
  const std::filesystem::path golden = import_fixture(name);
  if (env_flag("CORVANE_UPDATE_GOLDEN")) {
    spit(golden, actual);
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
  EXPECT_EQ(actual, slurp(golden)) << name;
}

// Writes `bundle`, the export's .gedz of one person, Anna, whose portrait
// ("Media/portrait.jpg" in the folder `source`) comes along.
inline void write_portrait_bundle(const std::filesystem::path& source, const std::filesystem::path& bundle) {
  spit(source / "Media" / "portrait.jpg", "\xFF\xD8\xFF\xE0 a portrait");
  FamilyTree tree;
  Person anna = Person::create("@I1@");
  anna.name.given = "Anna";
  anna.media.push_back("Media/portrait.jpg");
  tree.persons.emplace(anna.id, anna);
  ExportContext context;
  context.vault_folder = source;
  std::filesystem::create_directories(bundle.parent_path());
  auto exported = export_gedz_bundle(tree, context, bundle);
  ASSERT_TRUE(exported) << exported.error().message;
}

// A test with its own scratch folder `base_`, settings and data folders
// inside it, and git isolated from the user's configuration.
class ImportFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fresh_test_dir("import");
    std::filesystem::create_directories(base_ / "config");
    std::filesystem::create_directories(base_ / "data");
    config_home_.set((base_ / "config").c_str());
    data_home_.set((base_ / "data").c_str());
  }
  void TearDown() override { std::filesystem::remove_all(base_); }

  std::filesystem::path base_;
  ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
  ScopedEnv data_home_{"XDG_DATA_HOME", nullptr};
  IsolatedGitConfig git_config_;
};

// The export of a tree read from a vault folder, as the export action makes it.
inline std::string export_vault(const std::filesystem::path& vault) {
  auto tree = read_family_tree(vault);
  EXPECT_TRUE(tree) << tree.error().display();
  if (!tree) return {};
  const Gazetteer places = load_place_index(vault);
  return write_gedcom(*tree, vault_export_context(*tree, vault, &places));
}

// One text a line.
inline std::string lines_of(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\n";
  return out;
}

}  // namespace corvane::testing
