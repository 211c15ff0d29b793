#include "vault/git.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "platform/process.hpp"
#include "text.hpp"
#include "files.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

GitError from_process_error(const platform::ProcessError& e) {
  if (e.kind == platform::ProcessErrorKind::NotFound) return GitError::not_found();
  return GitError::io(e.message);
}

// The git program along PATH. Where a child is started in the vault folder,
// a relative or empty PATH entry would be looked up inside the vault, so
// only absolute entries count. Windows searches PATH from the program's own
// folder, not the child's, and keeps the plain name.
std::optional<std::string> git_program() {
  if (fs::path::preferred_separator == '\\') return std::string("git");
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (true) {
    auto colon = rest.find(':');
    const fs::path dir(std::string(rest.substr(0, colon)));
    if (dir.is_absolute()) {
      const fs::path candidate = dir / "git";
      std::error_code ec;
      const auto st = fs::status(candidate, ec);
      constexpr auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
      if (!ec && fs::is_regular_file(st) && (st.permissions() & exec) != fs::perms::none)
        return candidate.string();
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::expected<platform::ProcessOutput, GitError> run_git(const std::vector<std::string>& args,
                                                         const platform::ProcessOptions& options) {
  auto program = git_program();
  if (!program) return std::unexpected(GitError::not_found());
  auto out = platform::run_process(*program, args, options);
  if (!out) return std::unexpected(from_process_error(out.error()));
  return std::move(*out);
}

// Settings of a vault's own configuration that would run a program on an
// ordinary add, commit, revert, log or diff. Values given on the command
// line outrank every configuration file, includes among them.
std::vector<std::string> fixed_safety_arguments() {
  return {"-c", "core.hooksPath=" + git_null_device(),
          "-c", "core.fsmonitor=false",
          "-c", "commit.gpgSign=false",
          "-c", "log.showSignature=false"};
}

// Content filters and merge drivers are named by a vault's attributes and
// defined by its configuration; each one defined is emptied for the child
// (an empty command is never run). Their names can hold "=", so they go
// through git's numbered configuration variables instead of "-c".
std::vector<std::pair<std::string, std::string>> driver_overrides(const fs::path& vault,
                                                                  const fs::path& ceiling) {
  std::vector<std::string> args = fixed_safety_arguments();
  for (std::string a : {"config", "--null", "--name-only", "--get-regexp",
                        "^(filter|merge)\\..+\\.(clean|smudge|process|driver|required)$"})
    args.push_back(std::move(a));
  platform::ProcessOptions options;
  options.cwd = vault;
  options.env = {{"GIT_OPTIONAL_LOCKS", "0"}, {"GIT_CEILING_DIRECTORIES", ceiling.string()}};
  auto out = run_git(args, options);
  std::vector<std::pair<std::string, std::string>> env;
  if (!out || out->exit_code != 0) return env;
  std::vector<std::string> keys;
  std::string_view rest = out->stdout_text;
  while (!rest.empty()) {
    auto end = rest.find('\0');
    std::string_view key = rest.substr(0, end);
    if (!key.empty()) keys.emplace_back(key);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::size_t n = 0;
  for (const auto& key : keys) {
    bool required = key.size() > 9 && key.ends_with(".required");
    env.emplace_back(fmt::format("GIT_CONFIG_KEY_{}", n), key);
    env.emplace_back(fmt::format("GIT_CONFIG_VALUE_{}", n), required ? "false" : "");
    ++n;
  }
  if (n > 0) env.emplace_back("GIT_CONFIG_COUNT", fmt::format("{}", n));
  return env;
}

// Commands that never run a content filter or a merge driver (they read no
// working file and merge nothing): the look-up of the drivers, a git
// process of its own, is spared for them.
bool runs_no_content_driver(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  const std::string& command = args.front();
  return command == "init" || command == "config" || command == "rev-parse" || command == "var" ||
         command == "update-ref";
}

fs::path absolute_vault(const fs::path& vault) {
  std::error_code ec;
  fs::path absolute = fs::absolute(vault, ec);
  if (ec) absolute = vault;
  absolute = absolute.lexically_normal();
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  return absolute;
}

// The vault's repository must be its own `.git` folder: a `.git` file (or
// link) could point git at any repository with any configuration.
std::optional<GitError> refuse_foreign_git_dir(const fs::path& vault) {
  std::error_code ec;
  auto st = fs::symlink_status(vault / ".git", ec);
  if (ec || st.type() == fs::file_type::not_found) return std::nullopt;
  if (st.type() == fs::file_type::directory) return std::nullopt;
  return GitError::io(fmt::format("{}: .git is not a folder; refusing to use it",
                                  (vault / ".git").string()));
}

// git opens the ignore and attribute files of the folders it walks, and
// its own settings, and waits on a pipe there for ever (a copied vault may
// carry one): a pipe or device at one of those names, or reached through a
// link there, keeps git from being run in the vault. The vault's top folder
// and the folders in it are looked at, which is where notes live.
std::optional<GitError> refuse_unreadable_git_inputs(const fs::path& vault) {
  std::vector<fs::path> read{vault / ".git" / "config", vault / ".git" / "HEAD", vault / ".git" / "info" / "exclude",
                             vault / ".git" / "info" / "attributes"};
  auto per_folder = [&read](const fs::path& folder) {
    read.push_back(folder / ".gitignore");
    read.push_back(folder / ".gitattributes");
  };
  per_folder(vault);
  std::error_code ec;
  for (fs::directory_iterator it(vault, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind_ec;
    if (it->symlink_status(kind_ec).type() != fs::file_type::directory) continue;
    if (it->path().filename() == ".git") continue;
    per_folder(it->path());
  }
  for (const fs::path& file : read) {
    std::error_code st_ec;
    const auto type = fs::status(file, st_ec).type();
    if (type == fs::file_type::fifo || type == fs::file_type::socket || type == fs::file_type::block ||
        type == fs::file_type::character)
      return GitError::io(fmt::format("{} is a pipe or a device where git reads a file; git is not run in the "
                                      "archive until it is removed",
                                      file.string()));
  }
  return std::nullopt;
}

// The git children this process has running, per vault folder.
std::mutex& running_lock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, int>& running_children() {
  static std::map<std::string, int> running;
  return running;
}

struct RunningChild {
  explicit RunningChild(std::string key) : key_(std::move(key)) {
    std::lock_guard lock(running_lock());
    ++running_children()[key_];
  }
  ~RunningChild() {
    std::lock_guard lock(running_lock());
    if (--running_children()[key_] <= 0) running_children().erase(key_);
  }
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;

 private:
  std::string key_;
};

bool own_child_running(const std::string& key) {
  std::lock_guard lock(running_lock());
  return running_children().contains(key);
}

// Whether a git process (of any program) has its working folder in the
// vault, from the process table; nothing where there is none to read.
std::optional<bool> git_process_in(const fs::path& vault) {
  std::error_code ec;
  const fs::path proc("/proc");
  if (!fs::is_directory(proc / "self", ec)) return std::nullopt;
  const fs::path wanted = fs::weakly_canonical(vault, ec);
  if (ec) return std::nullopt;
  for (fs::directory_iterator it(proc, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), text::is_ascii_digit)) continue;
    std::error_code link_ec;
    const fs::path cwd = fs::read_symlink(it->path() / "cwd", link_ec);
    if (link_ec) continue;
    if (cwd != wanted && !cwd.string().starts_with(wanted.string() + "/")) continue;
    std::ifstream comm(it->path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (command.starts_with("git")) return true;
  }
  return false;
}

// A kill during a commit leaves git's index lock behind, and every later
// add and commit then fails. A lock that no running git holds is removed.
void remove_stale_index_lock(const fs::path& vault, const std::string& key) {
  const fs::path lock = vault / ".git" / "index.lock";
  std::error_code ec;
  const auto st = fs::symlink_status(lock, ec);
  if (ec || st.type() != fs::file_type::regular) return;
  if (own_child_running(key)) return;
  if (auto held = git_process_in(vault)) {
    if (*held) return;
  } else {
    // No process table to ask: only a lock older than any commit counts.
    const auto written = fs::last_write_time(lock, ec);
    if (ec || fs::file_time_type::clock::now() - written < std::chrono::minutes(10)) return;
  }
  fs::remove(lock, ec);
  if (ec) {
    LOG_WARN("corvane_core::vault::git", "git: the stale lock {} could not be removed: {}", lock.string(),
             ec.message());
  } else {
    LOG_WARN("corvane_core::vault::git", "git: removed the stale lock {} (no git process holds the vault)",
             lock.string());
  }
}

GitResult<platform::ProcessOutput> run_in_vault(const fs::path& vault, const std::vector<std::string>& args,
                                                std::optional<std::string> input = std::nullopt,
                                                std::vector<std::pair<std::string, std::string>> env = {}) {
  if (auto refused = refuse_foreign_git_dir(vault)) return std::unexpected(*refused);
  if (auto refused = refuse_unreadable_git_inputs(vault)) return std::unexpected(*refused);
  // git looks for a repository in the vault folder only, never in a
  // repository that happens to hold the vault.
  const fs::path absolute = absolute_vault(vault);
  const fs::path ceiling = absolute.parent_path();

  platform::ProcessOptions options;
  options.cwd = vault;
  options.env = {{"GIT_OPTIONAL_LOCKS", "0"}, {"GIT_CEILING_DIRECTORIES", ceiling.string()}};
  if (!runs_no_content_driver(args))
    for (auto& kv : driver_overrides(vault, ceiling)) options.env.push_back(std::move(kv));
  for (auto& kv : env) options.env.push_back(std::move(kv));
  options.stdin_text = std::move(input);

  const std::string key = absolute.string();
  remove_stale_index_lock(vault, key);
  RunningChild running(key);

  std::vector<std::string> full = fixed_safety_arguments();
  // The working files are the vault's, whatever core.worktree says: a
  // copied repository must not make add, revert or diff reach elsewhere.
  if (args.empty() || args.front() != "init") full.push_back("--work-tree=" + absolute.string());
  full.insert(full.end(), args.begin(), args.end());
  return run_git(full, options);
}

bool is_git_blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') return false;
  return true;
}

}  // namespace

GitError GitError::not_found() { return GitError{GitErrorKind::NotFound, std::nullopt, {}}; }

GitError GitError::io(std::string text) {
  return GitError{GitErrorKind::Io, std::nullopt, std::move(text)};
}

GitError GitError::exited(std::optional<std::int32_t> code, std::string stderr_text) {
  return GitError{GitErrorKind::Exited, code, std::move(stderr_text)};
}

std::string GitError::display() const {
  switch (kind) {
    case GitErrorKind::NotFound:
      return "git not found on PATH \u2014 version history disabled";
    case GitErrorKind::Io:
      return fmt::format("git I/O error: {}", text);
    case GitErrorKind::Exited:
      if (exit_code) return fmt::format("git exited {}: {}", *exit_code, text::trim(text));
      return fmt::format("git was terminated by a signal: {}", text::trim(text));
  }
  return {};
}

std::string GitError::display_line() const {
  std::string_view rest = text;
  std::string_view first;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = text::trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty()) {
      first = line;
      break;
    }
  }
  GitError one = *this;
  one.text = std::string(first);
  return one.display();
}

