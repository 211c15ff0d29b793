#pragma once
// The research health screen; its figures come from its own background job.
namespace corvane::ui {

struct ResearchHealthScreen {
  bool stale = false;
  void rebuild() { stale = true; }
};

}  // namespace corvane::ui
