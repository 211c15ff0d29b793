#pragma once
// The import tests' material: a .gedz of 60 persons in 20 families with one
// photo, made by the core's exporter; a scratch home whose one vault is a
// real git repository; the vault's files with their bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <fmt/format.h>

#include "exporter/gedz_bundle.hpp"
#include "model/records.hpp"
#include "platform/process.hpp"
#include "gui/app/app.hpp"
#include "support/driver.hpp"
#include "support/scratch_home.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"

namespace corvane::ui::testing {

inline constexpr std::size_t kBundlePersons = 60;
inline constexpr std::size_t kBundleFamilies = 20;

// Three persons a family (two partners and a child), born in one of three
// towns; the first has a photo.
inline FamilyTree bundle_tree() {
  FamilyTree tree;
  const char* towns[] = {"Kraków", "Lwów", "Tarnów"};
  for (std::size_t f = 0; f < kBundleFamilies; ++f) {
    Family family;
    family.id = fmt::format("@F{}@", f + 1);
    for (std::size_t k = 0; k < 3; ++k) {
      const std::size_t n = 3 * f + k + 1;
      Person p = Person::create(fmt::format("@I{}@", n));
      p.sex = k == 0 ? Sex::Male : k == 1 ? Sex::Female : Sex::Unknown;
      p.name.given = fmt::format("Given{}", n);
      p.name.surname = fmt::format("Surname{}", f + 1);
      Event birth;
      birth.kind = EventKind::Birth;
      birth.date = fmt::format("{}", 1850 + static_cast<int>(n));
      birth.place = PlaceRef{std::nullopt, towns[n % 3]};
      p.birth = birth;
      if (k == 2) {
        family.children.push_back(p.id);
        p.families_as_child.push_back(family.id);
      } else {
        (k == 0 ? family.partner1 : family.partner2) = p.id;
        p.families_as_spouse.push_back(family.id);
      }
      if (n == 1) p.media = {"photo.jpg"};
      tree.persons.emplace(p.id, std::move(p));
    }
    tree.families.emplace(family.id, std::move(family));
  }
  return tree;
}

// Writes the bundle into `folder` (with the photo beside it) and answers its path.
inline std::filesystem::path write_bundle(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  corvane::testing::spit(folder / "photo.jpg", "\xFF\xD8\xFF\xE0 a small picture");
  ExportContext context;
  context.vault_folder = folder;
  const std::filesystem::path target = folder / "family.gedz";
  auto written = export_gedz_bundle(bundle_tree(), context, target);
  EXPECT_TRUE(written.has_value()) << written.error().message;
  return target;
}

// The one known vault, named "Family", under a git history of one commit.
inline std::filesystem::path write_git_vault(ScratchHome& home, const std::filesystem::path& notes_from) {
  const std::filesystem::path vault = home.root() / "Family";
  std::filesystem::create_directories(vault);
  if (!notes_from.empty()) std::filesystem::copy(notes_from, vault, std::filesystem::copy_options::recursive);
  EXPECT_TRUE(ensure_git_repo(vault));
  (void)git_commit_vault(vault, "first");
  home.write_settings(fmt::format(
      "update_check = false\n[[vaults]]\nid = \"family\"\nname = \"Family\"\npath = \"{}\"\n", vault.string()));
  return vault;
}

// A git vault (its notes copied from `notes_from`, if any) opened through a
// driver with git's own settings kept out, and the test bundle written
// beside it: where the import tests start.
struct GitVaultImport {
  explicit GitVaultImport(std::filesystem::path notes_from = {})
      : d([this, notes_from](ScratchHome& home) { vault = write_git_vault(home, notes_from); }) {}
  corvane::testing::IsolatedGitConfig git_config;
  std::filesystem::path vault;
  Driver d;
  std::filesystem::path bundle;
  void open() {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    bundle = write_bundle(d.home().root() / "incoming");
  }
};

// Every regular file of the vault (its history aside) with its bytes.
inline std::map<std::string, std::string> vault_files(const std::filesystem::path& vault) {
  std::map<std::string, std::string> files;
  for (auto it = std::filesystem::recursive_directory_iterator(vault); it != std::filesystem::recursive_directory_iterator();
       ++it) {
    if (it->path().filename() == ".git") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file())
      files[it->path().lexically_relative(vault).generic_string()] = corvane::testing::slurp(it->path());
  }
  return files;
}

inline std::string git_subjects(const std::filesystem::path& vault) {
  auto out = platform::run_process("git", {"-C", vault.string(), "log", "--format=%s"});
  return out && out->exit_code == 0 ? out->stdout_text : std::string("(no history)");
}

}  // namespace corvane::ui::testing