std::string git_null_device() {
  return fs::path::preferred_separator == '\\' ? "NUL" : "/dev/null";
}

bool git_revision_is_safe(std::string_view rev) {
  std::size_t i = 0;
  if (rev.starts_with("HEAD")) {
    i = 4;
  } else {
    while (i < rev.size() && is_hex_digit(rev[i])) ++i;
    if (i < 4 || i > 64) return false;
  }
  while (i < rev.size()) {
    if (rev[i] != '^' && rev[i] != '~') return false;
    ++i;
    std::size_t digits = 0;
    while (i < rev.size() && text::is_ascii_digit(rev[i])) ++i, ++digits;
    if (digits > 6) return false;
  }
  return true;
}

GitResult<GitChildOutput> git_child(const fs::path& vault, const std::vector<std::string>& args) {
  auto out = run_in_vault(vault, args);
  if (!out) return std::unexpected(out.error());
  return GitChildOutput{out->exit_code, text::decode_utf8_lossy(out->stdout_text),
                        text::decode_utf8_lossy(out->stderr_text)};
}

GitResult<std::string> git_output(const fs::path& vault, const std::vector<std::string>& args) {
  auto out = run_in_vault(vault, args);
  if (!out) return std::unexpected(out.error());
  if (out->exit_code != 0)
    return std::unexpected(
        GitError::exited(out->exit_code, text::decode_utf8_lossy(out->stderr_text)));
  return text::decode_utf8_lossy(out->stdout_text);
}

