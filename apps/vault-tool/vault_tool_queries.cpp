// corvane-vault-tool queries-resave <vault>: loads the vault's saved queries
// and writes them back, so that the file's reading and writing can be
// checked from outside.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include <fmt/format.h>

#include "query/store.hpp"
#include "vault/journal.hpp"

int vault_tool_queries_resave(std::string_view vault) {
  const std::filesystem::path root(vault);
  // Held from before the read to the write, as every pass holds it: a
  // change another pass makes meanwhile is not written over.
  auto held = corvane::PassLock::take(root, std::chrono::minutes(10));
  if (!held) {
    fmt::print(stderr, "Couldn't save queries.toml: {}\n", held.error().message);
    return 1;
  }
  corvane::SavedQueryList list = corvane::load_saved_queries(root);
  if (auto saved = corvane::save_saved_queries(root, list, *held); !saved) {
    fmt::print(stderr, "Couldn't save queries.toml: {}\n", saved.error().message);
    return 1;
  }
  fmt::print("{} saved queries\n", list.size());
  return 0;
}
