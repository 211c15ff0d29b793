#include "vault/journal.hpp"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <limits>
#include <algorithm>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "files.hpp"
#include "logging.hpp"
#include "notes/walk.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/safety_net.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournalLog = "corvane_core::vault::journal";
constexpr std::string_view kHeader = "corvane pass journal 1";

std::string escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) return std::nullopt;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

std::string rel_text(const fs::path& file, const fs::path& base) {
  return text::decode_utf8_lossy(file.lexically_relative(base).generic_string());
}

bool is_regular_no_follow(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::regular && !ec;
}

// Regular files under `folder`, links and dot-folders left out; the
// vault's notes for ".".
std::vector<fs::path> folder_files(const fs::path& vault, std::string_view folder) {
  std::vector<fs::path> files;
  if (folder == ".") {
    if (auto notes = list_markdown_files_checked(vault)) files = std::move(*notes);
    return files;
  }
  const fs::path root = vault / fs::path(std::string(folder));
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(root, ec))) return files;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    auto type = it->symlink_status(ec).type();
    if (ec) break;
    if (type == fs::file_type::directory && it->path().filename().string().starts_with('.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (type == fs::file_type::regular) files.push_back(it->path());
  }
  return files;
}

// `rel` joined under the vault when it stays there and no component on
// the way that exists is a link: a journal may come with a vault cloned
// from elsewhere, and its paths are followed only inside the vault itself.
// Components not there yet are fine (a pass names files it may create).
std::optional<fs::path> inside_vault_no_links(const fs::path& vault, std::string_view rel) {
  auto joined = join_vault_relative_path(vault, rel);
  if (!joined) return std::nullopt;
  fs::path walked = vault;
  for (const fs::path& name : joined->lexically_relative(vault)) {
    walked /= name;
    std::error_code ec;
    const auto status = fs::symlink_status(walked, ec);
    if (status.type() == fs::file_type::not_found) break;
    if (ec || fs::is_symlink(status)) return std::nullopt;
  }
  return joined;
}

// Whether `rel` names a place in one of the safety-net folders, this
// program's or an older identity's: the only place a pass keeps its copies,
// and a roll-back removes the entry whole.
bool in_safety_net_folder(std::string_view rel) {
  // Read by its names as a join reads it: "folder/." and "folder/" are the
  // folder itself, which an entry never is.
  std::vector<std::string_view> names;
  while (!rel.empty()) {
    const std::size_t cut = rel.find_first_of("/\\");
    const std::string_view name = rel.substr(0, cut);
    if (!name.empty() && name != ".") names.push_back(name);
    rel.remove_prefix(cut == std::string_view::npos ? rel.size() : cut + 1);
  }
  if (names.size() < 2) return false;
  if (names.front() == vault_backup_folder_name()) return true;
  for (const auto& older : older_backup_folder_names())
    if (names.front() == older) return true;
  return false;
}

// The first path of `journal` that would lead out of the vault or through
// a link, the files kept in its entry included; nothing when every one
// stays inside.
std::optional<std::string> path_leaving_vault(const fs::path& vault, const PassJournal& journal) {
  if (!journal.entry.empty()) {
    auto entry = inside_vault_no_links(vault, journal.entry);
    if (!entry || !in_safety_net_folder(journal.entry)) return journal.entry;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(*entry, ec))) {
      for (fs::recursive_directory_iterator it(*entry, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->symlink_status(ec).type() != fs::file_type::regular || ec) continue;
        const std::string rel = rel_text(it->path(), *entry);
        if (!inside_vault_no_links(vault, rel)) return rel;
      }
    }
  }
  for (const auto& rel : journal.created)
    if (!inside_vault_no_links(vault, rel)) return rel;
  for (const auto& rel : journal.watched)
    if (rel != "." && !inside_vault_no_links(vault, rel)) return rel;
  for (const auto& [copy, target] : journal.restores) {
    if (!inside_vault_no_links(vault, copy)) return copy;
    if (!inside_vault_no_links(vault, target)) return target;
  }
  return std::nullopt;
}

