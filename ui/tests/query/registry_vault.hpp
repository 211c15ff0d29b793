/*
 * Fills a scratch home with generated person notes and registers their folder as a vault in the
 * home's settings. registry_vault returns the setup step to run on a home, and registry_vault_path
 * gives the folder that step fills.
 */
#pragma once
// The query tests' vault: "Registry family" with `count` persons named
// "Given<n> Surname<n % 3>", born 1900 + n, the only known vault.
#include <cstddef>
#include <filesystem>
#include <functional>

#include <fmt/format.h>

#include "support/scratch_home.hpp"
#include "test_support.hpp"

namespace corvane::ui::testing {

inline std::filesystem::path registry_vault_path(const ScratchHome& home) { return home.root() / "Registry family"; }

inline std::function<void(ScratchHome&)> registry_vault(std::size_t count) {
  return [count](ScratchHome& home) {
    const std::filesystem::path vault = registry_vault_path(home);
    std::filesystem::create_directories(vault / "Persons");
    // Numbers start at 1: n = 4 gives I4.md with Given4 Surname1, born 1904. A count of 0 leaves
    // Persons empty.
    for (std::size_t n = 1; n <= count; ++n)
      corvane::testing::spit(vault / "Persons" / fmt::format("I{}.md", n),
                             fmt::format("---\ntype: person\ngedcom_id: \"@I{}@\"\ngiven: Given{}\nsurname: Surname{}\n"
                                         "born: \"{}\"\n---\n",
                                         n, n, n % 3, 1900 + n));
    home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"reg\"\nname = \"Registry\"\npath = \"{}\"\n",
                                    vault.string()));
  };
}

}  // namespace corvane::ui::testing
