#pragma once
// Writing a saved source's note in the background. The handler has already
// put the source into the graph; the job only makes the note file follow,
// under the write session the handler began, and ends that session in
// every case. It commits nothing.
#include <filesystem>
#include <string>

#include "edit/note_writes.hpp"
#include "gui/app/message.hpp"
#include "gui/jobs/history_jobs.hpp"
#include "model/records.hpp"
#include "tk/task.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

// The notes that did not end up as asked, each as (note, message), and the
// old notes that could not be removed, each as (path, message).
struct SourceSaveOutput {
  TextPairs errors;
  TextPairs warnings;
  bool operator==(const SourceSaveOutput&) const = default;
};

// Writes `source` at `rel_path` (`loaded`: what the graph knew of the file
// before the save changed it) and ends the session.
SourceSaveOutput source_save_job(VaultWriteSession session, const Source& source, const std::string& rel_path,
                                 const LoadedNoteState& loaded);

// SourceSaveDone of a finished job, or of one that did not complete: then a
// single failure without a note, worded by the runtime.
Message source_save_result_message(std::filesystem::path vault, JobOutcome<SourceSaveOutput> outcome);

tk::Task spawn_source_save_job(VaultWriteSession session, Source source, std::string rel_path,
                               LoadedNoteState loaded);

}  // namespace corvane::ui
