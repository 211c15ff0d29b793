#include "vault/git_commit.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "logging.hpp"
#include "files.hpp"
#include "platform/file_ops.hpp"
#include "vault/git_blob_stream.hpp"
#include "vault/git_own_commit.hpp"
#include "vault/git_pack.hpp"
#include "vault/git_walk.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kGitCommitLog = "corvane_core::vault::git";

bool exists_no_follow(const fs::path& p) {
  std::error_code ec;
  auto st = fs::symlink_status(p, ec);
  return !ec && st.type() != fs::file_type::not_found;
}

bool is_plain_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && !ec;
}

// Every file's bytes as one blob: the blobs the pass already holds, then
// those of the other files read from the disk. A file that cannot be read
// is left out; past the stream's most bytes the rest are too.
void add_unheld_files(const std::vector<fs::path>& files, GitBlobStream& blobs) {
  for (const auto& file : files) {
    if (blobs.holds(file)) continue;
    if (auto bytes = platform::read_file_bytes(file, GitBlobStream::kMostBytes)) blobs.add(file, *bytes);
  }
}

// The blobs written as one pack of our own into the repository's pack
// folder: the pack first, then its index, each flushed before it takes its
// name, so that git never finds an index whose pack is not whole. False
// (nothing left behind) where git keeps its objects in another form than
// SHA-1 names or the folder cannot be found.
bool write_own_blob_pack(const fs::path& vault, const GitBlobStream& blobs) {
  auto asked = git_output(vault, {"rev-parse", "--show-object-format", "--git-path", "objects/pack"});
  if (!asked) return false;
  std::string_view answer = *asked;
  const std::size_t line = answer.find('\n');
  if (line == std::string_view::npos || answer.substr(0, line) != "sha1") return false;
  std::string_view folder_text = answer.substr(line + 1);
  while (!folder_text.empty() && (folder_text.back() == '\n' || folder_text.back() == '\r'))
    folder_text.remove_suffix(1);
  if (folder_text.empty()) return false;
  const fs::path folder = vault / fs::path(std::string(folder_text));
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  const std::vector<std::string_view> views = blobs.blobs();
  const GitBlobPack made = pack_git_blobs(views);
  if (made.objects == 0) return false;
  const fs::path pack = folder / fmt::format("pack-{}.pack", made.name);
  const fs::path index = folder / fmt::format("pack-{}.idx", made.name);
  if (auto w = write_file_atomically(pack, made.pack, AtomicWriteMode::Flushed); !w) {
    LOG_WARN(kGitCommitLog, "the new blobs' pack was not written ({}): git stores them", w.error().message);
    return false;
  }
  if (auto w = write_file_atomically(index, made.index, AtomicWriteMode::Flushed); !w) {
    LOG_WARN(kGitCommitLog, "the new blobs' pack index was not written ({}): git stores them", w.error().message);
    fs::remove(pack, ec);
    return false;
  }
  return true;
}

// The first commit of a vault of many notes (an import into a new folder):
// `git add` would write every blob as a file of its own, tens of thousands
// of them, where one pack holds them all. The add then finds each blob
// stored and writes none, so the index, the tree and the commit are the
// ordinary add's and commit's. A blob the add would store differently (a
// content filter) is only an unused object in the pack; a failure here
// leaves the add to store the blobs itself. The first commit's pack is
// written here; a later pass that wrote many notes stores the blobs of
// those it wrote through `git fast-import` (blobs already stored are not
// stored again), with no deltas (depth 0): loose blobs have none either,
// and looking for them is a good part of the stream's time. The blobs the
// pass hands over are taken as they are; only the other files are read.
void store_blobs_in_one_pack(const fs::path& vault, const std::vector<fs::path>& notes,
                             const std::vector<fs::path>* written, GitBlobStream* held) {
  const bool first = !git_rev_is_commit(vault, "HEAD");
  if (!first && !written) return;
  const std::vector<fs::path>& packed_notes = first ? notes : *written;
  if (packed_notes.size() < kOnePackFirstCommitNotes) return;
  std::vector<fs::path> files = packed_notes;
  for (const auto& name : vault_committed_files())
    if (is_plain_file(vault / name)) files.push_back(vault / name);
  GitBlobStream blobs = held ? std::move(*held) : GitBlobStream{};
  add_unheld_files(files, blobs);
  if (first && write_own_blob_pack(vault, blobs)) return;
  if (auto stored = git_run_with_input(vault, {"fast-import", "--quiet", "--depth=0"}, blobs.fast_import_text());
      !stored)
    LOG_WARN(kGitCommitLog, "the new blobs were not packed ({}): git add stores them one by one",
             stored.error().display());
}