GitStatus git_run(const fs::path& vault, const std::vector<std::string>& args) {
  auto out = git_output(vault, args);
  if (!out) return std::unexpected(out.error());
  return {};
}

namespace {

// The allocator settings of a child fed a large input: git stores each
// object it reads (fast-import's tens of thousands of blobs) with a fresh
// compressor, whose memory the C library would give back to the system
// after each one and then take anew, a page fault per page. Kept, the
// child spends a tenth of the system time. Settings the caller gave stay
// in force after ours.
std::vector<std::pair<std::string, std::string>> large_input_allocator_env() {
  std::string tunables = "glibc.malloc.trim_threshold=67108864:glibc.malloc.mmap_threshold=8388608";
  if (const char* own = std::getenv("GLIBC_TUNABLES"); own && *own) tunables.append(":").append(own);
  return {{"GLIBC_TUNABLES", std::move(tunables)}};
}

}  // namespace

GitStatus git_run_with_input(const fs::path& vault, const std::vector<std::string>& args, std::string input) {
  auto out = run_in_vault(vault, args, std::move(input), large_input_allocator_env());
  if (!out) return std::unexpected(out.error());
  if (out->exit_code != 0)
    return std::unexpected(GitError::exited(out->exit_code, text::decode_utf8_lossy(out->stderr_text)));
  return {};
}

