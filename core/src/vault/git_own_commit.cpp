#include "vault/git_own_commit.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "files.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "vault/git.hpp"
#include "vault/git_blob_stream.hpp"
#include "vault/git_commit.hpp"
#include "vault/git_index.hpp"
#include "vault/git_pack.hpp"
#include "vault/git_walk.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOwnCommitLog = "corvane_core::vault::git";

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (eol == std::string_view::npos) break;
    text.remove_prefix(eol + 1);
  }
  return lines;
}

// True when the file is absent or holds no pattern (blank and comment
// lines only), as the templates' `info/exclude` does.
bool holds_no_patterns(const fs::path& file) {
  std::error_code ec;
  const auto st = fs::symlink_status(file, ec);
  if (ec || st.type() == fs::file_type::not_found) return !ec || ec == std::errc::no_such_file_or_directory;
  auto bytes = platform::read_file_bytes(file, 1 << 20);
  if (!bytes) return false;
  for (std::string_view line : lines_of(*bytes)) {
    line = text::trim(line);
    if (!line.empty() && !line.starts_with('#')) return false;
  }
  return true;
}

// The vault's own ignore file as the program writes it (or absent): none of
// its lines can hide a note outside the folders the walk leaves out.
bool ignore_file_is_ours(const fs::path& vault) {
  const fs::path file = vault / ".gitignore";
  std::error_code ec;
  const auto st = fs::symlink_status(file, ec);
  if (!ec && st.type() == fs::file_type::not_found) return true;
  if (ec || st.type() != fs::file_type::regular) return false;
  auto bytes = platform::read_file_bytes(file, 1 << 20);
  if (!bytes) return false;
  const std::string ours = git_ignore_file_text();
  std::vector<std::string> allowed;
  for (std::string_view line : lines_of(ours)) allowed.emplace_back(line);
  for (const auto& name : older_backup_folder_names()) allowed.push_back(name + "/");
  for (std::string_view line : lines_of(*bytes)) {
    if (text::trim(line).empty()) continue;
    if (std::find(allowed.begin(), allowed.end(), line) == allowed.end()) return false;
  }
  return true;
}

// The user's own ignore and attributes files where git looks for them when
// the configuration names none.
bool user_git_files_hold_no_patterns() {
  fs::path folder;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    folder = fs::path(xdg) / "git";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = fs::path(home) / ".config" / "git";
  } else {
    return true;
  }
  return holds_no_patterns(folder / "ignore") && holds_no_patterns(folder / "attributes");
}

// What `git var -l` reports: the configuration, then the identities.
struct GitVars {
  std::map<std::string, std::string, std::less<>> config;  // last value of each key
  std::string author;
  std::string committer;
};

std::optional<GitVars> read_git_vars(const fs::path& vault) {
  auto out = git_output(vault, {"var", "-l"});
  if (!out) return std::nullopt;
  GitVars vars;
  for (std::string_view line : lines_of(*out)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      vars.config[std::string(line)] = "true";  // a key without a value
      continue;
    }
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    if (key == "GIT_AUTHOR_IDENT") {
      vars.author = value;
    } else if (key == "GIT_COMMITTER_IDENT") {
      vars.committer = value;
    } else {
      vars.config[std::string(key)] = value;
    }
  }
  if (vars.author.empty() || vars.committer.empty()) return std::nullopt;
  return vars;
}

bool is_false(std::string_view value) {
  std::string lower;
  for (char c : value) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  return lower == "false" || lower == "no" || lower == "off" || lower == "0";
}

// Settings under which git's add or commit would give other bytes than the
// ones written, or other paths, or another identity than the one asked.
bool settings_allow_own_commit(const GitVars& vars) {
  for (const auto& [key, value] : vars.config) {
    if (key.starts_with("filter.")) return false;
    if (key == "core.autocrlf" && !is_false(value)) return false;
    if (key == "core.bare" && !is_false(value)) return false;
    if (key == "core.sparsecheckout" && !is_false(value)) return false;
    if (key == "core.attributesfile" || key == "core.excludesfile" || key == "core.eol" ||
        key == "core.worktree" || key == "i18n.commitencoding" || key == "commit.cleanup" ||
        key == "core.ignorestat" || key == "core.precomposeunicode")
      return false;
  }
  // An identity git made up from the host's name would be refused by git
  // commit; the vault's own configuration names one.
  const bool named = vars.config.contains("user.email") || std::getenv("GIT_COMMITTER_EMAIL") || std::getenv("EMAIL");
  return named && vars.config.contains("user.name");
}

