/*
 * Wraps the writing of the index's notes in a journaled pass, so that they are kept or put back
 * together. The pass is begun on the same session the notes are then written through. If it cannot
 * begin, the outcome holds just that error.
 */
#include "places/place_index_pass.hpp"

#include <string>

#include "edit/journaled_note_writes.hpp"
#include "logging.hpp"
#include "notes/note_paths.hpp"

namespace corvane {

namespace {
constexpr const char* kPlaceIndexPassLog = "corvane_core::places::index_pass";
}  // namespace

NoteWriteOutcome write_place_index_pass(VaultWriteSession& session, const Gazetteer& index,
                                        const PlaceIndexNotesScope& scope, const PassLock* held) {
  auto pass = JournaledNoteWrites::begin(session, "place-index", {}, held);
  if (!pass) {
    NoteWriteOutcome refused;
    refused.failed.push_back({std::string(kPlacesFolder), pass.error().message});
    return refused;
  }
  JournaledNoteWrites& writes = **pass;
  NoteWriteOutcome outcome = write_place_index_notes(session, index, scope);
  bool failed = !note_write_failures(outcome).empty();
  // The flush runs only when no note failed. Its error joins the outcome under the folder's name,
  // since it belongs to no single note, and leads to the same roll-back.
  if (!failed)
    if (Status flushed = writes.flush(); !flushed) {
      outcome.failed.push_back({std::string(kPlacesFolder), flushed.error().message});
      failed = true;
    }
  if (failed) {
    LOG_ERROR(kPlaceIndexPassLog, "place index write failed; putting {} notes back", writes.journal().notes().size());
    for (const std::string& rel : writes.roll_back())
      LOG_ERROR(kPlaceIndexPassLog, "{} could not be put back and keeps its new text", rel);
  } else {
    writes.mark_finished();
    writes.close();
  }
  return outcome;
}

}  // namespace corvane
