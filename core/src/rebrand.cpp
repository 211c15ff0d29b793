/*
 * Carries the settings folder and the archives of a product's former name over to the current one,
 * then mends what still refers to the old places. Each tree is copied to a staging folder and
 * renamed into place, so the former folders are left as they were. After the archives have moved,
 * paths in config.toml are rewritten, and only then are the vaults collected from it, so that
 * their new locations are found. In each vault the backup folder and its .gitignore line get the
 * current name. Failures become warnings in one report, which is logged separately.
 */
#include "rebrand.hpp"

#include <algorithm>
#include <map>
#include <system_error>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "config/settings_reader.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "platform/folders.hpp"
#include "text.hpp"
#include "config/archives.hpp"
#include "files.hpp"
#include "vault/git.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRebrandLog = "corvane_core::rebrand";

fs::file_type type_no_follow(const fs::path& p, std::error_code& ec) {
  return fs::symlink_status(p, ec).type();
}

// A link counts as existing even when its target is gone, because the link itself occupies the
// name. A status that cannot be read counts as absent.
bool exists_no_follow(const fs::path& p) {
  std::error_code ec;
  auto t = type_no_follow(p, ec);
  return !ec && t != fs::file_type::not_found;
}

// A link to a folder is not a real folder here, so it is neither carried over as a tree nor
// renamed as a backup folder.
bool is_real_folder(const fs::path& p) {
  std::error_code ec;
  return type_no_follow(p, ec) == fs::file_type::directory && !ec;
}

// The components that matter when comparing paths: no empty trailing
// element, no "." element after the first.
std::vector<fs::path> components_of(const fs::path& p) {
  std::vector<fs::path> parts;
  bool first = true;
  for (const auto& c : p) {
    // "a//b/./" and "a/b" both give the components a, b. A leading "." is kept, so "./a" and "a"
    // remain different.
    if (c.empty() || (!first && c == ".")) continue;
    parts.push_back(c);
    first = false;
  }
  return parts;
}

// Text of a path as it is written back into settings or reports.
std::optional<std::string> read_utf8(const fs::path& p, std::string* why) {
  // `why` may be null when the caller has no use for the reason. It is set only on failure, with
  // the system's message where there is an error code.
  auto bytes = platform::read_file_bytes(p);
  if (!bytes) {
    const platform::FileReadError& error = bytes.error();
    if (why) *why = error.code ? error.code.message() : error.message;
    return std::nullopt;
  }
  auto decoded = text::decode_utf8(*bytes);
  if (!decoded) {
    if (why) *why = fmt::format("stream did not contain valid UTF-8 ({})", decoded.error().message);
    return std::nullopt;
  }
  return std::move(*decoded);
}

// Called only after the archives were carried, which requires both archive folders to be set; the
// dereferences below depend on that.
void rewrite_settings_paths(const RebrandPaths& paths, RebrandReport& report) {
  const fs::path settings = paths.data_dir / "config.toml";
  std::error_code ec;
  const auto type = type_no_follow(settings, ec);
  // Having no settings file is normal and gives no warning. A link or a folder of that name is
  // left alone.
  if (ec || type == fs::file_type::not_found || type == fs::file_type::directory ||
      type == fs::file_type::symlink)
    return;
  std::string why;
  auto content = read_utf8(settings, &why);
  if (!content) {
    report.warnings.push_back("config paths: " + why);
    return;
  }
  auto table = parse_toml_document(text::strip_bom(*content));
  // Settings that do not parse stay untouched, since writing them back would lose their content.
  if (!table) return;
  rewrite_paths_in_table(*table, *paths.legacy_archives_dir, *paths.archives_dir);
  const std::string written = write_toml_document(*table);
  if (auto w = write_file_atomically(settings, written); !w)
    report.warnings.push_back("config paths: " + w.error().message);
}

