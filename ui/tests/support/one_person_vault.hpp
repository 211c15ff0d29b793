#pragma once
// The smallest vault that a first open treats as one with persons.
#include <filesystem>
#include <string_view>

#include <fmt/format.h>

#include "scratch_home.hpp"
#include "test_support.hpp"

namespace corvane::ui::testing {

// A vault folder `name` under the home's root holding one person, Adam
// (@I1@), and config.toml naming it as the one known vault, the update
// check off.
inline void write_one_person_vault(const ScratchHome& home, std::string_view name) {
  const std::filesystem::path vault = home.root() / name;
  corvane::testing::spit(vault / "Persons/I1.md", "---\ntype: person\nid: \"@I1@\"\ngiven: Adam\n---\n");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"v\"\nname = \"{}\"\npath = \"{}\"\n", name,
                                  vault.string()));
}

}  // namespace corvane::ui::testing