// A pass over a whole vault (a replacing or merging import, a rewrite) can
// leave tens of thousands of loose objects, and git's own upkeep after the
// commit would then repack them in the background once the command has
// ended, slowing whatever runs next. The pass commits with that upkeep off
// and, from this many loose objects on, puts them into one pack itself, in
// the foreground. Fewer are left for git's upkeep after an ordinary commit.
constexpr std::uint64_t kPackLooseObjectsFrom = 1000;

std::vector<std::string> without_git_upkeep(std::vector<std::string> args) {
  args.insert(args.begin(), {"-c", "gc.auto=0", "-c", "maintenance.auto=false"});
  return args;
}

// The number of loose objects, from "<n> objects, <k> kilobytes".
std::optional<std::uint64_t> loose_object_count(const fs::path& vault) {
  auto out = git_output(vault, {"count-objects"});
  if (!out) return std::nullopt;
  std::uint64_t count = 0;
  const char* end = out->data() + out->size();
  if (std::from_chars(out->data(), end, count).ec != std::errc{}) return std::nullopt;
  return count;
}

void pack_loose_objects_if_many(const fs::path& vault) {
  auto loose = loose_object_count(vault);
  if (!loose || *loose < kPackLooseObjectsFrom) return;
  // No deltas: looking for them is most of a repack's time, and loose
  // objects have none either.
  if (auto packed = git_run(vault, without_git_upkeep({"repack", "-d", "-q", "--window=0"})); !packed)
    LOG_WARN(kGitCommitLog, "the {} loose objects of {} were not packed: {}", *loose, vault.string(),
             packed.error().display());
}

}  // namespace

namespace {

// A path's lexically normal text: the text itself where it has no "." or
// ".." parts and no doubled separators (a note's path as a pass makes it),
// which spares splitting every one of tens of thousands of paths.
std::string normal_path_text(std::string_view text) {
  bool plain = !text.empty() && text != "." && text != "..";
  for (std::size_t at = 0; plain && at < text.size(); ++at) {
    if (text[at] != '.') {
      plain = !(text[at] == '/' && at + 1 < text.size() && text[at + 1] == '/');
      continue;
    }
    const bool starts = at == 0 || text[at - 1] == '/';
    if (!starts) continue;
    const std::size_t end = text.find('/', at);
    const std::size_t length = (end == std::string::npos ? text.size() : end) - at;
    plain = length > 2 || (length == 2 && text[at + 1] != '.');
  }
  if (plain && fs::path::preferred_separator == '/') return std::string(text);
  return fs::path(text).lexically_normal().native();
}

std::string normal_path_text(const fs::path& file) { return normal_path_text(std::string_view(file.string())); }

}  // namespace

void GitBlobStream::add(const fs::path& file, std::string_view bytes, const std::optional<GitFileStat>& stat) {
  if (auto kept = keep(bytes)) hold(file.string(), *kept, stat);
}

struct GitBlobStream::Packer {
  Sha1 sha;
  GitPackEntryWriter entries;
  std::string made;
};

// The file the entries go out to, with those made since the last write.
struct GitBlobStream::Spill {
  int fd = -1;
  std::uint64_t written = 0;
  std::string pending;
  bool failed = false;

  Spill() = default;
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;
  ~Spill() {
#ifndef _WIN32
    if (fd >= 0) ::close(fd);
#endif
  }

