/*
 * Reads a vault's history and pending changes by running git and turning its text output into
 * commits, diff entries and paths. The queries check revisions, build an argument list on the
 * shared quiet prefix where paths or diffs are printed, run git, then cut the output into lines
 * for the small parsers. A comparison without a second revision is against the working files,
 * which git's diff shows without untracked files, so both diff functions add those themselves.
 * Nothing is kept between calls, and failures come back as errors in the result.
 */
#include "vault/git_history.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "text.hpp"
#include "vault/git_commit.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

GitError refused_revision(std::string_view rev) {
  return GitError::io(fmt::format("refused revision \"{}\"", rev));
}

// Gives at least one field even for an empty line, so a caller may read `fields[0]` unchecked.
// Empty fields are kept: "M\ta.md" gives "M" and "a.md".
std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    auto tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return fields;
}

}  // namespace

// These `-c` options must stand before git's subcommand, so callers start from this list and
// append. Without the first, git prints non-ASCII path bytes as quoted octal escapes; without the
// second, a user's colour setting could put escape sequences into text parsed here.
std::vector<std::string> git_quiet_output_prefix() {
  return {"-c", "core.quotepath=off", "-c", "color.ui=false"};
}

// The lines are views into `output`, which must outlive them. Empty lines are dropped, and a
// carriage return is cut only before a newline: "a\r\n\nb" gives "a" and "b".
std::vector<std::string_view> git_output_lines(std::string_view output) {
  std::vector<std::string_view> lines;
  while (!output.empty()) {
    auto nl = output.find('\n');
    std::string_view line = output.substr(0, nl);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    if (nl == std::string_view::npos) break;
    output.remove_prefix(nl + 1);
  }
  return lines;
}

