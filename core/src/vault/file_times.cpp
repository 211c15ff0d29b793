#include "vault/file_times.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "vault/backup.hpp"

namespace corvane {

namespace fs = std::filesystem;

VaultFileTimes vault_file_times(const fs::path& vault_root) {
  VaultFileTimes out;
  auto files = list_vault_files(vault_root);
  if (!files) return out;
  out.listed = true;
  out.any_file = !files->empty();
  for (const auto& file : *files) {
    std::error_code ec;
    const auto mtime = fs::last_write_time(file, ec);
    if (ec) continue;
    const auto sys = std::chrono::file_clock::to_sys(mtime);
    const auto secs = std::chrono::floor<std::chrono::seconds>(sys).time_since_epoch().count();
    if (secs < 0) continue;
    const auto at = static_cast<std::uint64_t>(secs);
    out.newest = out.newest ? std::max(*out.newest, at) : at;
  }
  return out;
}

bool vault_changed_since(const VaultFileTimes& times, std::optional<std::uint64_t> since) {
  if (!times.listed) return true;
  if (!since) return times.any_file;
  return times.newest && *times.newest > *since;
}

}  // namespace corvane
