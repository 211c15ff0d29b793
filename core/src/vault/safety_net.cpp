#include "vault/safety_net.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "config/vault_list.hpp"
#include "files.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "vault/git.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSafetyNetLog = "corvane_core::vault::safety";
constexpr std::size_t kRunsKept = 10;

std::uint64_t run_stamp() {
  static const std::uint64_t stamp = unix_seconds_now();
  return stamp;
}

void rotate_runs(const fs::path& backup_root, const fs::path& current_run) {
  std::error_code ec;
  fs::directory_iterator it(backup_root, ec);
  if (ec) return;
  std::vector<std::pair<std::uint64_t, fs::path>> runs;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    std::error_code st_ec;
    auto st = it->symlink_status(st_ec);
    if (st_ec || !fs::is_directory(st)) continue;
    if (auto n = safety_net_run_number(it->path().filename().string())) runs.emplace_back(*n, it->path());
  }
  if (runs.size() <= kRunsKept) return;
  std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = kRunsKept; i < runs.size(); ++i) {
    // A clock set back makes the new run look old: it is never removed.
    if (runs[i].second == current_run) continue;
    std::error_code rm_ec;
    fs::remove_all(runs[i].second, rm_ec);
    if (rm_ec) LOG_WARN(kSafetyNetLog, "safety net: {} not rotated away: {}", display_path(runs[i].second), rm_ec.message());
  }
}

Status copy_through_temp(const fs::path& source, const fs::path& copy);

// Copies through a temporary name beside the copy, so that a copy cut off
// half way is never taken for the kept one. The rename never replaces: the
// first copy of a run holds the note as it was before the run changed it.
Status keep_copy(const fs::path& source, const fs::path& copy) {
  std::error_code ec;
  fs::create_directories(copy.parent_path(), ec);
  if (ec) return fail(ec.message());
  return copy_through_temp(source, copy);
}

}  // namespace

Status keep_note_copy(const fs::path& source, const fs::path& copy) {
  std::error_code ec;
  fs::create_directories(copy.parent_path(), ec);
  if (ec) return fail(ec.message());
  fs::create_hard_link(source, copy, ec);
  if (!ec) return {};
  if (ec == std::errc::file_exists) return {};
  return copy_through_temp(source, copy);
}

namespace {

Status copy_through_temp(const fs::path& source, const fs::path& copy) {
  std::error_code ec;
  fs::path tmp = copy;
  tmp += fmt::format(".{}.{}.tmp", platform::current_process_id(), platform::unique_suffix());
  Status kept;
  fs::copy_file(source, tmp, fs::copy_options::none, ec);
  if (ec) {
    kept = fail(ec.message());
  } else if (auto renamed = platform::rename_no_replace(tmp, copy); !renamed && !renamed.error().exists) {
    kept = fail(renamed.error().message);
  }
  std::error_code ignored;
  fs::remove(tmp, ignored);  // gone after the rename; a part or a loser otherwise
  return kept;
}

}  // namespace

std::optional<std::uint64_t> safety_net_run_number(std::string_view name) {
  if (name.starts_with('+')) name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (err != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return n;
}

fs::path safety_net_session_path(const fs::path& vault_root) {
  return vault_root / vault_backup_folder_name() / fmt::format("{}", run_stamp());
}

fs::path safety_net_entry_path(const fs::path& vault_root, std::optional<std::string_view> label) {
  std::uint64_t secs = unix_seconds_now();
  const std::string name = label ? fmt::format("{}-{}", secs, *label) : fmt::format("{}", secs);
  const fs::path folder = vault_root / vault_backup_folder_name();
  // A pass made earlier in the same second has its entry already: a later
  // one moving notes into it would replace the copies kept there.
  fs::path entry = folder / name;
  for (std::uint64_t n = 2;; ++n) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(entry, ec))) return entry;
    entry = folder / fmt::format("{}-{}", name, n);
  }
}

void write_safety_net(const fs::path& run_folder, const fs::path& vault_root, const fs::path& relative) {
  const fs::path source = vault_root / relative;
  std::error_code ec;
  auto st = fs::symlink_status(source, ec);
  if (ec || !fs::is_regular_file(st)) return;  // nothing to keep

  const fs::path copy = run_folder / relative;
  if (fs::exists(fs::symlink_status(copy, ec))) return;  // kept earlier in this run

  const bool run_existed = fs::exists(run_folder, ec);
  if (auto kept = keep_copy(source, copy); !kept) {
    LOG_WARN(kSafetyNetLog, "safety net: {} not kept: {}", display_path(source), kept.error().message);
    return;
  }
  if (!run_existed) rotate_runs(run_folder.parent_path(), run_folder);
}

}  // namespace corvane