// Expects the three fields that git_log_entries asks for, split by the 0x1F byte, which lets a
// subject hold spaces or tabs. A line with fewer than two separators gives nothing.
std::optional<GitCommit> parse_log_line(std::string_view line) {
  constexpr std::string_view sep = "\x1F";
  auto first = line.find(sep);
  if (first == std::string_view::npos) return std::nullopt;
  auto second = line.find(sep, first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  return GitCommit{std::string(line.substr(0, first)),
                   std::string(line.substr(first + 1, second - first - 1)),
                   std::string(line.substr(second + 1))};
}

std::optional<DiffEntry> parse_name_status_line(std::string_view line) {
  auto fields = split_tabs(line);
  if (fields[0].empty()) return std::nullopt;
  const char status = fields[0][0];
  // A rename carries a similarity score and two paths, old before new: "R100\ta.md\tb.md" becomes
  // path "b.md" with old path "a.md".
  if (status == 'R') {
    if (fields.size() < 3) return std::nullopt;
    return DiffEntry{std::string(fields[2]), std::string(fields[1]), DiffStatus::Renamed};
  }
  if (fields.size() < 2) return std::nullopt;
  // Any other letter, such as T for a changed file type, counts as modified.
  DiffStatus s = status == 'A' ? DiffStatus::Added
                 : status == 'D' ? DiffStatus::Deleted
                                 : DiffStatus::Modified;
  return DiffEntry{std::string(fields[1]), std::nullopt, s};
}

std::vector<std::string> parse_porcelain_paths(std::string_view listing) {
  std::vector<std::string> paths;
  for (std::string_view line : git_output_lines(listing)) {
    // Two status letters and a space come before the path, so it starts at index 3.
    if (line.size() < 3) continue;
    // The text must start on a character boundary, not inside a sequence.
    if (line.size() > 3 && (static_cast<unsigned char>(line[3]) & 0xC0) == 0x80) continue;
    std::string_view rest = text::trim(line.substr(3));
    // A rename is listed as "R  a.md -> b.md"; only the new path, "b.md", is kept.
    auto arrow = rest.rfind(" -> ");
    if (arrow != std::string_view::npos) rest = rest.substr(arrow + 4);
    if (rest.empty()) continue;
    paths.emplace_back(rest);
  }
  return paths;
}

GitResult<std::vector<GitCommit>> git_log_entries(const fs::path& vault) {
  auto out = git_child(vault, {"log", "--pretty=format:%h%x1F%s%x1F%ai"});
  if (!out) return std::unexpected(out.error());
  std::vector<GitCommit> commits;
  // git log also fails in a repository without commits, so a failing exit gives an empty history,
  // not an error.
  if (out->exit_code != 0) return commits;
  for (auto line : git_output_lines(out->stdout_text))
    if (auto c = parse_log_line(line)) commits.push_back(std::move(*c));
  return commits;
}

GitResult<std::vector<std::string>> git_untracked_vault_files(const fs::path& vault) {
  std::vector<std::string> args = git_quiet_output_prefix();
  for (const char* a : {"ls-files", "--others", "--exclude-standard", "--", "*.md"})
    args.emplace_back(a);
  for (const auto& f : vault_settings_files()) args.push_back(f);
  auto out = git_output(vault, args);
  if (!out) return std::unexpected(out.error());
  std::vector<std::string> paths;
  for (auto line : git_output_lines(*out)) paths.emplace_back(line);
  return paths;
}

GitResult<std::vector<DiffEntry>> git_diff_name_status(const fs::path& vault,
                                                       std::string_view from,
                                                       std::optional<std::string_view> to) {
  if (!git_revision_is_safe(from)) return std::unexpected(refused_revision(from));
  if (to && !git_revision_is_safe(*to)) return std::unexpected(refused_revision(*to));
  std::vector<std::string> args = git_quiet_output_prefix();
  for (const char* a : {"diff", "--name-status", "--no-ext-diff", "--no-textconv", "-M"})
    args.emplace_back(a);
  args.emplace_back(from);
  if (to) args.emplace_back(*to);
  auto out = git_output(vault, args);
  if (!out) return std::unexpected(out.error());
  std::vector<DiffEntry> entries;
  for (auto line : git_output_lines(*out))
    if (auto e = parse_name_status_line(line)) entries.push_back(std::move(*e));
  // Between two revisions untracked files play no part, and git's own order is kept.
  if (to) return entries;
  auto untracked = git_untracked_vault_files(vault);
  if (!untracked) return std::unexpected(untracked.error());
  for (auto& p : *untracked) entries.push_back(DiffEntry{std::move(p), std::nullopt, DiffStatus::Added});
  // The untracked files were appended after git's entries, so sorting by path merges the two
  // lists.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DiffEntry& a, const DiffEntry& b) { return a.path < b.path; });
  return entries;
}

GitResult<std::string> git_file_diff(const fs::path& vault, std::string_view from,
                                     std::optional<std::string_view> to, std::string_view path,
                                     std::optional<std::string_view> old_path) {
  if (!git_revision_is_safe(from)) return std::unexpected(refused_revision(from));
  if (to && !git_revision_is_safe(*to)) return std::unexpected(refused_revision(*to));
  std::vector<std::string> args = git_quiet_output_prefix();
  for (const char* a : {"diff", "--no-ext-diff", "--no-textconv", "-M"}) args.emplace_back(a);
  args.emplace_back(from);
  if (to) args.emplace_back(*to);
  args.emplace_back("--");
  args.emplace_back(path);
  // git pairs a rename only among the paths it is given; without the old one the file would show
  // as wholly added.
  if (old_path) args.emplace_back(*old_path);
  auto out = git_output(vault, args);
  if (!out) return std::unexpected(out.error());
  if (to || !text::is_blank(*out)) return out;

  // An empty diff means either an unchanged tracked file or an untracked one. `--error-unmatch`
  // makes git exit with zero only for a tracked path, whose empty diff is then the answer.
  auto tracked = git_child(vault, {"ls-files", "--error-unmatch", "--", std::string(path)});
  if (tracked && tracked->exit_code == 0) return out;

  std::vector<std::string> whole = git_quiet_output_prefix();
  for (const char* a : {"diff", "--no-ext-diff", "--no-textconv", "--no-index", "--"})
    whole.emplace_back(a);
  whole.push_back(git_null_device());
  whole.emplace_back(path);
  auto shown = git_child(vault, whole);
  if (!shown) return std::unexpected(shown.error());
  // With `--no-index` git exits with 1 when the files differ, the usual case here, so only higher
  // codes or a missing one are errors.
  if (shown->exit_code && *shown->exit_code <= 1) return std::move(shown->stdout_text);
  return std::unexpected(GitError::exited(shown->exit_code, std::move(shown->stderr_text)));
}

// `--untracked-files=all` names each file inside a new folder, where git would otherwise list just
// the folder. The result is unparsed text in the form parse_porcelain_paths reads.
GitResult<std::string> git_vault_status_listing(const fs::path& vault) {
  std::vector<std::string> args = git_quiet_output_prefix();
  for (const char* a : {"status", "--porcelain", "--untracked-files=all", "--"})
    args.emplace_back(a);
  for (auto& s : vault_note_pathspecs()) args.push_back(std::move(s));
  for (const auto& f : vault_settings_files()) args.push_back(f);
  return git_output(vault, args);
}

}  // namespace corvane
