#pragma once
// The note writes of one write session as one pass on disk: begun, the pass
// journal (vault/journal.hpp) keeps a copy of every note before its first
// change, or lists it as new, so a kill half way is undone at the next open,
// or completed once the pass is marked finished; the journal in memory puts
// the notes back after a failure within the process. The session writes
// unflushed meanwhile and flush() flushes what it wrote, once.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "edit/note_writes.hpp"
#include "result.hpp"
#include "vault/journal.hpp"
#include "vault/write_registry.hpp"

namespace corvane {

class JournaledNoteWrites {
 public:
  // Begins the pass `name` (its safety-net entry of that name) on the
  // session and puts its journal in the session's place; a journal the
  // session carried keeps its hook, called after the copy is kept. With
  // `held`, the pass borrows the vault's pass lock the caller took before
  // it changed anything; without it the pass takes the lock itself.
  static Result<std::unique_ptr<JournaledNoteWrites>> begin(VaultWriteSession& session, std::string name,
                                                            std::string commit_message = {},
                                                            const PassLock* held = nullptr);
  // Gives the session back its journal and its flushing; a pass left open
  // is rolled back, as a JournaledPass destroyed open is.
  ~JournaledNoteWrites();
  JournaledNoteWrites(const JournaledNoteWrites&) = delete;
  JournaledNoteWrites& operator=(const JournaledNoteWrites&) = delete;

  NoteWriteJournal& journal() { return journal_; }
  // Flushes the notes written, unless the caller's session skips flushing;
  // then the session flushes as its caller asked again.
  Status flush();
  // Puts every written note back and closes the pass: the paths that could
  // not be put back.
  std::vector<std::string> roll_back();
  // Every note is written: from here a kill is completed, not undone.
  void mark_finished();
  bool finished() const { return pass_.journal().finished; }
  // Ends the pass.
  void close();

 private:
  explicit JournaledNoteWrites(VaultWriteSession& session, JournaledPass pass);

  VaultWriteSession& session_;
  JournaledPass pass_;
  NoteWriteJournal journal_;
  NoteWriteJournal* carried_;
  bool caller_skips_flush_;
  bool open_ = true;
};

}  // namespace corvane
