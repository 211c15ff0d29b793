#pragma once
// What the status line says when a background save comes back: the saved
// text with any old notes that could not be removed, or the notes that
// could not be written; and what a finished person save changes besides.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "edit/draft.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// A person save that ran to its end (SaveDone).
struct SaveOutcome {
  std::string person_id;
  // The vault the save wrote to.
  std::filesystem::path vault;
  // One entry per note written: the note's person id, then its path.
  TextPairs written;
  // Notes that could not be written: note name, error text.
  TextPairs errors;
  // Old notes that could not be removed: path, error text.
  TextPairs warnings;
  // The save created the vault's first person.
  bool founded = false;
  // Persons whose notes changed on disk after they were loaded (left alone).
  std::vector<std::string> conflicts;
  // Persons whose notes the save meant to write and did not (a failed write
  // or a conflict): their records are read back from disk.
  std::vector<std::string> unwritten;
  // The draft that was saved: the edit closes only while it is still the
  // one shown (typing during the save stays).
  std::shared_ptr<const PersonDraft> draft;
  // Nothing was written: a note changed outside or a write failed, and
  // every note the save had touched was put back.
  bool refused = false;
  // The source and place notes the save made (written unless refused).
  std::vector<std::string> new_notes;
};

// The vault handler's arm of SaveDone and SourceSaveDone; none for any
// other message.
std::optional<tk::Task> save_result_arm(App& app, Message& message);

// After a save with errors: the graph already shows what the save meant to
// write, so the notes it did not write are read back from disk (note by
// note, or the full reload that keeps the edit states). A note not on disk
// (a person the save would have created) keeps its record: its edit holds it.
tk::Task reread_unwritten_notes(App& app, const std::vector<std::string>& ids);
// The same for the one source or research note (`kind`) of `id` after a save
// that did not write it; a note with no file keeps its record, unstamped.
tk::Task reread_unwritten_note(App& app, NoteKind kind, const std::string& id);

// One error line for a batch of failed note writes ("status.note_write_failed"
// for one, "status.note_write_failed_many" naming the first of several);
// every failure after the first is logged as a warning. Nothing for none.
void report_note_write_failures(App& app, const TextPairs& failures);

// `message` as an ordinary line, followed by "status.stale_cleanup_warning"
// for the first old note that could not be removed and the count of the
// others.
void show_saved_status(App& app, std::string message, const TextPairs& warnings);

// After the first save of a vault: makes the person the vault's founder
// when they are its one real person (every other is marked research or
// still being created) and no founder who still exists is set. True when
// the founder was set.
bool make_sole_person_founder(App& app, const std::string& person_id);

}  // namespace corvane::ui
