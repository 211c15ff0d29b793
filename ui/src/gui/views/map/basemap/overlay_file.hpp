#pragma once
// The vault's "map.geojson" as the map editor writes it: what the program
// last read or wrote there, and the one write job. The drawing is never
// lost: a file changed outside since is read again instead of overwritten,
// a file that could not be read is never written over, a list too large
// to read back is not written, and a write lands whole or not at all.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gui/app/map_editor_state.hpp"
#include "places/overlay.hpp"

namespace corvane::ui {

// What the file held when last read or written.
struct OverlayFileRecord {
  enum class Kind : std::uint8_t { Absent, Read, Unread };
  Kind kind = Kind::Absent;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;  // of the bytes, overlay_record_of_bytes
  bool operator==(const OverlayFileRecord&) const = default;
};

OverlayFileRecord overlay_record_of_bytes(std::string_view bytes);
// The file now: absent, its bytes' record, or present but unread (no
// access, too large for the reader, not a file).
OverlayFileRecord overlay_file_record_now(const std::filesystem::path& vault_root);

// The vault-open step: reads "map.geojson" into the current overlay and
// records what was read, exactly (a file changed during the read is read
// again). A file that does not read stays where it is, recorded Unread
// with its reason, and no write replaces it until it reads or is gone.
void read_vault_overlay(const std::filesystem::path& vault_root);

// Makes `record` the one kept, for `vault_root` (the vault shown), with
// why the file could not be read when it is Unread (published for the
// views too).
void install_overlay_record(const std::filesystem::path& vault_root, const OverlayFileRecord& record,
                            std::optional<std::string> problem = std::nullopt);
// Why the file of `vault_root` could not be read when last read; nothing
// when it read, was absent, or for any other vault.
std::optional<std::string> recorded_overlay_problem(const std::filesystem::path& vault_root);
// The record kept for `vault_root`; Absent for any other vault.
OverlayFileRecord recorded_overlay_file(const std::filesystem::path& vault_root);

// The write job's body, one at a time in the process, inside the vault's
// write session: compares the file with the record first (changed outside:
// reads it again, publishes it with its store and a new record, writes
// nothing; unread at open: reads it again and writes nothing, Unreadable
// with the reason while it still does not read), refuses a text over the
// reader's limit, then writes atomically with the flush, and only then
// makes the list current, publishes its store and records the bytes.
OverlayWriteEnd overlay_write_job(const std::filesystem::path& vault_root, const MapOverlay& features);
// The same for a shared list, which becomes the current one without a copy.
OverlayWriteEnd overlay_write_shared_job(const std::filesystem::path& vault_root,
                                         std::shared_ptr<const MapOverlay> features);

}  // namespace corvane::ui
