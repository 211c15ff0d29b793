#pragma once
// The background work started after every message. Each kind of job has a
// starter that knows its view (when the job is wanted), its slots and its
// job; the pass tries them in table order and starts a job only on a slot
// whose rule allows it, so hidden views cost nothing and an unchanged
// result is never computed twice.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/job_token.hpp"
#include "gui/app/profile.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// What one pass asks the product profile once, for every starter.
struct JobPass {
  std::vector<std::uint8_t> analysis_modules;
  std::vector<AnalysisEntry> analyses;
  // The product's date-year function for the query jobs; none: the core's.
  std::optional<std::int32_t> (*date_parser)(std::string_view) = nullptr;

  bool offers_module(std::uint8_t code) const;
  // The product's analysis of that id; none when it lists no such analysis.
  const AnalysisEntry* analysis(std::string_view id) const;
};

// One slot a starter may start a job on: its bookkeeping and whether it
// holds a result.
struct SlotHandle {
  JobSlotState* state = nullptr;
  bool has_result = false;
};

template <class Result>
SlotHandle slot_handle(JobSlot<Result>& slot) {
  return SlotHandle{&slot, slot.result.has_value()};
}

struct JobStarter {
  std::string name;
  // Whether the job's view is on screen now and the product offers it.
  std::function<bool(const App&, const JobPass&)> on_view;
  // The job's slots, in order: one for most jobs, one per pane of the query
  // screen. Asked only while the view is on screen.
  std::function<std::vector<SlotHandle>(App&)> slots;
  // Starts the job for the slot at `which` with its own copy of the token
  // (the slot already waits for it); the job's task.
  std::function<tk::Task(App&, const JobPass&, std::size_t which, JobToken token)> job;
  // A starter whose own tables decide what to start (the relief tiles: a
  // tile is never queued twice, whatever else is in flight) gives this
  // instead of `slots` and `job`: the task of what it started, or none.
  std::function<tk::Task(App&, const JobPass&)> start;
};

struct JobStarters {
  std::vector<JobStarter> list;
};

// The window's starters in the order they are tried: the health panel's
// two scans, the active screen's job, the map's playback plan and relief
// tiles. Each subsystem adds its own here with one line.
void register_job_starters(JobStarters& starters);

// The pass over `starters`: nothing without an open vault; otherwise every
// due slot of every starter whose view is on screen gets a job, started
// with a token for the current data revision. The batch of their tasks.
tk::Task run_job_starters(App& app, const JobStarters& starters);

}  // namespace corvane::ui
