#pragma once
// The atomic write's short way for a new file.
#include <filesystem>
#include <optional>
#include <string_view>

#include "result.hpp"

namespace corvane::platform {

// Writes `bytes` as a new file named `target` in one step, where the system
// can: an unnamed file in the target's folder, written whole (and flushed
// when `flush`), then linked under the name, so the name never shows part
// of the content and nothing is left behind if the process dies. Nothing
// when the name exists (a link too) or the system or file system cannot:
// the caller then writes the file another way. A failure while writing is
// the error. With `mode`, the file has those permission bits from the
// start, as NewFile::create gives them.
std::optional<Status> write_new_file_in_one_step(const std::filesystem::path& target, std::string_view bytes,
                                                 bool flush, std::optional<std::filesystem::perms> mode = std::nullopt);

}  // namespace corvane::platform
