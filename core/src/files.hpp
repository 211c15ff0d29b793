#pragma once
// Small file operations shared by every writer and reader of files: the
// atomic write, reading with a set-aside copy, safe relative paths.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace corvane {

// The one way files are written in place: a temporary file beside the
// target ("<name>.<pid>.<unique>.tmp", created exclusively, never through a
// link), flushed unless skip_flush, renamed over the target, then the
// folder flushed unless skip_flush. On failure the target keeps its old
// content and no temporary file is left. The target's folder must exist.
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             bool skip_flush = false);

// A fresh temporary name beside `target`, in the form above; every file we
// write under another name first and then rename takes its name here.
std::filesystem::path atomic_temp_path(const std::filesystem::path& target);

// The id of the process that made a temporary name of atomic_temp_path,
// or nothing for any other file name.
std::optional<long> own_temp_file_writer(std::string_view file_name);

// Removes the temporary files under `folder` (any depth; ".git" is not
// entered, links are not followed) whose writing process no longer runs:
// left by a write that was killed before its rename. Gives how many went.
std::uint64_t remove_stale_temp_files(const std::filesystem::path& folder);

// The whole file as UTF-8 text, read by platform::read_file_bytes. A
// missing file gives nothing silently. Bytes that are not UTF-8 log a
// warning, are set aside and give nothing. Any other failure (no access, a
// folder or FIFO in its place, too large) logs a warning and leaves the file
// where it is.
std::optional<std::string> read_text_or_set_aside(const std::filesystem::path& path);

// Renames an unusable file to "<name>.bad" (or ".bad.1", ".bad.2", ...),
// never replacing anything. Gives the new path, or nothing when the file
// was not moved.
std::optional<std::filesystem::path> set_unreadable_file_aside(const std::filesystem::path& path);

// `relative` joined under `base`, or nothing when it could leave `base`
// (empty, absolute, drive or UNC prefix, leading ".", any ".."). Both "/"
// and "\" separate names.
std::optional<std::filesystem::path> join_vault_relative_path(const std::filesystem::path& base,
                                                              std::string_view relative);

// Copies a folder with everything in it; a link is copied as the file it
// points to. Stops at the first error, keeping what was copied.
Status copy_folder_tree(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace corvane
