#pragma once
// The full reload's background read: the whole vault read again off the GUI
// thread, handed back as one TreeReloaded that carries the read's mark, so
// that the receiver can tell a result that no longer fits the vault on disk.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "gui/app/message.hpp"
#include "gui/app/quiet_mark.hpp"
#include "model/records.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// The family tree of one full read, as TreeReloaded hands it over (once).
struct ReloadedTree {
  FamilyTree tree;
  // Whether the notes read still need the format migration, as the read
  // answered it; without an answer the graph's note names tell.
  std::optional<bool> needs_migration = std::nullopt;
};

// Reads the whole vault at the mark's `vault`: the tree with the mark, or
// the mark with "IO error: ..." / "YAML error: ...". Never a partial tree.
// Blocks the calling thread.
ReloadResult vault_reload_job(QuietMark mark);

// Starts the read on the worker pool and returns at once. The task yields
// exactly one TreeReloaded: the job's result, or for a job that threw, the
// mark with the runtime's description ("task 7 panicked with message ...").
tk::Task spawn_vault_reload_job(QuietMark mark);

// Frees a replaced family tree (or a whole workspace) on a worker: freeing
// a large one costs the GUI thread several frames. The task yields nothing.
template <class T>
tk::Task free_off_gui_thread(T value) {
  // A stream that sends nothing: the value dies in the stream's body on the
  // runtime's thread, never with the task on the GUI thread.
  auto held = std::make_shared<T>(std::move(value));
  return tk::Task::stream([held = std::move(held)](tk::Sink&) mutable { held.reset(); });
}

}  // namespace corvane::ui
