#include "files.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "platform/one_step_write.hpp"
#include "platform/replace_settle.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFilesLog = "corvane_core::vault::atomic";

}  // namespace

std::string display_path(const fs::path& p) { return text::decode_utf8_lossy(p.string()); }

fs::path atomic_temp_path(const fs::path& target) {
  fs::path tmp = target;
  tmp += fmt::format(".{}.{}.tmp", platform::current_process_id(), platform::unique_suffix());
  return tmp;
}

std::optional<long> own_temp_file_writer(std::string_view name) {
  // "<target>.<pid>.<suffix>.tmp", the suffix as unique_suffix makes it:
  // eight hex digits of salt, then a decimal counter.
  if (!name.ends_with(".tmp")) return std::nullopt;
  name.remove_suffix(4);
  const auto suffix_dot = name.rfind('.');
  if (suffix_dot == std::string_view::npos) return std::nullopt;
  const std::string_view suffix = name.substr(suffix_dot + 1);
  if (suffix.size() < 9) return std::nullopt;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = suffix[i];
    const bool digit = c >= '0' && c <= '9';
    if (!(digit || (i < 8 && c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  name = name.substr(0, suffix_dot);
  const auto pid_dot = name.rfind('.');
  if (pid_dot == std::string_view::npos || pid_dot == 0) return std::nullopt;  // no target name
  const std::string_view pid_text = name.substr(pid_dot + 1);
  long pid = 0;
  auto [end, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
  if (ec != std::errc() || end != pid_text.data() + pid_text.size() || pid <= 0 || pid_text.front() == '0')
    return std::nullopt;
  return pid;
}

bool remove_temp_file_if_stale(const fs::path& path) {
  auto writer = own_temp_file_writer(path.filename().native());
  if (!writer || platform::process_is_running(*writer)) return false;
  std::error_code rm_ec;
  if (fs::remove(path, rm_ec)) {
    LOG_INFO(kFilesLog, "{}: removed, left by an interrupted write", display_path(path));
    return true;
  }
  if (rm_ec)
    LOG_WARN(kFilesLog, "{}: left by an interrupted write, cannot remove it: {}", display_path(path), rm_ec.message());
  return false;
}

std::uint64_t remove_stale_temp_files(const fs::path& folder) {
  std::uint64_t removed = 0;
  std::vector<fs::path> pending{folder};
  while (!pending.empty()) {
    const fs::path dir = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      // Opening a vault walks it all: the types come from the listing
      // itself, and only names of our temporary form cost more.
      const fs::directory_entry& entry = *it;
      const fs::path name_path = entry.path().filename();
      const std::string& name = name_path.native();
      std::error_code type_ec;
      if (entry.is_symlink(type_ec) || type_ec) continue;
      if (entry.is_directory(type_ec)) {
        if (name != ".git") pending.push_back(entry.path());
        continue;
      }
      if (type_ec || !name.ends_with(".tmp") || !entry.is_regular_file(type_ec)) continue;
      if (remove_temp_file_if_stale(it->path())) ++removed;
    }
    // A folder that cannot be listed keeps what it holds: whoever reads the
    // folder reports that.
  }
  return removed;
}

namespace {

Status write_new_file_whole(platform::NewFile& file, const fs::path& target, std::string_view bytes) {
  const NewFileTestCut cut = next_new_file_test_cut();
  if (cut == NewFileTestCut::None) return file.write_all(bytes);
  if (auto st = file.write_all(bytes.substr(0, bytes.size() / 2)); !st) return st;
  return cut_new_file_write(cut, target);
}

// The folder flushes of FlushedFolderOffThread still running. Program exit
// waits for them (for a while: a disk that never answers does not keep the
// program from ending).
struct FolderFlushes {
  std::mutex lock;
  std::condition_variable idle;
  std::size_t running = 0;
};

void wait_for_folder_flushes_at_exit();

FolderFlushes& folder_flushes() {
  // Never destroyed: a flushing thread may outlive the other statics at exit.
  static FolderFlushes* const pending = [] {
    auto* made = new FolderFlushes;
    std::atexit(wait_for_folder_flushes_at_exit);
    return made;
  }();
  return *pending;
}

void wait_for_folder_flushes_at_exit() {
  FolderFlushes& pending = folder_flushes();
  std::unique_lock lock(pending.lock);
  pending.idle.wait_for(lock, std::chrono::seconds(10), [&] { return pending.running == 0; });
}

void settle_now(platform::ReplaceSettle& settle, const fs::path& target) {
  if (auto st = settle.settle(); !st) LOG_WARN(kFilesLog, "{}: {}", display_path(target), st.error().message);
}

void settle_off_thread(platform::ReplaceSettle settle, const fs::path& target) {
  FolderFlushes& pending = folder_flushes();
  {
    std::lock_guard lock(pending.lock);
    ++pending.running;
  }
  auto finished = [&pending] {
    std::lock_guard lock(pending.lock);
    if (--pending.running == 0) pending.idle.notify_all();
  };
  // Shared, so that it is still here should the thread not start.
  auto held = std::make_shared<platform::ReplaceSettle>(std::move(settle));
  try {
    std::thread([held, target, finished] {
      settle_now(*held, target);
      finished();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: settled here, the way Flushed does it.
    settle_now(*held, target);
    finished();
  }
}

}  // namespace

namespace {

// CORVANE_TEST_CUT_NEW_FILE, read once: the cut and the number of the new
// file it falls on (0: no cut).
struct NewFileCutSetting {
  NewFileTestCut cut = NewFileTestCut::None;
  long at = 0;
};

NewFileCutSetting new_file_cut_setting() {
  const char* raw = std::getenv("CORVANE_TEST_CUT_NEW_FILE");
  if (!raw) return {};
  std::string_view s(raw);
  NewFileCutSetting setting;
  if (s.starts_with("kill:")) {
    setting.cut = NewFileTestCut::Kill;
  } else if (s.starts_with("fail:")) {
    setting.cut = NewFileTestCut::Fail;
  } else {
    return {};
  }
  s.remove_prefix(5);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), setting.at);
  if (ec != std::errc() || end != s.data() + s.size() || setting.at <= 0) return {};
  return setting;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

NewFileTestCut next_new_file_test_cut() {
  static const NewFileCutSetting setting = new_file_cut_setting();
  if (setting.at == 0) return NewFileTestCut::None;
  static std::atomic<long> count{0};
  return ++count == setting.at ? setting.cut : NewFileTestCut::None;
}

Status cut_new_file_write(NewFileTestCut cut, const fs::path& target) {
  if (cut == NewFileTestCut::Kill) {
#ifdef SIGKILL
    std::raise(SIGKILL);
#endif
    std::_Exit(137);
  }
  return fail(fmt::format("cannot write {}: cut by a test", display_path(target)));
}

Status write_file_atomically(const fs::path& target, std::string_view bytes, bool skip_flush) {
  return write_file_atomically(target, bytes, skip_flush ? AtomicWriteMode::Unflushed : AtomicWriteMode::Flushed);
}

Status write_file_atomically(const fs::path& target, std::string_view bytes, AtomicWriteMode mode) {
  return write_file_atomically(target, bytes, mode, {});
}

Status write_file_atomically(const fs::path& target, std::string_view bytes, AtomicWriteMode mode,
                             const std::function<Status()>& before_replacing) {
  return write_file_atomically(target, bytes, mode, before_replacing, std::nullopt);
}

Status write_file_atomically(const fs::path& target, std::string_view bytes, AtomicWriteMode mode,
                             const std::function<Status()>& before_replacing, std::optional<fs::perms> file_mode) {
  if (!target.has_filename()) return fail(fmt::format("{}: not a file path", display_path(target)));
  // Asked once; nothing is written or left behind when it refuses.
  bool asked = false;
  auto may_replace = [&]() -> Status {
    if (asked || !before_replacing) return {};
    asked = true;
    return before_replacing();
  };
  if (mode == AtomicWriteMode::NewInJournaledPass) {
    if (auto st = may_replace(); !st) return st;
    // One entry made in the folder and nothing else: in a folder of tens of
    // thousands of notes the kernel's work per file is most of a pass.
    if (auto file = platform::NewFile::create(target, file_mode)) {
      Status written = write_new_file_whole(*file, target, bytes);
      file->close();
      if (!written) {
        std::error_code ignored;
        fs::remove(target, ignored);
      }
      return written;
    }
    // Taken meanwhile, or something else stands there: the ordinary way,
    // which names any failure.
    mode = AtomicWriteMode::Unflushed;
  }
  const bool skip_flush = mode == AtomicWriteMode::Unflushed;
  // A new name is given to a whole unnamed file, where the system can: one
  // entry made in the folder instead of a temporary one made and renamed.
  // That step names the file as it ends, so the question comes first.
  std::error_code free_ec;
  if (before_replacing && fs::symlink_status(target, free_ec).type() == fs::file_type::not_found)
    if (auto st = may_replace(); !st) return st;
  if (auto made = platform::write_new_file_in_one_step(target, bytes, !skip_flush, file_mode)) {
    if (!*made) return std::unexpected(made->error());
    if (!skip_flush) {
      if (auto st = platform::flush_folder(target.parent_path()); !st)
        LOG_WARN(kFilesLog, "{}: {}", display_path(target), st.error().message);
    }
    return {};
  }
  const fs::path tmp = atomic_temp_path(target);
  // The temporary name is ours, not the caller's: a failure names the file
  // that was to be written ("cannot create /x/y.svg: Permission denied").
  auto named = [&](Error error) {
    error.message = replace_all(std::move(error.message), tmp.string(), target.string());
    return error;
  };

  auto file = platform::NewFile::create(tmp, file_mode);
  if (!file) return std::unexpected(named(file.error()));

  auto give_up = [&](Error error) -> Status {
    file->close();
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return std::unexpected(named(std::move(error)));
  };

  if (auto st = file->write_all(bytes); !st) return give_up(st.error());
  if (!skip_flush) {
    if (auto st = file->flush(); !st) return give_up(st.error());
  }
  if (auto st = may_replace(); !st) return give_up(st.error());
  platform::ReplaceSettle settle;
  if (mode == AtomicWriteMode::FlushedFolderOffThread) settle = platform::ReplaceSettle::before_replacing(target);
  if (auto st = platform::replace_file(tmp, target); !st) {
    // "cannot rename <tmp> to <target>: <why>" says the same twice once named.
    const std::string& why = st.error().message;
    const auto colon = why.rfind(": ");
    return give_up(Error(
        fmt::format("cannot replace {}: {}", target.string(), colon == std::string::npos ? why : why.substr(colon + 2))));
  }
  file->close();
  if (settle.replaces_a_file()) {
    settle_off_thread(std::move(settle), target);
    return {};
  }

  if (!skip_flush) {
    // The new content is in place; a folder that cannot be flushed only
    // weakens the guarantee against a power cut, so it is not a failure.
    if (auto st = platform::flush_folder(target.parent_path()); !st) {
      LOG_WARN(kFilesLog, "{}: {}", display_path(target), st.error().message);
    }
  }
  return {};
}

void wait_for_folder_flushes_as_exit_does() { wait_for_folder_flushes_at_exit(); }

void wait_for_folder_flushes() {
  FolderFlushes& pending = folder_flushes();
  std::unique_lock lock(pending.lock);
  pending.idle.wait(lock, [&] { return pending.running == 0; });
}

namespace {
// The files flushed side by side at most.
constexpr std::size_t kFlushWorkers = 16;
}  // namespace

Status flush_written_files(const fs::path& root, const std::vector<fs::path>& files) {
  // Only what the pass wrote: a flush of the whole file system also waited
  // for every other program's writes. Each file is flushed, then their
  // folders.
  std::vector<const fs::path*> regular;
  regular.reserve(files.size());
  for (const auto& file : files) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) continue;
    regular.push_back(&file);
  }
  // One flush at a time waited for each file's own flush of the disk's
  // cache (2,000 notes: a second and more); flushes made side by side are
  // taken by the disk together.
  {
    const std::size_t workers = std::min<std::size_t>(kFlushWorkers, (regular.size() + 63) / 64);
    std::atomic<std::size_t> next{0};
    std::mutex failed_lock;
    std::optional<std::pair<std::size_t, Error>> failed;  // the first in the list's order
    auto flush_some = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < regular.size();) {
        if (auto st = platform::flush_existing_file(*regular[i]); !st) {
          std::lock_guard hold(failed_lock);
          if (!failed || i < failed->first) failed.emplace(i, st.error());
        }
      }
    };
    std::vector<std::jthread> helpers;
    for (std::size_t w = 1; w < workers; ++w) helpers.emplace_back(flush_some);
    flush_some();
    helpers.clear();
    if (failed) return std::unexpected(std::move(failed->second));
  }
  std::vector<fs::path> folders;
  for (const fs::path* file : regular)
    if (folders.empty() || folders.back() != file->parent_path()) folders.push_back(file->parent_path());
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  // A folder the pass made is an entry of the folder above it: the folders
  // from each file's up to the root are flushed too.
  const fs::path top = root.lexically_normal();
  const std::size_t own = folders.size();
  for (std::size_t i = 0; i < own; ++i) {
    const fs::path rel = folders[i].lexically_normal().lexically_relative(top);
    if (rel.empty() || rel == "." || *rel.begin() == "..") continue;
    fs::path up = folders[i];
    for (auto part = rel.begin(); part != rel.end(); ++part) {
      up = up.parent_path();
      folders.push_back(up);
    }
  }
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const auto& folder : folders)
    if (auto st = platform::flush_folder(folder); !st) return st;
  return {};
}

