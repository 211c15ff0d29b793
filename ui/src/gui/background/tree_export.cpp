/*
 * Exports the family tree as an SVG file: it checks the target, derives the privacy view, builds
 * and renders the tree model, and writes the document. Each failure returns early with its text,
 * and the file is written last.
 */
#include "gui/background/tree_export.hpp"

#include <unordered_map>
#include <utility>

#include "files.hpp"
#include "gui/views/tree/card.hpp"
#include "gui/views/tree/model.hpp"
#include "i18n/locale.hpp"
#include "model/privacy.hpp"

namespace corvane::ui {

std::optional<std::string> tree_svg_document(const FamilyTree& tree, const std::optional<std::string>& focus,
                                             const TreeOptions& options) {
  // The image draws no corner markers: counting descendants for each card
  // would only cost time.
  TreeOptions drawn = options;
  drawn.marker = TreeMarker::None;
  const TreeModel model = build_tree_model(tree, focus, drawn);
  if (model.cards.empty()) return std::nullopt;
  return render_tree_card_svg(model, {}, drawn.relation_colors, drawn.relation_labels);
}

ExportOutcome run_tree_svg_export(TreeSvgExportJob job) {
  auto failed = [](std::string why) { return ExportOutcome{std::unexpected(std::move(why))}; };
  // Without a vault root this check is skipped.
  if (job.vault_root && export_target_inside_vault(*job.vault_root, job.target))
    return failed(lookup_text("status.export_inside_vault"));
  // Has to come before the privacy view, which takes the pointer over; a missing snapshot gets the
  // same text as a tree without cards.
  if (!job.family) return failed(lookup_text("status.export_empty_tree"));
  SharedTree view = build_privacy_view(std::move(job.family), job.reference_year);
  std::optional<std::string> document = tree_svg_document(*view, job.focus, job.options);
  // The document is a string of its own, so the view can be let go before the write.
  view.reset();
  if (!document) return failed(lookup_text("status.export_empty_tree"));
  if (Status written = write_file_atomically(job.target, *document); !written) return failed(written.error().message);
  return ExportOutcome{path_display_text(job.target)};
}

}  // namespace corvane::ui
