/*
 * Loads, changes and rewrites a vault's counters.toml, which records the numbers used for note
 * identifiers together with two version stamps. A change takes the vault's locks, loads the record
 * afresh, edits it in memory, renders it as TOML and replaces the file through an atomic write.
 * Loading falls back to an all-zero record, so the functions that issue numbers also take a floor
 * from the caller. The format check compares the stored version with the one the record's contents
 * require, and reads without taking the locks.
 */
#include "vault/counters.hpp"

#include <limits>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "files.hpp"
#include "vault/write_registry.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCountersLog = "corvane_core::vault::counters";
constexpr const char* kFileName = "counters.toml";
// TOML integers are signed 64-bit here while counters are unsigned, so the upper half of the
// counter range cannot be stored.
constexpr std::uint64_t kLargestTomlInteger = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

std::optional<std::string> read_file(const fs::path& path) {
  auto bytes = platform::read_file_bytes(path);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

Result<std::uint64_t> read_counter(const TomlValue& v, std::string_view key) {
  if (!v.is_integer())
    return fail(fmt::format("invalid type: {}, expected u64 for key `{}`", toml_kind_name(v.kind()), key));
  // Negative values are refused before the cast, which would otherwise turn -1 into the largest
  // unsigned number.
  if (v.as_integer() < 0)
    return fail(fmt::format("invalid value: integer `{}`, expected u64 for key `{}`", v.as_integer(), key));
  return static_cast<std::uint64_t>(v.as_integer());
}

Result<std::uint32_t> read_version(const TomlValue& v, std::string_view key) {
  if (!v.is_integer())
    return fail(fmt::format("invalid type: {}, expected u32 for key `{}`", toml_kind_name(v.kind()), key));
  std::int64_t i = v.as_integer();
  // The range is tested on the 64-bit value, since narrowing first would turn 4294967296 into 0,
  // which means "never stamped".
  if (i < 0 || i > std::numeric_limits<std::uint32_t>::max())
    return fail(fmt::format("invalid value: integer `{}`, expected u32 for key `{}`", i, key));
  return static_cast<std::uint32_t>(i);
}

// Keys absent from the file keep their zero defaults. A known key with a wrong type or range fails
// the whole parse, and load_counters then drops every value, not just that one.
Result<Counters> parse_counters(std::string_view text) {
  auto doc = parse_toml_document(text);
  if (!doc) return std::unexpected(doc.error());
  Counters c;
  for (const auto& [key, value] : *doc) {
    std::uint64_t* counter = nullptr;
    if (key == "person") counter = &c.person;
    else if (key == "source") counter = &c.source;
    else if (key == "research") counter = &c.research;
    else if (key == "place") counter = &c.place;
    else if (key == "union") counter = &c.union_;
    if (counter) {
      auto n = read_counter(value, key);
      if (!n) return std::unexpected(n.error());
      *counter = *n;
    } else if (key == "format_version" || key == "places_rule") {
      auto n = read_version(value, key);
      if (!n) return std::unexpected(n.error());
      (key == "format_version" ? c.format_version : c.places_rule) = *n;
    } else {
      // Kept so that rewriting the file does not lose keys this code does not know.
      c.other.emplace(key, value);
    }
  }
  return c;
}

// Stops at the largest 64-bit value instead of wrapping to 0. This matters for an empty block,
// which reserve_id_block answers without calling check_room.
std::uint64_t saturating_next(std::uint64_t base, std::uint64_t step) {
  return base > std::numeric_limits<std::uint64_t>::max() - step ? std::numeric_limits<std::uint64_t>::max()
                                                                 : base + step;
}

// The file cannot hold a counter above the largest TOML integer: a number
// issued above it would not be recorded and would be issued again.
Status check_room(IdKind kind, std::uint64_t base, std::uint64_t count) {
  // Written as a subtraction because base + count could wrap. The first test keeps the subtraction
  // itself from going below zero. With base 3 under the limit, a count of 3 passes and 4 is
  // refused.
  if (base <= kLargestTomlInteger && count <= kLargestTomlInteger - base) return {};
  return fail(fmt::format("{}: the {} counter cannot grow past {}", kFileName, id_kind_name(kind),
                          kLargestTomlInteger));
}

// --- Locks -------------------------------------------------------------------------------

// One mutex per vault folder for the life of the process; folders are few.
std::mutex& vault_mutex(const fs::path& vault) {
  static std::mutex table_mutex;
  static std::map<std::string, std::unique_ptr<std::mutex>> table;
  std::error_code ec;
  // Different spellings of one folder, such as "v" and "v/../v", must reach the same mutex, so the
  // key is the resolved path. If resolving fails, the path is only tidied as text.
  fs::path key = fs::weakly_canonical(fs::absolute(vault, ec), ec);
  if (ec) key = vault.lexically_normal();
  std::lock_guard guard(table_mutex);
  auto& slot = table[key.native()];
  if (!slot) slot = std::make_unique<std::mutex>();
  // The reference outlives the table lock because entries are never erased and each mutex sits in
  // its own allocation.
  return *slot;
}

// Takes the mutex before the folder lock and holds both until `fn` has returned. The mutex is not
// recursive, so `fn` must not call another function that takes these locks for the same vault;
// that includes the `change` callback of update_counters.
template <class Fn>
auto with_counter_locks(const fs::path& vault, Fn&& fn) {
  std::lock_guard guard(vault_mutex(vault));
  VaultFolderLock folder(vault);
  return fn();
}

}  // namespace

