#pragma once
// The user-facing texts of the storage layer, looked up by key. The program
// entry routes the lookup to the locale tables; until then the English
// texts below serve.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

using VaultTextArgs = std::vector<std::pair<std::string, std::string>>;
using VaultTextLookup = std::string (*)(std::string_view key, const VaultTextArgs& args);

// Installs the lookup (null restores the built-in English texts).
void set_vault_text_lookup(VaultTextLookup lookup);

// The text of `key` with every "{name}" of `args` filled, pair by pair.
std::string vault_text(std::string_view key, const VaultTextArgs& args = {});

}  // namespace corvane