std::string unreadable_journal_text(const fs::path& path) {
  return fmt::format(
      "{} is not a pass journal this program can read (it may have come with a copy of the archive); it was left "
      "alone and nothing was changed. Delete it, or move it out of the archive, to save again.",
      display_path(path));
}

std::string journal_leaving_vault_text(const fs::path& path, std::string_view named) {
  return fmt::format(
      "{} names \"{}\", which lies outside the archive or behind a link; it was left alone and nothing was "
      "changed. Delete it, or move it out of the archive, to save again.",
      display_path(path), text::decode_utf8_lossy(named));
}

std::optional<std::string> read_all(const fs::path& path) {
  auto bytes = platform::read_file_bytes(path, std::numeric_limits<std::uint64_t>::max());
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// Puts `copy`'s bytes at `target` unless they are there already.
bool restore_from(const fs::path& copy, const fs::path& target) {
  auto old_bytes = read_all(copy);
  if (!old_bytes) {
    LOG_ERROR(kJournalLog, "journal: the copy {} cannot be read; {} stays as it is", display_path(copy), display_path(target));
    return false;
  }
  if (is_regular_no_follow(target)) {
    if (auto now = read_all(target); now && *now == *old_bytes) return false;
  }
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (auto back = write_file_atomically(target, *old_bytes); !back) {
    LOG_ERROR(kJournalLog, "journal: {} could not be put back: {}", display_path(target), back.error().message);
    return false;
  }
  return true;
}

bool remove_file(const fs::path& path) {
  if (!is_regular_no_follow(path)) return false;
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) LOG_ERROR(kJournalLog, "journal: {} could not be removed: {}", display_path(path), ec.message());
  return !ec;
}

// Undoes a pass from its journal. Every step can be repeated: a roll-back
// cut off half way is done again whole at the next open.
PassRecovery roll_back_pass(const fs::path& vault, const PassJournal& journal) {
  PassRecovery out;
  out.pass = journal.pass;
  std::set<std::string> copied;
  if (!journal.entry.empty()) {
    if (auto entry = join_vault_relative_path(vault, journal.entry)) {
      for (const auto& copy : folder_files(*entry, "")) {
        const std::string name = copy.filename().string();
        if (own_temp_file_writer(name)) continue;  // a copy cut off half way
        std::string rel = rel_text(copy, *entry);
        auto target = join_vault_relative_path(vault, rel);
        if (!target) continue;
        copied.insert(rel);
        if (restore_from(copy, *target)) ++out.restored;
      }
    }
  }
  for (const auto& [copy_rel, target_rel] : journal.restores) {
    auto copy = join_vault_relative_path(vault, copy_rel);
    auto target = join_vault_relative_path(vault, target_rel);
    if (!copy || !target || !is_regular_no_follow(*copy)) continue;
    copied.insert(target_rel);
    if (restore_from(*copy, *target)) ++out.restored;
  }
  for (const auto& rel : journal.created) {
    if (copied.contains(rel)) continue;
    if (auto path = join_vault_relative_path(vault, rel); path && remove_file(*path)) ++out.removed;
  }
  for (const auto& folder : journal.watched) {
    for (const auto& file : folder_files(vault, folder)) {
      if (copied.contains(rel_text(file, vault))) continue;
      if (remove_file(file)) ++out.removed;
    }
  }
  return out;
}

void remove_journal_file(const fs::path& vault) {
  const fs::path path = pass_journal_path(vault);
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) LOG_ERROR(kJournalLog, "journal: {} could not be removed: {}", display_path(path), ec.message());
  // A safety-net folder made only for the journal goes with it.
  std::error_code ignored;
  if (fs::is_empty(path.parent_path(), ignored) && !ignored) fs::remove(path.parent_path(), ignored);
}

void remove_entry(const fs::path& vault, const PassJournal& journal) {
  if (journal.entry.empty()) return;
  auto entry = join_vault_relative_path(vault, journal.entry);
  if (!entry) return;
  std::error_code ec;
  fs::remove_all(*entry, ec);
}