// Gathers the vaults the settings name, the current one, and each real folder directly under the
// archives root. A settings file that cannot be read or parsed just contributes nothing.
std::vector<fs::path> known_vault_folders(const RebrandPaths& paths) {
  std::vector<fs::path> vaults;
  if (auto content = read_utf8(paths.data_dir / "config.toml", nullptr)) {
    if (auto config = deserialize_app_config(*content)) {
      for (const auto& entry : config->vaults) vaults.push_back(entry.path);
      if (config->vault_path) vaults.push_back(*config->vault_path);
    }
  }
  if (paths.archives_dir) {
    std::error_code ec;
    fs::directory_iterator it(*paths.archives_dir, ec);
    // An error while listing ends the loop but keeps the folders found so far.
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      if (it->symlink_status(type_ec).type() == fs::file_type::directory && !type_ec)
        vaults.push_back(it->path());
    }
  }
  // unique removes only adjacent repeats, hence the sort. A vault that is both listed and current,
  // or also lies under the archives root, is then handled once.
  std::sort(vaults.begin(), vaults.end());
  vaults.erase(std::unique(vaults.begin(), vaults.end()), vaults.end());
  return vaults;
}

void rename_vault_backup_folder(const fs::path& vault, const RebrandPaths& paths,
                                RebrandReport& report) {
  bool touched = false;
  const fs::path former = vault / paths.legacy_backup_dir_name;
  const fs::path current = vault / paths.backup_dir_name;
  // The rename is made only when the current name is free, so an existing backup folder is never
  // replaced or merged into.
  if (is_real_folder(former) && !exists_no_follow(current)) {
    std::error_code ec;
    fs::rename(former, current, ec);
    if (ec) {
      report.warnings.push_back(fmt::format("{}: {}", display_path(vault), ec.message()));
      // Leaving here keeps .gitignore on the former name, which is still the name of the folder on
      // disk.
      return;
    }
    touched = true;
  }

  // Done even when nothing was renamed above: an archive just carried over had its backup folder
  // renamed during the copy, and only its ignore line remains.
  const fs::path ignore = vault / ".gitignore";
  if (auto content = read_utf8(ignore, nullptr)) {
    const std::string former_line = paths.legacy_backup_dir_name + "/";
    const std::string current_line = paths.backup_dir_name + "/";
    bool listed = false;
    std::vector<std::string_view> pieces;
    std::string_view rest = *content;
    while (!rest.empty()) {
      auto nl = rest.find('\n');
      // Each piece keeps its line end, so joining the pieces restores the file byte for byte apart
      // from the changed lines. A last line without a line end is a piece too. The views point
      // into `content`, which must stay unchanged until they are joined.
      std::string_view piece = rest.substr(0, nl == std::string_view::npos ? nl : nl + 1);
      std::string_view line = piece;
      if (line.ends_with('\n')) line.remove_suffix(1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (text::trim(line) == former_line) listed = true;
      pieces.push_back(piece);
      rest.remove_prefix(piece.size());
    }
    // Without a matching line the file is not written at all, which also makes a second pass over
    // the same vault harmless.
    if (listed) {
      std::string rewritten;
      for (auto piece : pieces) rewritten += rewrite_ignore_line(piece, former_line, current_line);
      if (auto w = write_file_atomically(ignore, rewritten); !w) {
        report.warnings.push_back(fmt::format("{}: {}", display_path(vault), w.error().message));
        return;
      }
      touched = true;
    }
  }
  // A vault counts once, whether its folder, its ignore file or both changed.
  if (touched) ++report.archives_touched;
}

}  // namespace

// A former folder name of "foo" gives the former backup folder ".foo-backup".
RebrandPaths default_rebrand_paths(std::string_view former_folder_name,
                                   std::string_view former_product_name) {
  RebrandPaths paths;
  const fs::path roaming = platform::roaming_app_data_dir();
  paths.legacy_data_dir = roaming / std::string(former_folder_name);
  paths.data_dir = roaming / app_identity().short_name;
  paths.legacy_backup_dir_name = fmt::format(".{}-backup", former_folder_name);
  paths.backup_dir_name = vault_backup_folder_name();
  const fs::path local = platform::local_app_data_dir();
  // "." stands for a local data folder that could not be determined. The former archives folder
  // then stays unset, and the migration skips the archives altogether.
  if (local != fs::path(".")) {
    paths.legacy_archives_dir =
        local / std::string(kFormerArchivesFolderName) / std::string(former_product_name);
  }
  paths.archives_dir = default_archives_root();
  return paths;
}