  bool write_pending() {
#ifndef _WIN32
    std::string_view rest = pending;
    while (!failed && !rest.empty()) {
      const ssize_t n = ::pwrite(fd, rest.data(), rest.size(), static_cast<off_t>(written));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed = true;
        break;
      }
      rest.remove_prefix(static_cast<std::size_t>(n));
      written += static_cast<std::uint64_t>(n);
    }
#else
    failed = true;
#endif
    pending.clear();
    return !failed;
  }
};

namespace {

#ifndef _WIN32
// A file of no name in `folder` (none is left behind however the program
// ends), or -1.
int open_unnamed_file(const fs::path& folder) {
#ifdef O_TMPFILE
  if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0) return fd;
#endif
  std::string name = (folder / ".corvane-entries-XXXXXX").native();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}
#endif

}  // namespace

std::optional<GitBlobStream::Kept> GitBlobStream::keep(std::string_view bytes) {
  if (total_bytes_ + bytes.size() > kMostBytes) return std::nullopt;
  if (chunks_.empty() || chunks_.back().size() + bytes.size() > chunks_.back().capacity()) {
    chunks_.emplace_back().reserve(std::max(kChunkBytes, bytes.size()));
    chunk_states_.emplace_back();
    // The text before may be through now that it is no longer filled.
    if (chunks_.size() > 1) give_back_done_chunks(chunks_.size() - 2);
  }
  std::string& chunk = chunks_.back();
  const std::size_t offset = chunk.size();
  chunk += bytes;
  total_bytes_ += bytes.size();
  Kept kept{std::string_view(chunk).substr(offset, bytes.size()), chunks_.size() - 1, offset, std::nullopt, std::nullopt};
  if (packer_) {
    kept.id = git_blob_id(packer_->sha, kept.view);
    std::string& made = packer_->made;
    made.clear();
    if (kept.id && spill_ && !spill_->failed) {
      if (const auto crc = packer_->entries.append(GitObjectType::Blob, kept.view, made);
          crc && made.size() <= 0xFFFFFFFFu) {
        if (spill_->pending.size() + made.size() > kChunkBytes && !spill_->pending.empty()) spill_->write_pending();
        if (!spill_->failed) {
          kept.entry = GitPackEntry{{}, *crc, spill_->fd, spill_->written + spill_->pending.size(),
                                    static_cast<std::uint32_t>(made.size())};
          spill_->pending += made;
        }
      }
    } else if (kept.id && !spill_)
      if (const auto crc = packer_->entries.append(GitObjectType::Blob, kept.view, made)) {
        if (entry_chunks_.empty() || entry_chunks_.back().size() + made.size() > entry_chunks_.back().capacity())
          entry_chunks_.emplace_back().reserve(std::max(kChunkBytes, made.size()));
        std::string& into = entry_chunks_.back();
        const std::size_t at = into.size();
        into += made;
        kept.entry = GitPackEntry{std::string_view(into).substr(at, made.size()), *crc};
      }
  }
  ChunkState& state = chunk_states_[kept.chunk];
  ++state.waiting;
  if (!kept.entry) state.all_packed = false;
  return kept;
}

void GitBlobStream::pack_ahead(const fs::path& spill_folder) {
  if (packer_) return;
  packer_ = std::make_shared<Packer>();
#ifndef _WIN32
  if (spill_folder.empty()) return;
  if (const int fd = open_unnamed_file(spill_folder); fd >= 0) {
    spill_ = std::make_shared<Spill>();
    spill_->fd = fd;
  }
#else
  (void)spill_folder;
#endif
}

bool GitBlobStream::write_out_entries() const {
  if (!spill_) return true;
  if (!spill_->pending.empty()) spill_->write_pending();
  std::string().swap(spill_->pending);
  return !spill_->failed;
}

void GitBlobStream::hold(std::string_view file, const Kept& kept, const std::optional<GitFileStat>& stat) {
  Held held{normal_path_text(file), kept.offset, kept.view.size(), stat, kept.chunk, kept.id, kept.entry};
  if (const auto at = index_of(held.file)) {
    // Written again: the later bytes are the file's.
    held_[*at] = std::move(held);
  } else {
    files_.emplace(std::hash<std::string_view>{}(held.file), held_.size());
    held_.push_back(std::move(held));
  }
  ChunkState& state = chunk_states_[kept.chunk];
  if (state.waiting > 0) --state.waiting;
  give_back_done_chunks(kept.chunk);
}