// A one-line message git's cleanup leaves as it is.
bool message_is_plain(std::string_view message) {
  if (message.empty() || message.starts_with('#')) return false;
  if (text::trim(message) != message) return false;
  for (char c : message)
    if (c == '\n' || c == '\r' || c == '\0') return false;
  return true;
}

#ifndef _WIN32
struct WalkedFile {
  std::string rel;
  GitFileStat stat;
  std::uint64_t size = 0;
};

// The files `git add` takes for the vault's note pathspecs: every ".md"
// file outside hidden, "graph" and "queries" folders. False where git
// would take or skip something the walk cannot tell the same way (a link
// or other non-file named ".md", a hidden note, a nested repository, an
// ignore or attributes file below the top, an executable note). A plain
// file the listing names as such is looked at later (`unstated`, its index
// in `out`): tens of thousands of notes are looked at on two threads.
bool list_like_git_add(int dir_fd, const std::string& prefix, std::vector<WalkedFile>& out,
                       std::vector<std::size_t>& unstated) {
  DIR* dir = ::fdopendir(dir_fd);
  if (!dir) {
    ::close(dir_fd);
    return false;
  }
  bool ok = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!prefix.empty() && (name == ".git" || name == ".gitignore" || name == ".gitattributes")) {
      ok = false;
      break;
    }
    if (entry->d_type == DT_REG) {
      if (!name.ends_with(".md")) continue;
      if (name.starts_with('.')) {
        ok = false;
        break;
      }
      unstated.push_back(out.size());
      out.push_back(WalkedFile{prefix + std::string(name), GitFileStat{}, 0});
      continue;
    }
    struct stat st {};
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      break;
    }
    if (S_ISDIR(st.st_mode)) {
      if (skipped_note_folder(name)) continue;
      if (name.ends_with(".md")) {  // git's pathspec would take all of it
        ok = false;
        break;
      }
      const int child = ::openat(dir_fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0 || !list_like_git_add(child, prefix + std::string(name) + "/", out, unstated)) {
        ok = false;
        break;
      }
      continue;
    }
    if (!name.ends_with(".md")) continue;
    if (!S_ISREG(st.st_mode) || name.starts_with('.') || (st.st_mode & S_IXUSR) != 0) {
      ok = false;
      break;
    }
    out.push_back(WalkedFile{prefix + std::string(name), git_file_stat_of(st), static_cast<std::uint64_t>(st.st_size)});
  }
  ::closedir(dir);
  return ok;
}

// Takes the status of the files listed as plain (relative to `root_fd`),
// as the walk would have; false where one is gone, no longer a plain file
// or executable.
bool stat_listed(int root_fd, std::vector<WalkedFile>& files, std::span<const std::size_t> listed) {
  for (const std::size_t at : listed) {
    WalkedFile& file = files[at];
    struct stat st {};
    if (::fstatat(root_fd, file.rel.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) != 0) return false;
    file.stat = git_file_stat_of(st);
    file.size = static_cast<std::uint64_t>(st.st_size);
  }
  return true;
}

bool walk_like_git_add(const fs::path& vault, std::vector<WalkedFile>& out) {
  const int root = ::open(vault.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return false;
  const int stat_root = ::dup(root);
  std::vector<std::size_t> unstated;
  bool ok = stat_root >= 0 && list_like_git_add(root, std::string(), out, unstated);
  // Past this many, the second half on a thread of its own.
  constexpr std::size_t kStatsOnOneThread = 2048;
  if (ok && unstated.size() <= kStatsOnOneThread) {
    ok = stat_listed(stat_root, out, unstated);
  } else if (ok) {
    const std::span<const std::size_t> all(unstated);
    const std::size_t half = all.size() / 2;
    bool later_ok = true;
    std::thread later([&] { later_ok = stat_listed(stat_root, out, all.subspan(half)); });
    ok = stat_listed(stat_root, out, all.first(half));
    later.join();
    ok = ok && later_ok;
  }
  if (stat_root >= 0) ::close(stat_root);
  return ok;
}

bool same_file(const GitFileStat& a, const GitFileStat& b) {
  return a.inode == b.inode && a.device == b.device && a.size == b.size && a.mtime_seconds == b.mtime_seconds &&
         a.mtime_nanoseconds == b.mtime_nanoseconds && a.ctime_seconds == b.ctime_seconds &&
         a.ctime_nanoseconds == b.ctime_nanoseconds;
}
#endif

// Writes `bytes` as `file` through git's lock file, as git writes its index.
bool write_through_lock(const fs::path& file, std::string_view bytes) {
  const fs::path lock = fs::path(file.native() + ".lock");
  auto made = platform::NewFile::create(lock);
  if (!made) return false;
  Status written = made->write_all(bytes);
  made->close();
  std::error_code ec;
  if (written) fs::rename(lock, file, ec);
  if (!written || ec) {
    fs::remove(lock, ec);
    return false;
  }
  return true;
}

}  // namespace