// The vaults in which this process has a pass open: where locks do not
// work, the only sure word on a journal with this process's own number.
std::mutex open_passes_mutex;
std::set<std::string> open_passes;

std::string pass_key(const fs::path& vault) {
  std::error_code ec;
  fs::path full = fs::weakly_canonical(vault, ec);
  return (ec ? vault : full).lexically_normal().generic_string();
}

bool pass_open_here(const fs::path& vault) {
  std::lock_guard guard(open_passes_mutex);
  return open_passes.contains(pass_key(vault));
}

void note_pass_open(const fs::path& vault, bool open) {
  std::lock_guard guard(open_passes_mutex);
  if (open)
    open_passes.insert(pass_key(vault));
  else
    open_passes.erase(pass_key(vault));
}

// Lets go of a lock on the pass's lock file, removing the file first so
// that none is left behind (a process that opened it already finds it
// held until then, one that opens it later makes a new one).
void drop_lock(const fs::path& vault, std::optional<platform::HeldLock>& lock) {
  if (!lock) return;
  std::error_code ec;
  fs::remove(pass_lock_path(vault), ec);
  lock.reset();
}

// Whether the process that wrote `journal` still runs its pass. A held
// lock says yes; a lock taken says no for a pass that held one; otherwise
// the number must name a process that runs, is not a zombie, and started
// when the journal's writer did (or, for a journal that does not say,
// before the journal was last written).
bool owner_still_runs(const fs::path& vault, const fs::path& journal_path, const PassJournal& journal,
                      platform::HeldLock::Take lock) {
  if (lock == platform::HeldLock::Take::HeldElsewhere) return true;
  if (pass_open_here(vault)) return true;
  if (lock == platform::HeldLock::Take::Taken && journal.locked) return false;
  // No pass of this process is open here: the number is a run's before.
  if (journal.pid == platform::current_process_id()) return false;
  const platform::ProcessLife life = platform::process_life(journal.pid);
  if (!life.running) return false;
  if (!journal.started.empty() && !life.start_mark.empty()) return journal.started == life.start_mark;
  std::error_code ec;
  const auto written = fs::last_write_time(journal_path, ec);
  if (!ec && life.started_at) {
    const auto at = std::chrono::file_clock::to_sys(written);
    const double written_at = std::chrono::duration<double>(at.time_since_epoch()).count();
    // A little slack for clocks read in two ways.
    if (*life.started_at > written_at + 2.0) return false;
  }
  return true;
}

}  // namespace

fs::path pass_journal_path(const fs::path& vault) { return vault / vault_backup_folder_name() / "pass-journal"; }

fs::path pass_lock_path(const fs::path& vault) { return vault / vault_backup_folder_name() / "pass-journal.lock"; }

std::string pass_journal_text(const PassJournal& journal) {
  std::string out(kHeader);
  out += '\n';
  out += fmt::format("pass\t{}\npid\t{}\nentry\t{}\nfinished\t{}\ncommit\t{}\n", escape(journal.pass), journal.pid,
                     escape(journal.entry), journal.finished ? 1 : 0, escape(journal.commit_message));
  if (journal.locked) out += "locked\t1\n";
  if (!journal.started.empty()) out += fmt::format("started\t{}\n", escape(journal.started));
  for (const auto& rel : journal.created) out += fmt::format("created\t{}\n", escape(rel));
  for (const auto& rel : journal.watched) out += fmt::format("watched\t{}\n", escape(rel));
  for (const auto& [copy, target] : journal.restores)
    out += fmt::format("restore\t{}\t{}\n", escape(copy), escape(target));
  out += "end\n";
  return out;
}