bool git_available() {
  platform::ProcessOptions options;
  options.env = {{"GIT_OPTIONAL_LOCKS", "0"}};
  auto out = run_git({"--version"}, options);
  return out && out->exit_code == 0;
}

bool git_rev_is_commit(const fs::path& vault, std::string_view revision) {
  if (!git_revision_is_safe(revision)) return false;
  auto out = run_in_vault(vault, {"rev-parse", "--verify", "--quiet",
                                  std::string(revision) + "^{commit}"});
  return out && out->exit_code == 0;
}

bool git_config_is_set(const fs::path& vault, std::string_view key) {
  auto out = run_in_vault(vault, {"config", std::string(key)});
  return out && out->exit_code == 0 && !is_git_blank(out->stdout_text);
}

namespace {

// Whether git_config_is_set would say so of user.name and of user.email,
// asked of one git run instead of two: each key's last value, as a plain
// read gives it, must not be blank.
struct IdentitySet {
  bool name = false;
  bool email = false;
};

IdentitySet git_identity_set(const fs::path& vault) {
  IdentitySet set;
  auto out = run_in_vault(vault, {"config", "--null", "--get-regexp", "^user\\.(name|email)$"});
  if (!out || out->exit_code != 0) return set;
  // Entries of "key\nvalue\0", or "key\0" for a key without a value.
  std::string_view rest = out->stdout_text;
  while (!rest.empty()) {
    const auto end = rest.find('\0');
    const std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const auto eol = entry.find('\n');
    const std::string_view key = entry.substr(0, eol);
    const bool blank = eol == std::string_view::npos || is_git_blank(entry.substr(eol + 1));
    if (key == "user.name") set.name = !blank;
    if (key == "user.email") set.email = !blank;
  }
  return set;
}

}  // namespace

const std::string& vault_backup_folder_name() {
  static const std::string name = "." + app_identity().short_name + "-backup";
  return name;
}

std::string git_ignore_file_text() {
  return fmt::format("graph/\nplaces.json\nplaces.backup.json\n{}/\n.DS_Store\nThumbs.db\ndesktop.ini\n",
                     vault_backup_folder_name());
}

const std::vector<std::string>& older_backup_folder_names() {
  static const std::vector<std::string> names = {".corvane-backup", ".corvane-family-backup"};
  return names;
}

