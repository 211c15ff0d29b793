/*
 * Keeps the process-wide record of vault writes under a normalised text of the vault's root:
 * writes and imports in flight, a generation that steps as counted writes finish, and the notes
 * changed since they were last taken. begin_vault_write and VaultImportGuard raise the in-flight
 * count, and the end of the session or guard lowers it again. Apart from that record,
 * VaultFolderLock locks the vault folder itself through flock, which also holds between processes.
 */
#include "vault/write_registry.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "vault/safety_net.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

// The key of a root: its components joined with "/", a leading "/" kept.
std::string root_key(const fs::path& root) {
  // Both kinds of slash separate, and empty parts and a "." after the first part are dropped, so
  // "/a//b/./" and "\a\b" share the key "/a/b". This works on the text alone: ".." stays and links
  // are not resolved.
  const std::string text = root.string();
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of("/\\", pos);
    if (end == std::string::npos) end = text.size();
    std::string_view part(text.data() + pos, end - pos);
    pos = end + 1;
    if (part.empty() || (part == "." && !parts.empty())) continue;
    parts.push_back(part);
  }
  const bool rooted = !text.empty() && (text.front() == '/' || text.front() == '\\');
  return fmt::format("{}{}", rooted ? "/" : "", fmt::join(parts, "/"));
}

// An import is counted in both in_flight and imports, so it also makes the vault busy for callers
// that ask only about writes.
struct Registry {
  std::mutex in_flight_mutex;  // always taken before generation_mutex
  std::map<std::string, std::uint64_t> in_flight;
  std::map<std::string, std::uint64_t> imports;  // under in_flight_mutex too
  std::mutex generation_mutex;
  std::map<std::string, std::uint64_t> generations;
  std::mutex changed_mutex;
  std::map<std::string, std::set<std::string>> changed_notes;
};

Registry& registry() {
  static Registry r;
  return r;
}

std::atomic<std::uint64_t> g_write_sequence{0};

}  // namespace

void note_vault_note_changed(const fs::path& root, std::string_view rel) {
  std::string slashed(rel);
  // One kind of slash, so that a note reported with either is stored once.
  for (char& c : slashed)
    if (c == '\\') c = '/';
  auto& r = registry();
  std::lock_guard lock(r.changed_mutex);
  r.changed_notes[root_key(root)].insert(std::move(slashed));
}

// Copies and erases under one lock, so a change noted right afterwards starts a new set and is not
// lost. The result is sorted and free of duplicates.
std::vector<std::string> take_vault_notes_changed(const fs::path& root) {
  auto& r = registry();
  std::lock_guard lock(r.changed_mutex);
  auto found = r.changed_notes.find(root_key(root));
  if (found == r.changed_notes.end()) return {};
  std::vector<std::string> out(found->second.begin(), found->second.end());
  r.changed_notes.erase(found);
  return out;
}

// Merges with what was noted since the take. The paths go in as they are, which suits those that
// take_vault_notes_changed returned with slashes already made uniform.
void give_back_vault_notes_changed(const fs::path& root, const std::vector<std::string>& rels) {
  if (rels.empty()) return;
  auto& r = registry();
  std::lock_guard lock(r.changed_mutex);
  r.changed_notes[root_key(root)].insert(rels.begin(), rels.end());
}

void note_vault_write_started(const fs::path& root) {
  auto& r = registry();
  std::lock_guard lock(r.in_flight_mutex);
  ++r.in_flight[root_key(root)];
}

void note_vault_write_finished(const fs::path& root) {
  auto& r = registry();
  const std::string key = root_key(root);
  std::lock_guard lock(r.in_flight_mutex);
  auto it = r.in_flight.find(key);
  // With no write counted for this root nothing changes, not even the generation.
  if (it == r.in_flight.end()) return;
  // Of two writes in flight, the first to finish leaves a count of 1 and the second removes the
  // entry; the generation steps both times.
  if (it->second <= 1) r.in_flight.erase(it);
  else --it->second;
  // Still under the in-flight lock, so nobody sees the write gone from the
  // in-flight table without its generation step.
  std::lock_guard gen_lock(r.generation_mutex);
  ++r.generations[key];
}

bool vault_write_in_flight(const fs::path& root) {
  auto& r = registry();
  std::lock_guard lock(r.in_flight_mutex);
  auto it = r.in_flight.find(root_key(root));
  return it != r.in_flight.end() && it->second > 0;
}

