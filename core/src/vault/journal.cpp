#include "vault/journal.hpp"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <limits>
#include <algorithm>
#include <expected>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "files.hpp"
#include "logging.hpp"
#include "notes/note_paths.hpp"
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

// What only this computer knows of itself, the key of the seal: its
// machine id (hostname where it has none).
const std::string& seal_key() {
  static const std::string key = [] {
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
      auto bytes = platform::read_file_bytes(file, 4096);
      if (bytes && !text::trim(*bytes).empty()) return std::string(text::trim(*bytes));
    }
#ifdef _WIN32
    if (const char* host = std::getenv("COMPUTERNAME"); host && *host) return std::string(host);
#else
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') return std::string(host);
#endif
    return std::string();
  }();
  return key;
}

// The seal of a journal's text (every line before its seal line).
std::string journal_seal(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const std::string& key = seal_key();
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
            text.size(), digest, &size))
    return {};
  std::string out;
  for (unsigned int i = 0; i < size; ++i) out += fmt::format("{:02x}", digest[i]);
  return out;
}

std::string rel_text(const fs::path& file, const fs::path& base) {
  return text::decode_utf8_lossy(file.lexically_relative(base).generic_string());
}

bool is_regular_no_follow(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::regular && !ec;
}

// Regular files under `root`, links and dot-folders left out; the
// vault's notes for `vault_notes`.
std::vector<fs::path> folder_files(const fs::path& root, bool vault_notes) {
  std::vector<fs::path> files;
  if (vault_notes) {
    if (auto notes = list_markdown_files_checked(root)) files = std::move(*notes);
    return files;
  }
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

// What is wrong with a path a journal names.
enum class PathProblem { None, Outside, BehindLink, IntoHistory, OwnFile };

bool is_safety_net_name(std::string_view name) {
  if (name == vault_backup_folder_name()) return true;
  for (const auto& older : older_backup_folder_names())
    if (name == older) return true;
  return false;
}

// The names of a journal path, split as our passes write them: at '/'
// (and at '\\' where the system takes it for one). A name with a
// backslash on a system that does not is one name, as the file system
// reads it: the path checked is the path then used.
std::optional<std::vector<std::string>> journal_path_names(std::string_view rel) {
  if (rel.empty() || rel.front() == '/' || rel.front() == '\\') return std::nullopt;
#ifdef _WIN32
  constexpr std::string_view kSeparators = "/\\";
  if (rel.size() >= 2 && rel[1] == ':') return std::nullopt;
#else
  constexpr std::string_view kSeparators = "/";
#endif
  std::vector<std::string> names;
  while (!rel.empty()) {
    const std::size_t cut = rel.find_first_of(kSeparators);
    const std::string_view name = rel.substr(0, cut);
    rel.remove_prefix(cut == std::string_view::npos ? rel.size() : cut + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") return std::nullopt;
    names.emplace_back(name);
  }
  if (names.empty()) return std::nullopt;
  return names;
}

// `rel` joined under the vault when it stays there, no component on the
// way that exists is a link, nothing of it lies in the vault's history
// (`.git`), and it is not a safety-net folder's own journal or lock: a
// journal may come with a vault cloned from elsewhere, and its paths are
// followed only inside the vault itself. Components not there yet are fine
// (a pass names files it may create). Every use of a journal's path goes
// through this one join.
std::optional<fs::path> journal_join(const fs::path& vault, std::string_view rel, PathProblem* problem = nullptr) {
  auto say = [&](PathProblem why) -> std::optional<fs::path> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  auto names = journal_path_names(rel);
  if (!names) return say(PathProblem::Outside);
  for (const auto& name : *names)
    if (text::ascii_equal_ignoring_case(name, ".git")) return say(PathProblem::IntoHistory);
  if (names->size() == 2 && is_safety_net_name(names->front()) &&
      ((*names)[1] == "pass-journal" || (*names)[1] == "pass-journal.lock"))
    return say(PathProblem::OwnFile);
  fs::path walked = vault;
  for (const auto& name : *names) {
    walked /= fs::path(name);
    std::error_code ec;
    const auto status = fs::symlink_status(walked, ec);
    if (status.type() == fs::file_type::not_found) continue;
    if (ec || fs::is_symlink(status)) return say(PathProblem::BehindLink);
  }
  return walked;
}

// Whether `rel` names a place in one of the safety-net folders, this
// program's or an older identity's: the only place a pass keeps its copies,
// and a roll-back removes the entry whole.
bool in_safety_net_folder(std::string_view rel) {
  // "folder/." and "folder/" are the folder itself, which an entry never is.
  auto names = journal_path_names(rel);
  return names && names->size() >= 2 && is_safety_net_name(names->front());
}

// A journal's paths, each joined once and checked; the roll-back acts on
// these and on nothing else.
struct ResolvedJournal {
  std::optional<fs::path> entry;
  // (copy in the entry, target in the vault)
  std::vector<std::pair<fs::path, fs::path>> entry_files;
  std::vector<std::pair<fs::path, std::string>> created;  // path, its text
  std::vector<std::pair<fs::path, std::string>> watched;  // the vault itself for "."
  std::vector<std::pair<fs::path, fs::path>> restores;
  std::set<std::string> copied;  // vault-relative targets that have a copy
};

struct PathRefusal {
  JournalRefusal why = JournalRefusal::LeavesVault;
  std::string named;
};

JournalRefusal refusal_of(PathProblem problem) {
  switch (problem) {
    case PathProblem::IntoHistory:
    case PathProblem::OwnFile: return JournalRefusal::NamesHistory;
    case PathProblem::BehindLink: return JournalRefusal::BehindLink;
    default: return JournalRefusal::LeavesVault;
  }
}

std::expected<ResolvedJournal, PathRefusal> resolve_journal(const fs::path& vault, const PassJournal& journal) {
  ResolvedJournal out;
  PathProblem problem = PathProblem::None;
  auto refuse = [&](std::string named) { return std::unexpected(PathRefusal{refusal_of(problem), std::move(named)}); };
  if (!journal.entry.empty()) {
    auto entry = journal_join(vault, journal.entry, &problem);
    if (!entry) return refuse(journal.entry);
    if (!in_safety_net_folder(journal.entry))
      return std::unexpected(PathRefusal{JournalRefusal::NotAnEntry, journal.entry});
    out.entry = *entry;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(*entry, ec))) {
      for (fs::recursive_directory_iterator it(*entry, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->symlink_status(ec).type() != fs::file_type::regular || ec) continue;
        if (own_temp_file_writer(it->path().filename().string())) continue;  // a copy cut off half way
        const std::string rel = rel_text(it->path(), *entry);
        auto target = journal_join(vault, rel, &problem);
        if (!target) return refuse(rel);
        out.entry_files.emplace_back(it->path(), *target);
        out.copied.insert(rel_text(*target, vault));
      }
    }
  }
  for (const auto& [copy_rel, target_rel] : journal.restores) {
    auto copy = journal_join(vault, copy_rel, &problem);
    if (!copy) return refuse(copy_rel);
    auto target = journal_join(vault, target_rel, &problem);
    if (!target) return refuse(target_rel);
    out.restores.emplace_back(*copy, *target);
    out.copied.insert(rel_text(*target, vault));
  }
  for (const auto& rel : journal.created) {
    auto path = journal_join(vault, rel, &problem);
    if (!path) return refuse(rel);
    out.created.emplace_back(*path, rel_text(*path, vault));
  }
  for (const auto& rel : journal.watched) {
    if (rel == ".") {
      out.watched.emplace_back(vault, ".");
      continue;
    }
    auto path = journal_join(vault, rel, &problem);
    if (!path) return refuse(rel);
    out.watched.emplace_back(*path, rel_text(*path, vault));
  }
  return out;
}

