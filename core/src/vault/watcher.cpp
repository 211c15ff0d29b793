/*
 * Turns settled file changes below a vault into events for one receiving end. The debounced watch
 * hands batches to handle_watch_batch, which filters each path, compares its write time with a
 * snapshot of known times, has the note read where needed and sends the result through a
 * mutex-guarded queue. The watch's callback keeps the handler state alive, and that state owns the
 * sending end, so the channel closes when the watch goes. A watch may also start unseeded: its
 * batches are then held until the seeder supplies the known times.
 */
#include "vault/watcher.hpp"

#include <mutex>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "logging.hpp"
#include "notes/parallel_parse.hpp"
#include "text.hpp"
#include "vault/git_walk.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWatcherLog = "corvane_core::watcher";

// `path` relative to `root` when it lies under it (component by component).
std::optional<fs::path> relative_under(const fs::path& path, const fs::path& root) {
  // An empty root has no components to differ in and would otherwise match any path.
  if (root.empty()) return std::nullopt;
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
    if (p == path.end() || *p != *r) return std::nullopt;
  }
  fs::path rest;
  for (; p != path.end(); ++p) rest /= *p;
  return rest;
}

// Tries the root as it was given, then its resolved form, so a path reported through either
// spelling, say behind a symbolic link, still counts as inside the vault.
std::optional<fs::path> relative_to_vault(const WatchHandlerState& s, const fs::path& path) {
  if (auto r = relative_under(path, s.root)) return r;
  return relative_under(path, s.canonical_root);
}

std::string slash_joined(const fs::path& relative) {
  std::string out;
  for (const auto& part : relative) {
    if (part.empty()) continue;
    if (!out.empty()) out += '/';
    out += text::decode_utf8_lossy(part.string());
  }
  return out;
}

// The extension must match in case, so "a.MD" is no note; nor is a file named just ".md", whose
// extension is empty.
bool is_note_path(const fs::path& path) {
  const fs::path name = path.filename();
  if (name.empty() || name == ".." || name == ".") return false;
  const std::string ext = name.extension().string();
  return ext == ".md";
}

// Looks at the parent folders at any depth but not at the file's own name: "a/.git/x.md" is
// skipped, ".x.md" at the top is not.
bool in_skipped_folder(const fs::path& relative) {
  for (const auto& part : relative.parent_path()) {
    const std::string s = part.string();
    if (s.empty()) continue;
    if (s.starts_with(".") || s == "queries" || s == "graph" || s == "Places") return true;
  }
  return false;
}

// A place note: a note directly in the Places folder, where the place index
// reads them. The watcher's reader takes no place notes; the window reads
// the file itself.
bool is_place_note_path(const fs::path& relative) {
  auto part = relative.begin();
  if (part == relative.end() || part->string() != "Places") return false;
  // Exactly two components pass: "Places/a.md" does, "Places" alone and "Places/b/a.md" do not.
  return ++part != relative.end() && ++part == relative.end();
}

}  // namespace

// --- Channel -----------------------------------------------------------------

void WatchChannel::send(WatchEvent event) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(event));
  ready_.notify_one();
}

// Wakes the waiting receiver, which would otherwise sleep on an empty queue for good. Events
// already queued can still be taken.
void WatchChannel::close() {
  std::lock_guard lock(mutex_);
  sender_closed_ = true;
  ready_.notify_all();
}

bool WatchChannel::receiver_gone() const {
  std::lock_guard lock(mutex_);
  return receiver_dropped_;
}

// Discards what is queued, since nobody will take it; WatchSender::send looks at the flag and
// stops adding to the unbounded queue.
void WatchChannel::drop_receiver() {
  std::lock_guard lock(mutex_);
  receiver_dropped_ = true;
  queue_.clear();
}

