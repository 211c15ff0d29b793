#include "vault/git_own_commit.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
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
// The most bytes of a pack gathered for one write.
constexpr std::size_t kWriteBytes = std::size_t{4} << 20;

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

// True when the repository's exclude file holds no pattern but the
// program's own lines, which name only folders the walk leaves out and
// files that are not notes or settings files.
bool excludes_only_own_files(const fs::path& file) {
  std::error_code ec;
  const auto st = fs::symlink_status(file, ec);
  if (ec || st.type() == fs::file_type::not_found) return !ec || ec == std::errc::no_such_file_or_directory;
  if (st.type() != fs::file_type::regular) return false;
  auto bytes = platform::read_file_bytes(file, 1 << 20);
  if (!bytes) return false;
  const std::vector<std::string> own = own_exclude_lines();
  for (std::string_view line : lines_of(*bytes)) {
    line = text::trim(line);
    if (line.empty() || line.starts_with('#')) continue;
    if (std::find(own.begin(), own.end(), line) == own.end()) return false;
  }
  return true;
}

// True when the vault has no media folder or an empty one.
bool media_folder_is_empty(const fs::path& vault) {
  std::error_code ec;
  const fs::path media = vault / "Media";
  const auto st = fs::symlink_status(media, ec);
  if (st.type() == fs::file_type::not_found) return true;  // ec tells of it too
  if (ec || st.type() != fs::file_type::directory) return false;
  return fs::is_empty(media, ec) && !ec;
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

// A plain file the listing names as such, to be looked at later: its
// place in the walk's list, its folder (an open descriptor the walk keeps)
// and where its name starts in its path.
struct Unstated {
  std::size_t at = 0;
  int folder = -1;
  std::size_t name = 0;
};

// The files `git add` takes for the vault's note pathspecs: every ".md"
// file outside hidden, "graph" and "queries" folders. False where git
// would take or skip something the walk cannot tell the same way (a link
// or other non-file named ".md", a hidden note, a nested repository, an
// ignore or attributes file below the top, an executable note). A plain
// file the listing names as such is looked at later (`unstated`), by its
// name in its folder: tens of thousands of notes are looked at on two
// threads, each look-up one name in an open folder instead of a path from
// the top. The folders kept open for them go to `folders`.
bool list_like_git_add(int dir_fd, const std::string& prefix, std::vector<WalkedFile>& out,
                       std::vector<Unstated>& unstated, std::vector<int>& folders) {
  DIR* dir = ::fdopendir(dir_fd);
  if (!dir) {
    ::close(dir_fd);
    return false;
  }
  bool ok = true;
  int kept_open = -1;  // this folder's descriptor for its unstated files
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
      // Out of descriptors (a vault of very many folders): looked at by
      // its path from the top instead.
      if (kept_open < 0 && (kept_open = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0)) >= 0) folders.push_back(kept_open);
      unstated.push_back(Unstated{out.size(), kept_open, kept_open < 0 ? 0 : prefix.size()});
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
      if (child < 0 || !list_like_git_add(child, prefix + std::string(name) + "/", out, unstated, folders)) {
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

// Takes the status of the files listed as plain, as the walk would have;
// false where one is gone, no longer a plain file or executable.
bool stat_listed(int root, std::vector<WalkedFile>& files, std::span<const Unstated> listed) {
  for (const Unstated& item : listed) {
    WalkedFile& file = files[item.at];
    struct stat st {};
    if (::fstatat(item.folder >= 0 ? item.folder : root, file.rel.c_str() + item.name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      return false;
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) != 0) return false;
    file.stat = git_file_stat_of(st);
    file.size = static_cast<std::uint64_t>(st.st_size);
  }
  return true;
}

bool walk_like_git_add(const fs::path& vault, std::vector<WalkedFile>& out) {
  const int root = ::open(vault.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return false;
  const int stat_root = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
  if (stat_root < 0) {
    ::close(root);
    return false;
  }
  std::vector<Unstated> unstated;
  std::vector<int> folders;
  bool ok = list_like_git_add(root, std::string(), out, unstated, folders);
  // Past this many, the second half on a thread of its own.
  constexpr std::size_t kStatsOnOneThread = 2048;
  if (ok && unstated.size() <= kStatsOnOneThread) {
    ok = stat_listed(stat_root, out, unstated);
  } else if (ok) {
    const std::span<const Unstated> all(unstated);
    const std::size_t half = all.size() / 2;
    bool later_ok = true;
    std::thread later([&] { later_ok = stat_listed(stat_root, out, all.subspan(half)); });
    ok = stat_listed(stat_root, out, all.first(half));
    later.join();
    ok = ok && later_ok;
  }
  for (const int folder : folders) ::close(folder);
  ::close(stat_root);
  return ok;
}

// The files a pass held, under the vault, by their vault-relative paths: an
// open-addressing table of their places in the stream's list (one word a
// slot, where a node map allocates each of tens of thousands of entries).
class HeldByRel {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  HeldByRel() = default;
  HeldByRel(std::span<const GitBlobStream::Held> held, std::string_view root) : held_(held), root_(root.size()) {
    std::size_t size = 16;
    while (size < held.size() * 2) size <<= 1;
    slots_.assign(size, kNone);
    for (std::size_t i = 0; i < held.size(); ++i) {
      const std::string_view file = held[i].file;
      if (!file.starts_with(root)) continue;
      const std::string_view rel = file.substr(root_);
      std::size_t slot = std::hash<std::string_view>{}(rel) & (slots_.size() - 1);
      while (slots_[slot] != kNone) {
        if (rel_of(slots_[slot]) == rel) break;  // one path twice: the first kept
        slot = (slot + 1) & (slots_.size() - 1);
      }
      if (slots_[slot] == kNone) slots_[slot] = i;
    }
  }

  // The place in the stream's list of the file held at `rel`, or kNone.
  std::size_t find(std::string_view rel) const {
    if (slots_.empty()) return kNone;
    std::size_t slot = std::hash<std::string_view>{}(rel) & (slots_.size() - 1);
    while (slots_[slot] != kNone) {
      if (rel_of(slots_[slot]) == rel) return slots_[slot];
      slot = (slot + 1) & (slots_.size() - 1);
    }
    return kNone;
  }

 private:
  std::string_view rel_of(std::size_t i) const { return std::string_view(held_[i].file).substr(root_); }

  std::span<const GitBlobStream::Held> held_;
  std::size_t root_ = 0;
  std::vector<std::size_t> slots_;
};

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

#ifndef _WIN32
// The pack written under a temporary name (as git names its own while it
// writes them), flushed, then named, its folder flushed: as
// write_file_atomically's flushed way, without joining the whole pack first.
Status write_pack_file(const fs::path& file, const GitBlobPack& pack) {
  const fs::path folder = file.parent_path();
  const fs::path temporary = folder / ("tmp_pack_" + pack.name);
  ::unlink(temporary.c_str());  // left by a pass cut off while it wrote
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return fail(fmt::format("cannot create {}: {}", temporary.string(), std::strerror(errno)));
  auto give_up = [&](std::string why) -> Status {
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot write {}: {}", temporary.string(), why));
  };
  // The runs gathered into writes of a few MiB: the pieces of a new
  // vault's pack are hundreds of thousands of small entries.
  std::string buffer;
  buffer.reserve(kWriteBytes);
  std::string why;
  auto write_out = [&](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        why = n < 0 ? std::strerror(errno) : "no progress";
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  };
  const bool written = pack.for_each_run([&](std::string_view run) {
    if (buffer.size() + run.size() > kWriteBytes) {
      if (!write_out(buffer)) return false;
      buffer.clear();
    }
    if (run.size() >= kWriteBytes) return write_out(run);
    buffer += run;
    return true;
  });
  if (!written || !write_out(buffer)) return give_up(why.empty() ? "the pack's entries could not be read" : why);
  if (::fsync(fd) != 0) return give_up(std::strerror(errno));
  if (::close(fd) != 0) {
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot write {}: {}", temporary.string(), std::strerror(errno)));
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot name {}: {}", file.string(), why));
  }
  if (auto flushed = platform::flush_folder(folder); !flushed)
    LOG_WARN(kOwnCommitLog, "{}: {}", folder.string(), flushed.error().message);
  return {};
}
#endif

}  // namespace

// The vault's own ignore file as the program writes it (or absent): none of
// its lines can hide a note outside the folders the walk leaves out.
bool vault_ignore_file_is_ours(const fs::path& vault) {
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
  // The entries packed ahead all in their file, which the pack then reads.
  if (!held.write_out_entries()) return std::nullopt;
  std::error_code ec;
  // Something staged already: git's add and commit take it into account.
  if (fs::symlink_status(vault / ".git" / "index", ec).type() != fs::file_type::not_found) return std::nullopt;
  if (fs::symlink_status(vault / ".gitattributes", ec).type() != fs::file_type::not_found || !vault_ignore_file_is_ours(vault) ||
      !user_git_files_hold_no_patterns())
    return std::nullopt;
  // The media files a pass copied in go into git's add of the folder, which
  // the walk does not repeat: git's own add and commit take them.
  if (!media_folder_is_empty(vault)) return std::nullopt;

  // The pass's files by their vault-relative paths, made beside git's
  // answers and the walk, and git's identities and settings asked beside
  // its paths (the threads are joined on every way out).
  std::string root_text = vault.lexically_normal().native();
  if (!root_text.ends_with('/')) root_text += '/';
  HeldByRel by_rel;
  std::jthread by_rel_made([&] { by_rel = HeldByRel(held.held(), root_text); });
  std::optional<GitVars> vars;
  std::jthread vars_asked([&] { vars = read_git_vars(vault); });

  auto asked = git_output(vault, {"rev-parse", "--show-object-format", "--git-dir", "--git-path", "objects/pack",
                                  "--git-path", "index", "--git-path", "info/exclude", "--git-path",
                                  "info/attributes"});
  if (!asked) return std::nullopt;
  const std::vector<std::string_view> answer = lines_of(*asked);
  if (answer.size() != 6 || answer[0] != "sha1" || answer[1] != ".git") return std::nullopt;
  const fs::path pack_folder = vault / fs::path(std::string(answer[2]));
  const fs::path index_file = vault / fs::path(std::string(answer[3]));
  if (fs::symlink_status(index_file, ec).type() != fs::file_type::not_found || !fs::is_directory(pack_folder, ec) ||
      !excludes_only_own_files(vault / fs::path(std::string(answer[4]))) ||
      !holds_no_patterns(vault / fs::path(std::string(answer[5]))))
    return std::nullopt;
  vars_asked.join();
  if (!vars || !settings_allow_own_commit(*vars)) return std::nullopt;

  // The files, by the walk and the settings files at the top.
  // Room for the held files and the settings at once: grown by doubling,
  // a new vault's list would stand at up to twice its size.
  std::vector<WalkedFile> files;
  files.reserve(held.size() + vault_committed_files().size());
  if (!walk_like_git_add(vault, files)) return std::nullopt;
  // The settings files, counters.toml and the ignore file (the program's
  // own, checked above), as the add of a whole-vault commit takes them.
  for (const std::string& name : vault_committed_files()) {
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
  const std::vector<GitBlobStream::Held>& kept_files = held.held();
  std::vector<std::string> read_back;
  read_back.reserve(8);
  std::vector<std::pair<std::string, GitFileStat>> read_stats;
  struct Blob {
    std::string_view bytes;
    GitObjectId id{};
    std::optional<GitPackEntry> entry;
  };
  std::vector<Blob> blobs(files.size());       // in the walk's order
  Sha1 sha;
  for (std::size_t i = 0; i < files.size(); ++i) {
    WalkedFile& file = files[i];
    std::string_view bytes;
    const std::size_t at = by_rel.find(file.rel);
    if (at != HeldByRel::kNone && kept_files[at].stat) {
      const GitBlobStream::Held& kept = kept_files[at];
      if (!same_file(*kept.stat, file.stat)) return std::nullopt;  // changed since it was written
      bytes = held.bytes_of(kept);
      file.stat = *kept.stat;
      if (kept.id) {
        blobs[i] = Blob{bytes, *kept.id, kept.entry};
        continue;
      }
    } else {
      auto read = platform::read_file_bytes(vault / fs::path(file.rel), GitBlobStream::kMostBytes);
      if (!read || read->size() != file.size) return std::nullopt;
      read_stats.emplace_back(file.rel, file.stat);
      read_back.push_back(std::move(*read));
      bytes = read_back.back();
    }
    if (bytes.size() > 0xFFFF0000u) return std::nullopt;
    std::optional<GitObjectId> id = git_blob_id(sha, bytes);
    if (!id) return std::nullopt;
    blobs[i] = Blob{bytes, *id, std::nullopt};
  }
  std::vector<GitIndexEntry> entries;
  entries.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    entries.push_back(GitIndexEntry{std::move(files[i].rel), files[i].stat, blobs[i].id});
  // The walk and the look-up table are through: given back before the
  // pack and the index are made, the largest part of the commit.
  std::vector<WalkedFile>().swap(files);
  by_rel = HeldByRel();
  sort_git_index_entries(entries);
  // The blobs in the files' order.
  std::vector<GitPackObject> objects;
  objects.reserve(entries.size() + entries.size() / 64 + 8);
  for (const Blob& blob : blobs) objects.push_back(GitPackObject{GitObjectType::Blob, blob.bytes, blob.id, blob.entry});
  std::vector<Blob>().swap(blobs);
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
  GitBlobPack made = pack_git_objects(objects, true);
  indexing.join();
  if (made.objects == 0 || out.index.empty()) return std::nullopt;
  out.vault = vault;
  out.message = std::string(message);
  out.pack_folder = pack_folder;
  out.index_file = index_file;
  out.pack = std::move(made);
  out.commit_hex = git_object_hex(*commit_id);
  out.read_back = std::move(read_stats);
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
  if (fs::symlink_status(commit.index_file, ec).type() != fs::file_type::not_found || !vault_ignore_file_is_ours(vault))
    return false;
  // Nor may a file read back for it (the counters, a settings file) have
  // changed since: its blob and its index entry would be the old ones.
  for (const auto& [rel, stat] : commit.read_back) {
    struct stat st {};
    if (::lstat((vault / fs::path(rel)).c_str(), &st) != 0 || !same_file(git_file_stat_of(st), stat)) return false;
  }
  // Nor may one have come since (the counters' first write).
  for (const std::string& name : vault_committed_files()) {
    struct stat st {};
    if (::lstat((vault / name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (std::ranges::none_of(commit.read_back, [&](const auto& read) { return read.first == name; })) return false;
  }
  if (!media_folder_is_empty(vault)) return false;
  const fs::path pack = commit.pack_folder / fmt::format("pack-{}.pack", commit.pack.name);
  const fs::path pack_index = commit.pack_folder / fmt::format("pack-{}.idx", commit.pack.name);
  // The pack, then its index, each flushed before it takes its name: git
  // never finds an index whose pack is not whole.
  if (auto w = write_pack_file(pack, commit.pack); !w) {
    LOG_WARN(kOwnCommitLog, "the first commit's pack was not written ({}): git makes the commit", w.error().message);
    return false;
  }
  if (auto w = write_file_atomically(pack_index, commit.pack.index, AtomicWriteMode::Flushed); !w) {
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
