#include "gui/views/map/basemap/overlay_file.hpp"

#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>

#include "files.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "places/overlay_text.hpp"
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
  // Why the file could not be read, while the record is Unread.
  std::optional<std::string> problem;
  // The text of the program's last write, whose unchanged elements the
  // next write copies. While the record stands for exactly those bytes
  // (`record_is_text`), the file is compared with them instead of hashed,
  // and the record's hash is made only when asked for (`hash_pending`).
  OverlayTextMemo text;
  // The vault `text` is of: the memo of a file as read, or of the last
  // write, is never used for another vault's file.
  fs::path text_root;
  std::string room;  // the storage of the text before, for the next one
  bool record_is_text = false;
  bool hash_pending = false;

  void set_record(const fs::path& vault_root, const OverlayFileRecord& read,
                  std::optional<std::string> why = std::nullopt) {
    root = vault_root;
    record = read;
    problem = std::move(why);
    record_is_text = hash_pending = false;
  }
  const OverlayFileRecord& hashed_record() {
    if (hash_pending) record = overlay_record_of_bytes(text.text);
    hash_pending = false;
    return record;
  }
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

struct OverlayLoaded {
  OverlayFileRecord record;
  std::optional<std::string> problem;
  OverlayTextMemo text;  // the file as read, for the next write to copy from
};

// Reads the file into the current overlay and gives what was read; a file
// that changed during the read (the record before and after differ) is
// read again, a few times at most. A file that does not read is recorded
// Unread, whatever its bytes, and its reason is published for the views.
OverlayLoaded load_and_record(const fs::path& vault_root) {
  OverlayFileRecord before = overlay_file_record_now(vault_root);
  for (int attempt = 0;; ++attempt) {
    MapOverlayFile file = read_map_overlay_file(vault_root);
    const bool unreadable = file.state == MapOverlayFile::State::Unreadable;
    std::shared_ptr<const MapOverlay> list;
    if (file.state == MapOverlayFile::State::Read) list = std::make_shared<const MapOverlay>(std::move(file.features));
    set_current_map_overlay(list);
    OverlayFileRecord after = overlay_file_record_now(vault_root);
    if (after == before || attempt == 3) {
      OverlayLoaded out{after, std::nullopt, {}};
      if (unreadable) {
        out.record = {OverlayFileRecord::Kind::Unread, 0, 0};
        out.problem = std::move(file.problem);
      } else if (list && after == overlay_record_of_bytes(file.text)) {
        // The bytes read are the file's: a save copies what it keeps.
        out.text = overlay_text_of_file(list, file);
      }
      set_map_overlay_problem(out.problem);
      return out;
    }
    before = after;
  }
}

// Makes what was read the slot's record and memo.
void take_read(OverlayFileSlot& slot, const fs::path& vault_root, OverlayLoaded& read) {
  slot.set_record(vault_root, read.record, std::move(read.problem));
  slot.text = std::move(read.text);
  slot.text_root = vault_root;
}

}  // namespace

void read_vault_overlay(const fs::path& vault_root) {
  OverlayFileSlot& slot = overlay_file_slot();
  std::lock_guard lock(slot.lock);
  OverlayLoaded read = load_and_record(vault_root);
  take_read(slot, vault_root, read);
}

void install_overlay_record(const fs::path& vault_root, const OverlayFileRecord& record,
                            std::optional<std::string> problem) {
  OverlayFileSlot& slot = overlay_file_slot();
  std::lock_guard lock(slot.lock);
  set_map_overlay_problem(problem);
  slot.set_record(vault_root, record, std::move(problem));
  if (slot.text_root != vault_root) slot.text = {};
}

std::optional<std::string> recorded_overlay_problem(const fs::path& vault_root) {
  OverlayFileSlot& slot = overlay_file_slot();
  std::lock_guard lock(slot.lock);
  return slot.root == vault_root ? slot.problem : std::nullopt;
}

OverlayFileRecord recorded_overlay_file(const fs::path& vault_root) {
  OverlayFileSlot& slot = overlay_file_slot();
  std::lock_guard lock(slot.lock);
  return slot.root == vault_root ? slot.hashed_record() : OverlayFileRecord{};
}

