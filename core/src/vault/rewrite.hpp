#pragma once
// Applying a whole family graph built elsewhere (an import, a merge, a demo
// vault) to a vault folder in one blocking pass: snapshot commit, notes set
// aside into the safety net, every note written, research links turned into
// plain text after a replacement, final commit.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <memory>
#include <vector>

#include "model/records.hpp"
#include "vault/journal.hpp"
#include "vault/bundle.hpp"
#include "vault/media.hpp"
#include "vault/rewrite_merge.hpp"
#include "result.hpp"

namespace corvane {

enum class RewriteMode : std::uint8_t { Replace = 0, Merge = 1, Fresh = 2 };

enum class RewriteStage : std::uint8_t {
  Reading = 0, Parsing = 1, Snapshot = 2, Media = 3, Places = 4, Clearing = 5, Writing = 6, Mapping = 7,
  Committing = 8,
};
// "rewrite.reading", ... : the text key the window shows for a stage.
std::string_view rewrite_stage_text_key(RewriteStage stage);

struct RewriteOutcome;
using RewriteProgress = std::function<void(RewriteStage)>;

// The place steps run inside the pass but belong to the places layer above
// this one, so the caller hands them in. One object serves one pass: it
// keeps the place index from the preparation to the mapping stage.
class RewritePlaceSteps {
 public:
  virtual ~RewritePlaceSteps() = default;
  // Before notes are set aside: places_created, places_bound, place_conflicts.
  // It changes no more of the tree than its place references: the pass
  // reads the records' ids and names beside it.
  virtual void prepare(const std::filesystem::path& vault, FamilyTree& tree, RewriteOutcome& outcome,
                       const RewriteProgress& progress) = 0;
  // After the notes are written: places_to_review, place_mirror_error.
  virtual void map(const std::filesystem::path& vault, const FamilyTree& tree, RewriteOutcome& outcome,
                   const RewriteProgress& progress) = 0;
};

struct RewriteRequest {
  std::string snapshot_message;
  std::string commit_message;
  std::filesystem::path vault_root;
  // Where the records' media links are resolved; no media step without one.
  std::shared_ptr<const MediaSource> media_source;
  bool places = false;
  RewriteMode mode = RewriteMode::Fresh;
  // Run when `places` is set.
  std::shared_ptr<RewritePlaceSteps> place_steps;
  // Merge mode with an imported tree: folds it into the vault's tree after
  // the media step (merge_imported_tree, handed in from the layer above).
  RewriteImportMerge import_merge = {};
  // When given, run on a thread of its own while the notes are written,
  // with the tree as written (it no longer changes then); done before the
  // pass returns.
  std::function<void(const FamilyTree&)> beside_writing;
  // The caller's process ends right after the pass: the pass's own memory
  // (the notes' bytes, their paths and titles, the first commit) is left
  // to the exit instead of freed piece by piece.
  bool left_to_exit = false;
  // The vault's pass lock, when the caller took it before it read the
  // vault; the pass takes it itself, before its snapshot, otherwise.
  const PassLock* pass_lock = nullptr;
  // Run once the notes are written, before the commit, with the tree as
  // written: what the caller still writes into the vault goes into the
  // pass's commit.
  std::function<void(const FamilyTree&)> before_commit = {};
};

struct RewriteOutcome {
  MediaReport media;
  std::optional<std::string> place_mirror_error;
  std::uint64_t places_created = 0;
  std::uint64_t places_bound = 0;
  std::uint64_t place_conflicts = 0;
  std::uint64_t places_to_review = 0;
  std::uint64_t research_kept = 0;
  // Why the snapshot before or the commit after did not complete (git
  // present but failing): the pass's history is missing and the caller
  // says so, in git's one line that says what failed (the rest is in
  // the log). Absent when history was recorded or git is not installed.
  std::optional<std::string> history_error;
  // The counts of the import merge of Merge mode (zero without one).
  ImportMergeReport import_merge;
};

// The start of a pass, which needs none of its records: a pass cut off
// earlier dealt with, the history's repository made (and, but for a fresh
// vault, the snapshot before the pass), the journal begun, watching the
// place notes' folder (with `places`) and the research notes' (Replace).
// A fresh import opens its pass while its file is still being converted.
// Dropped unused, it takes its journal back.
struct RewriteOpening {
  std::filesystem::path vault;
  bool history = false;
  std::optional<std::string> history_error;
  std::filesystem::path entry;  // the pass's safety-net entry
  // The pass lock the opening took (none when the request brought one);
  // let go of after the pass.
  std::optional<PassLock> own_lock;
  std::optional<JournaledPass> pass;
  // Vault-relative paths of new notes (expect_new_notes), in byte order:
  // those in the journal, and of them those whose names were looked up.
  std::vector<std::string> journaled;
  std::vector<std::string> looked_up;
  // A new vault's commit identity (ensure_git_identity) is left to the pass
  // to set once its notes are written, before the commit: no git child runs
  // while the notes are written, so none can outlive a cut pass holding its
  // lock.
  bool identity_pending = false;

  // Of `rels`, those whose folder is empty or missing now are listed in the
  // journal as notes the pass may create, and each of them in an empty
  // folder is looked up once there (the persons' folder is made first):
  // the kernel then knows the name is free, and creating the note later
  // needs no search of a folder of tens of thousands of entries for it.
  // Only a hint, worth it while something else keeps the caller busy:
  // names never written cost the look-up (a roll-back finds nothing there
  // to take away), notes not named are journaled and written the same.
  void expect_new_notes(std::vector<std::string> rels);
};

// Reports only RewriteStage::Snapshot (not for a fresh vault).
Result<RewriteOpening> open_rewrite(const RewriteRequest& request, const RewriteProgress& progress);

// Why a pass that writes the vault's notes from its records must not run:
// the first note (outside the place notes) that the load could not read,
// named with what is wrong in it, or nothing when every note read. Its
// record is missing from `tree`, so the notes linking to it would be
// written without it and a merge would add its person again.
std::optional<std::string> unreadable_note_refusal(const FamilyTree& tree);

// Blocks until done; the failure is the text to show. `incoming` (the
// records an import brought in) is used for the media step when given, and
// in Merge mode is then merged into `tree` through `import_merge`. Opens
// the pass itself unless `opened` (open_rewrite of the same request) is
// given.
Result<RewriteOutcome> rewrite_vault(FamilyTree& tree, std::optional<FamilyTree> incoming,
                                     const RewriteRequest& request, const RewriteProgress& progress,
                                     RewriteOpening* opened = nullptr);

// Moves person, source and family notes (and research notes, with a keep
// set) into `entry`, keeping their folders; notes whose vault-relative path
// is in `keep` stay, and with a keep set so do person, source and research
// notes that their reader cannot read. Returns the number moved.
Result<std::size_t> move_notes_to_safety_net(const std::filesystem::path& vault, const std::filesystem::path& entry,
                                             const std::optional<std::set<std::string>>& keep);

}  // namespace corvane