std::optional<PassJournal> parse_pass_journal(std::string_view text) {
  PassJournal journal;
  bool header = false;
  bool ended = false;
  while (!text.empty()) {
    auto eol = text.find('\n');
    if (eol == std::string_view::npos) return std::nullopt;  // cut off
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol + 1);
    if (!header) {
      if (line != kHeader) return std::nullopt;
      header = true;
      continue;
    }
    if (line == "end") {
      ended = true;
      break;
    }
    auto tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    std::string_view key = line.substr(0, tab);
    std::string_view rest = line.substr(tab + 1);
    if (key == "restore") {
      auto second = rest.find('\t');
      if (second == std::string_view::npos) return std::nullopt;
      auto copy = unescape(rest.substr(0, second));
      auto target = unescape(rest.substr(second + 1));
      if (!copy || !target) return std::nullopt;
      journal.restores.emplace_back(std::move(*copy), std::move(*target));
      continue;
    }
    auto value = unescape(rest);
    if (!value) return std::nullopt;
    if (key == "pass") {
      journal.pass = std::move(*value);
    } else if (key == "pid") {
      auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), journal.pid);
      if (ec != std::errc() || end != value->data() + value->size()) return std::nullopt;
    } else if (key == "entry") {
      journal.entry = std::move(*value);
    } else if (key == "finished") {
      journal.finished = *value == "1";
    } else if (key == "commit") {
      journal.commit_message = std::move(*value);
    } else if (key == "locked") {
      journal.locked = *value == "1";
    } else if (key == "started") {
      journal.started = std::move(*value);
    } else if (key == "created") {
      journal.created.push_back(std::move(*value));
    } else if (key == "watched") {
      journal.watched.push_back(std::move(*value));
    }
  }
  if (!ended) return std::nullopt;
  return journal;
}

static std::optional<fs::path> find_journal(const fs::path& vault);

JournaledPass::JournaledPass(fs::path vault, PassJournal journal)
    : vault_(std::move(vault)), journal_(std::move(journal)), open_(true) {}

JournaledPass::JournaledPass(JournaledPass&& other) noexcept
    : vault_(std::move(other.vault_)),
      journal_(std::move(other.journal_)),
      open_(other.open_),
      borrowed_lock_(other.borrowed_lock_),
      lock_(std::move(other.lock_)) {
  other.open_ = false;
  other.lock_.reset();
}

JournaledPass::~JournaledPass() {
  if (open_) roll_back();
}

Result<JournaledPass> JournaledPass::begin(const fs::path& vault, PassJournal journal) {
  // The lock is taken before the journal is written and let go of after
  // it is removed: a journal whose lock can be taken has no owner.
  auto held = PassLock::take(vault);
  if (!held) return std::unexpected(std::move(held.error()));
  auto pass = begin(vault, std::move(journal), *held);
  if (!pass) return pass;
  // The pass holds the lock from here to its end.
  pass->lock_ = std::move(held->lock_);
  held->lock_.reset();
  held->open_ = false;
  pass->borrowed_lock_ = false;
  return pass;
}

Result<JournaledPass> JournaledPass::begin(const fs::path& vault, PassJournal journal, const PassLock& held) {
  // Taking the lock put right a pass cut off; a journal there now is not
  // one this pass may write over.
  if (auto left = find_journal(vault)) {
    auto other = read_all(*left);
    auto running = other ? parse_pass_journal(*other) : std::nullopt;
    if (!running) return fail(unreadable_journal_text(*left));
    if (auto named = path_leaving_vault(vault, *running)) return fail(journal_leaving_vault_text(*left, *named));
    LOG_INFO(kJournalLog, "journal: the {} pass of process {} is still running", running->pass, running->pid);
    return fail(std::string(kPassBusyText));
  }
  // A vault that cannot be written says so here, not later as a journal
  // file that is missing.
  std::error_code ec;
  const fs::path folder = pass_journal_path(vault).parent_path();
  fs::create_directories(folder, ec);
  if (ec)
    return fail(journal_not_written_text(vault, fmt::format("cannot create {}: {}", display_path(folder), ec.message())));
  journal.pid = platform::current_process_id();
  journal.locked = held.lock_.has_value();
  journal.started = platform::process_life(journal.pid).start_mark;
  JournaledPass pass(vault, std::move(journal));
  pass.borrowed_lock_ = true;
  if (auto written = pass.write(); !written) {
    pass.open_ = false;
    return fail(journal_not_written_text(vault, written.error().message));
  }
  pass_step_boundary();
  return pass;
}

