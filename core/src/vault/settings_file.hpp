#pragma once
// The vault's own settings files ("evidence_gaps.toml", "vocab.toml"): the
// program rewrites them whole from what its reader took, so two rules keep
// anything it would drop from being lost silently:
// - before a change, the file is compared with the bytes last read or
//   written; a file changed outside (created or removed too) is read again
//   instead of being overwritten with an older state;
// - a file holding more than the reader keeps (comments, other keys, a hand
//   layout, skipped entries) is first copied beside itself as "<name>.bak"
//   (".bak.1", ".bak.2", ... when taken); without that copy nothing is
//   written.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace corvane {

// The bytes of a settings file as last read or written; none: there was no
// file.
using SettingsFileBytes = std::optional<std::string>;

// The file's bytes now; none when there is no file, or it cannot be read
// (then it counts as gone, and a later write tries to replace it).
SettingsFileBytes read_settings_file_bytes(const std::filesystem::path& file);

// Whether the file now holds other bytes than `seen` (also when it was
// created or removed since).
bool settings_file_changed(const std::filesystem::path& file, const SettingsFileBytes& seen);

// What the program's writer makes of what its reader takes from these
// bytes; none when the reader takes nothing of them (not TOML).
using SettingsFileCanonical = std::function<std::optional<std::string>(std::string_view bytes)>;

struct SettingsFileWritten {
  std::optional<std::filesystem::path> kept_copy;  // the ".bak" made first, if any
};

// Writes `text` to `file` by the atomic write. When the file is there and
// `canonical` of its bytes is not those very bytes, they are first copied
// to a free "<name>.bak" name by the atomic write; when that fails nothing
// is written and the error says so. On failure the file keeps its old
// content.
Result<SettingsFileWritten> write_settings_file(const std::filesystem::path& file, std::string_view text,
                                                const SettingsFileCanonical& canonical);

// The first of "<name>.bak", "<name>.bak.1", ... that does not exist.
std::filesystem::path free_settings_copy_name(const std::filesystem::path& file);

}  // namespace corvane
