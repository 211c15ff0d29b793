#pragma once
// The timeline screen; its layout comes from its own background job.
#include <optional>
#include <string>

#include "tk/canvas.hpp"

namespace corvane::ui {

struct TimelineScreen {
  std::optional<std::string> person;
  bool stale = false;
  tk::canvas::Cache cache;
  void rebuild() {
    stale = true;
    cache.clear();
  }
};

}  // namespace corvane::ui
