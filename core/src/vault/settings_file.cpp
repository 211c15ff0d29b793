/*
 * Replaces a settings file in an order that keeps what the new text would drop: the old bytes are
 * read, compared with their canonical form, copied aside if the two differ, and only then
 * overwritten. No state is held here; the caller keeps the bytes it last saw and passes them in
 * for the change check.
 */
#include "vault/settings_file.hpp"

#include <fmt/format.h>

#include <system_error>
#include <utility>

#include "files.hpp"
#include "platform/file_ops.hpp"

namespace corvane {

namespace fs = std::filesystem;

SettingsFileBytes read_settings_file_bytes(const fs::path& file) {
  auto bytes = platform::read_file_bytes(file);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

bool settings_file_changed(const fs::path& file, const SettingsFileBytes& seen) {
  // None equals none, so a file absent both times is unchanged, while an empty file differs from
  // an absent one.
  return read_settings_file_bytes(file) != seen;
}

fs::path free_settings_copy_name(const fs::path& file) {
  for (std::uint64_t n = 0;; ++n) {
    fs::path candidate = file;
    candidate += n == 0 ? std::string(".bak") : fmt::format(".bak.{}", n);
    std::error_code ec;
    // The link itself is tested, so a dangling link counts as taken; with ".bak" and ".bak.1"
    // present, n = 2 gives ".bak.2".
    if (fs::symlink_status(candidate, ec).type() == fs::file_type::not_found) return candidate;
  }
}

Result<SettingsFileWritten> write_settings_file(const fs::path& file, std::string_view text,
                                                const SettingsFileCanonical& canonical) {
  SettingsFileWritten out;
  auto old = platform::read_file_bytes(file);
  // A missing file is no failure: a first write has nothing to keep.
  if (!old && old.error().code != std::errc::no_such_file_or_directory)
    // What cannot be read cannot be kept: replacing it could lose it.
    return fail(fmt::format("{} (the file was not replaced)", old.error().message));
  if (old) {
    const std::optional<std::string> ours = canonical(*old);
    if (!ours || *ours != *old) {
      const fs::path copy = free_settings_copy_name(file);
      // Writes the bytes compared above rather than reading the file again, so the copy holds
      // exactly what was judged.
      if (auto kept = write_file_atomically(copy, *old); !kept)
        return fail(fmt::format("could not keep the former {} as {}: {}; nothing was written",
                                display_path(file.filename()), display_path(copy.filename()),
                                kept.error().message));
      out.kept_copy = copy;
    }
  }
  if (auto written = write_file_atomically(file, text); !written) return std::unexpected(written.error());
  return out;
}

}  // namespace corvane