bool git_own_first_commit(const fs::path& vault, std::string_view message, const GitBlobStream& held) {
  const std::optional<OwnFirstCommit> commit = prepare_own_first_commit(vault, message, held);
  return commit && record_own_first_commit(*commit);
}

std::optional<OwnFirstCommit> prepare_own_first_commit(const fs::path& vault, std::string_view message,
                                                       const GitBlobStream& held) {
#ifdef _WIN32
  (void)vault;
  (void)message;
  (void)held;
  return std::nullopt;
#else
  for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY", "GIT_NAMESPACE"})
    if (std::getenv(name)) return std::nullopt;
  if (!message_is_plain(message)) return std::nullopt;
  std::error_code ec;
  // Something staged already: git's add and commit take it into account.
  if (fs::symlink_status(vault / ".git" / "index", ec).type() != fs::file_type::not_found) return std::nullopt;
  if (fs::symlink_status(vault / ".gitattributes", ec).type() != fs::file_type::not_found || !ignore_file_is_ours(vault) ||
      !user_git_files_hold_no_patterns())
    return std::nullopt;

  // The pass's files by their vault-relative paths, made beside git's
  // answers and the walk (the thread is joined on every way out).
  std::string root_text = vault.lexically_normal().native();
  if (!root_text.ends_with('/')) root_text += '/';
  std::unordered_map<std::string_view, const GitBlobStream::Held*> by_rel;
  std::jthread by_rel_made([&] {
    by_rel.reserve(held.size());
    for (const GitBlobStream::Held& h : held.held())
      if (h.file.starts_with(root_text)) by_rel.emplace(std::string_view(h.file).substr(root_text.size()), &h);
  });

  auto asked = git_output(vault, {"rev-parse", "--show-object-format", "--git-dir", "--git-path", "objects/pack",
                                  "--git-path", "index", "--git-path", "info/exclude", "--git-path",
                                  "info/attributes"});
  if (!asked) return std::nullopt;
  const std::vector<std::string_view> answer = lines_of(*asked);
  if (answer.size() != 6 || answer[0] != "sha1" || answer[1] != ".git") return std::nullopt;
  const fs::path pack_folder = vault / fs::path(std::string(answer[2]));
  const fs::path index_file = vault / fs::path(std::string(answer[3]));
  if (fs::symlink_status(index_file, ec).type() != fs::file_type::not_found || !fs::is_directory(pack_folder, ec) ||
      !holds_no_patterns(vault / fs::path(std::string(answer[4]))) ||
      !holds_no_patterns(vault / fs::path(std::string(answer[5]))))
    return std::nullopt;
  const std::optional<GitVars> vars = read_git_vars(vault);
  if (!vars || !settings_allow_own_commit(*vars)) return std::nullopt;

  // The files, by the walk and the settings files at the top.
  std::vector<WalkedFile> files;
  if (!walk_like_git_add(vault, files)) return std::nullopt;
  for (const std::string& name : vault_settings_files()) {
    struct stat st {};
    if (::lstat((vault / name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) continue;  // a folder of that name is left alone
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) != 0) return std::nullopt;
    files.push_back(WalkedFile{name, git_file_stat_of(st), static_cast<std::uint64_t>(st.st_size)});
  }
  if (files.empty()) return std::nullopt;

  // Each file's bytes: those the pass wrote, as it wrote them, else read
  // now (after its status was taken, as git add reads).
  by_rel_made.join();
  std::vector<std::string> read_back;
  std::vector<GitIndexEntry> entries;
  std::vector<std::string_view> bytes_of;
  std::vector<std::optional<GitPackEntry>> packed_ahead;
  entries.reserve(files.size());
  bytes_of.reserve(files.size());
  packed_ahead.reserve(files.size());
  read_back.reserve(8);
  Sha1 sha;
  for (WalkedFile& file : files) {
    std::string_view bytes;
    GitFileStat stat = file.stat;
    auto found = by_rel.find(file.rel);
    if (found != by_rel.end() && found->second->stat) {
      const GitBlobStream::Held& kept = *found->second;
      if (!same_file(*kept.stat, file.stat)) return std::nullopt;  // changed since it was written
      bytes = held.bytes_of(kept);
      stat = *kept.stat;
      if (kept.id) {
        entries.push_back(GitIndexEntry{std::move(file.rel), stat, *kept.id});
        bytes_of.push_back(bytes);
        packed_ahead.push_back(kept.entry);
        continue;
      }
    } else {
      auto read = platform::read_file_bytes(vault / fs::path(file.rel), GitBlobStream::kMostBytes);
      if (!read || read->size() != file.size) return std::nullopt;
      read_back.push_back(std::move(*read));
      bytes = read_back.back();
    }
    if (bytes.size() > 0xFFFF0000u) return std::nullopt;
    std::optional<GitObjectId> id = git_blob_id(sha, bytes);
    if (!id) return std::nullopt;
    entries.push_back(GitIndexEntry{std::move(file.rel), stat, *id});
    bytes_of.push_back(bytes);
    packed_ahead.push_back(std::nullopt);
  }
  // The blobs in the files' order, before the entries are sorted.
  std::vector<GitPackObject> objects;
  objects.reserve(entries.size() + entries.size() / 64 + 8);
  for (std::size_t i = 0; i < entries.size(); ++i)
    objects.push_back(GitPackObject{GitObjectType::Blob, bytes_of[i], entries[i].id, packed_ahead[i]});
  sort_git_index_entries(entries);
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i].path == entries[i - 1].path) return std::nullopt;
  std::optional<std::vector<GitTreeObject>> trees = git_trees_of(entries);
  if (!trees || trees->empty()) return std::nullopt;
  const GitObjectId tree_id = trees->back().id;
  for (const GitTreeObject& tree : *trees) objects.push_back(GitPackObject{GitObjectType::Tree, tree.bytes, tree.id, std::nullopt});
  const std::string commit = fmt::format("tree {}\nauthor {}\ncommitter {}\n\n{}\n", git_object_hex(tree_id),
                                         vars->author, vars->committer, message);
  const std::optional<GitObjectId> commit_id = git_object_id(sha, GitObjectType::Commit, commit);
  if (!commit_id) return std::nullopt;
  objects.push_back(GitPackObject{GitObjectType::Commit, commit, *commit_id, std::nullopt});

  // Git's index beside the pack: neither needs the other.
  OwnFirstCommit out;
  std::jthread indexing([&] { out.index = git_index_file(entries); });
  GitBlobPack made = pack_git_objects(objects);
  indexing.join();
  if (made.objects == 0 || out.index.empty()) return std::nullopt;
  out.vault = vault;
  out.message = std::string(message);
  out.pack_folder = pack_folder;
  out.index_file = index_file;
  out.pack = std::move(made.pack);
  out.pack_index = std::move(made.index);
  out.name = std::move(made.name);
  out.commit_hex = git_object_hex(*commit_id);
  return out;
