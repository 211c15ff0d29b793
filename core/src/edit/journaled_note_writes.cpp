/*
 * Ties a write session to a pass journal on disk for the lifetime of one object. Beginning it
 * swaps the session's journal for its own and turns flushing off; each note about to change then
 * goes through the hook, which records it in the pass before the write goes on. Callers flush,
 * mark the pass finished and close it, or roll back, and the destructor hands the session its
 * former settings.
 */
#include "edit/journaled_note_writes.hpp"

#include <system_error>
#include <utility>

#include "files.hpp"
#include "text.hpp"
#include "vault/safety_net.hpp"

namespace corvane {

Result<std::unique_ptr<JournaledNoteWrites>> JournaledNoteWrites::begin(VaultWriteSession& session, std::string name,
                                                                        std::string commit_message,
                                                                        const PassLock* held) {
  PassJournal plan;
  plan.entry = text::decode_utf8_lossy(
      safety_net_entry_path(session.root, name).lexically_relative(session.root).generic_string());
  // The name is moved only now, since the entry path above is built from it.
  plan.pass = std::move(name);
  plan.commit_message = std::move(commit_message);
  auto pass = held ? JournaledPass::begin(session.root, std::move(plan), *held)
                   : JournaledPass::begin(session.root, std::move(plan));
  if (!pass) return std::unexpected(pass.error());
  return std::unique_ptr<JournaledNoteWrites>(new JournaledNoteWrites(session, std::move(*pass)));
}

JournaledNoteWrites::JournaledNoteWrites(VaultWriteSession& session, JournaledPass pass)
    : session_(session), pass_(std::move(pass)), carried_(session.journal), caller_skips_flush_(session.skip_flush) {
  // A caller's own journal hands on its hook (tests fail a step with it).
  std::function<Status(std::string_view)> carried_hook = carried_ ? carried_->before_change : nullptr;
  // The hook captures this object's address, which holds because the object lives on the heap and
  // can't be copied. A failed record returns before the carried hook runs, and either error stops
  // the note's change.
  journal_.before_change = [this, carried_hook](std::string_view rel) -> Status {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool there = fs::exists(fs::symlink_status(session_.root / fs::path(std::string(rel)), ec));
    Status kept = there ? pass_.keep_copy(rel) : pass_.update({std::string(rel)}, {});
    if (!kept) return kept;
    if (carried_hook) return carried_hook(rel);
    return {};
  };
  session_.journal = &journal_;
  // One flush for the whole pass at its end, not one per note: a merge
  // moving a thousand references writes a thousand notes.
  session_.skip_flush = true;
}

JournaledNoteWrites::~JournaledNoteWrites() {
  session_.skip_flush = caller_skips_flush_;
  session_.journal = carried_;
}

Status JournaledNoteWrites::flush() {
  session_.skip_flush = caller_skips_flush_;
  if (caller_skips_flush_) return {};
  std::vector<std::filesystem::path> files;
  for (const NoteWriteJournal::Kept& kept : journal_.kept()) files.push_back(session_.root / std::filesystem::path(kept.rel));
  return flush_written_files(session_.root, files);
}

std::vector<std::string> JournaledNoteWrites::roll_back() {
  // Flushing is set back first, so restored notes are written the way the caller asked.
  session_.skip_flush = caller_skips_flush_;
  std::vector<std::string> left = journal_.roll_back(session_);
  close();
  return left;
}

void JournaledNoteWrites::mark_finished() { (void)pass_.mark_finished(); }

void JournaledNoteWrites::close() {
  if (!open_) return;
  pass_.close(false);
  open_ = false;
}

}  // namespace corvane
