// corvane-vault-tool tree-svg <vault> <person> <out> [--view hourglass|ancestors|descendants]
//   [--depth N] [--horizontal] [--all-spouses] [--no-relations] [--keep-living]:
// the SVG image the window's tree export writes, from the settings' default
// switches (hourglass, depth 4 unless given), living persons hidden unless
// --keep-living.
#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "config/app_config.hpp"
#include "gui/background/tree_export.hpp"
#include "gui/views/tree/layout.hpp"
#include "gui/views/tree/model.hpp"
#include "i18n/relation_kinds.hpp"
#include "load/vault_load.hpp"
#include "model/privacy.hpp"
#include "product_profile.hpp"
#include "vocab.hpp"

namespace corvane::bench {

namespace {

int tree_svg_usage() {
  fmt::print(stderr,
             "usage: corvane-vault-tool tree-svg <vault> <person> <out> [--view hourglass|ancestors|descendants] "
             "[--depth N] [--horizontal] [--all-spouses] [--no-relations] [--keep-living]\n");
  return 2;
}

}  // namespace

int tree_svg_command(int argc, char** argv) {
  // argv: program, "tree-svg", vault, person, out, options...
  if (argc < 5) return tree_svg_usage();
  const std::filesystem::path vault = argv[2];
  std::string person = argv[3];
  ui::TreeSvgExportJob job;
  job.target = argv[4];
  job.options = ui::tree_options_from_config(AppConfig{});
  bool keep_living = false;
  for (int i = 5; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--view" && has_value) {
      const std::string_view v = argv[++i];
      if (v == "hourglass") job.options.view = ui::TreeView::Hourglass;
      else if (v == "ancestors") job.options.view = ui::TreeView::Ancestors;
      else if (v == "descendants") job.options.view = ui::TreeView::Descendants;
      else return tree_svg_usage();
    } else if (arg == "--depth" && has_value) {
      const std::string_view v = argv[++i];
      std::uint32_t depth = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), depth);
      if (ec != std::errc() || end != v.data() + v.size()) {
        fmt::print(stderr, "not a depth: {}\n", v);
        return 2;
      }
      job.options.depth = static_cast<std::int32_t>(std::min<std::uint32_t>(depth, 12));
    } else if (arg == "--horizontal") {
      job.options.horizontal = true;
    } else if (arg == "--all-spouses") {
      job.options.show_all_spouses = true;
    } else if (arg == "--no-relations") {
      job.options.show_relations = false;
    } else if (arg == "--keep-living") {
      keep_living = true;
    } else {
      return tree_svg_usage();
    }
  }
  auto loaded = read_family_tree(vault);
  if (!loaded) {
    fmt::print(stderr, "error: {}\n", loaded.error().display());
    return 1;
  }
  // "I12" names the person "@I12@".
  if (!loaded->persons.contains(person) && loaded->persons.contains(fmt::format("@{}@", person)))
    person = fmt::format("@{}@", person);
  if (!loaded->persons.contains(person)) {
    fmt::print(stderr, "error: no person {}\n", person);
    return 1;
  }
  // The relation kinds as the window registers them for this vault: where
  // a related person's card goes, and the lines' labels.
  set_relation_kinds(desktop::product_profile()->relation_kinds(), load_vocab_toml(vault).relation_kind);
  job.focus = person;
  job.family = std::make_shared<const FamilyTree>(std::move(*loaded));
  job.reference_year = privacy_reference_year(!keep_living);
  job.vault_root = vault;
  ui::start_offscreen_tree_platform();  // the life labels are measured
  ui::ExportOutcome outcome = ui::run_tree_svg_export(std::move(job));
  if (!outcome.result) {
    fmt::print(stderr, "error: {}\n", outcome.result.error());
    return 1;
  }
  fmt::print("{}\n", *outcome.result);
  return 0;
}

}  // namespace corvane::bench
