#pragma once
// Identifier counters and format stamps of a vault (counters.toml).
//
// A counter holds the highest number issued or reserved; the next number is
// one above it. Every operation reads the file afresh, changes it and
// replaces it whole. Operations that change it run under a per-vault lock
// in this process and an advisory lock on the vault folder across
// processes, so two bumps never hand out the same number.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "model/id_kind.hpp"
#include "result.hpp"
#include "toml_writer.hpp"

namespace corvane {


// "Person", "Source", "Research", "Place", "Union".
std::string_view id_kind_name(IdKind kind);

// "@I12@", "@S3@", "@Q7@", "L40", "U5".
std::string format_note_id(IdKind kind, std::uint64_t number);

inline constexpr std::uint32_t kCurrentFormatVersion = 4;
inline constexpr std::uint32_t kCurrentPlacesRule = 2;

struct Counters {
  std::uint64_t person = 0;
  std::uint64_t source = 0;
  std::uint64_t research = 0;
  std::uint64_t place = 0;
  std::uint64_t union_ = 0;  // the file's key is "union"
  std::uint32_t format_version = 0;  // 0: never stamped
  std::uint32_t places_rule = 0;     // 0: never stamped
  std::map<std::string, TomlValue> other;  // unknown keys, written back unchanged

  std::uint64_t& counter(IdKind kind);
  std::uint64_t counter(IdKind kind) const;
  bool operator==(const Counters&) const = default;
};

enum class VaultFormatStatus : std::uint8_t { Current = 0, Behind = 1, Newer = 2 };

struct VaultFormatCheck {
  VaultFormatStatus status = VaultFormatStatus::Behind;
  std::uint32_t stored = 0;  // format_version as stored
  bool operator==(const VaultFormatCheck&) const = default;
};

// The record in <vault>/counters.toml. Never fails: a missing or unreadable
// file gives all zeros (an unparsable one is also logged).
Counters load_counters(const std::filesystem::path& vault);

// Writes the record (flushed) through the atomic write. A format_version
// above 2 is written as at least 4 while the union counter is in use.
Status write_counters_toml(const Counters& counters, const std::filesystem::path& vault);

// The text write_counters_toml puts in the file.
Result<std::string> render_counters_toml(const Counters& counters);

// Load, change, write under the vault's counter locks. `change` returns
// whether the record must be written. The error is the write's.
Status update_counters(const std::filesystem::path& vault, const std::function<bool(Counters&)>& change);

// The number to use now: one above max(stored counter, floor); stored. A
// failed write is logged and the number still given. Refused, with nothing
// written, once the counter cannot grow (the file holds no number above
// the largest TOML integer), so no number is given twice.
Result<std::uint64_t> bump_id_counter(const std::filesystem::path& vault, IdKind kind, std::uint64_t floor);
// Raises the counter to `number` when it is lower.
void reserve_id_number(const std::filesystem::path& vault, IdKind kind, std::uint64_t number);
// Reserves `count` numbers above max(stored counter, floor); the first of
// them. Refused like a bump when the counter cannot grow by `count`.
Result<std::uint64_t> reserve_id_block(const std::filesystem::path& vault, IdKind kind, std::uint64_t floor,
                                       std::uint64_t count);

void stamp_places_rule(const std::filesystem::path& vault);
void stamp_counters_format_version(const std::filesystem::path& vault);

VaultFormatCheck check_vault_format(const std::filesystem::path& vault);
// As check_vault_format, but a version-3 vault that has begun to use union
// identifiers is stamped first.
VaultFormatCheck check_vault_format_and_stamp(const std::filesystem::path& vault);

// One ASCII capital letter followed by one or more ASCII digits ("L12").
bool is_note_id_text(std::string_view text);

}  // namespace corvane
