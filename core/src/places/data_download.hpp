#pragma once
// Downloads of the data packs (the place database, the relief tiles): one
// GET of a ZIP held in memory, unpacked into a staging folder beside the
// installed copy, checked by the caller, then swapped in. The installed
// folder holds the old copy or the whole new one, never a half of either.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "result.hpp"

namespace corvane {

inline constexpr std::size_t kDownloadBodyLimit = 536'870'912;  // 512 MiB
inline constexpr std::string_view kStagingSuffix = ".incoming";
inline constexpr std::string_view kPreviousSuffix = ".previous";
inline constexpr std::string_view kPlaceDataArchivePath = "/places-v3-2026-09-22.zip";
inline constexpr std::string_view kReliefArchivePath = "/relief-v1-2026-10-20.zip";

// The same path with `suffix` appended to its last component (bytes that
// are not UTF-8 there become U+FFFD); a path without one gets the suffix
// as a new last component. Touches no disk.
std::filesystem::path sibling_path_with_suffix(const std::filesystem::path& path, std::string_view suffix);

// The data host's base address: CORVANE_DATA_HOST_URL trimmed, without a
// trailing "/"; none when it is unset or blank (this product has no host).
std::optional<std::string> data_host_base();

// The text of status.no_data_host.
std::string no_data_host_text();

// How far a download has come, written by the fetch and read by the
// window while it runs: bytes received and the length the server declared
// (0 while none is known).
struct DownloadMeter {
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::uint64_t> total{0};
};

struct DataFetchOptions {
  // None: data_host_base().
  std::optional<std::string> host_base;
  std::size_t body_cap = kDownloadBodyLimit;
  std::chrono::seconds connect_timeout{30};
  std::size_t stall_bytes_per_second = 1024;
  std::chrono::seconds stall_time{60};
  std::chrono::seconds timeout{2 * 60 * 60};
  std::shared_ptr<DownloadMeter> meter;
};

// GETs base + `archive_path` with the program's User-Agent. Without a
// host no request is made and the error is no_data_host_text(); a body
// over the cap fails with "response too big".
Result<std::string> fetch_data_archive(std::string_view archive_path, const DataFetchOptions& options = {});

// The archive is downloaded input: a few kilobytes can declare or inflate
// to gigabytes. What one archive may write, counted in bytes actually
// read out of it, and which of its files a pack has.
struct UnpackRules {
  std::uint64_t max_total_bytes = 4ull * kDownloadBodyLimit;
  std::uint64_t max_entries = 100'000;
  // Whether a (safe) entry name is a file of the pack; none: every name.
  // Other entries are skipped.
  std::function<bool(std::string_view name)> keep;
};

// Writes the archive's files into the existing `folder`. Entry names go
// through safe_entry_name; refused, empty and directory names are skipped,
// and so are names with "/" unless `allow_subfolders`, and names `keep`
// does not take. A later entry of the same name replaces the earlier. An
// archive that would write more than the rules allow fails, saying so.
Status unpack_archive_into(const std::filesystem::path& folder, std::string_view archive, bool allow_subfolders,
                           const UnpackRules& rules = {});

struct DataInstallHooks {
  // Every rename of the swap; none: std::filesystem::rename.
  std::function<void(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec)> rename;
  UnpackRules unpack;
};

// What an install that was cut off (a kill, a power cut) left beside
// `target`, put right before anything reads it: with no installed copy, a
// parked ".previous" or staged ".incoming" copy that `check` accepts is
// moved into place (the staged one first: it was checked before the swap
// began); then the staging and parking folders are deleted. Gives which
// copy was moved into place, if any.
enum class DataRecovery { Nothing, TookIncoming, TookPrevious };
DataRecovery recover_data_install(const std::filesystem::path& target,
                                  const std::function<Status(const std::filesystem::path&)>& check);

// Stages, checks and swaps: `validate` the staged folder (anything it
// opens it closes), then `release` the installed copy, park it under
// ".previous", move the staging folder in, delete the parked copy. A
// failed final move puts the parked copy back.
Status install_data_archive_steps(const std::filesystem::path& target, std::string_view archive, bool allow_subfolders,
                                  const std::function<Status(const std::filesystem::path&)>& validate,
                                  const std::function<void()>& release, const DataInstallHooks& hooks = {});

// The same, giving what `validate` gave.
template <class Validate>
auto install_data_archive(const std::filesystem::path& target, std::string_view archive, bool allow_subfolders,
                          Validate&& validate, const std::function<void()>& release, const DataInstallHooks& hooks = {})
    -> Result<typename std::invoke_result_t<Validate&, const std::filesystem::path&>::value_type> {
  using Value = typename std::invoke_result_t<Validate&, const std::filesystem::path&>::value_type;
  std::optional<Value> value;
  auto done = install_data_archive_steps(
      target, archive, allow_subfolders,
      [&](const std::filesystem::path& staged) -> Status {
        auto checked = validate(staged);
        if (!checked) return std::unexpected(std::move(checked.error()));
        value.emplace(std::move(*checked));
        return {};
      },
      release, hooks);
  if (!done) return std::unexpected(std::move(done.error()));
  return std::move(*value);
}

}  // namespace corvane
