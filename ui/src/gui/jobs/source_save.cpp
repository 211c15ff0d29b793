/*
 * Writes one source's note under a write session and turns the outcome into SourceSaveDone. The
 * session passes from the caller through a shared holder into the job, which ends it after the
 * write. A finished job and a crashed one go through the same message builder.
 */
#include "gui/jobs/source_save.hpp"

#include <memory>
#include <utility>

#include "gui/background/spawn.hpp"

namespace corvane::ui {

SourceSaveOutput source_save_job(VaultWriteSession session, const Source& source, const std::string& rel_path,
                                 const LoadedNoteState& loaded) {
  NoteWriteOutcome outcome = write_note_batch_sources(session, {PreparedSourceNote{source, rel_path, loaded}});
  // Ended before the failures are gathered, as that step needs only `outcome`.
  end_vault_write(std::move(session));
  SourceSaveOutput output;
  for (NoteWriteFailure& failure : note_write_failures(outcome))
    output.errors.emplace_back(std::move(failure.label), std::move(failure.message));
  return output;
}

Message source_save_result_message(std::filesystem::path vault, JobOutcome<SourceSaveOutput> outcome) {
  SourceSaveOutput output;
  if (outcome) {
    output = std::move(*outcome);
  } else {
    output.errors.emplace_back(std::string(), std::move(outcome.error()));
  }
  return m::SourceSaveDone{std::move(output.errors), std::move(output.warnings), std::move(vault)};
}

tk::Task spawn_source_save_job(VaultWriteSession session, Source source, std::string rel_path,
                               LoadedNoteState loaded) {
  // Copied first because the session is moved away below, and both result handlers need the path.
  std::filesystem::path vault = session.root;
  // The session moves into the job; a job that never runs still ends it
  // when its closure goes.
  auto held = std::make_shared<VaultWriteSession>(std::move(session));
  return spawn_job(
      [held, source = std::move(source), rel_path = std::move(rel_path), loaded] {
        // Moves the session out of the holder, so the closure can do its work only once.
        return source_save_job(std::move(*held), source, rel_path, loaded);
      },
      [vault](SourceSaveOutput output) { return source_save_result_message(vault, std::move(output)); },
      [vault](std::string why) { return source_save_result_message(vault, std::unexpected(std::move(why))); });
}

}  // namespace corvane::ui
