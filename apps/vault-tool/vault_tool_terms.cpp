// corvane-vault-tool terms <vault>: the term index the window builds from a
// vault, one list per block. A block is its name on a line, then one entry a
// line (texts quoted so that edge white space shows; counts after a tab),
// then an empty line. Labels are in English.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "gui/app/profile.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/term_index.hpp"
#include "i18n/locale.hpp"
#include "load/vault_load.hpp"
#include "model/records.hpp"
#include "product_profile.hpp"
#include "text.hpp"

namespace corvane::bench {

namespace {

void print_list(std::string_view name, const std::vector<std::string>& list) {
  fmt::print("{}\n", name);
  for (const std::string& s : list) fmt::print("{}\n", text::debug_quoted(s));
  fmt::print("\n");
}

template <class Key, class Word>
void print_counts(std::string_view name, const std::map<Key, std::size_t>& counts, Word&& word) {
  fmt::print("{}\n", name);
  for (const auto& [key, count] : counts) fmt::print("{}\t{}\n", word(key), count);
  fmt::print("\n");
}

}  // namespace

int terms_command(const char* vault_path) {
  auto tree = read_family_tree(std::filesystem::path(vault_path));
  if (!tree) {
    fmt::print(stderr, "{}\n", tree.error().display());
    return 1;
  }
  set_locale("en");
  const auto profile = desktop::product_profile();
  const std::vector<std::string> labels = ui::translated_label_list([&] { return profile->source_categories(); });
  const ui::VaultTermIndex index = ui::build_vault_term_index(*tree, labels);

  const auto quoted = [](const std::string& s) { return text::debug_quoted(s); };
  print_list("place_texts", index.place_texts);
  print_list("custom_event_types", index.custom_event_types);
  print_list("custom_attribute_types", index.custom_attribute_types);
  print_list("custom_field_names", index.custom_field_names);
  print_list("source_titles", index.source_titles);
  print_list("source_categories", index.source_categories);
  print_list("relation_kinds", index.relation_kinds);
  print_list("tags", index.tags);
  print_list("surnames", index.surnames);
  print_counts("event_kind_counts", index.event_kind_counts, event_kind_word);
  print_counts("custom_event_counts", index.custom_event_counts, quoted);
  print_counts("attribute_kind_counts", index.attribute_kind_counts, attribute_kind_word);
  print_counts("custom_attribute_counts", index.custom_attribute_counts, quoted);
  print_counts("relation_kind_counts", index.relation_kind_counts, quoted);
  print_counts("source_category_counts", index.source_category_counts, quoted);
  return 0;
}

}  // namespace corvane::bench