Status check_read_back_size(const fs::path& path, std::uint64_t size, std::uint64_t max_bytes) {
  if (size <= max_bytes) return {};
  return fail(fmt::format("{}: not written: {} bytes are more than the {} bytes it can be read back from",
                          display_path(path), size, max_bytes));
}

std::expected<std::string, platform::FileReadError> read_capped_file_or_set_aside(const fs::path& path,
                                                                                  std::uint64_t max_bytes) {
  auto bytes = platform::read_file_bytes(path, max_bytes);
  if (!bytes && bytes.error().code == make_error_code(platform::FileReadRefusal::TooLarge)) {
    // It will never read, and read as empty it would be replaced by the
    // next save: keep it whole under another name.
    LOG_WARN(kFilesLog, "{}", bytes.error().message);
    set_unreadable_file_aside(path);
  }
  return bytes;
}

std::optional<std::string> read_text_or_set_aside(const fs::path& path, std::uint64_t max_bytes) {
  auto bytes = read_capped_file_or_set_aside(path, max_bytes);
  if (!bytes) {
    const std::error_code& ec = bytes.error().code;
    if (ec == std::errc::no_such_file_or_directory) return std::nullopt;
    if (ec == make_error_code(platform::FileReadRefusal::TooLarge)) return std::nullopt;  // logged, set aside
    // No access, locked by another program, a folder, FIFO or device in its
    // place: the file may read next time or is not ours to move, and may
    // hold the user's words, so it stays put.
    LOG_WARN(kFilesLog, "{}: cannot read it as text: {}", display_path(path), bytes.error().message);
    return std::nullopt;
  }
  auto decoded = text::decode_utf8(*bytes);
  if (decoded) return std::move(*decoded);
  // Bytes that are not UTF-8 will never read: move them out of the way.
  LOG_WARN(kFilesLog, "{}: cannot read it as text: {}", display_path(path), decoded.error().message);
  set_unreadable_file_aside(path);
  return std::nullopt;
}

