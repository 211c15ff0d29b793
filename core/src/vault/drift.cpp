/*
 * Lists what git sees as changed among the vault's notes and settings files, then decides whether
 * the program's own work accounts for it. The git listing is parsed into sorted paths, and the
 * own-work note's time is compared with the time of each of those files. A scan uses the note up,
 * so a second scan without a new note gives no label.
 */
#include "vault/drift.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "files.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "vault/git_commit.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDriftLog = "corvane_core::vault::git";
// The note is written before the files it covers are; the files may land a
// moment later.
constexpr auto kOwnWorkGrace = std::chrono::seconds(5);

}  // namespace

std::vector<std::string> parse_porcelain_z(std::string_view listing) {
  std::vector<std::string> paths;
  bool skip_source = false;
  while (!listing.empty()) {
    const auto end = listing.find('\0');
    const std::string_view record = listing.substr(0, end);
    listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
    if (skip_source) {  // the old name of the rename before
      skip_source = false;
      continue;
    }
    // A record is two status letters, a space and the path, so fewer than four characters hold no
    // path.
    if (record.size() < 4) continue;
    const char x = record[0], y = record[1];
    // In the -z form the new name comes first and the old one follows as a record of its own. "R
    // b.md", then "a.md", yields only b.md.
    skip_source = x == 'R' || x == 'C' || y == 'R' || y == 'C';
    paths.emplace_back(record.substr(3));
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

GitResult<std::vector<std::string>> vault_changed_files(const fs::path& vault) {
  std::error_code ec;
  // Without a repository or a first commit there is nothing to compare with, which counts as no
  // changes and not as an error.
  if (fs::symlink_status(vault / ".git", ec).type() == fs::file_type::not_found || ec)
    return std::vector<std::string>{};
  if (!git_rev_is_commit(vault, "HEAD")) return std::vector<std::string>{};
  // With --untracked-files=all, git names each file in a new folder; by default it would name just
  // the folder, whose time says little about the files.
  std::vector<std::string> args = {"-c",       "core.quotepath=off", "-c", "color.ui=false",
                                   "status",   "--porcelain",        "-z", "--untracked-files=all",
                                   "--"};
  for (auto& pathspec : vault_note_pathspecs()) args.push_back(std::move(pathspec));
  for (const auto& file : vault_settings_files()) args.push_back(file);
  auto out = git_output(vault, args);
  if (!out) return std::unexpected(out.error());
  return parse_porcelain_z(*out);
}

DriftScan scan_vault_drift(const fs::path& vault) {
  DriftScan scan{vault_changed_files(vault), std::nullopt};
  const fs::path note = vault / ".git" / std::string(kOwnWorkNoteName);
  auto text = platform::read_file_bytes(note);
  if (!text) return scan;
  std::error_code ec;
  // Text and time are both taken before the note is removed below; afterwards there would be
  // nothing to weigh.
  const auto note_time = fs::last_write_time(note, ec);
  const bool time_known = !ec;
  write_own_work_note(vault, std::nullopt);

  const std::string label(text::trim(*text));
  if (!time_known || !scan.changed || scan.changed->empty() || label.empty()) return scan;
  // With a note left at 12:00:00, a file written at 12:00:05 still passes and one from 12:00:06
  // does not. A single late file withholds the label from the whole set.
  const auto cut_off = note_time + kOwnWorkGrace;
  for (const std::string& rel : *scan.changed) {
    const auto time = fs::last_write_time(vault / rel, ec);
    if (ec) continue;  // gone since: nothing to weigh
    if (time > cut_off) {
      LOG_INFO(kDriftLog, "{}: files changed after the own-work note was left \u2014 not taken", vault.string());
      return scan;
    }
  }
  scan.own_work_label = label;
  return scan;
}

}  // namespace corvane
