#pragma once
// The background part of renaming a vocabulary term: every changed person
// and source note written, all or none, then committed with "vocab.toml".
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "edit/note_writes.hpp"
#include "gui/app/status.hpp"
#include "notes/title.hpp"
#include "vault/journal.hpp"

namespace corvane::ui {

// What the job owns: copies of the records to write, never the graph.
struct VocabRenameInput {
  VaultWriteSession session;
  std::filesystem::path vault_root;
  std::string commit_message;
  std::vector<PreparedPersonNote> persons;
  std::vector<PreparedSourceNote> sources;
  SourceLinkNames source_links;
  bool history_enabled = false;
  // Called after each note written with the count so far; none by default.
  std::function<void(std::size_t)> after_note;
  // The pass begun before "vocab.toml" took the new name, holding its copy:
  // the dictionary goes back with the notes after a kill. None: the job
  // begins its own.
  std::optional<JournaledPass> pass = std::nullopt;
};

// Begins the rename's pass and keeps "vocab.toml" in it (or notes it as
// new), before the dictionary is written with the new name.
Result<JournaledPass> begin_vocab_rename_pass(const std::filesystem::path& root);

struct VocabRenameOutcome {
  std::vector<NoteWriteFailure> failures;  // path relative to the vault, message
  std::optional<std::string> git_warning;
  // With failures: no note took the new name (each was put back, or none
  // could be written), and nothing was committed.
  bool notes_untouched = false;
};

// Writes the notes under the pass journal: when the journal cannot keep
// them all, every note is put back as it was and nothing is committed.
// Otherwise commits "vocab.toml" and the written notes when history is on;
// a note that cannot be written stays as it was, and when none could be
// written nothing is committed. Ends the write session however it leaves.
VocabRenameOutcome vocab_rename_job(VocabRenameInput input);

// The `after_note` a rename started from the window gets while a scope is
// alive (tests stop a job half way with it); none otherwise.
class VocabRenameNoteHookScope {
 public:
  explicit VocabRenameNoteHookScope(std::function<void(std::size_t)> hook);
  ~VocabRenameNoteHookScope();
  VocabRenameNoteHookScope(const VocabRenameNoteHookScope&) = delete;
  VocabRenameNoteHookScope& operator=(const VocabRenameNoteHookScope&) = delete;
};
const std::function<void(std::size_t)>& vocab_rename_note_hook();

}  // namespace corvane::ui
