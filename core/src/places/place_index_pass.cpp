#include "places/place_index_pass.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "files.hpp"
#include "logging.hpp"
#include "notes/note_paths.hpp"
#include "text.hpp"
#include "vault/journal.hpp"
#include "vault/safety_net.hpp"

namespace corvane {

namespace {
constexpr const char* kPlaceIndexPassLog = "corvane_core::places::index_pass";
}  // namespace

NoteWriteOutcome write_place_index_pass(VaultWriteSession& session, const Gazetteer& index,
                                        const PlaceIndexNotesScope& scope) {
  namespace fs = std::filesystem;
  PassJournal plan;
  plan.pass = "place-index";
  plan.entry = text::decode_utf8_lossy(
      safety_net_entry_path(session.root, "place-index").lexically_relative(session.root).generic_string());
  auto pass = JournaledPass::begin(session.root, std::move(plan));
  if (!pass) {
    NoteWriteOutcome refused;
    refused.failed.push_back({std::string(kPlacesFolder), pass.error().message});
    return refused;
  }
  // The pass on disk keeps each note before its first change (or notes it
  // as new) for a kill; the journal in memory puts them back after a
  // failure here.
  NoteWriteJournal journal;
  NoteWriteJournal* carried = session.journal;
  std::function<Status(std::string_view)> carried_hook = carried ? carried->before_change : nullptr;
  journal.before_change = [&](std::string_view rel) -> Status {
    std::error_code ec;
    const bool there = fs::exists(fs::symlink_status(session.root / fs::path(std::string(rel)), ec));
    Status kept = there ? pass->keep_copy(rel) : pass->update({std::string(rel)}, {});
    if (!kept) return kept;
    if (carried_hook) return carried_hook(rel);
    return {};
  };
  session.journal = &journal;
  // One flush for the whole pass at its end.
  const bool caller_skips_flush = session.skip_flush;
  session.skip_flush = true;
  NoteWriteOutcome outcome = write_place_index_notes(session, index, scope);
  bool failed = !note_write_failures(outcome).empty();
  if (!failed && !caller_skips_flush) {
    std::vector<fs::path> files;
    for (const NoteWriteJournal::Kept& kept : journal.kept()) files.push_back(session.root / fs::path(kept.rel));
    if (Status flushed = flush_written_files(session.root, files); !flushed) {
      outcome.failed.push_back({std::string(kPlacesFolder), flushed.error().message});
      failed = true;
    }
  }
  session.skip_flush = caller_skips_flush;
  if (failed) {
    LOG_ERROR(kPlaceIndexPassLog, "place index write failed; putting {} notes back", journal.notes().size());
    for (const std::string& rel : journal.roll_back(session))
      LOG_ERROR(kPlaceIndexPassLog, "{} could not be put back and keeps its new text", rel);
  } else {
    // Every note is written: from here a kill is completed, not undone.
    (void)pass->mark_finished();
  }
  pass->close(false);
  session.journal = carried;
  return outcome;
}

}  // namespace corvane
