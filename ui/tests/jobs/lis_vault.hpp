#pragma once
// The jobs tests' vault: "Lis family" with three persons, the only known
// vault, update check off.
#include <filesystem>

#include <fmt/format.h>

#include "support/scratch_home.hpp"
#include "test_support.hpp"

namespace corvane::ui::testing {

inline void write_lis_vault(ScratchHome& home) {
  const std::filesystem::path vault = home.root() / "Lis family";
  for (const char* id : {"I1", "I2", "I3"})
    corvane::testing::spit(vault / "Persons" / fmt::format("{}.md", id),
                           fmt::format("---\ntype: person\nid: \"@{}@\"\nname: Anna {}\n---\n", id, id));
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                  vault.string()));
}

}  // namespace corvane::ui::testing
