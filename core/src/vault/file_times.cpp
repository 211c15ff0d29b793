#include "vault/file_times.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

#ifndef _WIN32
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "files.hpp"
#include "vault/git.hpp"

#include "vault/backup.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32

// The walk of list_vault_files with one lstat per entry, relative to the
// open folder: the type and the time come from the same call, and no path
// is built or sorted. With `found`, the same look also gathers the notes
// below the folders the note walk enters (`notes`, `folder` their path).
// Returns false when a folder cannot be listed or an entry looked at.
bool walk_times(int dir_fd, VaultFileTimes& out, bool times = true, bool notes = false,
                const fs::path* folder = nullptr, std::vector<NoteFileTime>* found = nullptr) {
  DIR* dir = ::fdopendir(dir_fd);
  if (!dir) {
    ::close(dir_fd);
    return false;
  }
  bool ok = true;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      if (errno != 0) ok = false;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone meanwhile: as a listing that no longer holds it. Any other
      // failure leaves the entry's kind unknown, which the listing reports.
      if (errno == ENOENT) continue;
      ok = false;
      break;
    }
    if (S_ISLNK(st.st_mode)) continue;
    if (S_ISDIR(st.st_mode)) {
      const bool child_times = times && name != ".git" && name != vault_backup_folder_name();
      const bool child_notes = notes && !skipped_note_folder(name);
      if (!child_times && !child_notes) continue;
      const int child = ::openat(dir_fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      const fs::path child_folder = child_notes ? *folder / name : fs::path();
      if (child < 0 || !walk_times(child, out, child_times, child_notes, &child_folder, found)) {
        ok = false;
        break;
      }
      continue;
    }
    if (times && !own_temp_file_writer(name)) {
      out.any_file = true;
      take_file_time(out, static_cast<std::int64_t>(st.st_mtim.tv_sec));
    }
    if (notes && S_ISREG(st.st_mode) && is_note_file_name(name)) found->push_back({*folder / name, file_time_of_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)});
  }
  ::closedir(dir);
  return ok;
}
#endif

}  // namespace

VaultFileTimes vault_file_times(const fs::path& vault_root) {
  VaultFileTimes out;
#ifndef _WIN32
  const int root = ::open(vault_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return out;
  if (!walk_times(root, out)) return VaultFileTimes{};
  out.listed = true;
  return out;
#else
  auto files = list_vault_files(vault_root);
  if (!files) return out;
  out.listed = true;
  out.any_file = !files->empty();
  for (const auto& file : *files) {  // the portable walk
    std::error_code ec;
    const auto mtime = fs::last_write_time(file, ec);
    if (ec) continue;
    const auto sys = std::chrono::file_clock::to_sys(mtime);
    const auto secs = std::chrono::floor<std::chrono::seconds>(sys).time_since_epoch().count();
    if (secs < 0) continue;
    const auto at = static_cast<std::uint64_t>(secs);
    out.newest = out.newest ? std::max(*out.newest, at) : at;
  }
  return out;
#endif
}

VaultFileTimes vault_file_times(const fs::path& vault_root, std::vector<NoteFileTime>& notes) {
#ifndef _WIN32
  const int root = ::open(vault_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root >= 0) {
    VaultFileTimes out;
    std::vector<NoteFileTime> found;
    if (walk_times(root, out, true, true, &vault_root, &found)) {
      out.listed = true;
      notes = std::move(found);
      return out;
    }
  }
#endif
  notes = list_vault_note_times(vault_root);
  return vault_file_times(vault_root);
}

void take_file_time(VaultFileTimes& times, std::int64_t unix_seconds) {
  if (unix_seconds < 0) return;
  const auto at = static_cast<std::uint64_t>(unix_seconds);
  times.newest = times.newest ? std::max(*times.newest, at) : at;
}

bool vault_changed_since(const VaultFileTimes& times, std::optional<std::uint64_t> since) {
  if (!times.listed) return true;
  if (!since) return times.any_file;
  return times.newest && *times.newest > *since;
}

}  // namespace corvane