std::optional<fs::path> set_unreadable_file_aside(const fs::path& path) {
  if (!path.has_filename()) return std::nullopt;
  std::string name = text::decode_utf8_lossy(path.filename().string());
  const fs::path folder = path.parent_path();

  for (std::uint64_t n = 0;; ++n) {
    fs::path candidate = path;
    candidate += (n == 0) ? std::string(".bad") : fmt::format(".bad.{}", n);
    std::error_code ec;
    (void)fs::symlink_status(candidate, ec);
    if (!ec) continue;  // taken

    LOG_WARN(kFilesLog, "{}: setting the unreadable file aside as {}", name, display_path(candidate));
    auto moved = platform::rename_no_replace(path, candidate);
    if (moved) return candidate;
    // Someone took the name between the check and the rename: try the next.
    if (moved.error().exists) continue;
    LOG_ERROR(kFilesLog, "{}: setting aside failed ({}) — NOT touching the file", name, moved.error().message);
    return std::nullopt;
  }
}

std::optional<fs::path> join_vault_relative_path(const fs::path& base, std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  // A leading separator is a root (or a network share with two of them).
  if (relative.front() == '/' || relative.front() == '\\') return std::nullopt;

  std::vector<std::string_view> names;
  std::size_t pos = 0;
  bool first = true;
  while (pos <= relative.size()) {
    std::size_t end = relative.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view part = relative.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    if (first) {
      if (part == ".") return std::nullopt;
      // A drive prefix ("C:", "C:x.jpg").
      if (part.size() >= 2 && part[1] == ':' &&
          ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z')))
        return std::nullopt;
    }
    first = false;
    if (part == ".") continue;
    if (part == "..") return std::nullopt;
    names.push_back(part);
  }
  if (names.empty()) return std::nullopt;
  fs::path joined = base;
  for (auto name : names) joined /= fs::path(std::string(name));
  return joined;
}

Status copy_folder_tree(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  // Copying a folder into itself would never end.
  auto src_abs = fs::weakly_canonical(source, ec);
  std::error_code ec2;
  auto dst_abs = fs::weakly_canonical(target, ec2);
  if (!ec && !ec2) {
    auto [s_end, d_it] = std::mismatch(src_abs.begin(), src_abs.end(), dst_abs.begin(), dst_abs.end());
    if (s_end == src_abs.end())
      return fail(fmt::format("cannot copy {} into itself ({})", display_path(source), display_path(target)));
  }

  fs::create_directories(target, ec);
  if (ec) return fail(fmt::format("cannot create {}: {}", display_path(target), ec.message()));
  fs::directory_iterator it(source, ec);
  if (ec) return fail(fmt::format("cannot list {}: {}", display_path(source), ec.message()));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(fmt::format("cannot list {}: {}", display_path(source), ec.message()));
    const fs::path from = it->path();
    const fs::path to = target / from.filename();
    auto st = it->symlink_status(ec);
    if (ec) return fail(fmt::format("cannot read {}: {}", display_path(from), ec.message()));
    if (fs::is_directory(st)) {
      if (auto r = copy_folder_tree(from, to); !r) return r;
      continue;
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail(fmt::format("cannot copy {} to {}: {}", display_path(from), display_path(to), ec.message()));
  }
  if (ec) return fail(fmt::format("cannot list {}: {}", display_path(source), ec.message()));
  return {};
}

// --- Out-files ---------------------------------------------------------------------------

namespace {

enum class OutKind { Replace, Direct, StandardOutput };

struct OutTarget {
  OutKind kind = OutKind::Replace;
  fs::path path;  // where the bytes go: a followed link's target
};

// The file a chain of links at `path` ends in (the path itself when it is
// no link), also when that file does not exist yet.
fs::path final_link_target(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec)) || ec) break;
    fs::path next = fs::read_symlink(path, ec);
    if (ec) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

