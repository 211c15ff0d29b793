/*
 * Writes, removes and restores note files while keeping track, per path, of which session touched
 * a note last and what it left on disk. Every write or removal first claims its note: the path is
 * checked, an older session steps back, an outside change becomes a conflict, and the journal
 * keeps the former bytes. The file is then changed with the vault lock and the table's mutex held,
 * and the result goes into an outcome that callers merge and turn into messages. The batch
 * functions further down prepare persons, sources, research and places for that one path.
 */
#include "edit/note_writes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>

#include "notes/note_parsers.hpp"
#include "notes/note_paths.hpp"
#include "notes/relations.hpp"
#include "notes/title.hpp"
#include "notes/titles.hpp"
#include "notes/place_frontmatter.hpp"
#include "notes/research_frontmatter.hpp"
#include "model/coord_source.hpp"
#include "text.hpp"
#include "files.hpp"
#include "vault/safety_net.hpp"

namespace fs = std::filesystem;

namespace corvane {

namespace {

// One entry per note path written or removed in this process.
struct SequenceEntry {
  // Sequence of the session that last claimed the note; a claim by a session with a lower number
  // is skipped.
  std::uint64_t sequence = 0;
  // What this process left on disk the last time it touched the note: the
  // file's stamp, or nothing after a removal. Unknown when the step failed.
  bool left_known = false;
  // Means something only while left_known is true; empty then says that the note was gone.
  std::optional<NoteDiskStamp> left;
};

// One mutex guards all entries. The map keeps its nodes in place, so a claim's pointer to an entry
// stays good when other paths are added.
struct WriteSequenceTable {
  std::mutex mutex;
  std::map<std::string, SequenceEntry> entries;
};

WriteSequenceTable& sequence_table() {
  static WriteSequenceTable table;
  return table;
}

// Paths are keys component by component: "\" separates like "/".
std::string sequence_key(const fs::path& full) {
  // The separators are replaced by hand because a platform where "\" is an ordinary character
  // would leave them. "a\b/./c.md" becomes "a/b/c.md", the same key as "a/b/c.md"; letter case is
  // kept.
  std::string generic = full.generic_string();
  for (char& c : generic)
    if (c == '\\') c = '/';
  return fs::path(generic).lexically_normal().generic_string();
}

bool has_visible_text(std::string_view s) { return !text::trim(s).empty(); }

// The relative path as checked: "\" separates like "/".
std::string slashed(std::string_view rel_path) {
  std::string out(rel_path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool path_is_within(const fs::path& inner, const fs::path& outer) {
  // Compares whole components, so "/vault2/x" is not within "/vault", though the text begins
  // alike. A path counts as within itself.
  auto [o_end, i_it] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  (void)i_it;
  return o_end == outer.end();
}

// Whether the file now differs from what the caller loaded and from what this
// process itself last left there.
bool changed_outside(const fs::path& full, const LoadedNoteState& loaded, const SequenceEntry* entry) {
  // A caller that loaded nothing to compare with can't have a conflict.
  if (loaded.kind == LoadedNoteState::Kind::Unchecked) return false;
  std::optional<NoteDiskStamp> now = note_disk_stamp(full);
  // Two missing files are the same, a missing and a present one are not, and two present ones are
  // compared by stamp.
  auto same = [&](const std::optional<NoteDiskStamp>& other) {
    if (now.has_value() != other.has_value()) return false;
    return !now || now->matches(*other);
  };
  std::optional<NoteDiskStamp> expected;
  if (loaded.kind == LoadedNoteState::Kind::Present) expected = loaded.stamp;
  if (same(expected)) return false;
  // Lets a caller save twice without loading again. Loaded at time 100 and written by this process
  // at 105, the note no longer matches 100, but it matches what was left, so it isn't an outside
  // change. A note another program then touches at 110 matches neither.
  if (entry && entry->left_known && same(entry->left)) return false;
  return true;
}

void record_failure(NoteWriteOutcome& outcome, std::string label, std::string message) {
  outcome.failed.push_back(NoteWriteFailure{std::move(label), std::move(message)});
}

}  // namespace

bool NoteDiskStamp::matches(const NoteDiskStamp& other) const {
  if (mtime != other.mtime) return false;
  // A size is compared only when both stamps have one. Stamps made from a tree's stored times
  // carry none, and those go by the time alone.
  if (size && other.size && *size != *other.size) return false;
  return true;
}

std::optional<NoteDiskStamp> note_disk_stamp(const fs::path& full_path) {
  std::error_code ec;
  // Looks at the path itself without following a link, while the time and size below are those of
  // a link's target. A link whose target is gone therefore has no stamp.
  auto status = fs::symlink_status(full_path, ec);
  if (ec || !fs::exists(status)) return std::nullopt;
  NoteDiskStamp stamp;
  stamp.mtime = fs::last_write_time(full_path, ec);
  if (ec) return std::nullopt;
  auto size = fs::file_size(full_path, ec);
  // An unreadable size leaves the stamp usable, matched by its time.
  if (!ec) stamp.size = size;
  return stamp;
}

LoadedNoteState LoadedNoteState::of_file(const fs::path& full_path) {
  if (auto stamp = note_disk_stamp(full_path)) return present(*stamp);
  return absent();
}

std::optional<fs::path> checked_note_path(const fs::path& root, std::string_view rel_path) {
  if (rel_path.empty()) return std::nullopt;
  // Empty and "." components are refused here, not skipped.
  std::size_t pos = 0;
  // The "<=" gives a trailing separator its own empty part: for "a/" the second round starts at 2,
  // the length, finds nothing and refuses the path. A leading separator is refused the same way in
  // the first round.
  while (pos <= rel_path.size()) {
    std::size_t end = rel_path.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = rel_path.size();
    std::string_view part = rel_path.substr(pos, end - pos);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    pos = end + 1;
  }
  auto joined = join_vault_relative_path(root, rel_path);
  if (!joined) return std::nullopt;
  // The folder must stay inside the vault once links are followed.
  std::error_code ec;
  fs::path real_root = fs::weakly_canonical(root, ec);
  if (ec) return std::nullopt;
  // The weak form resolves the folders that exist and keeps the rest as written, so a note may go
  // into a folder not made yet. A link inside the vault that leads out of it shows up here as a
  // parent outside the real root.
  fs::path real_parent = fs::weakly_canonical(joined->parent_path(), ec);
  if (ec || !path_is_within(real_parent, real_root)) return std::nullopt;
  return joined;
}

namespace {

// The shared start of writing or removing one note: the path checked, the
// safety-net copy taken, and the note claimed in the sequence table under
// its lock. Nothing is returned (and the outcome says why) when a later
// session already touched the note or it changed outside since it was read.
struct NoteClaim {
  // Members are destroyed in reverse order, so the table's mutex is released before the vault's
  // lock, the opposite of how they were taken.
  fs::path full;
  std::string checked_rel;
  // Held from the check to the end of the write or removal: the vault's
  // lock keeps another process from changing the note in between.
  std::optional<VaultFolderLock> vault_lock;
  std::unique_lock<std::mutex> lock;
  // Set only once every check has passed; its fields may be read or changed only while the mutex
  // is held.
  SequenceEntry* entry = nullptr;
};

std::optional<NoteClaim> claim_note(const VaultWriteSession& session, std::string_view rel_path,
                                    const LoadedNoteState& loaded, NoteWriteOutcome& outcome,
                                    const std::string& failure_label, WrittenNote conflict) {
  auto full = checked_note_path(session.root, rel_path);
  if (!full) {
    record_failure(outcome, failure_label, fmt::format(fmt::runtime(kUnsafeNotePathMessage), rel_path));
    return std::nullopt;
  }
  NoteClaim claim{*full, slashed(rel_path), std::nullopt, {}, nullptr};
  // Comes before the locks and the tests below, so it is asked for even when the note is then
  // skipped or found in conflict.
  if (session.safety_net) write_safety_net(*session.safety_net, session.root, fs::path(claim.checked_rel));

  // The vault's lock comes first and the mutex second, as in the journal's roll-back. Taking them
  // the other way round in one place could leave two threads waiting for each other.
  claim.vault_lock.emplace(session.root);
  auto& table = sequence_table();
  claim.lock = std::unique_lock(table.mutex);
  std::string key = sequence_key(claim.full);
  auto found = table.entries.find(key);
  // If session 7 has claimed the note, session 5 arriving late is skipped, so the older content
  // doesn't replace the newer. An equal number passes, which lets one session write the same note
  // again.
  if (found != table.entries.end() && found->second.sequence > session.sequence) {
    outcome.skipped.emplace_back(rel_path);
    return std::nullopt;
  }
  if (changed_outside(claim.full, loaded, found == table.entries.end() ? nullptr : &found->second)) {
    outcome.conflicts.push_back(std::move(conflict));
    return std::nullopt;
  }
  // The bytes are kept in memory first, then the hook runs, both before anything changes on disk.
  // If either fails the note is left alone, and no sequence number is recorded for it.
  if (session.journal) {
    Status kept = session.journal->remember(session.root, claim.checked_rel);
    if (kept && session.journal->before_change) kept = session.journal->before_change(claim.checked_rel);
    if (!kept) {
      record_failure(outcome, failure_label, kept.error().message);
      return std::nullopt;
    }
  }
  // The entry is created only here; the lookup above uses find so that a refused note adds nothing
  // to the table.
  claim.entry = &table.entries[key];
  // The number stands even when the step that follows fails.
  claim.entry->sequence = session.sequence;
  return claim;
}

}  // namespace

void write_note_guarded(const VaultWriteSession& session, std::string_view rel_path, std::string_view id,
                        std::string_view label, const NoteRenderer& renderer, NoteWriteOutcome& outcome,
                        const LoadedNoteState& loaded) {
  // Handled apart from other refused paths because there is no path to fall back on for the label;
  // the id takes its place.
  if (rel_path.empty()) {
    record_failure(outcome, std::string(has_visible_text(label) ? label : id), std::string(kEmptyNotePathMessage));
    return;
  }
  std::string failure_label(has_visible_text(label) ? label : rel_path);
  auto claim = claim_note(session, rel_path, loaded, outcome, failure_label,
                          WrittenNote{std::string(id), std::string(label), std::string(rel_path)});
  if (!claim) return;
  SequenceEntry& entry = *claim->entry;
  const std::string& checked_rel = claim->checked_rel;
  const fs::path* full = &claim->full;
  auto& lock = claim->lock;
  // Cleared before rendering, so a failed step leaves no stale stamp behind. The next write then
  // has just its loaded state to compare with.
  entry.left_known = false;
  // The renderer runs with the table's mutex held. It must not call back into a function here that
  // takes that mutex, such as note_changed_on_disk, or the thread would wait for itself.
  NoteWriteResult result = renderer(NoteWriterContext{session.root, session.skip_flush}, checked_rel);
  if (result) {
    // Stamped before the mutex is released, and also when the content was unchanged, so another
    // thread's write can't be taken for this one's.
    entry.left = note_disk_stamp(*full);
    entry.left_known = true;
  }
  // Only the mutex goes here; the vault's lock stays with the claim until the function returns.
  lock.unlock();

  if (!result) {
    record_failure(outcome, failure_label, result.error().display());
    return;
  }
  WrittenNote note{std::string(id), std::string(label), std::string(rel_path)};
  // Only a real write announces the change to the vault; a note whose content already matched is
  // reported as unchanged.
  if (*result == NoteWriteStatus::Written) {
    note_vault_note_changed(session.root, checked_rel);
    outcome.written.push_back(std::move(note));
  } else {
    outcome.unchanged.push_back(std::move(note));
  }
}

void remove_vault_note_file(const VaultWriteSession& session, std::string_view rel_path, NoteWriteOutcome& outcome,
                            const LoadedNoteState& loaded) {
  auto claim = claim_note(session, rel_path, loaded, outcome, std::string(rel_path),
                          WrittenNote{std::string{}, std::string(rel_path), std::string(rel_path)});
  if (!claim) return;
  const fs::path* full = &claim->full;
  auto& lock = claim->lock;
  std::error_code ec;
  // Without an error, false means there was nothing to remove, which is reported as already absent
  // and not as a failure.
  bool existed = fs::remove(*full, ec);
  SequenceEntry& entry = *claim->entry;
  // With the stamp emptied below, a known entry records that this process left no file there.
  // After an error the state is unknown, and a later write doesn't rely on it.
  entry.left_known = !ec;
  entry.left.reset();
  lock.unlock();

  if (ec) {
    if (ec == std::errc::no_such_file_or_directory) {
      outcome.already_absent.emplace_back(rel_path);
    } else {
      record_failure(outcome, std::string(rel_path), ec.message());
    }
  } else if (existed) {
    note_vault_note_changed(session.root, claim->checked_rel);
    outcome.removed.emplace_back(rel_path);
  } else {
    outcome.already_absent.emplace_back(rel_path);
  }
}

Status NoteWriteJournal::remember(const fs::path& root, std::string_view rel_path) {
  std::string rel = slashed(rel_path);
  // The first call for a note wins. Writing it twice in one session keeps the bytes from before
  // the first write, which are the ones a roll-back needs.
  if (known_.contains(rel)) return {};
  auto full = join_vault_relative_path(root, rel);
  if (!full) return fail(fmt::format(fmt::runtime(kUnsafeNotePathMessage), rel));
  std::error_code ec;
  auto status = fs::symlink_status(*full, ec);
  // Stays empty when there is no file, which tells the roll-back to remove the note instead of
  // rewriting it.
  std::optional<std::string> bytes;
  if (!ec && fs::exists(status)) {
    auto read = platform::read_file_bytes(*full);
    if (!read) return fail(read.error().message);
    bytes = std::move(*read);
    if (fs::is_regular_file(status)) modes_[rel] = status.permissions();
  }
  // Marked as known only after the read succeeded, so a failed call can be tried again. It must
  // come before the next line, which moves the path away.
  known_.insert(rel);
  kept_.push_back(Kept{std::move(rel), std::move(bytes)});
  return {};
}

// Goes through the kept notes from last to first and puts back each one that differs now. One that
// fails doesn't stop the others; its path is collected instead. The journal itself is not emptied.
std::vector<std::string> NoteWriteJournal::roll_back(const VaultWriteSession& session) const {
  std::vector<std::string> not_restored;
  // Held over the whole roll-back, while the table's mutex is taken anew for each note.
  VaultFolderLock vault_lock(session.root);
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
    auto full = join_vault_relative_path(session.root, it->rel);
    if (!full) {
      not_restored.push_back(it->rel);
      continue;
    }
    auto& table = sequence_table();
    std::unique_lock lock(table.mutex);
    // A note that holds what was kept was not changed by this write (a
    // refused one among them): a copy put in its place would be a new file
    // with the system's default mode, writable where the user had made it
    // read-only.
    std::error_code state_ec;
    const fs::file_status now = fs::symlink_status(*full, state_ec);
    const bool there = !state_ec && fs::exists(now);
    // With bytes kept, a regular file holding the same bytes is passed over; with none kept, a
    // missing file is. A failed read doesn't compare equal, so that note is written back.
    if (it->bytes ? there && fs::is_regular_file(now) && platform::read_file_bytes(*full) == *it->bytes : !there)
      continue;
    // The sequence is only ever raised below: an entry at 9 stays at 9 when session 7 rolls back.
    SequenceEntry& entry = table.entries[sequence_key(*full)];
    bool restored = true;
    if (it->bytes) {
      // Written back with the note's own mode from the start: a note closed
      // to others is never readable by them on its way back.
      const auto mode = modes_.find(it->rel);
      restored = write_file_atomically(*full, *it->bytes,
                                       session.skip_flush ? AtomicWriteMode::Unflushed : AtomicWriteMode::Flushed, {},
                                       mode != modes_.end() ? std::optional(mode->second & fs::perms::mask)
                                                            : std::nullopt)
                     .has_value();
    } else {
      std::error_code ec;
      fs::remove(*full, ec);
      restored = !ec || ec == std::errc::no_such_file_or_directory;
    }
    // What is there now is the program's own doing either way.
    entry.sequence = std::max(entry.sequence, session.sequence);
    // Taken after the attempt, whether it worked or not, so the next save in this process doesn't
    // see the roll-back as an outside change.
    entry.left = note_disk_stamp(*full);
    entry.left_known = true;
    if (!restored) not_restored.push_back(it->rel);
    note_vault_note_changed(session.root, it->rel);
  }
  // Collected from last to first, so it is turned round to give the order in which the notes were
  // first kept.
  std::reverse(not_restored.begin(), not_restored.end());
  return not_restored;
}

// In the order first kept. A note is listed even if its hook or its write failed afterwards, as
// the bytes are kept before both.
std::vector<std::string> NoteWriteJournal::notes() const {
  std::vector<std::string> out;
  out.reserve(kept_.size());
  for (const Kept& kept : kept_) out.push_back(kept.rel);
  return out;
}

// Asks the same question as a claim, but claims nothing and takes no vault lock. The answer holds
// for that moment only, and the write tests again.
bool note_changed_on_disk(const VaultWriteSession& session, std::string_view rel_path, const LoadedNoteState& loaded) {
  auto full = checked_note_path(session.root, rel_path);
  if (!full) return false;  // the write itself reports the path
  auto& table = sequence_table();
  std::lock_guard lock(table.mutex);
  auto found = table.entries.find(sequence_key(*full));
  return changed_outside(*full, loaded, found == table.entries.end() ? nullptr : &found->second);
}

// Prefers the time this process recorded over the one on disk, so after an outside edit it still
// returns the time of our own write. A recorded removal gives nothing, without a look at the disk;
// the disk is asked only when no state is known.
std::optional<FileTime> note_time_left(const fs::path& root, std::string_view rel_path) {
  auto full = join_vault_relative_path(root, slashed(rel_path));
  if (!full) return std::nullopt;
  {
    auto& table = sequence_table();
    std::lock_guard lock(table.mutex);
    if (auto found = table.entries.find(sequence_key(*full)); found != table.entries.end() && found->second.left_known)
      return found->second.left ? std::optional<FileTime>(found->second.left->mtime) : std::nullopt;
  }
  if (auto stamp = note_disk_stamp(*full)) return stamp->mtime;
  return std::nullopt;
}

// Notes already absent are listed with the removed ones, since both are gone. Unchanged, skipped,
// failed and conflicting notes are left out.
std::vector<std::string> note_write_report_paths(const NoteWriteOutcome& outcome) {
  std::vector<std::string> paths;
  for (const auto& note : outcome.written) paths.push_back(note.rel_path);
  for (const auto& path : outcome.removed) paths.push_back(path);
  for (const auto& path : outcome.already_absent) paths.push_back(path);
  return paths;
}

void merge_note_write_reports(NoteWriteOutcome& target, NoteWriteOutcome added) {
  auto append = [](auto& to, auto& from) {
    for (auto& item : from) to.push_back(std::move(item));
  };
  append(target.written, added.written);
  append(target.unchanged, added.unchanged);
  append(target.removed, added.removed);
  append(target.already_absent, added.already_absent);
  append(target.skipped, added.skipped);
  append(target.failed, added.failed);
  append(target.conflicts, added.conflicts);
}

// Conflicts are added after the plain failures, each as a message naming its path, with the path
// as label when the note has no visible one.
std::vector<NoteWriteFailure> note_write_failures(const NoteWriteOutcome& outcome) {
  std::vector<NoteWriteFailure> failures = outcome.failed;
  for (const auto& conflict : outcome.conflicts) {
    std::string label = has_visible_text(conflict.label) ? conflict.label : conflict.rel_path;
    failures.push_back(
        NoteWriteFailure{label, fmt::format(fmt::runtime(kNoteConflictMessage), conflict.rel_path)});
  }
  return failures;
}

// A single failure gives its message without the label; several are joined with their labels. The
// summary is empty only for an empty list, which has already returned, so it can be dereferenced.
Status note_write_report_error(NoteWriteOutcome outcome) {
  const std::vector<NoteWriteFailure> failures = note_write_failures(outcome);
  if (failures.empty()) return {};
  if (failures.size() == 1) return fail(failures.front().message);
  return fail(*summarize_write_failures(failures));
}

std::optional<std::string> summarize_write_failures(const std::vector<NoteWriteFailure>& failures) {
  if (failures.empty()) return std::nullopt;
  std::string out;
  // Three failures at most are spelled out. Five give "A: x; B: y; C: z; (+2)", and exactly three
  // have no count at the end.
  std::size_t shown = std::min<std::size_t>(failures.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i) out += "; ";
    out += failures[i].label;
    out += ": ";
    out += failures[i].message;
  }
  if (failures.size() > 3) out += fmt::format("; (+{})", failures.size() - 3);
  return out;
}

// ---------------------------------------------------------------------------

NoteWriteOutcome write_note_batch_persons(const VaultWriteSession& session, const std::vector<PreparedPersonNote>& notes,
                                          const SourceLinkNames& source_names) {
  NoteWriteOutcome outcome;
  // Each note is claimed and reported on its own, so one that fails or conflicts doesn't stop
  // those after it. The same holds for the sources below.
  for (const auto& note : notes) {
    write_note_guarded(
        session, note.rel_path, note.person.id, note.title,
        [&](const NoteWriterContext& context, std::string_view rel) {
          return write_person_note(note.person, note.title, note.relations, source_names, context.root,
                                   context.skip_flush, rel);
        },
        outcome, note.loaded);
  }
  return outcome;
}

NoteWriteOutcome write_note_batch_sources(const VaultWriteSession& session,
                                          const std::vector<PreparedSourceNote>& notes) {
  NoteWriteOutcome outcome;
  for (const auto& note : notes) {
    write_note_guarded(
        session, note.rel_path, note.source.id, note.source.title,
        [&](const NoteWriterContext& context, std::string_view rel) {
          return write_source_note(context, note.source, rel);
        },
        outcome, note.loaded);
  }
  return outcome;
}

// Finds the time stored when the note was read, without touching the disk. No size is stored, so
// the comparison goes by time. Kinds without a time table here, and ids without a time, come back
// unchecked, which switches the outside-change test off for them.
LoadedNoteState loaded_note_state(const FamilyTree& tree, NoteKind kind, const std::string& id) {
  const std::unordered_map<std::string, FileTime>* stamps = nullptr;
  switch (kind) {
    case NoteKind::Person: stamps = &tree.person_mtimes; break;
    case NoteKind::Source: stamps = &tree.source_mtimes; break;
    case NoteKind::Research: stamps = &tree.research_mtimes; break;
    default: break;
  }
  if (stamps)
    if (auto it = stamps->find(id); it != stamps->end())
      return LoadedNoteState::present(NoteDiskStamp{it->second, std::nullopt});
  // Never read from a file: a note the program is about to create.
  return LoadedNoteState::unchecked();
}

NoteWriteOutcome write_note_batch_sources_capture(const VaultWriteSession& session, const FamilyTree& tree,
                                                  const std::string& source_id) {
  auto found = tree.sources.find(source_id);
  // An id the tree doesn't hold gives an empty outcome, not a failure.
  if (found == tree.sources.end()) return {};
  PreparedSourceNote note{found->second, source_note_rel_path(tree, source_id),
                          loaded_note_state(tree, NoteKind::Source, source_id)};
  return write_note_batch_sources(session, {note});
}

NoteWriteOutcome write_note_batch_research(const VaultWriteSession& session, const FamilyTree& tree,
                                           const std::string& research_id, const LoadedNoteState& loaded) {
  NoteWriteOutcome outcome;
  auto found = tree.research_notes.find(research_id);
  if (found == tree.research_notes.end()) return outcome;
  const ResearchNote& note = found->second;
  const TitleMap titles = assign_person_note_titles(tree.persons);
  const SourceLinkNames links = source_link_names(tree);
  write_note_guarded(
      session, research_note_rel_path(tree, research_id), note.id, note.title,
      [&](const NoteWriterContext& context, std::string_view rel) {
        return write_research_note(context, note, rel, titles, links);
      },
      outcome, loaded);
  return outcome;
}

std::vector<PreparedPersonNote> prepare_person_notes(const FamilyTree& tree, const std::vector<Person>& persons) {
  // Built once from the whole tree and shared by every person in the loop.
  const auto titles = assign_person_note_titles(tree.persons);
  const auto links = source_link_names(tree);
  std::vector<PreparedPersonNote> out;
  for (const auto& person : persons) {
    PreparedPersonNote note;
    // The person's own data comes from the list passed in, but title, families, path and loaded
    // time come from the tree. An edit must be in the tree already to show in those; a person the
    // tree lacks keeps an empty title.
    note.person = person;
    if (auto t = titles.find(person.id); t != titles.end()) note.title = t->second;
    note.relations = person_relations_for_note(person, tree.families, titles, links);
    note.rel_path = person_note_rel_path(tree, person.id);
    note.loaded = loaded_note_state(tree, NoteKind::Person, person.id);
    out.push_back(std::move(note));
  }
  return out;
}

NoteWriteOutcome write_note_batch_persons_relations(const VaultWriteSession& session, const FamilyTree& tree,
                                                    const Person& person) {
  return write_note_batch_persons(session, prepare_person_notes(tree, {person}), source_link_names(tree));
}

NoteWriteOutcome write_note_batch_places(const VaultWriteSession& session, const PlaceNote& place,
                                         const LoadedNoteState& loaded, std::string_view rel) {
  NoteWriteOutcome outcome;
  // An empty path means a new note, whose path is derived from the place itself.
  const std::string file = rel.empty() ? new_place_note_rel_path(place) : std::string(rel);
  write_note_guarded(
      session, file, place.name, place.name,
      [&](const NoteWriterContext& context, std::string_view path) { return write_place_note(context, place, path); },
      outcome, loaded);
  return outcome;
}

NoteTextResult render_place_note(const PlaceNote& place) {
  PlaceFrontmatterOut fm;
  fm.lat = place.lat;
  fm.lon = place.lon;
  fm.name = place.name;
  fm.aliases = collect_note_aliases(place.name, place.aliases);
  fm.historical_names = place.historical_names;
  // An empty id is left unset, so it isn't handed on as an empty value.
  if (!place.id.empty()) fm.id = place.id;
  fm.display_name = place.display_name;
  fm.region = place.region;
  fm.country = place.country;
  fm.parish = place.parish;
  fm.county = place.county;
  // The source describes the coordinates, so it is given only with both; a latitude alone sets
  // none.
  if (place.lat && place.lon) fm.source = std::string(coord_source_word(place.source));
  fm.custom_fields = place.custom_fields;
  auto block = render_place_front_matter(fm);
  if (!block) return std::unexpected(NoteWriteError{NoteWriteError::Kind::Yaml, block.error().message});
  std::string text = std::move(*block);
  // Notes that are present but empty still count, so the heading with the name appears only when
  // there are none at all.
  if (place.notes) {
    text += *place.notes;
  } else {
    text += "# ";
    text += place.name;
  }
  text += "\n";
  return text;
}

NoteWriteResult write_place_note(const NoteWriterContext& context, const PlaceNote& place, std::string_view rel_path) {
  auto rendered = render_place_note(place);
  // The whole text is rendered before the file is touched, so a rendering error leaves the note as
  // it was.
  if (!rendered) return std::unexpected(rendered.error());
  return write_note_keeping_layout(context.root / fs::path(std::string(rel_path)), *rendered, context.skip_flush,
                                   reads_as_written_note(*rendered, parse_place_note));
}

std::string join_citation_parts(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (const auto& piece : pieces) {
    if (!out.empty()) {
      std::size_t pos = out.size();
      // Looks at what has been joined so far, not at the separator. With ", " as separator, "p. 4"
      // and "copy" give "p. 4, copy", while "p. 4." and "copy" give "p. 4. copy", so no comma
      // follows the full stop.
      char32_t last = text::prev_char(out, pos);
      switch (last) {
        case U',': case U'.': case U':': case U';': case U'!': case U'?':
          out += ' ';
          break;
        default:
          out += separator;
      }
    }
    out += piece;
  }
  return out;
}

}  // namespace corvane