std::vector<std::string> own_exclude_lines() {
  std::vector<std::string> lines = {"/" + vault_backup_folder_name() + "/"};
  for (const auto& older : older_backup_folder_names())
    if (older != vault_backup_folder_name()) lines.push_back("/" + older + "/");
  // The copies a settings file's rewrite keeps of what its reader dropped.
  for (const char* settings : {"vocab.toml", "evidence_gaps.toml"}) {
    lines.push_back(fmt::format("/{}.bak", settings));
    lines.push_back(fmt::format("/{}.bak.*", settings));
  }
  for (const char* own : {"/graph/", "/places.json", "/places.backup.json"}) lines.emplace_back(own);
  return lines;
}

Status ensure_own_files_excluded(const fs::path& vault) {
  // The repository's own exclude file, not the user's `.gitignore`: it
  // keeps the program's files out of a user's "git add -A" in every
  // repository, one the user made without an ignore file included.
  const fs::path info = vault / ".git" / "info";
  const fs::path exclude = info / "exclude";
  std::error_code ec;
  if (fs::symlink_status(vault / ".git", ec).type() != fs::file_type::directory) return {};
  const auto st = fs::symlink_status(exclude, ec);
  std::string text;
  if (st.type() == fs::file_type::regular) {
    auto bytes = platform::read_file_bytes(exclude);
    if (!bytes) return fail(bytes.error().message);
    text = std::move(*bytes);
  } else if (st.type() != fs::file_type::not_found) {
    return {};  // not a plain file: not ours to write through
  }
  std::vector<std::string_view> present;
  for (std::string_view rest = text; !rest.empty();) {
    const auto eol = rest.find('\n');
    present.push_back(text::trim(rest.substr(0, eol)));
    if (eol == std::string_view::npos) break;
    rest.remove_prefix(eol + 1);
  }
  std::string added;
  for (const std::string& line : own_exclude_lines())
    if (std::find(present.begin(), present.end(), line) == present.end()) added += line + "\n";
  if (added.empty()) return {};
  if (!text.empty() && !text.ends_with('\n')) text += '\n';
  text += added;
  fs::create_directories(info, ec);
  if (ec) return fail(fmt::format("cannot create {}: {}", display_path(info), ec.message()));
  return write_file_atomically(exclude, text);
}

GitStatus ensure_git_repo(const fs::path& vault) {
  if (auto made = ensure_git_repo_without_identity(vault); !made) return made;
  ensure_git_identity(vault);
  return {};
}

GitStatus ensure_git_repo_without_identity(const fs::path& vault) {
  std::error_code ec;
  auto st = fs::symlink_status(vault / ".git", ec);
  bool has_git = !ec && st.type() != fs::file_type::not_found;
  if (!has_git) {
    if (auto r = git_run(vault, {"init"}); !r) return r;
    std::error_code ec2;
    auto ignore_st = fs::symlink_status(vault / ".gitignore", ec2);
    if (ec2 || ignore_st.type() == fs::file_type::not_found) {
      if (auto w = write_file_atomically(vault / ".gitignore", git_ignore_file_text()); !w)
        return std::unexpected(GitError::io(w.error().message));
    }
  } else if (auto refused = refuse_foreign_git_dir(vault)) {
    return std::unexpected(*refused);
  }
  // A user's "git add -A" must not take the safety net or the program's
  // other files (older vaults have an ignore file without the lines, or a
  // repository the user made has none).
  if (auto listed = ensure_own_files_excluded(vault); !listed)
    LOG_WARN("corvane_core::vault::git", "the exclude file of {} does not list the program's files: {}",
             vault.string(), listed.error().message);
  return {};
}

void ensure_git_identity(const fs::path& vault) {
  const AppIdentity& names = app_identity();
  // A vault that cannot take an identity still gets history where the
  // user configured one elsewhere; failures here are not the caller's.
  const IdentitySet set = git_identity_set(vault);
  if (!set.name) (void)git_run(vault, {"config", "user.name", names.display_name});
  if (!set.email)
    (void)git_run(vault, {"config", "user.email",
                          fmt::format("{}@{}", names.short_name, kCommitMailDomain)});
}

}  // namespace corvane