std::string unreadable_journal_text(const fs::path& path) {
  return fmt::format(
      "{} is not a pass journal this program can read (it may have come with a copy of the archive); it was left "
      "alone and nothing was changed. Delete it, or move it out of the archive, to save again.",
      display_path(path));
}

std::string journal_refused_text(const fs::path& path, JournalRefusal why, std::string_view named) {
  const std::string shown = text::decode_utf8_lossy(named);
  constexpr std::string_view kLeft =
      "it was left alone and nothing was changed. Delete it, or move it out of the archive, to save again.";
  switch (why) {
    case JournalRefusal::BehindLink:
      return fmt::format("{} names \"{}\", which lies behind a link; {}", display_path(path), shown, kLeft);
    case JournalRefusal::NamesHistory:
      return fmt::format(
          "{} names \"{}\", which belongs to the archive's history (.git) or is a pass journal or lock itself; {}",
          display_path(path), shown, kLeft);
    case JournalRefusal::NotAnEntry:
      return fmt::format("{} keeps its copies in \"{}\", which is not a folder of the safety net ({}); {}",
                         display_path(path), shown, vault_backup_folder_name(), kLeft);
    case JournalRefusal::NetIsLink:
      return fmt::format(
          "{} is a link or not a folder, where the archive's own safety-net folder belongs (it may have come with "
          "a copy of the archive); nothing was read or written through it. Delete it, or move it out of the "
          "archive, to save again.",
          display_path(path));
    case JournalRefusal::SetAside:
      return fmt::format(
          "{} was not written by a pass of this program (it may have come with a copy of the archive); it was set "
          "aside as {} and nothing was changed.",
          display_path(path), shown);
    default:
      return fmt::format("{} names \"{}\", which lies outside the archive; {}", display_path(path), shown, kLeft);
  }
}

