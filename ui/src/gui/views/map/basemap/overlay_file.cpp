#include "gui/views/map/basemap/overlay_file.hpp"

#include <cstring>
#include <mutex>
#include <system_error>

#include "files.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "platform/file_ops.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOverlayFileName = "map.geojson";

// The record of the open vault's file, and the one-at-a-time lock of the
// write job (held for the whole body, so two writes never interleave their
// compare and replace). Opening a vault takes it too.
struct OverlayFileSlot {
  std::mutex lock;
  fs::path root;
  OverlayFileRecord record;
};

OverlayFileSlot& overlay_file_slot() {
  static OverlayFileSlot slot;
  return slot;
}

}  // namespace

namespace {

// One step of the record's hash: for a fixed word a one-to-one map of the
// state (an odd multiplier, then a shift folded in), so a file that
// differs from the recorded one in a single word never gives its hash.
std::uint64_t overlay_hash_step(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 32);
}

std::uint64_t overlay_word_at(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

}  // namespace

OverlayFileRecord overlay_record_of_bytes(std::string_view bytes) {
  // Four words at a time in four lanes, which the processor runs side by
  // side: the file is read and hashed before and after every write of the
  // map, a few MB for a large drawing.
  std::uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= 32; p += 32, left -= 32)
    for (int i = 0; i < 4; ++i) lane[i] = overlay_hash_step(lane[i], overlay_word_at(p + 8 * i));
  std::uint64_t h = lane[0];
  for (int i = 1; i < 4; ++i) h = overlay_hash_step(h, lane[i]);
  for (; left >= 8; p += 8, left -= 8) h = overlay_hash_step(h, overlay_word_at(p));
  std::uint64_t tail = 0;
  std::memcpy(&tail, p, left);
  h = overlay_hash_step(h, tail);
  h = overlay_hash_step(h, bytes.size());
  return {OverlayFileRecord::Kind::Read, bytes.size(), h};
}

OverlayFileRecord overlay_file_record_now(const fs::path& vault_root) {
  auto bytes = platform::read_file_bytes(vault_root / kOverlayFileName, kMaxOverlayFileBytes);
  if (bytes) return overlay_record_of_bytes(*bytes);
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(vault_root / kOverlayFileName, ec);
  if (bytes.error().code == std::errc::no_such_file_or_directory && st.type() == fs::file_type::not_found)
    return {};
  return {OverlayFileRecord::Kind::Unread, 0, 0};
}

namespace {

// Reads the file into the current overlay and gives what was read; a file
// that changed during the read (the record before and after differ) is
// read again, a few times at most.
OverlayFileRecord load_and_record(const fs::path& vault_root) {
  OverlayFileRecord before = overlay_file_record_now(vault_root);
  for (int attempt = 0;; ++attempt) {
    set_current_map_overlay(load_map_overlay(vault_root));
    OverlayFileRecord after = overlay_file_record_now(vault_root);
    if (after == before || attempt == 3) return after;
    before = after;
  }
}

}  // namespace

void read_vault_overlay(const fs::path& vault_root) {
  OverlayFileSlot& slot = overlay_file_slot();
  std::lock_guard lock(slot.lock);
  slot.record = load_and_record(vault_root);
  slot.root = vault_root;
}

void install_overlay_record(const fs::path& vault_root, const OverlayFileRecord& record) {
  OverlayFileSlot& slot = overlay_file_slot();
  std::lock_guard lock(slot.lock);
  slot.root = vault_root;
  slot.record = record;
}

OverlayFileRecord recorded_overlay_file(const fs::path& vault_root) {
  OverlayFileSlot& slot = overlay_file_slot();
  std::lock_guard lock(slot.lock);
  return slot.root == vault_root ? slot.record : OverlayFileRecord{};
}

OverlayWriteEnd overlay_write_job(const fs::path& vault_root, const MapOverlay& features) {
  using K = OverlayWriteEnd::Kind;
  OverlayFileSlot& slot = overlay_file_slot();
  std::lock_guard lock(slot.lock);
  VaultWriteSession session = begin_vault_write(vault_root);
  const OverlayFileRecord expected = slot.root == vault_root ? slot.record : OverlayFileRecord{};
  if (expected.kind == OverlayFileRecord::Kind::Unread) return {K::Unreadable, {}};
  if (overlay_file_record_now(vault_root) != expected) {
    slot.record = load_and_record(vault_root);
    slot.root = vault_root;
    publish_overlay_store();
    return {K::ChangedOutside, {}};
  }
  const std::string text = serialize_map_overlay(features);
  if (text.size() > kMaxOverlayFileBytes) return {K::TooLarge, {}};
  if (auto written = write_file_atomically(vault_root / kOverlayFileName, text); !written)
    return {K::Failed, written.error().message};
  set_current_map_overlay(features);
  publish_overlay_store();
  slot.record = overlay_record_of_bytes(text);
  slot.root = vault_root;
  end_vault_write(std::move(session));
  return {K::Written, {}};
}

}  // namespace corvane::ui
