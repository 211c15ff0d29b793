/*
 * Keeps the export formats in one fixed table, picks a row by the output file's name, and builds
 * the context that a vault export hands to the row's write function. The lookup falls back to the
 * first row, so the table's order matters.
 */
#include "exporter/exporters.hpp"

#include <algorithm>
#include <array>

#include "exporter/gedcom_text.hpp"
#include "exporter/gedcom_writer.hpp"
#include "exporter/gedz_bundle.hpp"
#include "files.hpp"

namespace corvane {

namespace {

Status write_gedcom_file(const FamilyTree& tree, const ExportContext& context, const std::filesystem::path& output) {
  return write_out_file(output, write_gedcom(tree, context));
}

constexpr std::array<ExporterEntry, 2> kExporters = {{
    {"gedcom", "action.export_gedcom", "ged", &write_gedcom_file},
    {"gedz", "action.export_gedz", "gedz", &export_gedz_bundle},
}};

}  // namespace

std::span<const ExporterEntry> exporter_entries() { return kExporters; }

const ExporterEntry& exporter_for_output_file(const std::filesystem::path& output) {
  const std::string name = output.filename().string();
  const auto dot = name.rfind('.');
  // "tree.GEDZ" finds the gedz row, while ".gedz", "tree" and ".." take the first one. "tree." has
  // an empty extension, matches no row and ends at the same fallback.
  if (name.empty() || name == ".." || dot == std::string::npos || dot == 0) return kExporters.front();
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  for (const auto& row : kExporters)
    if (ascii_equal_ignoring_case(extension, row.extension)) return row;
  return kExporters.front();
}

ExportContext vault_export_context(const FamilyTree& tree, const std::filesystem::path& vault,
                                   const PlaceLookup* places) {
  ExportContext context;
  context.vault_folder = vault;
  // Without a lookup both tables stay empty, and places go out with their own text only.
  if (places) {
    context.place_coordinates = export_place_coordinates(tree, *places);
    context.enclosing_places = export_place_regions(tree, *places);
  }
  return context;
}

}  // namespace corvane