#endif
}

bool record_own_first_commit(const OwnFirstCommit& commit) {
#ifdef _WIN32
  (void)commit;
  return false;
#else
  const fs::path& vault = commit.vault;
  const std::string_view message = commit.message;
  std::error_code ec;
  // Made ready before the pass's end: the ignore file may have been
  // mended since, and nothing may have been staged.
  if (fs::symlink_status(commit.index_file, ec).type() != fs::file_type::not_found || !ignore_file_is_ours(vault))
    return false;
  const fs::path pack = commit.pack_folder / fmt::format("pack-{}.pack", commit.name);
  const fs::path pack_index = commit.pack_folder / fmt::format("pack-{}.idx", commit.name);
  // The pack, then its index, each flushed before it takes its name: git
  // never finds an index whose pack is not whole.
  if (auto w = write_file_atomically(pack, commit.pack, AtomicWriteMode::Flushed); !w) {
    LOG_WARN(kOwnCommitLog, "the first commit's pack was not written ({}): git makes the commit", w.error().message);
    return false;
  }
  if (auto w = write_file_atomically(pack_index, commit.pack_index, AtomicWriteMode::Flushed); !w) {
    LOG_WARN(kOwnCommitLog, "the first commit's pack index was not written ({}): git makes the commit",
             w.error().message);
    fs::remove(pack, ec);
    return false;
  }
  if (!write_through_lock(commit.index_file, commit.index)) return false;
  // The branch HEAD names is set only where it does not exist yet, with
  // the ref log lines git commit writes.
  auto set = git_output(vault, {"update-ref", "-m", fmt::format("commit (initial): {}", message), "HEAD",
                                commit.commit_hex, std::string(40, '0')});
  if (!set) {
    LOG_WARN(kOwnCommitLog, "the first commit was not recorded ({}): git makes it", set.error().display());
    fs::remove(commit.index_file, ec);
    return false;
  }
  (void)write_file_atomically(vault / ".git" / "COMMIT_EDITMSG", fmt::format("{}\n", message), true);
  return true;
#endif
}

}  // namespace corvane
