#pragma once
// The family tree screen. Its model is built by the tree view; the tab keeps
// the options and filters it was opened with, so a data change rebuilds the
// same view.
#include <optional>
#include <set>
#include <string>

#include "gui/app/tree_options.hpp"
#include "text.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The tab's own tree options (the App's tree_* fields are only the defaults
// of a new tree tab).
struct TreeTabOptions {
  TreeViewMode mode = TreeViewMode::Hourglass;
  bool horizontal = false;
  bool portraits = true;
  bool occupation = false;
  bool birthplace = false;
  bool show_all_spouses = false;
  bool dim_dead_ends = true;
  bool show_relations = true;
  bool relation_colors = true;
  bool relation_labels = true;
  TreeMarker marker = TreeMarker::None;
  bool operator==(const TreeTabOptions&) const = default;
};

struct TreeScreen {
  std::optional<std::string> focus;
  TreeTabOptions options;
  std::string filter_surname;
  std::string filter_tag;
  LifeFilter filter_life = LifeFilter::All;
  // The persons that pass the filters; none while no filter is set.
  std::optional<std::set<std::string>> filter_matches;
  // The model no longer matches the graph; the tree view builds it again.
  bool model_stale = false;
  tk::canvas::Cache cache;

  // A text filter counts when something is left after trimming.
  bool any_filter() const {
    return !text::trim(filter_surname).empty() || !text::trim(filter_tag).empty() || filter_life != LifeFilter::All;
  }

  // After a change of the graph: the model and the filter set are rebuilt
  // from the graph by the tree view; here they are marked for it.
  void rebuild() {
    model_stale = true;
    if (!any_filter()) filter_matches.reset();
    cache.clear();
  }
};

}  // namespace corvane::ui