// The system's reason at the end of a message ("cannot create <tmp>: No
// space left on device"), for a step whose own message names a temporary
// file.
std::string_view reason_of(std::string_view message) {
  const auto colon = message.rfind(": ");
  return colon == std::string_view::npos ? message : message.substr(colon + 2);
}

Result<OutTarget> resolve_out_file(const fs::path& out) {
  if (out.empty()) return fail("no out-file: the name is empty");
  if (out_file_is_standard_output(out)) return OutTarget{OutKind::StandardOutput, {}};
  std::error_code ec;
  const fs::file_status status = fs::status(out, ec);
  switch (status.type()) {
    case fs::file_type::not_found:  // a new name, or a link to one
    case fs::file_type::regular: return OutTarget{OutKind::Replace, final_link_target(out)};
    case fs::file_type::directory: return fail(fmt::format("cannot write {}: it is a folder", display_path(out)));
    case fs::file_type::none: return fail(fmt::format("cannot write {}: {}", display_path(out), ec.message()));
    default: return OutTarget{OutKind::Direct, out};  // FIFO, device, socket
  }
}

// `fill` at a fresh name beside `target`, flushed, renamed over it, the
// folder flushed: the atomic write's steps, for content made as a file.
Status replace_with_filled(const fs::path& target, const fs::path& out,
                           const std::function<Status(const fs::path&)>& fill) {
  const std::string shown = display_path(out);
  const fs::path tmp = atomic_temp_path(target);
  auto give_up = [&](std::string message) -> Status {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return fail(std::move(message));
  };
  if (auto filled = fill(tmp); !filled) return give_up(replace_all(filled.error().message, tmp.string(), shown));
  if (auto st = platform::flush_existing_file(tmp); !st)
    return give_up(fmt::format("cannot write {}: {}", shown, reason_of(st.error().message)));
  if (auto st = platform::replace_file(tmp, target); !st)
    return give_up(fmt::format("cannot write {}: {}", shown, reason_of(st.error().message)));
  if (auto st = platform::flush_folder(target.parent_path()); !st) LOG_WARN(kFilesLog, "{}: {}", shown, st.error().message);
  return {};
}