std::uint64_t vault_write_generation(const fs::path& root) {
  auto& r = registry();
  std::lock_guard lock(r.generation_mutex);
  auto it = r.generations.find(root_key(root));
  return it == r.generations.end() ? 0 : it->second;
}

// Keeps the in-flight lock while reading the generation, so no write can start or finish between
// the two looks. A result of 0 means idle with no write finished yet; no result means one is under
// way.
std::optional<std::uint64_t> vault_write_generation_if_idle(const fs::path& root) {
  auto& r = registry();
  const std::string key = root_key(root);
  std::lock_guard lock(r.in_flight_mutex);
  if (auto it = r.in_flight.find(key); it != r.in_flight.end() && it->second > 0) return std::nullopt;
  std::lock_guard gen_lock(r.generation_mutex);
  auto it = r.generations.find(key);
  return it == r.generations.end() ? 0 : it->second;
}

VaultImportGuard::VaultImportGuard(fs::path root) : root_(std::move(root)) {
  auto& r = registry();
  std::lock_guard lock(r.in_flight_mutex);
  const std::string key = root_key(root_);
  ++r.in_flight[key];
  ++r.imports[key];
}

// The inner block lets go of the in-flight mutex before note_vault_write_finished locks it again,
// as a std::mutex must not be locked twice by one thread.
VaultImportGuard::~VaultImportGuard() {
  {
    auto& r = registry();
    std::lock_guard lock(r.in_flight_mutex);
    auto it = r.imports.find(root_key(root_));
    if (it != r.imports.end() && --it->second == 0) r.imports.erase(it);
  }
  note_vault_write_finished(root_);
}

bool vault_import_in_flight(const fs::path& root) {
  auto& r = registry();
  std::lock_guard lock(r.in_flight_mutex);
  return r.imports.contains(root_key(root));
}

// Numbers start at 0 and differ between calls. Relaxed order is enough for that, but it orders no
// other memory between threads.
std::uint64_t next_write_sequence() { return g_write_sequence.fetch_add(1, std::memory_order_relaxed); }

// Blocks until the lock is had, trying again when a signal interrupts the wait. If the folder
// cannot be opened or locked, fd_ is left negative and the object holds no lock.
VaultFolderLock::VaultFolderLock(const fs::path& vault) {
  fd_ = ::open(vault.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
}

VaultFolderLock::VaultFolderLock(VaultFolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

VaultFolderLock::~VaultFolderLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

VaultWriteSession VaultWriteSession::unregistered(const fs::path& root) {
  VaultWriteSession s;
  s.root = root;
  s.sequence = next_write_sequence();
  s.skip_flush = true;
  s.open_ = true;
  return s;
}

VaultWriteSession::VaultWriteSession(VaultWriteSession&& o) noexcept
    : root(std::move(o.root)),
      first(o.first),
      safety_net(std::move(o.safety_net)),
      sequence(o.sequence),
      skip_flush(o.skip_flush),
      journal(o.journal),
      open_(o.open_) {
  // Only one of the two sessions may finish, or one write would be counted off twice.
  o.open_ = false;
}

VaultWriteSession& VaultWriteSession::operator=(VaultWriteSession&& o) noexcept {
  if (this != &o) {
    // Ends the write this session still holds, before its root is overwritten.
    finish();
    root = std::move(o.root);
    first = o.first;
    safety_net = std::move(o.safety_net);
    sequence = o.sequence;
    skip_flush = o.skip_flush;
    journal = o.journal;
    open_ = o.open_;
    o.open_ = false;
  }
  return *this;
}

VaultWriteSession::~VaultWriteSession() { finish(); }

void VaultWriteSession::finish() {
  // Makes a second finish do nothing, as when the destructor runs after end_vault_write.
  if (!open_) return;
  open_ = false;
  note_vault_write_finished(root);
}

VaultWriteSession begin_vault_write(const fs::path& root, bool first) {
  note_vault_write_started(root);
  VaultWriteSession s;
  s.root = root;
  s.first = first;
  s.safety_net = safety_net_session_path(root);
  s.sequence = next_write_sequence();
  s.skip_flush = false;
  s.open_ = true;
  return s;
}

// Takes the session by value, so the caller moves it in and the write is counted off here instead
// of at the end of the caller's scope.
void end_vault_write(VaultWriteSession session) {
  session.finish();
  session.root.clear();
  session.safety_net.reset();
}

}  // namespace corvane
