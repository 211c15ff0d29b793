// corvane-vault-tool export <vault> <out> [--keep-living]: the vault as a
// GEDCOM file, or as a .gedz bundle when <out> ends in "gedz" (any case).
// Living persons become placeholders unless --keep-living is given; a
// second line says how many.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "exporter/exporters.hpp"
#include "exporter/gedz_bundle.hpp"
#include "load/vault_load.hpp"
#include "model/family_walks.hpp"
#include "model/privacy.hpp"
#include "places/gazetteer.hpp"

int export_command(int argc, char** argv) {
  using namespace corvane;
  const bool keep_living = argc == 5 && std::string_view(argv[4]) == "--keep-living";
  if (argc != 4 && !keep_living) {
    fmt::print(stderr, "usage: corvane-vault-tool export <vault> <out> [--keep-living]\n");
    return 2;
  }
  // The command-line program's identity names the header and the bundle's
  // GEDCOM entry.
  AppIdentity identity;
  identity.short_name = "corvane-family";
  identity.display_name = "Corvane Family";
  identity.version = "0.21.0";
  install_app_identity(std::move(identity));
  const std::filesystem::path vault = argv[2];
  const std::filesystem::path out = argv[3];
  auto loaded = read_family_tree(vault);
  if (!loaded) {
    fmt::print(stderr, "{}\n", loaded.error().display());
    return 1;
  }
  const std::optional<std::int32_t> reference_year = privacy_reference_year(!keep_living);
  const SharedTree tree = std::make_shared<const FamilyTree>(std::move(*loaded));
  const std::size_t placeholders = exported_placeholder_count(*tree, reference_year);
  SharedTree view = build_privacy_view(tree, reference_year);
  const Gazetteer places = load_place_index(vault);
  const ExportContext context = vault_export_context(*view, vault, &places);
  const ExporterEntry& row = exporter_for_output_file(out);
  if (auto written = row.write(*view, context, out); !written) {
    fmt::print(stderr, "error: {}\n", written.error().message);
    return 1;
  }
  const std::size_t media = row.id == "gedz" ? bundle_media_names(*view, vault).size() : 0;
  fmt::print("exported {} ({}): {} persons, {} families, {} sources, {} media files\n", out.string(), row.id,
             persons_sorted_excluding_research(view->persons).size(), view->families.size(), view->sources.size(),
             media);
  if (!keep_living)
    fmt::print("{} living {} written as {} (--keep-living writes them whole)\n", placeholders,
               placeholders == 1 ? "person" : "persons", placeholders == 1 ? "a placeholder" : "placeholders");
  return 0;
}
