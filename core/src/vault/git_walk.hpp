#pragma once
// The walk over a vault's Markdown notes that history and the watcher use:
// files whose extension is exactly "md", at any depth, without descending
// into links or folders that begin with "." or are named "queries" or
// "graph". Sorted full paths; a failing walk is logged and what was found
// so far is returned.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "notes/walk.hpp"

namespace corvane {

std::vector<std::filesystem::path> list_vault_note_files(const std::filesystem::path& root);

// The same notes, each with its modification time (a note whose time
// cannot be read is left out), in no particular order: one look at each
// entry gives both, where the list and a time per note would take two.
struct NoteFileTime {
  std::filesystem::path path;
  std::filesystem::file_time_type modified;
};
std::vector<NoteFileTime> list_vault_note_times(const std::filesystem::path& root);

// The same as one text list, as a vault read lists them: the i-th note's
// path is paths.text(i), its time modified[i].
struct NoteTimeList {
  NotePathList paths;
  std::vector<std::filesystem::file_time_type> modified;
  std::size_t size() const { return modified.size(); }
};

// A modification time as the walks read it (seconds and nanoseconds since
// 1970), on the clock of std::filesystem.
std::filesystem::file_time_type file_time_of_unix(std::int64_t seconds, std::int64_t nanoseconds);

// The walk's two filters, for walks that gather notes on the way.
bool skipped_note_folder(std::string_view name);
bool is_note_file_name(std::string_view name);

}  // namespace corvane
