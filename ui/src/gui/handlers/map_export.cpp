#include "gui/handlers/map_export.hpp"

#include <utility>

#include "gui/handlers/tree.hpp"
#include "i18n/locale.hpp"

namespace corvane::ui {

tk::Task start_map_svg_export(App& app, std::filesystem::path destination, MapSvgExportInputs inputs) {
  inputs.destination = std::move(destination);
  inputs.reference_year = tree_export_reference_year(app);
  if (const VaultWorkspace* ws = app.workspace()) {
    inputs.vault_root = ws->vault_root;
    inputs.places = ws->place_index;
  }
  inputs.family = app.vault_model_shared_snapshot();
  app.replace_status(StatusLine::ordinary(lookup_text("status.exporting")));
  return export_result_task([in = std::move(inputs)]() mutable { return run_map_svg_export(std::move(in)); });
}

}  // namespace corvane::ui