// The steps are independent where they can be: a failed settings copy is recorded as a warning and
// the archives are still tried. Once both targets exist, later runs carry nothing and return
// before touching any vault.
RebrandReport migrate_former_product_settings(const RebrandPaths& paths) {
  RebrandReport report;

  // Only a top-level "logs" is left behind; the skip rule is not passed down to subfolders. No
  // folder is renamed in this copy.
  auto config = carry_folder_over(
      paths.legacy_data_dir, paths.data_dir, [](std::string_view name) { return name == "logs"; },
      std::nullopt);
  if (!config)
    report.warnings.push_back("config: " + config.error().message);
  else
    report.config_carried = *config;

  if (paths.legacy_archives_dir && paths.archives_dir) {
    // Nothing is skipped, but backup folders inside the archives take the current name while being
    // copied.
    auto archives = carry_folder_over(
        *paths.legacy_archives_dir, *paths.archives_dir, [](std::string_view) { return false; },
        std::make_pair(paths.legacy_backup_dir_name, paths.backup_dir_name));
    if (!archives)
      report.warnings.push_back("archives: " + archives.error().message);
    else
      report.archives_carried = *archives;
  }

  // Must come before the vaults are collected, because known_vault_folders reads the same
  // config.toml. If the archives did not move, the old paths are still right and stay.
  if (report.archives_carried) rewrite_settings_paths(paths, report);

  if (!report.config_carried && !report.archives_carried) return report;
  for (const auto& vault : known_vault_folders(paths)) rename_vault_backup_folder(vault, paths, report);
  return report;
}

// A run that changed nothing and met no trouble leaves no trace in the log. Warnings alone are
// enough to bring out the summary line before them.
void log_rebrand_report(const RebrandReport& report) {
  if (!report.config_carried && !report.archives_carried && report.archives_touched == 0 &&
      report.warnings.empty())
    return;
  LOG_INFO(kRebrandLog, "rebrand: carried over config={} archives={} (archives touched: {})",
           report.config_carried, report.archives_carried, report.archives_touched);
  for (const auto& w : report.warnings) LOG_WARN(kRebrandLog, "rebrand: {}", w);
}

// True means the tree was carried over now, false that there was nothing to do: the target already
// exists or the source is not a real folder. Only a failed attempt is an error.
Result<bool> carry_folder_over(const fs::path& from, const fs::path& to, const CarrySkipRule& skip,
                               const CarryRename& rename) {
  if (exists_no_follow(to)) return false;
  if (!is_real_folder(from)) return false;
  fs::path target = to;
  // With a trailing separator, "x/new/" would make the staging name "x/new/.carrying", inside the
  // target. Taking the parent first gives "x/new.carrying" beside it.
  if (!target.has_filename() && target.has_relative_path()) target = target.parent_path();
  const fs::path staging = fs::path(target.native() + ".carrying");
  std::error_code ec;
  // What an interrupted or failed run left behind is removed first, so files since deleted from
  // the source do not end up in the result.
  if (exists_no_follow(staging)) {
    fs::remove_all(staging, ec);
    if (ec) return fail(ec.message());
  }
  if (auto copied = copy_former_folder_tree(from, staging, skip, rename); !copied)
    return std::unexpected(copied.error());
  // The target appears under its own name only when the copy is complete. This matters because an
  // existing target is taken as done by the next run.
  fs::rename(staging, target, ec);
  if (ec) return fail(ec.message());
  return true;
}

