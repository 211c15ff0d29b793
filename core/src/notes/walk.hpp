#pragma once
// Listing the Markdown notes of a vault folder tree, and the vault-relative
// form of a note's path.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "result.hpp"

namespace corvane {

enum class WalkMode {
  TopLevelLenient,  // the outermost call of list_markdown_files
  NestedLenient,    // every folder entered below a lenient walk
  Strict,           // list_markdown_files_checked and everything below it
};

// A list of note paths held as one text: a vault of 50,000 notes lists them
// in about 3 MB, where as many std::filesystem::path values (each with its
// own list of components) take 20 MB for as long as a load runs.
class NotePathList {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view text(std::size_t i) const {
    std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(texts_).substr(start, ends_[i] - start);
  }
  std::filesystem::path path(std::size_t i) const { return std::filesystem::path(text(i)); }
  void push_back(std::string_view text) {
    texts_.append(text);
    ends_.push_back(texts_.size());
  }
  // Room for `count` paths of `bytes` in all, made at once: a list grown
  // path by path copies its text at every doubling, into fresh pages.
  void reserve(std::size_t count, std::size_t bytes) {
    ends_.reserve(count);
    texts_.reserve(bytes);
  }
  // The bytes of every path's text together.
  std::size_t text_bytes() const { return texts_.size(); }
  // Puts the paths in this order of their positions (a permutation).
  void reorder(const std::vector<std::size_t>& order);
  std::vector<std::filesystem::path> paths() const;
  // Frees the list.
  void clear() {
    std::string().swap(texts_);
    std::vector<std::size_t>().swap(ends_);
  }

 private:
  std::string texts_;
  std::vector<std::size_t> ends_;
};

// Every ".md" file under `folder`, sorted in path order. Never fails: a
// missing or unreadable folder gives an empty list (unreadable parts are
// logged and left out).
std::vector<std::filesystem::path> list_markdown_files(const std::filesystem::path& folder);
// The same, but the first folder or entry that cannot be read fails the
// whole listing.
Result<std::vector<std::filesystem::path>> list_markdown_files_checked(const std::filesystem::path& folder);
// The same, also giving in `special` (in path order) the ".md" entries that
// are neither notes nor folders: FIFOs, devices, sockets and links to them.
// The walk never opens them (reading one could block or never end).
Result<std::vector<std::filesystem::path>> list_markdown_files_checked(const std::filesystem::path& folder,
                                                                       std::vector<std::filesystem::path>& special);

// What a walk passes over that opening a vault still looks at, for the
// temporary files killed writes left: the regular files (not links) named
// as temporary files are, and the folders the walk does not enter but for
// ".git" and folder links, each in listing order.
struct WalkLeftovers {
  std::vector<std::filesystem::path> temp_files;
  std::vector<std::filesystem::path> skipped_folders;

  // Set by the caller: the walk also looks at the time of every entry of
  // the folders it enters that is no folder, no link and no note it lists
  // (their times come from reading them), as a look over the vault's files
  // for their age takes them; our temporary files are left out.
  bool times = false;
  // With `times`: whether every such entry could be looked at (one gone
  // meanwhile is as one never listed), whether one was found, and the
  // newest of their modification times in Unix seconds (none before 1970).
  bool times_looked = true;
  bool any_other_file = false;
  std::optional<std::int64_t> newest_other;
  // With `times`: the notes listed that are links, which such a look
  // passes over.
  std::vector<std::string> note_links;
  // Called, when set, once the walk of a load is over, before its notes
  // are read.
  std::function<void()> walked;
};

// As list_markdown_files_checked with `special`, as one text list: what a
// vault load walks, paths equal to the ones listed above. With
// `leftovers`, also what is described above.
Result<NotePathList> list_note_paths_checked(const std::filesystem::path& folder,
                                             std::vector<std::filesystem::path>& special,
                                             WalkLeftovers* leftovers = nullptr);

// The walk of list_note_paths_checked without its sort: each note's path
// text goes to `listed` as soon as its folder lists it (in listing order),
// so that the notes listed first can be read while the walk goes on. Fails
// as list_note_paths_checked does; `special` comes sorted.
Status walk_note_paths(const std::filesystem::path& folder, const std::function<void(std::string_view)>& listed,
                       std::vector<std::filesystem::path>& special, WalkLeftovers* leftovers = nullptr);
// The positions of `count` path texts walked under `folder` (the i-th by
// `text_of(i)`) in the order list_note_paths_checked gives them.
std::vector<std::size_t> note_path_order(std::size_t count, const std::filesystem::path& folder,
                                         const std::function<std::string_view(std::size_t)>& text_of);
// The same for the texts themselves.
std::vector<std::size_t> note_path_order(const std::vector<std::string_view>& texts,
                                         const std::filesystem::path& folder);

// The recursive worker: appends what it finds (in listing order) and
// returns the error that stopped it, if any. Folder links are never
// followed, so the walk cannot loop and never leaves the tree it was given.
// With `special`, the entries described above are appended there.
std::optional<std::error_code> collect_markdown_files(const std::filesystem::path& folder,
                                                      std::vector<std::filesystem::path>& out, WalkMode mode,
                                                      std::vector<std::filesystem::path>* special = nullptr);

// Why a special entry (above) is no note, for the list of unreadable notes:
// "the file is a FIFO, not a regular file", or for a link "a link to
// \"/dev/zero\", which is a device, not a regular file".
std::string special_file_reason(const std::filesystem::path& path);

// The folder rule: names starting with "." and the names "queries" and
// "graph" are never entered.
bool walk_skips_folder(std::string_view name);
// The file rule: the extension is exactly "md".
bool walk_takes_file(const std::filesystem::path& name);

// Component-wise byte order of two paths ("/" and "\" both separate).
bool path_order_less(const std::filesystem::path& a, const std::filesystem::path& b);
// `paths` stably sorted by path_order_less.
void sort_in_path_order(std::vector<std::filesystem::path>& paths);

// `path` relative to `root`, components joined with "/"; none when the
// path does not lie under the root. The root itself gives "".
std::optional<std::string> vault_relative_slash_path(const std::filesystem::path& root,
                                                     const std::filesystem::path& path);
// The same for a path's text.
std::optional<std::string> vault_relative_slash_text(const std::filesystem::path& root, std::string_view path);

// The text of a path component; invalid UTF-8 becomes U+FFFD.
std::string path_component_text(const std::filesystem::path& component);

}  // namespace corvane