std::optional<WatchEvent> WatchChannel::receive() {
  std::unique_lock lock(mutex_);
  // Being closed only ends the wait. The queue decides the result, so events sent before the close
  // are still delivered.
  ready_.wait(lock, [&] { return !queue_.empty() || sender_closed_; });
  if (queue_.empty()) return std::nullopt;
  WatchEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

std::optional<WatchEvent> WatchChannel::receive_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  ready_.wait_for(lock, timeout, [&] { return !queue_.empty() || sender_closed_; });
  if (queue_.empty()) return std::nullopt;
  WatchEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

std::optional<WatchEvent> WatchChannel::try_receive() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  WatchEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

bool WatchChannel::closed() const {
  std::lock_guard lock(mutex_);
  return sender_closed_ && queue_.empty();
}

// A sender that was moved from holds no channel and must not close the one its successor uses.
WatchSender::~WatchSender() {
  if (channel_) channel_->close();
}

bool WatchSender::send(WatchEvent event) const {
  if (channel_->receiver_gone()) return false;
  channel_->send(std::move(event));
  return true;
}

WatchReceiver::~WatchReceiver() {
  if (channel_) channel_->drop_receiver();
}

std::pair<WatchSender, WatchReceiver> make_watch_channel() {
  auto channel = std::make_shared<WatchChannel>();
  return {WatchSender(channel), WatchReceiver(channel)};
}

// --- Handler -------------------------------------------------------------------

WatchHandlerState make_watch_handler_state(const fs::path& root, WatchSender sender,
                                           ChangedNoteReader reader) {
  return make_watch_handler_state(root, std::move(sender), std::move(reader), list_vault_note_times(root));
}

WatchHandlerState make_watch_handler_state(const fs::path& root, WatchSender sender, ChangedNoteReader reader,
                                           const std::vector<NoteFileTime>& notes) {
  WatchHandlerState state(std::move(sender), root, std::move(reader));
  std::error_code ec;
  state.canonical_root = fs::canonical(root, ec);
  // A root that cannot be resolved stands in for its own canonical form, so relative_to_vault
  // merely tries the same prefix twice.
  if (ec) state.canonical_root = root;
  state.snapshot.reserve(notes.size());
  for (const auto& note : notes) state.snapshot.insert_or_assign(note.path.native(), note.modified);
  return state;
}

// Tests run from cheap to costly: name, folder, existence, write time, and only then the reader.
// An error batch is logged and leaves the snapshot alone.
void handle_watch_batch(WatchHandlerState& s, const platform::FileWatchBatch& batch) {
  if (const auto* error = std::get_if<platform::FileWatchError>(&batch)) {
    LOG_WARN(kWatcherLog, "watcher error: {}", error->display());
    return;
  }
  for (const fs::path& path : std::get<std::vector<fs::path>>(batch)) {
    if (!is_note_path(path)) continue;
    const std::optional<fs::path> relative = relative_to_vault(s, path);
    // Settled before the folder rule, which skips Places and would drop these notes too.
    const bool place_note = relative && is_place_note_path(*relative);
    if (relative && !place_note && in_skipped_folder(*relative)) continue;
    const std::string rel_text = relative ? slash_joined(*relative) : std::string{};

    std::error_code ec;
    const auto st = fs::status(path, ec);
    // A path whose status cannot be had counts as removed as well. Its known time is forgotten, so
    // a file that comes back is reported even with the same write time as before.
    if (ec || st.type() == fs::file_type::not_found) {
      s.snapshot.erase(path.native());
      s.sender.send(WatchRemoved{rel_text});
      continue;
    }

    std::optional<fs::file_time_type> modified;
    std::error_code time_ec;
    auto t = fs::last_write_time(path, time_ec);
    if (!time_ec) {
      modified = t;
      // A known path with the same time is skipped; a new path or a differing time, older ones
      // included, is recorded and goes on. If the time cannot be read, this check is passed over
      // and the note is handled without a time.
      auto [known, added] = s.snapshot.try_emplace(path.native(), t);
      if (!added) {
        if (known->second == t) continue;
        known->second = t;
      }
    }

    if (place_note) {
      s.sender.send(WatchUpdated{nullptr, note_file_stem(path), rel_text, modified});
      continue;
    }
    auto read = s.reader(path);
    if (!read) {
      LOG_WARN(kWatcherLog, "watcher: failed to read {}: {}", path.string(), read.error().display());
      continue;
    }
    if (!*read) continue;
    s.sender.send(WatchUpdated{std::move(*read), note_file_stem(path), rel_text, modified});
  }
}

std::expected<VaultWatch, platform::FileWatchError> start_vault_watcher(const fs::path& vault,
                                                                        ChangedNoteReader reader,
                                                                        platform::DebounceTiming timing) {
  return start_vault_watcher(vault, list_vault_note_times(vault), std::move(reader), timing);
}

std::expected<VaultWatch, platform::FileWatchError> start_vault_watcher(const fs::path& vault,
                                                                        const std::vector<NoteFileTime>& notes,
                                                                        ChangedNoteReader reader,
                                                                        platform::DebounceTiming timing) {
  auto [sender, receiver] = make_watch_channel();
  // The callback shares ownership of the state, so the state outlives this function for as long as
  // the watch keeps the callback.
  auto state = std::make_shared<WatchHandlerState>(
      make_watch_handler_state(vault, std::move(sender), std::move(reader), notes));
  auto watch = platform::DebouncedFileWatch::start(
      vault, timing,
      [state](platform::FileWatchBatch batch) { handle_watch_batch(*state, batch); });
  if (!watch) return std::unexpected(watch.error());
  return VaultWatch{VaultWatchHandle(std::move(*watch)), std::move(receiver)};
}

// Owned by the watch's callback; the seeder has only a weak pointer to it. It passes through up to
// three stages: batches are held, the times are given but not entered, the times are in the
// snapshot. The mutex stays locked while a batch is handled, so held batches are finished before a
// newer one starts.
struct VaultWatchSeeder::Held {
  explicit Held(WatchHandlerState s) : state(std::move(s)) {}
  std::mutex mutex;  // the debouncer's thread against the seeding one
  bool seeded = false;
  std::vector<platform::FileWatchBatch> batches;  // until seeded
  std::optional<NoteTimeList> unentered;          // seeded, not in the snapshot yet
  WatchHandlerState state;

  // Needs the mutex held. After the first run there is nothing left to enter, so handle can call
  // it for each batch.
  void enter_times() {
    if (!unentered) return;
    const NoteTimeList& notes = *unentered;
    state.snapshot.reserve(state.snapshot.size() + notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
      state.snapshot.insert_or_assign(std::string(notes.paths.text(i)), notes.modified[i]);
    unentered.reset();
  }
  void handle(platform::FileWatchBatch batch) {
    std::lock_guard lock(mutex);
    if (!seeded) {
      batches.push_back(std::move(batch));
      return;
    }
    enter_times();
    handle_watch_batch(state, batch);
  }
  // The times must be in the snapshot before this runs, or unchanged notes in the held batches
  // would be taken for new ones.
  void handle_held() {
    for (const auto& batch : batches) handle_watch_batch(state, batch);
    batches.clear();
  }
};

// The locked pointer keeps the state alive during the call even if the watch is dropped meanwhile.
// A second seeding returns early, so an older list cannot overwrite times learned from batches
// since.
void VaultWatchSeeder::seed(NoteTimeList notes) {
  const auto held = held_.lock();
  if (!held) return;
  std::lock_guard lock(held->mutex);
  if (held->seeded) return;
  held->seeded = true;
  held->unentered.emplace(std::move(notes));
  if (held->batches.empty()) return;
  held->enter_times();
  held->handle_held();
}

// Unlike the other overload, this one enters the times at once, whether or not a batch is waiting.
void VaultWatchSeeder::seed(const std::vector<NoteFileTime>& notes) {
  const auto held = held_.lock();
  if (!held) return;
  std::lock_guard lock(held->mutex);
  if (held->seeded) return;
  held->seeded = true;
  held->state.snapshot.reserve(notes.size());
  for (const auto& note : notes) held->state.snapshot.insert_or_assign(note.path.native(), note.modified);
  held->handle_held();
}

std::expected<UnseededVaultWatch, platform::FileWatchError> start_unseeded_vault_watcher(
    const fs::path& vault, ChangedNoteReader reader, platform::DebounceTiming timing) {
  auto [sender, receiver] = make_watch_channel();
  // The empty list spares a walk of the vault here. Until it is seeded, Held::handle only stores
  // batches, so no event is sent.
  auto held = std::make_shared<VaultWatchSeeder::Held>(
      make_watch_handler_state(vault, std::move(sender), std::move(reader), std::vector<NoteFileTime>{}));
  auto watch = platform::DebouncedFileWatch::start(
      vault, timing, [held](platform::FileWatchBatch batch) { held->handle(std::move(batch)); });
  if (!watch) return std::unexpected(watch.error());
  return UnseededVaultWatch{VaultWatch{VaultWatchHandle(std::move(*watch)), std::move(receiver)},
                            VaultWatchSeeder(held)};
}

}  // namespace corvane
