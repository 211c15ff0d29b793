/*
 * Resolves a text key through an installed lookup function kept in an atomic pointer or, while
 * that pointer is null, through a small English table whose placeholders are then filled from the
 * arguments.
 */
#include "vault/vault_texts.hpp"

#include <atomic>

namespace corvane {

namespace {

std::atomic<VaultTextLookup> g_lookup{nullptr};

std::string english(std::string_view key) {
  if (key == "status.import_media_failed") return "Could not copy {file} into the archive: {err}";
  if (key == "status.gedz_unreadable") return "The .gedz bundle cannot be read: {err}";
  if (key == "status.gedz_no_ged") return "The .gedz bundle holds no .ged file";
  return std::string(key);
}

// Makes one pass per pair, so a value put in by an earlier pair is searched again for later names.
// Within a pass the search goes on behind the hit, so a value holding its own placeholder cannot
// loop.
std::string fill(std::string text, const VaultTextArgs& args) {
  for (const auto& [name, value] : args) {
    const std::string placeholder = "{" + name + "}";
    std::string out;
    std::size_t pos = 0;
    for (;;) {
      auto hit = text.find(placeholder, pos);
      if (hit == std::string::npos) break;
      out.append(text, pos, hit - pos);
      out += value;
      pos = hit + placeholder.size();
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
  }
  return text;
}

}  // namespace

void set_vault_text_lookup(VaultTextLookup lookup) { g_lookup.store(lookup); }

std::string vault_text(std::string_view key, const VaultTextArgs& args) {
  if (auto lookup = g_lookup.load()) return lookup(key, args);
  return fill(english(key), args);
}

}  // namespace corvane
