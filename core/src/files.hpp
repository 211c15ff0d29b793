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
