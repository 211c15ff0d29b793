// corvane-vault-tool site <vault> <folder> [--year Y | --no-privacy]
//   [--title T] [--root ID] [--gens N]: the static site of a vault.
#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "config/app_config.hpp"
#include "gui/views/tree/layout.hpp"
#include "gui/views/tree/site_cards.hpp"
#include "load/vault_load.hpp"
#include "model/privacy.hpp"
#include "reports/site_export.hpp"
#include "text.hpp"
#include "vault_tool_numbers.hpp"

namespace corvane::bench {

namespace {

int site_usage() {
  fmt::print(stderr,
             "usage: corvane-vault-tool site <vault> <folder> [--year Y | --no-privacy] [--title T] [--root ID] "
             "[--gens N]\n");
  return 2;
}

}  // namespace

// Returns the exit code; 2 for a wrong command line.
int write_site_command(int argc, char** argv) {
  // argv: program, "site", vault, folder, options...
  if (argc < 4) return site_usage();
  const std::filesystem::path vault = argv[2];
  SiteExportRequest request;
  request.vault_folder = vault;
  request.output_folder = argv[3];
  // The tool has no settings file: the absent setting counts as on.
  request.reference_year = privacy_reference_year(effective_anonymize_living_on_export(AppConfig{}));
  std::filesystem::path name = std::filesystem::absolute(vault).lexically_normal();
  if (!name.has_filename()) name = name.parent_path();
  request.options.site_title =
      name.has_filename() ? text::decode_utf8_lossy(name.filename().string()) : app_identity().display_name;
  request.options.mini_tree_generations = 2;
  bool year_given = false;
  bool no_privacy = false;
  for (int i = 4; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--no-privacy") {
      no_privacy = true;
      request.reference_year.reset();
    } else if (arg == "--year" && has_value) {
      auto year = whole_number<std::int32_t>(argv[++i]);
      if (!year) {
        fmt::print(stderr, "not a year: {}\n", argv[i]);
        return 2;
      }
      year_given = true;
      request.reference_year = *year;
    } else if (arg == "--title" && has_value) {
      request.options.site_title = argv[++i];
    } else if (arg == "--root" && has_value) {
      request.options.root_person = argv[++i];
    } else if (arg == "--gens" && has_value) {
      auto gens = whole_number<std::uint32_t>(argv[++i]);
      if (!gens) {
        fmt::print(stderr, "not a generation count: {}\n", argv[i]);
        return 2;
      }
      request.options.mini_tree_generations = *gens;
    } else {
      return site_usage();
    }
  }
  if (year_given && no_privacy) return site_usage();

  // The site reads the vault and never writes it.
  auto loaded = read_family_tree_read_only(vault);
  if (!loaded) {
    fmt::print(stderr, "{}\n", loaded.error().display());
    return 1;
  }
  // "I12" names the person "@I12@".
  if (auto& root = request.options.root_person; root && !loaded->persons.contains(*root) &&
                                                loaded->persons.contains(fmt::format("@{}@", *root)))
    root = fmt::format("@{}@", *root);
  request.family = std::make_shared<const FamilyTree>(std::move(*loaded));
  // The loaded tree is left to the end of the process: the command ends
  // right after the export, and taking 10,000 persons apart one by one
  // would only add to it. One reference, never freed.
  static auto* const kept_until_exit = new std::vector<SharedTree>;
  kept_until_exit->push_back(request.family);
  // The tree page and the mini-trees: the family tree's layout and image.
  // The platform starts with the first tree, or when the export binds the
  // provider to its graph (on this thread, before the pages are composed on
  // several), so a refused folder stops before it says anything.
  auto cards = std::make_shared<SiteTreeCards>(*ui::site_tree_cards());
  cards->lay_out = [lay_out = cards->lay_out](const FamilyTree& tree, const std::string& focus, std::int32_t gens) {
    ui::start_offscreen_tree_platform();
    return lay_out(tree, focus, gens);
  };
  cards->bind = [bind = cards->bind](const FamilyTree& tree) {
    ui::start_offscreen_tree_platform();
    return bind(tree);
  };
  cards->bind_pages = [bind = cards->bind_pages](const FamilyTree& tree,
                                                      const std::function<std::optional<std::string_view>(const std::string&)>& page_link) {
    ui::start_offscreen_tree_platform();
    return bind(tree, page_link);
  };
  request.tree_cards = std::move(cards);
  auto exported = export_site(std::move(request));
  if (!exported) {
    fmt::print(stderr, "Export failed: {}\n", exported.error().message);
    return 1;
  }
  fmt::print("Exported to {}\n", *exported);
  return 0;
}

}  // namespace corvane::bench