std::string_view id_kind_name(IdKind kind) {
  switch (kind) {
    case IdKind::Person: return "Person";
    case IdKind::Source: return "Source";
    case IdKind::Research: return "Research";
    case IdKind::Place: return "Place";
    case IdKind::Union: return "Union";
  }
  return "Unknown";
}

std::string format_note_id(IdKind kind, std::uint64_t number) {
  switch (kind) {
    case IdKind::Person: return fmt::format("@I{}@", number);
    case IdKind::Source: return fmt::format("@S{}@", number);
    case IdKind::Research: return fmt::format("@Q{}@", number);
    case IdKind::Place: return fmt::format("L{}", number);
    case IdKind::Union: return fmt::format("U{}", number);
  }
  return {};
}

std::uint64_t& Counters::counter(IdKind kind) {
  switch (kind) {
    case IdKind::Person: return person;
    case IdKind::Source: return source;
    case IdKind::Research: return research;
    case IdKind::Place: return place;
    case IdKind::Union: break;
  }
  return union_;
}

// The cast is sound because the other overload only selects a field and modifies nothing.
std::uint64_t Counters::counter(IdKind kind) const { return const_cast<Counters*>(this)->counter(kind); }

Counters load_counters(const fs::path& vault) {
  auto bytes = read_file(vault / kFileName);
  // A missing file and invalid UTF-8 both give zeros without a log line; only a failed parse is
  // logged.
  if (!bytes || !text::is_valid_utf8(*bytes)) return {};
  auto parsed = parse_counters(*bytes);
  if (!parsed) {
    LOG_WARN(kCountersLog, "{}: unreadable — starting from live records: {}", kFileName, parsed.error().message);
    return {};
  }
  return std::move(*parsed);
}

Result<std::string> render_counters_toml(const Counters& input) {
  Counters c = input;
  // Works on the copy, so the caller's record keeps its version. Version 3 with a union counter of
  // 5 is written as 4, while versions 0 to 2 stay as they are and are left for the stamping
  // functions.
  if (c.format_version > 2 && c.union_ != 0 && c.format_version < 4) c.format_version = 4;
  TomlTable t;
  auto put = [&](std::string_view key, std::uint64_t v) -> Status {
    if (v > kLargestTomlInteger) return fail("out-of-range value for u64 type");
    t.set(std::string(key), TomlValue(static_cast<std::int64_t>(v)));
    return {};
  };
  for (auto [key, v] : {std::pair<std::string_view, std::uint64_t>{"person", c.person},
                        {"source", c.source},
                        {"research", c.research},
                        {"place", c.place}}) {
    if (auto s = put(key, v); !s) return std::unexpected(s.error());
  }
  // Union and the two stamps are left out while zero, and parsing reads an absent key back as
  // zero, so nothing is lost.
  if (c.union_ != 0)
    if (auto s = put("union", c.union_); !s) return std::unexpected(s.error());
  if (c.format_version != 0) t.set("format_version", TomlValue(static_cast<std::int64_t>(c.format_version)));
  if (c.places_rule != 0) t.set("places_rule", TomlValue(static_cast<std::int64_t>(c.places_rule)));
  for (const auto& [k, v] : c.other) t.set(k, v);
  return write_toml_document(t);
}

Status write_counters_toml(const Counters& counters, const fs::path& vault) {
  auto text = render_counters_toml(counters);
  if (!text) return fail(fmt::format("invalid data: {}", text.error().message));
  return write_file_atomically(vault / kFileName, *text, /*skip_flush=*/false);
}

Status update_counters(const fs::path& vault, const std::function<bool(Counters&)>& change) {
  return with_counter_locks(vault, [&]() -> Status {
    Counters c = load_counters(vault);
    // A false return skips the write and still counts as success.
    if (!change(c)) return {};
    return write_counters_toml(c, vault);
  });
}