std::optional<std::string> read_all(const fs::path& path) {
  auto bytes = platform::read_file_bytes(path, std::numeric_limits<std::uint64_t>::max());
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

enum class Put { Same, Back, Failed };

// Puts `copy`'s bytes at `target` unless they are there already. The copy
// is linked into place first, which needs no room on a full disk (and
// keeps the file's mode); written through the atomic write otherwise.
Put restore_from(const fs::path& copy, const fs::path& target) {
  auto old_bytes = read_all(copy);
  if (!old_bytes) {
    LOG_ERROR(kJournalLog, "journal: the copy {} cannot be read; {} stays as it is", display_path(copy), display_path(target));
    return Put::Failed;
  }
  if (is_regular_no_follow(target)) {
    if (auto now = read_all(target); now && *now == *old_bytes) return Put::Same;
  }
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  fs::path linked = atomic_temp_path(target);
  fs::create_hard_link(copy, linked, ec);
  if (!ec) {
    if (platform::replace_file(linked, target)) return Put::Back;
    std::error_code ignored;
    fs::remove(linked, ignored);
  }
  if (auto back = write_file_atomically(target, *old_bytes); !back) {
    LOG_ERROR(kJournalLog, "journal: {} could not be put back: {}", display_path(target), back.error().message);
    return Put::Failed;
  }
  return Put::Back;
}

bool remove_file(const fs::path& path) {
  if (!is_regular_no_follow(path)) return false;
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) LOG_ERROR(kJournalLog, "journal: {} could not be removed: {}", display_path(path), ec.message());
  return !ec;
}

// A safety-net folder that a recovery left empty is taken away: only a
// real folder (never one reached through a link) and only when nothing is
// left in it.
void remove_folder_if_left_empty(const fs::path& folder) {
  std::error_code ec;
  if (fs::symlink_status(folder, ec).type() != fs::file_type::directory) return;
  if (fs::is_empty(folder, ec) && !ec) fs::remove(folder, ec);
}

