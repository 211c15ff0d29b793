#include "gui/background/vocab_rename_job.hpp"

#include <set>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "files.hpp"

#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "text.hpp"
#include "vault/git_commit.hpp"
#include "vault/journal.hpp"
#include "vault/safety_net.hpp"
#include "vocab.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kVocabRenameGitLog = "corvane_core::vault::git";

// Worded as the atomic write words a note it may not replace.
std::string read_only_note_message(const std::filesystem::path& file) {
  return fmt::format("IO error: cannot write {}: {}", display_path(file),
                     std::make_error_code(std::errc::permission_denied).message());
}

std::function<void(std::size_t)>& vocab_rename_hook_slot() {
  static std::function<void(std::size_t)> hook;
  return hook;
}

// Adds one note's outcome, its failures named by the note's path.
void merge_one(NoteWriteOutcome& into, NoteWriteOutcome one, const std::string& rel_path,
               std::vector<NoteWriteFailure>& failures) {
  for (NoteWriteFailure& failure : note_write_failures(one)) failures.push_back({rel_path, std::move(failure.message)});
  merge_note_write_reports(into, std::move(one));
}

}  // namespace

VocabRenameNoteHookScope::VocabRenameNoteHookScope(std::function<void(std::size_t)> hook) {
  vocab_rename_hook_slot() = std::move(hook);
}
VocabRenameNoteHookScope::~VocabRenameNoteHookScope() { vocab_rename_hook_slot() = nullptr; }
const std::function<void(std::size_t)>& vocab_rename_note_hook() { return vocab_rename_hook_slot(); }

Result<JournaledPass> begin_vocab_rename_pass(const std::filesystem::path& root) {
  PassJournal plan;
  plan.pass = "vocab-rename";
  plan.entry = text::decode_utf8_lossy(
      safety_net_entry_path(root, "vocab-rename").lexically_relative(root).generic_string());
  auto pass = JournaledPass::begin(root, std::move(plan));
  if (!pass) return pass;
  const std::string vocab(kVocabFileName);
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(root / vocab, ec))) {
    if (auto noted = pass->update({vocab}, {}); !noted) return std::unexpected(noted.error());
  } else if (auto kept = pass->keep_copy(vocab); !kept) {
    return std::unexpected(kept.error());
  }
  return pass;
}

VocabRenameOutcome vocab_rename_job(VocabRenameInput input) {
  VaultWriteSession session = std::move(input.session);
  const std::filesystem::path& root = input.vault_root;
  VocabRenameOutcome result;
  NoteWriteOutcome outcome;
  std::optional<JournaledPass> given = std::move(input.pass);

  // Committed before the pass lets go of the vault: a pass of another
  // process that takes the lock next finds these files committed, and its
  // own commits hold only its own files.
  const auto commit = [&] {
    if (!input.history_enabled) return;
    std::vector<std::string> paths{std::string(kVocabFileName)};
    for (std::string& path : note_write_report_paths(outcome)) paths.push_back(std::move(path));
    const GitStatus committed = git_commit_files(root, paths, input.commit_message);
    if (!committed && committed.error().kind != GitErrorKind::NotFound) {
      LOG_WARN(kVocabRenameGitLog, "git ({}) did not complete: {}", "vocabulary rename", committed.error().display());
      // One sentence for the user; git's own text is in the log.
      result.git_warning = lookup_text_with_args("status.git_failed", {{"err", committed.error().display_line()}});
    }
  };
  if (input.persons.empty() && input.sources.empty()) {
    // The dictionary alone changed: it stays as written.
    commit();
    if (given) given->close(false);
  } else {
    // Every note is kept first under the pass journal, so a kill half way
    // puts each one back as it was, the dictionary with them.
    Result<JournaledPass> pass = given ? Result<JournaledPass>(std::move(*given)) : begin_vocab_rename_pass(root);
    given.reset();
    if (!pass) {
      end_vault_write(std::move(session));
      // None was written: each is named, as a crash of the job names them.
      for (const PreparedPersonNote& note : input.persons) result.failures.push_back({note.rel_path, pass.error().message});
      for (const PreparedSourceNote& note : input.sources) result.failures.push_back({note.rel_path, pass.error().message});
      result.notes_untouched = true;
      return result;
    }
    for (const PreparedPersonNote& note : input.persons)
      if (auto kept = pass->keep_copy(note.rel_path); !kept) result.failures.push_back({note.rel_path, kept.error().message});
    for (const PreparedSourceNote& note : input.sources)
      if (auto kept = pass->keep_copy(note.rel_path); !kept) result.failures.push_back({note.rel_path, kept.error().message});
    // A note the user made read-only is not replaced behind their back (the
    // atomic write's rename would): it is named as one not written.
    std::set<std::string> read_only;
    const auto check_writable = [&](const std::string& rel) {
      std::error_code ec;
      const auto perms = std::filesystem::status(root / std::filesystem::path(rel), ec).permissions();
      if (ec) return;
      using P = std::filesystem::perms;
      if ((perms & (P::owner_write | P::group_write | P::others_write)) == P::none) {
        read_only.insert(rel);
        result.failures.push_back({rel, read_only_note_message(root / std::filesystem::path(rel))});
      }
    };
    for (const PreparedPersonNote& note : input.persons) check_writable(note.rel_path);
    for (const PreparedSourceNote& note : input.sources) check_writable(note.rel_path);
    if (result.failures.size() > read_only.size()) {
      pass->roll_back();
      end_vault_write(std::move(session));
      result.notes_untouched = true;
      return result;
    }
    std::size_t written = 0;
    const auto after_note = [&] {
      pass_step_boundary();
      if (input.after_note) input.after_note(++written);
    };
    for (const PreparedPersonNote& note : input.persons) {
      if (read_only.contains(note.rel_path)) continue;
      merge_one(outcome, write_note_batch_persons(session, {note}, input.source_links), note.rel_path, result.failures);
      after_note();
    }
    for (const PreparedSourceNote& note : input.sources) {
      if (read_only.contains(note.rel_path)) continue;
      merge_one(outcome, write_note_batch_sources(session, {note}), note.rel_path, result.failures);
      after_note();
    }
    // A note that could not be written stays as it was and is named; the
    // others keep the new kind and are committed (only a kill half way
    // puts every note back, from the journal at the next open).
    // Not one note holds the new name: the dictionary goes back, and there
    // is nothing to commit.
    result.notes_untouched =
        !result.failures.empty() && note_write_report_paths(outcome).empty() && outcome.unchanged.empty();
    if (result.notes_untouched) {
      pass->roll_back();
    } else {
      (void)pass->mark_finished();
      commit();
      pass->close(false);
    }
  }
  end_vault_write(std::move(session));
  return result;
}

}  // namespace corvane::ui