void GitBlobStream::give_back_done_chunks(std::size_t chunk) {
  ChunkState& state = chunk_states_[chunk];
  if (!packer_ || state.given_back || state.waiting > 0 || !state.all_packed || chunk + 1 >= chunks_.size()) return;
  state.given_back = true;
  std::string().swap(chunks_[chunk]);
}

std::vector<std::string_view> GitBlobStream::blobs() const {
  std::vector<std::string_view> out;
  out.reserve(held_.size());
  for (const Held& held : held_)
    if (!given_back(held)) out.push_back(bytes_of(held));
  return out;
}

std::string GitBlobStream::fast_import_text() const {
  std::string text;
  text.reserve(total_bytes_ + held_.size() * 20);
  for (std::string_view blob : blobs()) {
    // The header, the bytes and the line feed fast-import takes after them.
    text += "blob\ndata ";
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, blob.size()).ptr;
    text.append(digits, end);
    text += '\n';
    text += blob;
    text += '\n';
  }
  return text;
}

std::optional<std::size_t> GitBlobStream::index_of(std::string_view file) const {
  const auto [from, to] = files_.equal_range(std::hash<std::string_view>{}(file));
  for (auto at = from; at != to; ++at)
    if (held_[at->second].file == file) return at->second;
  return std::nullopt;
}

void GitBlobStream::reserve(std::size_t files) {
  held_.reserve(held_.size() + files);
  files_.reserve(files_.size() + files);
}

bool GitBlobStream::holds(const fs::path& file) const {
  const auto at = index_of(normal_path_text(file));
  return at && !given_back(held_[*at]);
}

std::vector<std::string> vault_note_pathspecs() {
  std::vector<std::string> pathspecs = {":(glob)**/*.md", ":(exclude,glob)**/.*/**"};
  for (std::string_view folder : {"graph", "queries"})
    pathspecs.push_back(fmt::format(":(exclude,glob)**/{}/**", folder));
  return pathspecs;
}

const std::vector<std::string>& vault_settings_files() {
  static const std::vector<std::string> files = {"calendar.toml", "map.geojson", "vocab.toml",
                                                 "evidence_gaps.toml"};
  return files;
}

const std::vector<std::string>& vault_committed_files() {
  // The counters change with the notes that take their numbers: a commit
  // without them would leave the repository unclean after every save.
  static const std::vector<std::string> files = [] {
    std::vector<std::string> all = vault_settings_files();
    all.emplace_back("counters.toml");
    // The ignore file the repository's set-up wrote: left untracked, the
    // vault's first commit would leave it as an outside change.
    all.emplace_back(".gitignore");
    return all;
  }();
  return files;
}

GitResult<bool> git_has_staged_changes(const fs::path& vault) {
  auto out = git_child(vault, {"diff", "--no-ext-diff", "--no-textconv", "--cached", "--quiet"});
  if (!out) return std::unexpected(out.error());
  if (out->exit_code == 0) return false;
  if (out->exit_code == 1) return true;
  return std::unexpected(GitError::exited(out->exit_code, std::move(out->stderr_text)));
}