namespace {

// Whether the file holds exactly `bytes`, read a piece at a time beside
// them; none when that cannot be told this way (absent, a link, not a
// file, a failed read), for the record's own check to answer.
std::optional<bool> file_holds_bytes(const fs::path& path, std::string_view bytes) {
  auto reader = platform::FileReader::open(path);
  if (!reader) return std::nullopt;
  const auto size = reader->size();
  if (!size) return std::nullopt;
  if (*size != bytes.size()) return false;
  char piece[65536];
  std::size_t at = 0;
  for (;;) {
    const auto got = reader->read_some(piece, sizeof piece);
    if (!got) return std::nullopt;
    if (*got == 0) return at == bytes.size();
    if (*got > bytes.size() - at || std::memcmp(piece, bytes.data() + at, *got) != 0) return false;
    at += *got;
  }
}

}  // namespace

OverlayWriteEnd overlay_write_job(const fs::path& vault_root, const MapOverlay& features) {
  return overlay_write_shared_job(vault_root, std::make_shared<const MapOverlay>(features));
}

OverlayWriteEnd overlay_write_shared_job(const fs::path& vault_root, std::shared_ptr<const MapOverlay> features) {
  using K = OverlayWriteEnd::Kind;
  OverlayFileSlot& slot = overlay_file_slot();
  std::lock_guard lock(slot.lock);
  VaultWriteSession session = begin_vault_write(vault_root);
  const bool this_vault = slot.root == vault_root;
  if (slot.text_root != vault_root) slot.text = {};
  if (this_vault && slot.record.kind == OverlayFileRecord::Kind::Unread) {
    // Never written over while it does not read; once the user has mended
    // or removed it, its own version is shown and the change is made again.
    OverlayLoaded read = load_and_record(vault_root);
    const bool still_unread = read.record.kind == OverlayFileRecord::Kind::Unread;
    std::string why = read.problem.value_or("");
    take_read(slot, vault_root, read);
    publish_overlay_store();
    if (still_unread) return {K::Unreadable, std::move(why)};
    return {K::ChangedOutside, {}};
  }
  // Whether the file is still what the record says. Reading it back takes
  // as long as writing the new text, so it runs beside the writing and is
  // waited for just before the new file takes the name; the store is made
  // from the list alone, beside it too. Each runs here when no thread can
  // be started.
  auto still_recorded = [&slot, &vault_root, this_vault] {
    std::optional<bool> unchanged;
    if (this_vault && slot.record_is_text) unchanged = file_holds_bytes(vault_root / kOverlayFileName, slot.text.text);
    if (!unchanged)
      unchanged = overlay_file_record_now(vault_root) == (this_vault ? slot.hashed_record() : OverlayFileRecord{});
    return *unchanged;
  };
  auto make_store = [features] { return std::make_shared<const OverlayStore>(build_overlay_store(*features)); };
  std::future<bool> judged;
  std::future<std::shared_ptr<const OverlayStore>> store;
  try {
    judged = std::async(std::launch::async, still_recorded);
    store = std::async(std::launch::async, make_store);
  } catch (const std::system_error&) {
  }
  auto unchanged = [&] { return judged.valid() ? judged.get() : still_recorded(); };
  auto changed_outside = [&]() -> OverlayWriteEnd {
    OverlayLoaded read = load_and_record(vault_root);
    const bool unread = read.problem.has_value();
    std::string why = read.problem.value_or("");
    take_read(slot, vault_root, read);
    publish_overlay_store();
    // Changed outside into a file that does not read: say why.
    if (unread) return {K::Unreadable, std::move(why)};
    return {K::ChangedOutside, {}};
  };

  OverlayTextMemo made = serialize_map_overlay(features, slot.text, std::move(slot.room));
  if (made.text.size() > kMaxOverlayFileBytes) {
    slot.room.swap(made.text);
    if (!unchanged()) return changed_outside();
    return {K::TooLarge, {}};
  }
  bool seen_changed = false;
  auto written = write_file_atomically(vault_root / kOverlayFileName, made.text,
                                       AtomicWriteMode::FlushedFolderOffThread, [&]() -> Status {
                                         if (unchanged()) return {};
                                         seen_changed = true;
                                         return fail("changed outside the program");
                                       });
  if (!written) {
    slot.room.swap(made.text);
    if (seen_changed) return changed_outside();
    return {K::Failed, written.error().message};
  }
  std::shared_ptr<const OverlayStore> built = store.valid() ? store.get() : make_store();
  set_current_map_overlay(std::move(features));
  publish_overlay_store(std::move(built));
  slot.record = {OverlayFileRecord::Kind::Read, made.text.size(), 0};
  slot.room.swap(slot.text.text);
  slot.text = std::move(made);
  slot.text_root = slot.root = vault_root;
  slot.record_is_text = slot.hash_pending = true;
  end_vault_write(std::move(session));
  return {K::Written, {}};
}

}  // namespace corvane::ui
