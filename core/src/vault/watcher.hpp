#pragma once
// Watching an open vault for notes that other programs create, change,
// rename or delete. A debounced recursive watch hands settled paths to the
// change handler, which filters them, reads each changed person, source or
// research note on the watch's own thread (a place note goes by its path
// alone) and sends one WatchEvent per note
// over an unbounded channel. The program's own writes are not told apart.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "notes/changed_note.hpp"
#include "notes/note_errors.hpp"
#include "platform/file_watch_backend.hpp"
#include "vault/git_walk.hpp"

namespace corvane {

// Reads one changed note file: the parsed note; a null pointer when the
// file is not a person, source or research note this reading accepts; or
// why it could not be read. Runs on the watch's thread; read_changed_note
// is the note reader's.
using ChangedNoteReader =
    std::function<std::expected<ChangedNotePtr, NoteReadError>(const std::filesystem::path&)>;

struct WatchUpdated {
  ChangedNotePtr note;  // none for a place note (a file directly in Places)
  std::string file_stem;  // empty when the stem is not valid UTF-8
  std::string relative_path;  // "/"-joined below the vault; empty when outside it
  std::optional<std::filesystem::file_time_type> modified;
};

struct WatchRemoved {
  std::string relative_path;
};

using WatchEvent = std::variant<WatchUpdated, WatchRemoved>;

// The one channel between the handler and the window: first in, first out,
// unbounded, with one sending and one receiving end.
class WatchChannel {
 public:
  void send(WatchEvent event);
  void close();  // the sending end is gone
  bool receiver_gone() const;
  void drop_receiver();

  // Blocks until an event arrives; nothing once the channel is closed and
  // empty.
  std::optional<WatchEvent> receive();
  // Waits at most `timeout`; nothing on timeout or when closed and empty.
  std::optional<WatchEvent> receive_for(std::chrono::milliseconds timeout);
  // Nothing when no event is waiting.
  std::optional<WatchEvent> try_receive();
  // True once the sending end is gone and every event has been taken.
  bool closed() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<WatchEvent> queue_;
  bool sender_closed_ = false;
  bool receiver_dropped_ = false;
};

class WatchSender {
 public:
  explicit WatchSender(std::shared_ptr<WatchChannel> channel) : channel_(std::move(channel)) {}
  ~WatchSender();
  WatchSender(WatchSender&&) = default;
  WatchSender& operator=(WatchSender&&) = delete;
  WatchSender(const WatchSender&) = delete;
  // False (and the event discarded) when the receiving end is gone.
  bool send(WatchEvent event) const;

 private:
  std::shared_ptr<WatchChannel> channel_;
};

class WatchReceiver {
 public:
  explicit WatchReceiver(std::shared_ptr<WatchChannel> channel) : channel_(std::move(channel)) {}
  ~WatchReceiver();
  WatchReceiver(WatchReceiver&&) = default;
  WatchReceiver& operator=(WatchReceiver&&) = default;
  WatchReceiver(const WatchReceiver&) = delete;

  std::optional<WatchEvent> receive() { return channel_->receive(); }
  std::optional<WatchEvent> receive_for(std::chrono::milliseconds timeout) {
    return channel_->receive_for(timeout);
  }
  std::optional<WatchEvent> try_receive() { return channel_->try_receive(); }
  bool closed() const { return channel_->closed(); }

 private:
  std::shared_ptr<WatchChannel> channel_;
};

// A new sending and receiving end of one channel.
std::pair<WatchSender, WatchReceiver> make_watch_channel();

// The change handler's state: owned by the debouncer's thread.
struct WatchHandlerState {
  WatchHandlerState(WatchSender s, std::filesystem::path r, ChangedNoteReader read)
      : sender(std::move(s)), root(std::move(r)), reader(std::move(read)) {}
  WatchSender sender;
  std::filesystem::path root;
  std::filesystem::path canonical_root;
  ChangedNoteReader reader;
  // Last-write time of every note seen, by full path.
  // Keyed by the path's text: hashing beats comparing paths component by
  // component when a large vault opens. A path spelt otherwise is only
  // unknown, and an unknown note is reported, never skipped.
  std::unordered_map<std::string, std::filesystem::file_time_type> snapshot;
};

// Builds the state: canonical root and the snapshot of the vault's notes.
WatchHandlerState make_watch_handler_state(const std::filesystem::path& root, WatchSender sender,
                                           ChangedNoteReader reader);
// The same over notes already listed (list_vault_note_times' list).
WatchHandlerState make_watch_handler_state(const std::filesystem::path& root, WatchSender sender,
                                           ChangedNoteReader reader, const std::vector<NoteFileTime>& notes);

// The debouncer's callback.
void handle_watch_batch(WatchHandlerState& state, const platform::FileWatchBatch& batch);

// Holding it keeps the watch alive; dropping it stops both threads, after
// which the receiving end, once emptied, reports the channel closed.
class VaultWatchHandle {
 public:
  explicit VaultWatchHandle(std::unique_ptr<platform::DebouncedFileWatch> watch)
      : watch_(std::move(watch)) {}

 private:
  std::unique_ptr<platform::DebouncedFileWatch> watch_;
};

struct VaultWatch {
  VaultWatchHandle handle;
  WatchReceiver events;
};

// Starts watching `vault` (the path as the vault-open job holds it).
std::expected<VaultWatch, platform::FileWatchError> start_vault_watcher(
    const std::filesystem::path& vault, ChangedNoteReader reader = read_changed_note,
    platform::DebounceTiming timing = {});
// The same with the vault's notes and their times already listed, when the
// caller walked the vault anyway.
std::expected<VaultWatch, platform::FileWatchError> start_vault_watcher(
    const std::filesystem::path& vault, const std::vector<NoteFileTime>& notes,
    ChangedNoteReader reader = read_changed_note, platform::DebounceTiming timing = {});

// A watch started before the vault's notes are listed, for a caller that
// lists them afterwards (the vault-open job, from its read of every note):
// the batches handed over until the notes are given are held, and handled
// against them once they are. A note changed after the start is so never
// missed: changed before its time was taken, its new time is already the
// known one; changed after, its time differs.
class VaultWatchSeeder {
 public:
  struct Held;
  explicit VaultWatchSeeder(std::weak_ptr<Held> held) : held_(std::move(held)) {}
  // The vault's notes with their times, as list_vault_note_times gives them;
  // then the batches held so far are handled, on this thread. Once; nothing
  // once the watch is gone (the seeder keeps no watch alive). Without a
  // batch held, the known times are made from the list only when the first
  // batch comes, on the watch's thread: most opened vaults see none soon.
  void seed(NoteTimeList notes);
  void seed(const std::vector<NoteFileTime>& notes);

 private:
  std::weak_ptr<Held> held_;
};

struct UnseededVaultWatch {
  VaultWatch watch;
  VaultWatchSeeder seeder;
};

std::expected<UnseededVaultWatch, platform::FileWatchError> start_unseeded_vault_watcher(
    const std::filesystem::path& vault, ChangedNoteReader reader = read_changed_note,
    platform::DebounceTiming timing = {});

}  // namespace corvane
