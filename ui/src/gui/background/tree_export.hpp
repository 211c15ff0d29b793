#pragma once
// The tree's SVG export job: the privacy view of the snapshot, the tree of
// the tab's focus and options, its document, written whole through the
// atomic write. Run on a worker; the window's command starts it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "gui/background/export_jobs.hpp"
#include "gui/views/tree/records.hpp"
#include "model/records.hpp"

namespace corvane::ui {

struct TreeSvgExportJob {
  std::filesystem::path target;
  TreeOptions options;  // a copy of the main tab's
  std::optional<std::string> focus;
  SharedTree family;  // the vault's shared snapshot
  std::optional<std::int32_t> reference_year;  // none: living persons stay as they are
  std::optional<std::filesystem::path> vault_root;  // a target inside it is refused
};

// The SVG document of the job's tree over a graph (no descendant markers:
// the image has none); empty when the tree is (no focus, focus gone, too
// many descendants).
std::optional<std::string> tree_svg_document(const FamilyTree& tree, const std::optional<std::string>& focus,
                                             const TreeOptions& options);

// Success: the target's display text. Failure: "status.export_inside_vault"
// (nothing written), "status.export_empty_tree" (nothing written), or the
// system's text of a failed write (an older file stays as it was).
ExportOutcome run_tree_svg_export(TreeSvgExportJob job);

}  // namespace corvane::ui