Result<std::uint64_t> bump_id_counter(const fs::path& vault, IdKind kind, std::uint64_t floor) {
  return with_counter_locks(vault, [&]() -> Result<std::uint64_t> {
    Counters c = load_counters(vault);
    // The floor covers a counter that lags behind the numbers the caller knows of: stored 12 with
    // floor 15 gives base 15, and 16 is both stored and returned.
    const std::uint64_t base = std::max(c.counter(kind), floor);
    if (auto room = check_room(kind, base, 1); !room) return std::unexpected(room.error());
    const std::uint64_t next = base + 1;
    c.counter(kind) = next;
    if (auto s = write_counters_toml(c, vault); !s)
      LOG_WARN(kCountersLog, "{}: failed to persist the {} bump #{}: {}", kFileName, id_kind_name(kind), next,
               s.error().message);
    return next;
  });
}

void reserve_id_number(const fs::path& vault, IdKind kind, std::uint64_t number) {
  with_counter_locks(vault, [&] {
    Counters c = load_counters(vault);
    // Only ever raises the counter; a number at or below it needs no write.
    if (c.counter(kind) >= number) return;
    c.counter(kind) = number;
    if (auto s = write_counters_toml(c, vault); !s)
      LOG_WARN(kCountersLog, "{}: failed to persist the {} reservation #{}: {}", kFileName, id_kind_name(kind), number,
               s.error().message);
  });
}

Result<std::uint64_t> reserve_id_block(const fs::path& vault, IdKind kind, std::uint64_t floor,
                                       std::uint64_t count) {
  return with_counter_locks(vault, [&]() -> Result<std::uint64_t> {
    Counters c = load_counters(vault);
    std::uint64_t base = std::max(c.counter(kind), floor);
    // With 10 stored, floor 8 and count 5, the base is 10, the first number is 11 and 15 is
    // stored, so the caller owns 11 to 15. A count of 0 returns the next number and reserves
    // nothing.
    std::uint64_t first = saturating_next(base, 1);
    if (count != 0) {
      if (auto room = check_room(kind, base, count); !room) return std::unexpected(room.error());
      c.counter(kind) = base + count;
      if (auto s = write_counters_toml(c, vault); !s)
        LOG_WARN(kCountersLog, "{}: failed to persist the {} block #{}+{}: {}", kFileName, id_kind_name(kind), first,
                 count, s.error().message);
    }
    return first;
  });
}

void stamp_places_rule(const fs::path& vault) {
  with_counter_locks(vault, [&] {
    Counters c = load_counters(vault);
    // A higher rule number already in the file is kept, not lowered.
    if (c.places_rule >= kCurrentPlacesRule) return;
    c.places_rule = kCurrentPlacesRule;
    if (auto s = write_counters_toml(c, vault); !s)
      LOG_WARN(kCountersLog, "{}: failed to stamp places rule {}: {}", kFileName, kCurrentPlacesRule, s.error().message);
  });
}

namespace {
// Version 4 is required only once a union number is in use; a vault without one is complete at 3.
std::uint32_t required_format_version(const Counters& c) { return c.union_ != 0 ? 4 : 3; }

VaultFormatCheck check_loaded(const Counters& c) {
  VaultFormatCheck r;
  r.stored = c.format_version;
  // The literal 5 is one above kCurrentFormatVersion, so the two must change together. Version 3
  // without unions is Current, 3 with unions is Behind, and 4 is Current either way.
  if (c.format_version >= 5)
    r.status = VaultFormatStatus::Newer;
  else if (c.format_version < required_format_version(c))
    r.status = VaultFormatStatus::Behind;
  else
    r.status = VaultFormatStatus::Current;
  return r;
}
}  // namespace

void stamp_counters_format_version(const fs::path& vault) {
  with_counter_locks(vault, [&] {
    Counters c = load_counters(vault);
    // The target comes from the record loaded under the lock, so a union number issued by another
    // process just before is taken into account.
    std::uint32_t target = required_format_version(c);
    if (c.format_version >= target) return;
    c.format_version = target;
    if (auto s = write_counters_toml(c, vault); !s)
      LOG_WARN(kCountersLog, "{}: failed to stamp format v{}: {}", kFileName, target, s.error().message);
  });
}

VaultFormatCheck check_vault_format(const fs::path& vault) { return check_loaded(load_counters(vault)); }

VaultFormatCheck check_vault_format_and_stamp(const fs::path& vault) {
  VaultFormatCheck first = check_vault_format(vault);
  // Behind with at least 3 stored can only mean version 3 with unions in use. Older or unstamped
  // vaults are returned as Behind and not stamped here.
  if (first.status == VaultFormatStatus::Behind && first.stored >= 3) {
    stamp_counters_format_version(vault);
    // Reads the file again instead of assuming success: if the stamp could not be written, the
    // result is still Behind.
    return check_vault_format(vault);
  }
  return first;
}

// Digits are never converted, so length and leading zeros do not matter. Of the forms
// format_note_id produces, only the bare place and union ones match; "@I12@" fails on its first
// character.
bool is_note_id_text(std::string_view t) {
  if (t.size() < 2) return false;
  if (t[0] < 'A' || t[0] > 'Z') return false;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

}  // namespace corvane