Status copy_former_folder_tree(const fs::path& source, const fs::path& target,
                               const CarrySkipRule& skip, const CarryRename& rename) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return fail(ec.message());
  fs::directory_iterator it(source, ec);
  if (ec) return fail(ec.message());
  // Handed to the subfolders in place of `skip`, which limits skipping to the top level; the
  // rename rule is passed on and applies at every depth.
  const CarrySkipRule nothing = [](std::string_view) { return false; };
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return fail(ec.message());
    // The decoded text serves only to compare names. The copy uses the native file name, so a name
    // that does not decode cleanly is still kept exactly.
    const std::string name = text::decode_utf8_lossy(it->path().filename().string());
    if (skip && skip(name)) continue;
    std::error_code type_ec;
    const bool folder = it->symlink_status(type_ec).type() == fs::file_type::directory;
    if (type_ec) return fail(type_ec.message());
    if (folder) {
      const fs::path target_name =
          rename && name == rename->first ? fs::path(rename->second) : it->path().filename();
      if (auto r = copy_former_folder_tree(it->path(), target / target_name, nothing, rename); !r)
        return r;
    } else {
      fs::copy_file(it->path(), target / it->path().filename(), fs::copy_options::overwrite_existing,
                    ec);
      if (ec) return fail(ec.message());
    }
  }
  // A failed increment turns the iterator into the end iterator, so the loop stops without
  // entering its body again. Without this check a partly listed folder would pass for a complete
  // copy.
  if (ec) return fail(ec.message());
  return {};
}

// Keys are rewritten as well as values, since a path may serve as a key. When two keys become
// equal, the one later in the table's order wins. Nested tables come back here through
// rewrite_paths_in_value and are sorted too, whether or not they hold a path.
void rewrite_paths_in_table(TomlTable& table, const fs::path& old_root, const fs::path& new_root) {
  // Rebuilt in key order: rewritten keys take their sorted place.
  std::map<std::string, TomlValue> sorted;
  for (const auto& [key, value] : table) {
    TomlValue v = value;
    rewrite_paths_in_value(v, old_root, new_root);
    std::string new_key = rewrite_path_text(key, old_root, new_root).value_or(key);
    sorted.insert_or_assign(std::move(new_key), std::move(v));
  }
  TomlTable rebuilt;
  for (auto& [key, value] : sorted) rebuilt.set(key, std::move(value));
  table = std::move(rebuilt);
}

// Changes the value in place. Strings that do not lie under the old root, and numbers, booleans
// and dates, stay as they are.
void rewrite_paths_in_value(TomlValue& value, const fs::path& old_root, const fs::path& new_root) {
  switch (value.kind()) {
    case TomlValue::Kind::String:
      if (auto r = rewrite_path_text(value.as_string(), old_root, new_root)) value = TomlValue(*r);
      break;
    case TomlValue::Kind::Array:
      for (auto& element : value.as_array()) rewrite_paths_in_value(element, old_root, new_root);
      break;
    case TomlValue::Kind::Table:
      rewrite_paths_in_table(value.as_table(), old_root, new_root);
      break;
    default:
      break;
  }
}

// Compares whole components, not characters: with the old root "/a/old" and the new root "/b/new",
// "/a/old/x" is moved to x under "/b/new", while "/a/older/x" gives nothing. Nothing is also the
// answer for an empty old root, which would otherwise match every text.
std::optional<std::string> rewrite_path_text(std::string_view text, const fs::path& old_root,
                                             const fs::path& new_root) {
  const auto old_parts = components_of(old_root);
  if (old_parts.empty()) return std::nullopt;
  const auto parts = components_of(fs::path(std::string(text)));
  // Needed before std::equal, which takes the length from the old root and would run past the end
  // of a shorter path.
  if (parts.size() < old_parts.size()) return std::nullopt;
  if (!std::equal(old_parts.begin(), old_parts.end(), parts.begin())) return std::nullopt;
  fs::path rest;
  for (auto p = parts.begin() + static_cast<std::ptrdiff_t>(old_parts.size()); p != parts.end(); ++p)
    rest /= *p;
  return display_path(new_root / rest);
}

// Replaces only the name within the line, so indentation and the line end survive: "
// .foo-backup/\r\n" keeps its two spaces and its "\r\n". The equality check guarantees that find
// succeeds, and longer patterns containing the name are left alone.
std::string rewrite_ignore_line(std::string_view piece, std::string_view former_line,
                                std::string_view current_line) {
  if (text::trim(piece) != former_line) return std::string(piece);
  std::string out(piece);
  auto at = out.find(former_line);
  out.replace(at, former_line.size(), current_line);
  return out;
}

}  // namespace corvane