std::string journal_not_written_text(const fs::path& vault, std::string_view why) {
  LOG_WARN(kJournalLog, "journal: not written: {}", why);
  auto said = [&](std::errc code) { return why.ends_with(std::make_error_code(code).message()); };
  if (said(std::errc::read_only_file_system))
    return fmt::format("the archive {} cannot be written: the disk or folder it is on is read-only", display_path(vault));
  if (said(std::errc::permission_denied) || said(std::errc::operation_not_permitted))
    return fmt::format("the archive {} cannot be written: you do not have permission to change files in it",
                       display_path(vault));
  return fmt::format("the pass journal could not be written: {}", why);
}

fs::path JournaledPass::entry_path() const {
  if (journal_.entry.empty()) return {};
  return vault_ / fs::path(journal_.entry);
}

Status JournaledPass::write() const { return write_file_atomically(pass_journal_path(vault_), pass_journal_text(journal_)); }

Status JournaledPass::update(const std::vector<std::string>& created, const std::vector<std::string>& watched) {
  journal_.created.insert(journal_.created.end(), created.begin(), created.end());
  journal_.watched.insert(journal_.watched.end(), watched.begin(), watched.end());
  auto written = write();
  pass_step_boundary();
  return written;
}

Status JournaledPass::keep_copy(std::string_view rel) {
  auto source = join_vault_relative_path(vault_, rel);
  auto copy = join_vault_relative_path(entry_path(), rel);
  if (!source || !copy || journal_.entry.empty()) return {};
  if (!is_regular_no_follow(*source)) return {};
  std::error_code ec;
  if (fs::exists(fs::symlink_status(*copy, ec))) return {};
  if (auto kept = keep_note_copy(*source, *copy); !kept)
    return fail(fmt::format("{} could not be kept in the safety net: {}", display_path(*source), kept.error().message));
  pass_step_boundary();
  return {};
}

Status JournaledPass::keep_folder(std::string_view folder) {
  for (const auto& file : folder_files(vault_, folder))
    if (auto kept = keep_copy(rel_text(file, vault_)); !kept) return kept;
  // Watched only once every file has its copy: a roll-back removes the
  // files of a watched folder that have none.
  return update({}, {std::string(folder)});
}

Status JournaledPass::mark_finished() {
  journal_.finished = true;
  auto written = write();
  pass_step_boundary();
  return written;
}

void JournaledPass::let_go() {
  if (borrowed_lock_) return;  // the lock's holder lets go of it, and of the folder
  drop_lock(vault_, lock_);
  note_pass_open(vault_, false);
  // A safety-net folder made only for the journal goes with it.
  std::error_code ignored;
  const fs::path folder = pass_journal_path(vault_).parent_path();
  if (fs::is_empty(folder, ignored) && !ignored) fs::remove(folder, ignored);
}

void JournaledPass::close(bool keep_copies) {
  if (!open_) return;
  open_ = false;
  if (!keep_copies) {
    // The journal goes first: a kill between the two must not leave a
    // journal whose copies are gone.
    std::error_code ec;
    fs::remove(pass_journal_path(vault_), ec);
    remove_entry(vault_, journal_);
  }
  remove_journal_file(vault_);
  let_go();
  pass_step_boundary();
}

void JournaledPass::roll_back() {
  if (!open_) return;
  open_ = false;
  (void)roll_back_pass(vault_, journal_);
  remove_journal_file(vault_);
  remove_entry(vault_, journal_);
  let_go();
}

// The journal a program of another identity (another safety-net folder
// name) left counts as well.
static std::optional<fs::path> find_journal(const fs::path& vault) {
  if (is_regular_no_follow(pass_journal_path(vault))) return pass_journal_path(vault);
  for (const auto& older : older_backup_folder_names()) {
    fs::path path = vault / older / "pass-journal";
    if (is_regular_no_follow(path)) return path;
  }
  return std::nullopt;
}

