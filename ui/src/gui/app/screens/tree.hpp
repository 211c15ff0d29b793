#pragma once
// The family tree screen. Its model is built by the tree view; the tab keeps
// the options and filters it was opened with, so a data change rebuilds the
// same view.
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "gui/app/screens/fitted_camera.hpp"
#include "gui/app/tree_options.hpp"
#include "text.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

struct TreeScreen {
  std::optional<std::string> focus;
  // The tab's own options (the App's tree_* fields are only the defaults
  // of a new tree tab).
  TreeOptions options;
  // The persons that pass the filters; none while no filter is set.
  std::optional<std::set<std::string>> filter_matches;
  // The model no longer matches the graph; the tree view builds it again.
  bool model_stale = false;
  tk::canvas::Cache cache;
  // The laid-out tree the canvas draws; empty until the tab is built.
  TreeModel model;
  // The user's displacement from the view that centres the focus card, in
  // screen pixels, and the zoom.
  tk::Vector pan{0, 0};
  float zoom = 1;
  // The user panned or zoomed: `pan` and `zoom` are theirs. Until then the
  // canvas fits the tree to every size it is given and keeps what it chose
  // in `fitted`.
  bool camera_moved = false;
  FittedCameraMemo fitted = std::make_shared<FittedCamera>();
  // Whether the cache was painted for a dark theme (none: not yet); copies
  // share it as they share the cache.
  std::shared_ptr<std::optional<bool>> painted_dark = std::make_shared<std::optional<bool>>();

  // A text filter counts when something is left after trimming.
  bool any_filter() const {
    return !text::trim(options.surname_filter).empty() || !text::trim(options.tag_filter).empty() ||
           options.life_filter != LifeFilter::Everyone;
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
