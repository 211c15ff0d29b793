#include "vault/git_walk.hpp"

#include <algorithm>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "logging.hpp"
#include "platform/file_ops.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

bool skipped_folder(const fs::path& name) { return skipped_note_folder(name.string()); }

// A note is a ".md" file with a name before the extension. Read off the
// path's text: splitting it into path components for every entry of a large
// vault costs more than the listing itself.
bool is_note_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.size() > 3 && name.ends_with(".md");
}

#ifndef _WIN32
// One folder of the walk, by its open descriptor (taken over). False when
// a folder below could not be listed: the walk stops there, as the listing
// does.
bool collect_note_times(int dir_fd, const fs::path& folder, std::vector<NoteFileTime>& out, std::string& error) {
  DIR* dir = ::fdopendir(dir_fd);
  if (!dir) {
    error = std::strerror(errno);
    ::close(dir_fd);
    return false;
  }
  bool ok = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // Not followed: links are neither notes nor folders to enter.
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (skipped_folder(fs::path(std::string(name)))) continue;
      const int child = ::openat(dir_fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        error = std::strerror(errno);
        ok = false;
        break;
      }
      if (!collect_note_times(child, folder / name, out, error)) {
        ok = false;
        break;
      }
    } else if (S_ISREG(st.st_mode) && is_note_name(name)) {
      out.push_back({folder / name, file_time_of_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)});
    }
  }
  ::closedir(dir);
  return ok;
}
#endif

}  // namespace

bool skipped_note_folder(std::string_view name) { return name.starts_with(".") || name == "queries" || name == "graph"; }

bool is_note_file_name(std::string_view name) { return is_note_name(name); }

std::vector<NoteFileTime> list_vault_note_times(const fs::path& root) {
  std::vector<NoteFileTime> out;
#ifndef _WIN32
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string error;
  if (fd < 0) {
    error = std::strerror(errno);
  } else if (collect_note_times(fd, root, out, error)) {
    return out;
  }
  LOG_WARN("corvane_core::vault::walk", "cannot list the notes of {}: {}", root.string(), error);
#else
  for (auto& note : list_vault_note_files(root)) {
    std::error_code ec;
    auto t = fs::last_write_time(note, ec);
    if (!ec) out.push_back({std::move(note), t});
  }
#endif
  return out;
}

fs::file_time_type file_time_of_unix(std::int64_t seconds, std::int64_t nanoseconds) {
  const auto since_epoch = std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds);
  return std::chrono::file_clock::from_sys(
      std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch)));
}

std::vector<fs::path> list_vault_note_files(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  if (ec) {
    LOG_WARN("corvane_core::vault::walk", "cannot list the notes of {}: {}", root.string(),
             ec.message());
    return out;
  }
  for (const fs::recursive_directory_iterator end; it != end;) {
    std::error_code type_ec;
    const auto type = platform::listed_type(*it, type_ec);
    if (!type_ec && type == fs::file_type::directory) {
      if (skipped_folder(it->path().filename())) it.disable_recursion_pending();
    } else if (!type_ec && type == fs::file_type::regular && is_note_name(it->path().native())) {
      out.push_back(it->path());
    }
    it.increment(ec);
    if (ec) {
      LOG_WARN("corvane_core::vault::walk", "cannot list the notes of {}: {}", root.string(),
               ec.message());
      break;
    }
  }
  // By the paths' text: the same order on every run, without comparing
  // component by component.
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  return out;
}

}  // namespace corvane
