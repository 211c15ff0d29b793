#pragma once
// The statistics screen; its figures come from its own background job.
namespace corvane::ui {

struct StatsScreen {
  bool stale = false;
  void rebuild() { stale = true; }
};

}  // namespace corvane::ui