static std::optional<PassRecovery> put_right_pass(const fs::path& vault, const fs::path& path,
                                                  const PassJournal& found, platform::HeldLock::Take take);

std::optional<PassRecovery> recover_unfinished_pass(const fs::path& vault) {
  auto found = find_journal(vault);
  if (!found) return std::nullopt;
  const fs::path path = *found;
  auto text = read_all(path);
  auto journal = text ? parse_pass_journal(*text) : std::nullopt;
  auto refuse = [&](JournalRefusal why, std::string named) {
    PassRecovery refused;
    refused.refused = why;
    refused.journal = display_path(path);
    refused.named = std::move(named);
    LOG_WARN(kJournalLog, "{}", pass_recovery_text(refused));
    return refused;
  };
  // Written atomically, so never half there: this is not ours.
  if (!journal) return refuse(JournalRefusal::Unreadable, {});
  // Taken before the journal is judged and held while it is put right, so
  // that two opens never recover one pass at the same time.
  std::optional<platform::HeldLock> lock;
  const auto take = platform::HeldLock::try_take(pass_lock_path(vault), lock);
  struct LetGo {
    const fs::path& vault;
    std::optional<platform::HeldLock>& lock;
    ~LetGo() { drop_lock(vault, lock); }
  } let_go{vault, lock};
  if (take == platform::HeldLock::Take::Taken) {
    // The owner may have ended between the first read and the lock.
    text = read_all(path);
    journal = text ? parse_pass_journal(*text) : std::nullopt;
    if (!journal) return std::nullopt;
  }
  return put_right_pass(vault, path, *journal, take);
}

static std::optional<PassRecovery> put_right_pass(const fs::path& vault, const fs::path& path,
                                                  const PassJournal& found, platform::HeldLock::Take take) {
  const PassJournal* journal = &found;
  if (owner_still_runs(vault, path, *journal, take)) {
    LOG_INFO(kJournalLog, "journal: the {} pass of process {} is still running", journal->pass, journal->pid);
    return std::nullopt;
  }
  // Judged as a whole before anything is done: one path that leads out
  // and not one file is touched.
  if (auto named = path_leaving_vault(vault, *journal)) {
    PassRecovery refused;
    refused.refused = JournalRefusal::LeavesVault;
    refused.journal = display_path(path);
    refused.named = std::move(*named);
    LOG_WARN(kJournalLog, "{}", pass_recovery_text(refused));
    return refused;
  }
  PassRecovery recovery;
  if (journal->finished) {
    recovery.pass = journal->pass;
    recovery.completed = true;
    if (!journal->commit_message.empty()) {
      if (auto commit = git_commit_vault(vault, journal->commit_message);
          !commit && commit.error().kind != GitErrorKind::NotFound)
        LOG_WARN("corvane_core::vault::git", "git ({}) did not complete: {}", "journal: commit",
                 commit.error().display());
    }
    remove_file(path);
  } else {
    recovery = roll_back_pass(vault, *journal);
    remove_file(path);
    remove_entry(vault, *journal);
  }
  LOG_WARN(kJournalLog, "{}", pass_recovery_text(recovery));
  return recovery;
}

std::string_view pass_words(std::string_view pass) {
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"import", "import"},
      {"merge", "merge"},
      {"queries-resave", "saving of the saved queries"},
      {"migration", "update of the notes’ format"},
      {"deletion", "deletion"},
      {"vocab-rename", "renaming of a term"},
      {"place-change", "change of places"},
  };
  for (const auto& [name, words] : kWords)
    if (name == pass) return words;
  return "change";
}