Result<platform::StreamOut> open_stream(const OutTarget& target, const fs::path& out) {
  if (target.kind == OutKind::StandardOutput) {
    // What the program printed before goes first.
    std::fflush(stdout);
    return platform::StreamOut::standard_output("standard output");
  }
  return platform::StreamOut::open(target.path, display_path(out));
}

Status write_stream(const OutTarget& target, const fs::path& out, std::string_view bytes) {
  auto stream = open_stream(target, out);
  if (!stream) return std::unexpected(stream.error());
  if (auto st = stream->write_all(bytes); !st) return st;
  return stream->finish();
}

}  // namespace

bool out_file_is_standard_output(const fs::path& out) {
  return out == "-" || platform::is_standard_output(out);
}

Status write_out_file(const fs::path& out, std::string_view bytes) {
  auto target = resolve_out_file(out);
  if (!target) return std::unexpected(target.error());
  if (target->kind != OutKind::Replace) return write_stream(*target, out, bytes);
  return replace_with_filled(target->path, out, [&](const fs::path& fresh) -> Status {
    auto file = platform::NewFile::create(fresh);
    if (!file) return std::unexpected(file.error());
    return file->write_all(bytes);
  });
}

Status write_out_file_with(const fs::path& out, const std::function<Status(const fs::path&)>& fill) {
  auto target = resolve_out_file(out);
  if (!target) return std::unexpected(target.error());
  if (target->kind == OutKind::Replace) return replace_with_filled(target->path, out, fill);

  // A stream cannot be renamed over: the content is made aside, then copied.
  std::error_code ec;
  const fs::path scratch = fs::temp_directory_path(ec);
  if (ec) return fail(fmt::format("cannot write {}: no temporary folder: {}", display_path(out), ec.message()));
  const fs::path tmp = atomic_temp_path(scratch / "corvane-out");
  struct Cleanup {
    const fs::path& path;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } cleanup{tmp};
  if (auto filled = fill(tmp); !filled) return fail(replace_all(filled.error().message, tmp.string(), display_path(out)));
  auto reader = platform::FileReader::open(tmp);
  if (!reader) return fail(fmt::format("cannot read {}: {}", display_path(tmp), reader.error().message()));
  auto stream = open_stream(*target, out);
  if (!stream) return std::unexpected(stream.error());
  std::string buffer(1u << 16, '\0');
  while (true) {
    auto got = reader->read_some(buffer.data(), buffer.size());
    if (!got) return fail(fmt::format("cannot read {}: {}", display_path(tmp), got.error().message()));
    if (*got == 0) break;
    if (auto st = stream->write_all(std::string_view(buffer.data(), *got)); !st) return st;
  }
  return stream->finish();
}

}  // namespace corvane