namespace {

// The one lock of the process's commits. Git refuses a second add or
// commit in a repository while one runs ("index.lock: File exists"), and
// the commits of a save, a pass and the window's snapshot job are made on
// different threads: they wait for each other here instead. Recursive: a
// commit-and-revert commits under it.
std::recursive_mutex& commit_lock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

GitStatus git_commit_files(const fs::path& vault, const std::vector<std::string>& files,
                           std::string_view message) {
  std::lock_guard serial(commit_lock());
  std::optional<GitError> first_add_error;
  for (const auto& file : files) {
    auto added = git_run(vault, {"add", "--", file});
    if (added) continue;
    if (exists_no_follow(vault / fs::path(file))) {
      LOG_WARN(kGitCommitLog, "git add {}: {}", file, added.error().display());
      if (!first_add_error) first_add_error = added.error();
    } else {
      LOG_DEBUG(kGitCommitLog, "git add {} (absent, never tracked): {}", file, added.error().display());
    }
  }
  auto staged = git_has_staged_changes(vault);
  if (!staged) return std::unexpected(staged.error());
  if (*staged) {
    if (auto c = git_run(vault, {"commit", "--quiet", "--no-verify", "-m", std::string(message)}); !c)
      return c;
  }
  if (first_add_error) return std::unexpected(*first_add_error);
  return {};
}

GitResult<bool> git_commit_vault(const fs::path& vault, std::string_view message) {
  return git_commit_vault(vault, message, nullptr);
}

namespace {

GitResult<bool> commit_vault(const fs::path& vault, std::string_view message, const std::vector<fs::path>* written,
                             GitBlobStream* blobs, const std::optional<OwnFirstCommit>* ready,
                             const std::vector<std::string>* only_notes = nullptr) {
  std::lock_guard serial(commit_lock());
  // The pass that ran before may have made the safety net's folder.
  if (auto listed = ensure_own_files_excluded(vault); !listed)
    LOG_WARN(kGitCommitLog, "the exclude file of {} does not list the program's files: {}", vault.string(),
             listed.error().message);
  // A new vault's first commit after a pass that wrote its notes: made
  // here from the bytes written, where git would give the same.
  if (blobs && written && written->size() >= kOwnFirstCommitNotes &&
      (ready ? *ready && record_own_first_commit(**ready)
             : git_own_first_commit(vault, message, *blobs))) {
    write_own_work_note(vault, std::nullopt);
    return true;
  }
  const std::vector<fs::path> notes = list_vault_note_files(vault);
  if (notes.empty()) {
    write_own_work_note(vault, std::nullopt);
    return false;
  }
  store_blobs_in_one_pack(vault, notes, written, blobs);
  // One add for the notes and the settings files: each add reads and
  // writes the whole index again, 50,000 entries in a large vault.
  std::vector<std::string> add = {"add", "--"};
  if (only_notes) {
    // A note that is gone leaves the index by a removal of its own, which
    // passes over one git never had.
    std::vector<std::string> gone = {"rm", "--cached", "--quiet", "--ignore-unmatch", "--"};
    for (const std::string& rel : *only_notes)
      (exists_no_follow(vault / fs::path(rel)) ? add : gone).push_back(fmt::format(":(literal){}", rel));
    if (gone.size() > 5)
      if (auto r = git_run(vault, gone); !r) return std::unexpected(r.error());
  } else {
    for (auto& pathspec : vault_note_pathspecs()) add.push_back(std::move(pathspec));
  }
  for (const auto& name : vault_settings_files())
    if (is_plain_file(vault / name)) add.push_back(fmt::format(":(literal){}", name));
  if (add.size() > 2)
    if (auto r = git_run(vault, add); !r) return std::unexpected(r.error());
  // The photos a save copied in and the portraits it cut go with the notes
  // that link them. An add of its own: a user who keeps the folder out of
  // the history (an ignore line of theirs) makes git refuse it.
  std::error_code media_ec;
  if (fs::is_directory(fs::symlink_status(vault / "Media", media_ec)))
    if (auto r = git_run(vault, {"add", "--", ":(literal)Media"}); !r)
      LOG_DEBUG(kGitCommitLog, "git add Media: {}", r.error().display());
  auto staged = git_has_staged_changes(vault);
  if (!staged) return std::unexpected(staged.error());
  bool committed = false;
  if (*staged) {
    // The counters go with the notes that took their numbers, and the
    // program's ignore file with the first notes; alone they make no commit
    // of their own (an open's stamp is committed by itself).
    std::vector<std::string> own = {"add", "--"};
    if (is_plain_file(vault / "counters.toml")) own.emplace_back(":(literal)counters.toml");
    if (is_plain_file(vault / ".gitignore") && vault_ignore_file_is_ours(vault)) own.emplace_back(":(literal).gitignore");
    if (own.size() > 2)
      if (auto r = git_run(vault, own); !r) return std::unexpected(r.error());
    // Quiet: the summary git prints after a commit (a diff of every file
    // committed, most of the commit's time for a new vault) is not read.
    if (auto c = git_run(vault, without_git_upkeep({"commit", "--quiet", "--no-verify", "-m", std::string(message)}));
        !c)
      return std::unexpected(c.error());
    committed = true;
    pack_loose_objects_if_many(vault);
  }
  write_own_work_note(vault, std::nullopt);
  return committed;
}

}  // namespace

GitResult<bool> git_commit_vault(const fs::path& vault, std::string_view message,
                                 const std::vector<fs::path>* written, GitBlobStream* blobs) {
  return commit_vault(vault, message, written, blobs, nullptr);
}

GitResult<bool> git_commit_vault_notes(const fs::path& vault, std::string_view message,
                                       const std::vector<std::string>& notes) {
  return commit_vault(vault, message, nullptr, nullptr, nullptr, &notes);
}

GitResult<bool> git_commit_vault(const fs::path& vault, std::string_view message,
                                 const std::vector<fs::path>* written, GitBlobStream* blobs,
                                 const std::optional<OwnFirstCommit>& ready) {
  return commit_vault(vault, message, written, blobs, &ready);
}

void write_own_work_note(const fs::path& vault, std::optional<std::string_view> message) {
  const fs::path git_dir = vault / ".git";
  const fs::path note = git_dir / std::string(kOwnWorkNoteName);
  if (message) {
    std::error_code ec;
    auto st = fs::symlink_status(git_dir, ec);
    if (ec || st.type() != fs::file_type::directory) return;
    if (auto w = write_file_atomically(note, *message); !w)
      LOG_WARN(kGitCommitLog, "the own-work note of {} was not updated: {}", vault.string(),
               w.error().message);
    return;
  }
  std::error_code ec;
  fs::remove(note, ec);
  if (ec)
    LOG_WARN(kGitCommitLog, "the own-work note of {} was not updated: {}", vault.string(), ec.message());
}

GitResult<bool> git_commit_counters_stamp(const fs::path& vault, const std::optional<std::string>& before,
                                          std::string_view message) {
  std::lock_guard serial(commit_lock());
  std::error_code ec;
  if (fs::symlink_status(vault / ".git", ec).type() != fs::file_type::directory) return false;
  if (!git_rev_is_commit(vault, "HEAD")) return false;  // the first commit takes it with the notes
  auto shown = git_child(vault, {"cat-file", "blob", "HEAD:counters.toml"});
  if (!shown) return std::unexpected(shown.error());
  std::optional<std::string> committed;
  if (shown->exit_code == 0) committed = std::move(shown->stdout_text);
  // A history that never held the file takes it with the notes' next commit.
  if (!committed || committed != before) return false;
  std::optional<std::string> now;
  if (is_plain_file(vault / "counters.toml"))
    if (auto bytes = platform::read_file_bytes(vault / "counters.toml")) now = std::move(*bytes);
  if (!now || now == committed) return false;
  if (auto r = git_run(vault, {"add", "--", ":(literal)counters.toml"}); !r) return std::unexpected(r.error());
  // Only the file: whatever else the user staged stays staged.
  if (auto c = git_run(vault, {"commit", "--quiet", "--no-verify", "--only", "-m", std::string(message), "--",
                               "counters.toml"});
      !c)
    return std::unexpected(c.error());
  return true;
}

GitResult<bool> git_commit_and_revert(const fs::path& vault, std::string_view message) {
  std::lock_guard serial(commit_lock());
  if (!git_rev_is_commit(vault, "HEAD")) return false;
  auto committed = git_commit_vault(vault, message);
  if (!committed) return std::unexpected(committed.error());
  if (!*committed) return false;
  if (auto r = git_run(vault, {"revert", "--no-edit", "HEAD"}); !r)
    return std::unexpected(r.error());
  return true;
}

}  // namespace corvane