// The files git tracks in the vault (vault-relative), or nothing when it
// is no repository or git cannot tell.
std::optional<std::set<std::string>> git_tracked_files(const fs::path& vault) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(vault / ".git", ec))) return std::set<std::string>{};
  auto listed = git_output(vault, {"ls-files", "-z", "--cached"});
  if (!listed && listed.error().kind == GitErrorKind::NotFound) return std::set<std::string>{};
  if (!listed) return std::nullopt;
  std::set<std::string> out;
  std::string_view rest(*listed);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    out.emplace(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return out;
}

// Undoes a pass from its checked paths. Every step can be repeated: a
// roll-back cut off half way is done again whole at the next open. A file
// git tracks is never removed unless the pass kept its copy: a journal
// names the files it may make, and those git never saw.
PassRecovery roll_back_pass(const fs::path& vault, const PassJournal& journal, const ResolvedJournal& paths) {
  PassRecovery out;
  out.pass = journal.pass;
  auto put = [&](const fs::path& copy, const fs::path& target) {
    switch (restore_from(copy, target)) {
      case Put::Back: ++out.restored; break;
      case Put::Failed: ++out.not_restored; break;
      case Put::Same: break;
    }
  };
  for (const auto& [copy, target] : paths.entry_files) put(copy, target);
  for (const auto& [copy, target] : paths.restores)
    if (is_regular_no_follow(copy)) put(copy, target);
  std::optional<std::set<std::string>> tracked;
  bool tracked_asked = false;
  auto may_remove = [&](const std::string& rel) {
    if (paths.copied.contains(rel)) return false;
    if (!tracked_asked) {
      tracked_asked = true;
      tracked = git_tracked_files(vault);
    }
    // Not knowing what git holds, nothing is removed that it might.
    if (!tracked) return false;
    if (tracked->contains(rel)) {
      LOG_WARN(kJournalLog, "journal: {} is in the history and has no copy in the safety net; it stays", rel);
      ++out.kept;
      return false;
    }
    return true;
  };
  for (const auto& [path, rel] : paths.created)
    if (is_regular_no_follow(path) && may_remove(rel) && remove_file(path)) ++out.removed;
  for (const auto& [folder, rel] : paths.watched) {
    for (const auto& file : folder_files(folder, rel == ".")) {
      if (!may_remove(rel_text(file, vault))) continue;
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
  if (journal.entry.empty() || !in_safety_net_folder(journal.entry)) return;
  auto entry = journal_join(vault, journal.entry);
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
  out += fmt::format("seal\t{}\n", journal_seal(out));
  out += "end\n";
  return out;
}

std::optional<PassJournal> parse_pass_journal(std::string_view text) {
  PassJournal journal;
  bool header = false;
  bool ended = false;
  const std::string_view whole = text;
  bool sealed = false;
  while (!text.empty()) {
    auto eol = text.find('\n');
    if (eol == std::string_view::npos) return std::nullopt;  // cut off
    std::string_view line = text.substr(0, eol);
    const std::string_view before = whole.substr(0, whole.size() - text.size());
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
    if (sealed && key != "seal") journal.sealed_here = false;  // a line the seal does not cover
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
    } else if (key == "seal") {
      // Sealed over every line before it, so nothing there was changed.
      journal.sealed_here = !sealed && !value->empty() && *value == journal_seal(before);
      sealed = true;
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
    if (auto paths = resolve_journal(vault, *running); !paths)
      return fail(journal_refused_text(*left, paths.error().why, paths.error().named));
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
  if (journal_.entry.empty()) return {};
  // Joined as the roll-back will join them.
  auto source = journal_join(vault_, rel);
  auto copy = journal_join(vault_, journal_.entry + "/" + std::string(rel));
  if (!source || !copy) return {};
  if (!is_regular_no_follow(*source)) return {};
  std::error_code ec;
  if (fs::exists(fs::symlink_status(*copy, ec))) return {};
  if (auto kept = keep_note_copy(*source, *copy); !kept)
    return fail(fmt::format("{} could not be kept in the safety net: {}", display_path(*source), kept.error().message));
  pass_step_boundary();
  return {};
}

Status JournaledPass::keep_folder(std::string_view folder) {
  const auto root = folder == "." ? std::optional<fs::path>(vault_) : journal_join(vault_, folder);
  if (!root) return fail(fmt::format("{} cannot be kept in the safety net", text::decode_utf8_lossy(folder)));
  for (const auto& file : folder_files(*root, folder == "."))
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

bool JournaledPass::roll_back() {
  if (!open_) return true;
  open_ = false;
  bool whole = false;
  if (auto paths = resolve_journal(vault_, journal_)) {
    const PassRecovery undone = roll_back_pass(vault_, journal_, *paths);
    whole = undone.not_restored == 0;
    if (!whole)
      LOG_ERROR(kJournalLog, "journal: {} file(s) could not be put back; the journal and its copies stay for the next open",
                undone.not_restored);
  }
  // A roll-back that could not put every file back keeps the journal and
  // the copies: the next open tries again, and nothing is lost meanwhile.
  if (whole) {
    remove_journal_file(vault_);
    remove_entry(vault_, journal_);
  }
  let_go();
  return whole;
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

// A safety-net folder of the vault (this program's or an older one's) that
// is a link or no folder: nothing is read or written through it.
static std::optional<fs::path> unusable_safety_net_folder(const fs::path& vault) {
  std::vector<std::string> names{vault_backup_folder_name()};
  for (const auto& older : older_backup_folder_names()) names.push_back(older);
  for (const auto& name : names) {
    const fs::path folder = vault / name;
    std::error_code ec;
    const auto type = fs::symlink_status(folder, ec).type();
    if (type != fs::file_type::not_found && type != fs::file_type::directory) return folder;
  }
  return std::nullopt;
}

static PassRecovery refused_recovery(const fs::path& path, JournalRefusal why, std::string named) {
  PassRecovery refused;
  refused.refused = why;
  refused.journal = display_path(path);
  refused.named = std::move(named);
  LOG_WARN(kJournalLog, "{}", pass_recovery_text(refused));
  return refused;
}

namespace {

std::mutex recovery_teller_mutex;
std::function<void(const PassRecovery&)> recovery_teller;

void tell_recovery(const PassRecovery& recovery) {
  std::function<void(const PassRecovery&)> teller;
  {
    std::lock_guard guard(recovery_teller_mutex);
    teller = recovery_teller;
  }
  if (teller) teller(recovery);
}

}  // namespace

void set_pass_recovery_teller(std::function<void(const PassRecovery&)> teller) {
  std::lock_guard guard(recovery_teller_mutex);
  recovery_teller = std::move(teller);
}

static std::optional<PassRecovery> put_right_pass(const fs::path& vault, const fs::path& path,
                                                  const PassJournal& found, platform::HeldLock::Take take);

static std::optional<PassRecovery> recover_pass_left(const fs::path& vault) {
  if (auto net = unusable_safety_net_folder(vault)) return refused_recovery(*net, JournalRefusal::NetIsLink, {});
  auto found = find_journal(vault);
  if (!found) return std::nullopt;
  const fs::path path = *found;
  auto text = read_all(path);
  auto journal = text ? parse_pass_journal(*text) : std::nullopt;
  // Written atomically, so never half there: this is not ours.
  if (!journal) return refused_recovery(path, JournalRefusal::Unreadable, {});
  // Taken before the journal is judged and held while it is put right, so
  // that two opens never recover one pass at the same time.
  std::optional<platform::HeldLock> lock;
  // Without a lock that can be held, a journal is not acted on: the pass
  // that wants the lock says why, in words.
  if (auto usable = make_lock_file_usable(vault); !usable) {
    LOG_WARN(kJournalLog, "journal: {} is left for now: {}", display_path(path), usable.error().message);
    return std::nullopt;
  }
  const auto take = platform::HeldLock::try_take(pass_lock_path(vault), lock);
  struct LetGo {
    const fs::path& vault;
    std::optional<platform::HeldLock>& lock;
    ~LetGo() {
      if (!lock) return;
      drop_lock(vault, lock);
      // The lock was the last thing in a safety net the recovery emptied.
      remove_folder_if_left_empty(pass_lock_path(vault).parent_path());
    }
  } let_go{vault, lock};
  if (take == platform::HeldLock::Take::Taken) {
    // The owner may have ended between the first read and the lock.
    text = read_all(path);
    journal = text ? parse_pass_journal(*text) : std::nullopt;
    if (!journal) return std::nullopt;
  }
  return put_right_pass(vault, path, *journal, take);
}

std::optional<PassRecovery> recover_unfinished_pass(const fs::path& vault) {
  auto recovery = recover_pass_left(vault);
  if (recovery) tell_recovery(*recovery);
  return recovery;
}

// Moves a journal this program did not write out of the way, beside
// itself, so that it is neither acted on nor in any later pass's way.
static std::string set_journal_aside(const fs::path& path) {
  for (int n = 0; n < 1000; ++n) {
    fs::path aside = path;
    aside += n == 0 ? std::string(".set-aside") : fmt::format(".set-aside-{}", n);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(aside, ec))) continue;
    fs::rename(path, aside, ec);
    if (ec) return {};
    return display_path(aside);
  }
  return {};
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
  auto paths = resolve_journal(vault, *journal);
  if (!paths) return refused_recovery(path, paths.error().why, std::move(paths.error().named));
  // Every journal this program writes says that its pass held the lock,
  // and, where the system tells, when its process started: one without
  // those marks came from elsewhere and is not acted on.
  // A journal without this computer's seal, or with lines after it, was not
  // written here as it stands.
  static const bool starts_known = !platform::process_life(platform::current_process_id()).start_mark.empty();
  if (!journal->locked || (starts_known && journal->started.empty()) || !journal->sealed_here) {
    std::string aside = set_journal_aside(path);
    if (aside.empty()) return refused_recovery(path, JournalRefusal::Unreadable, {});
    return refused_recovery(path, JournalRefusal::SetAside, std::move(aside));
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
    recovery = roll_back_pass(vault, *journal, *paths);
    // What could not be put back keeps its copy and the journal for the
    // next open.
    if (recovery.not_restored == 0) {
      remove_file(path);
      remove_entry(vault, *journal);
    }
  }
  // The journal's folder (the older name's too) goes when it holds nothing
  // more; the lock of a pass that takes over keeps the current one.
  remove_folder_if_left_empty(path.parent_path());
  recovery.journal = display_path(path);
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
      {"rewrite", "rewriting of the notes"},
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
    default: return journal_refused_text(journal, recovery.refused, recovery.named);
  }
  if (recovery.completed) return fmt::format("An interrupted {} was completed.", pass_words(recovery.pass));
  std::string said = fmt::format("An interrupted {} was undone: {} file(s) put back, {} removed.",
                                 pass_words(recovery.pass), recovery.restored, recovery.removed);
  if (recovery.kept > 0)
    said += fmt::format(" {} file(s) it named are in the history with no copy in the safety net, and were kept.",
                        recovery.kept);
  if (recovery.not_restored > 0)
    said = fmt::format(
        "An interrupted {} could not be undone whole: {} file(s) could not be put back ({} put back, {} removed). "
        "Its journal and copies stay in the safety net; free some room on the disk, then open the archive again.",
        pass_words(recovery.pass), recovery.not_restored, recovery.restored, recovery.removed);
  return said;
}

namespace {

// Long enough for a look at the lock (vault_pass_running) or an open's
// recovery that holds it for a moment to be over.
constexpr auto kPassLockGrace = std::chrono::milliseconds(300);
constexpr auto kPassLockPoll = std::chrono::milliseconds(25);

}  // namespace

Status make_lock_file_usable(const fs::path& vault) {
  if (auto net = unusable_safety_net_folder(vault))
    return fail(journal_refused_text(*net, JournalRefusal::NetIsLink, {}));
  // The pass lock and the journals are ours, and ours are plain files.
  // Anything else at their names (a link, a pipe, a folder, as a copy of
  // the vault may carry) is someone else's: it is neither followed nor
  // taken away, and no change is written while it is there.
  // So is counters.toml, which only the program writes: a pass would read
  // its numbers through a link and write over what stands there.
  std::vector<std::pair<fs::path, const char*>> own{{pass_lock_path(vault), "pass lock"},
                                                    {pass_journal_path(vault), "pass journal"},
                                                    {vault / "counters.toml", "record counters"}};
  for (const auto& older : older_backup_folder_names()) own.emplace_back(vault / older / "pass-journal", "pass journal");
  // A folder of notes is never a link: the walk does not follow one there,
  // and a pass would write its notes through it, outside the vault. (A file
  // in a folder's place only fails the writes that need the folder.)
  const std::size_t first_folder = own.size();
  for (std::string_view folder : {kPersonsFolder, kSourcesFolder, kResearchFolder, kPlacesFolder})
    own.emplace_back(vault / fs::path(folder), "folder of notes");
  for (std::size_t i = 0; i < own.size(); ++i) {
    const auto& [path, belongs] = own[i];
    std::error_code ec;
    const auto type = fs::symlink_status(path, ec).type();
    if (type == fs::file_type::not_found) continue;
    if (i < first_folder ? type == fs::file_type::regular : type != fs::file_type::symlink) continue;
    const char* what = type == fs::file_type::directory ? "a folder"
                       : type == fs::file_type::symlink ? "a link"
                       : type == fs::file_type::fifo    ? "a pipe"
                                                        : "not a plain file";
    return fail(fmt::format("{} is {} where the archive's {} belongs (it may have come with a copy of the "
                            "archive); nothing was read or written through it, and no change can be written while "
                            "it is there. Delete it, or move it out of the archive, to save again.",
                            display_path(path), what, belongs));
  }
  return {};
}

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
    if (vault_there) {
      if (auto usable = make_lock_file_usable(vault); !usable) return std::unexpected(std::move(usable.error()));
      fs::create_directories(lock_path.parent_path(), ec);
    }
    const auto take = platform::HeldLock::try_take(lock_path, held.lock_);
    const int take_errno = errno;
    if (take == platform::HeldLock::Take::Unsupported && vault_there && ++folder_gone < 5) continue;
    // A lock that cannot be taken leaves no way to keep two passes apart:
    // the pass is refused, not run beside another.
    // A disk or folder that cannot be written is said as such, in words.
    const std::error_code why = ec ? ec : std::error_code(take_errno, std::generic_category());
    if (take == platform::HeldLock::Take::Unsupported && vault_there &&
        (why == std::errc::read_only_file_system || why == std::errc::permission_denied ||
         why == std::errc::operation_not_permitted))
      return fail(journal_not_written_text(vault, why.message()));
    if (take == platform::HeldLock::Take::Unsupported && vault_there)
      return fail(fmt::format("the archive's pass lock {} cannot be taken ({}); no change can be written. Check "
                              "that the folder can be written, or delete that file, and try again.",
                              display_path(lock_path),
                              ec ? ec.message() : std::string("locks do not work there")));
    if (take != platform::HeldLock::Take::HeldElsewhere && !pass_open_here(vault)) {
      // A journal left by a pass cut off is dealt with first: a pass that
      // wrote over it would make that pass's half-done state for good.
      if (auto found = find_journal(vault))
        if (auto text = read_all(*found))
          if (auto journal = parse_pass_journal(*text))
            if (auto recovery = put_right_pass(vault, *found, *journal, take)) {
              tell_recovery(*recovery);
              held.recovered_ = std::move(recovery);
            }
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
    : vault_(std::move(other.vault_)),
      lock_(std::move(other.lock_)),
      open_(other.open_),
      recovered_(std::move(other.recovered_)) {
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