std::string pass_recovery_text(const PassRecovery& recovery) {
  const fs::path journal(recovery.journal);
  switch (recovery.refused) {
    case JournalRefusal::None: break;
    case JournalRefusal::Unreadable: return unreadable_journal_text(journal);
    case JournalRefusal::LeavesVault: return journal_leaving_vault_text(journal, recovery.named);
  }
  if (recovery.completed) return fmt::format("An interrupted {} was completed.", pass_words(recovery.pass));
  return fmt::format("An interrupted {} was undone: {} file(s) put back, {} removed.", pass_words(recovery.pass),
                     recovery.restored, recovery.removed);
}

namespace {

// Long enough for a look at the lock (vault_pass_running) or an open's
// recovery that holds it for a moment to be over.
constexpr auto kPassLockGrace = std::chrono::milliseconds(300);
constexpr auto kPassLockPoll = std::chrono::milliseconds(25);

}  // namespace

Result<PassLock> PassLock::take(const fs::path& vault, std::chrono::milliseconds wait) {
  PassLock held(vault);
  const fs::path lock_path = pass_lock_path(vault);
  const auto deadline = std::chrono::steady_clock::now() + std::max(wait, std::chrono::milliseconds(kPassLockGrace));
  int folder_gone = 0;
  for (;;) {
    // Made at every try: a pass that ends takes the safety-net folder away
    // with its lock file when nothing else is in it. The vault folder
    // itself is not made here: a pass on a folder that is not there fails
    // on its own terms.
    std::error_code ec;
    const bool vault_there = fs::is_directory(vault, ec);
    if (vault_there) fs::create_directories(lock_path.parent_path(), ec);
    const auto take = platform::HeldLock::try_take(lock_path, held.lock_);
    if (take == platform::HeldLock::Take::Unsupported && vault_there && ++folder_gone < 5 &&
        !fs::is_directory(lock_path.parent_path(), ec))
      continue;
    if (take != platform::HeldLock::Take::HeldElsewhere && !pass_open_here(vault)) {
      // A journal left by a pass cut off is dealt with first: a pass that
      // wrote over it would make that pass's half-done state for good.
      if (auto found = find_journal(vault))
        if (auto text = read_all(*found))
          if (auto journal = parse_pass_journal(*text)) (void)put_right_pass(vault, *found, *journal, take);
      note_pass_open(vault, true);
      held.open_ = true;
      return held;
    }
    held.lock_.reset();
    if (std::chrono::steady_clock::now() >= deadline) return fail(std::string(kPassBusyText));
    std::this_thread::sleep_for(kPassLockPoll);
  }
}

PassLock::PassLock(PassLock&& other) noexcept
    : vault_(std::move(other.vault_)), lock_(std::move(other.lock_)), open_(other.open_) {
  other.lock_.reset();
  other.open_ = false;
}

PassLock::~PassLock() {
  if (!open_) return;
  drop_lock(vault_, lock_);
  note_pass_open(vault_, false);
  // A safety-net folder made only for the lock goes with it.
  std::error_code ignored;
  const fs::path folder = pass_lock_path(vault_).parent_path();
  if (fs::is_empty(folder, ignored) && !ignored) fs::remove(folder, ignored);
}

bool vault_pass_running(const fs::path& vault) {
  if (pass_open_here(vault)) return true;
  return platform::HeldLock::held(pass_lock_path(vault));
}

bool vault_pass_running_elsewhere(const fs::path& vault) {
  // This process's own lock is held as well, from another descriptor.
  return !pass_open_here(vault) && platform::HeldLock::held(pass_lock_path(vault));
}

void pass_step_boundary() {
  // Read at every boundary (a test sets it in a child it starts); without
  // it nothing is counted.
  const char* raw = std::getenv("CORVANE_TEST_KILL_AT_STEP");
  if (!raw) return;
  std::string_view s(raw);
  long stop_at = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), stop_at);
  if (ec != std::errc() || end != s.data() + s.size() || stop_at <= 0) return;
  static std::atomic<long> count{0};
  if (++count == stop_at) {
#ifdef SIGKILL
    std::raise(SIGKILL);
#endif
    std::_Exit(137);
  }
}

}  // namespace corvane
