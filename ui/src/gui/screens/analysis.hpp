#pragma once
// One analysis of the product's list, computed by its own background job.
#include <string>

namespace corvane::ui {

struct AnalysisScreen {
  std::string id;  // the analysis's identifier, part of the tab's key
  bool stale = false;
  void rebuild() { stale = true; }
};

}  // namespace corvane::ui
