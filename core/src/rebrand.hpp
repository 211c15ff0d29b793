#pragma once
// Carrying the former product's folders over at start-up: its data folder
// and archives folder are copied to their current places when those do not
// exist yet, settings paths into the former archives folder are rewritten,
// and every known vault's backup folder and its ignore-file line get the
// current name. Runs before logging exists; failures come back as warning
// texts in the report, which log_rebrand_report writes once logging is up.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result.hpp"
#include "toml_writer.hpp"

namespace corvane {

// The former product's folder names: lower case (data folder, in-vault
// backup folder) and capitalised (archives folder).
inline constexpr std::string_view kFormerFolderName = "ardenyfiles";
inline constexpr std::string_view kFormerProductName = "ArdenyFiles";
inline constexpr std::string_view kFormerArchivesFolderName = "Ardeny Archives";

struct RebrandPaths {
  std::filesystem::path legacy_data_dir;
  std::filesystem::path data_dir;
  std::string legacy_backup_dir_name;
  std::string backup_dir_name;
  std::optional<std::filesystem::path> legacy_archives_dir;
  std::optional<std::filesystem::path> archives_dir;
};

struct RebrandReport {
  std::vector<std::string> warnings;
  std::uint32_t archives_touched = 0;
  bool config_carried = false;
  bool archives_carried = false;
};

// The paths of this system: the roaming and local data folders, the
// installed program identity and the current archives folder, with the
// former product's names.
RebrandPaths default_rebrand_paths(std::string_view former_folder_name = kFormerFolderName,
                                   std::string_view former_product_name = kFormerProductName);

RebrandReport migrate_former_product_settings(const RebrandPaths& paths);

// Logs the report under corvane_core::rebrand when anything happened.
void log_rebrand_report(const RebrandReport& report);

// Decides whether an entry (by name) of the top folder is left out.
using CarrySkipRule = std::function<bool(std::string_view name)>;
// (former folder name, current folder name), applied at every depth.
using CarryRename = std::optional<std::pair<std::string, std::string>>;

// Copies `from` to `to` through a ".carrying" sibling and a rename. False
// when `to` exists already or `from` is not a folder.
Result<bool> carry_folder_over(const std::filesystem::path& from, const std::filesystem::path& to,
                               const CarrySkipRule& skip, const CarryRename& rename);

Status copy_former_folder_tree(const std::filesystem::path& source,
                               const std::filesystem::path& target, const CarrySkipRule& skip,
                               const CarryRename& rename);

// Settings paths below `old_root` moved below `new_root`, in values and keys.
void rewrite_paths_in_table(TomlTable& table, const std::filesystem::path& old_root,
                            const std::filesystem::path& new_root);
void rewrite_paths_in_value(TomlValue& value, const std::filesystem::path& old_root,
                            const std::filesystem::path& new_root);
std::optional<std::string> rewrite_path_text(std::string_view text,
                                             const std::filesystem::path& old_root,
                                             const std::filesystem::path& new_root);

// The piece (a line with its own line ending) with the former line replaced
// when the piece, trimmed, is exactly the former line.
std::string rewrite_ignore_line(std::string_view piece, std::string_view former_line,
                                std::string_view current_line);

}  // namespace corvane
