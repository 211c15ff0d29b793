#pragma once
// The export formats as data, for the places that list and call them, and
// the context an export of a vault starts from.
#include <filesystem>
#include <span>
#include <string_view>

#include "exporter/export_context.hpp"
#include "model/place_uses.hpp"
#include "model/records.hpp"
#include "result.hpp"

namespace corvane {

// Writes the graph in the row's format to the output file by the out-file
// rule (write_out_file): a file, or a link's target, is complete or
// untouched, keeping an older content on failure; a FIFO or a device is
// written into.
using ExportWrite = Status (*)(const FamilyTree& tree, const ExportContext& context,
                               const std::filesystem::path& output);

struct ExporterEntry {
  std::string_view id;
  std::string_view label_key;
  std::string_view extension;  // without the dot
  ExportWrite write = nullptr;
};

// "gedcom" (GEDCOM text, "ged"), then "gedz" (bundle with media, "gedz").
std::span<const ExporterEntry> exporter_entries();

// The row whose extension is the output file's (the text after the last
// dot of its name, not a leading dot; ASCII case ignored); the first row
// when there is none or no row has it.
const ExporterEntry& exporter_for_output_file(const std::filesystem::path& output);

// The vault folder, and with a place lookup the coordinates and wider
// names of the graph's place texts.
ExportContext vault_export_context(const FamilyTree& tree, const std::filesystem::path& vault,
                                   const PlaceLookup* places);

}  // namespace corvane
