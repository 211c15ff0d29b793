#include "reports/site_export.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "files.hpp"
#include "logging.hpp"
#include "model/privacy.hpp"
#include "platform/file_ops.hpp"
#include "reports/site_files.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSiteExportLog = "corvane_core::reports::site";

// Whether `inner` is `outer` or lies below it, compared component by component.
bool is_within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // the empty last component of a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// "<path>: <why>": every failure names the file or folder it is about.
Error path_error(const fs::path& path, std::string_view why) {
  return Error{fmt::format("{}: {}", display_path(path), why)};
}

std::unexpected<Error> link_refused(const fs::path& path) {
  return std::unexpected(path_error(path, "is a symbolic link; the site is not written through links"));
}

// Fails when `relative` below `root`, or any folder between the two, is a
// symbolic link: nothing is written through one.
Status refuse_links(const fs::path& root, const fs::path& relative) {
  fs::path at = root;
  for (const fs::path& part : relative) {
    at /= part;
    std::error_code ec;
    fs::file_status st = fs::symlink_status(at, ec);
    if (ec || !fs::exists(st)) return {};  // nothing there yet, nor below it
    if (fs::is_symlink(st)) return link_refused(at);
  }
  return {};
}

// Fails unless `target` is missing or a regular file: a folder, a FIFO, a
// device or a socket in its place is never written (a FIFO would block the
// export, a device take the bytes).
Status refuse_special_file(const fs::path& target) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(target, ec);
  if (ec || st.type() == fs::file_type::not_found || fs::is_regular_file(st)) return {};
  if (fs::is_symlink(st)) return link_refused(target);
  if (fs::is_directory(st)) return std::unexpected(path_error(target, "Is a directory"));
  return std::unexpected(path_error(target, "is not a regular file; the site writes only regular files"));
}

// Makes the folders of `relative` below the folder the site is put
// together in (`root`, a fresh folder of ours: nothing in it is a link).
// A failure names the folder by its place in the output folder (`shown`).
class StagingFolders {
 public:
  StagingFolders(fs::path root, fs::path shown) : root_(std::move(root)), shown_(std::move(shown)) {}

  Status prepare_folder(const fs::path& relative) {
    const fs::path parent = relative.parent_path();
    if (!ready_.contains(parent)) {
      std::error_code ec;
      fs::create_directories(root_ / parent, ec);
      if (ec) return std::unexpected(path_error(shown_ / parent, ec.message()));
      ready_.insert(parent);
    }
    return {};
  }

 private:
  fs::path root_;
  fs::path shown_;
  std::set<fs::path> ready_;
};

// Checks, before a file is put together, that its place in the output
// folder can take it: no folder on the way is a link or other than a
// folder, and the target is missing or a regular file. Folders already
// checked in this run are not looked at again: one look at the target is
// left per file.
class OutputChecks {
 public:
  explicit OutputChecks(fs::path root) : root_(std::move(root)) {}

  Status check(const fs::path& relative) {
    if (auto ok = check_folder(relative); !ok) return ok;
    return refuse_special_file(root_ / relative);
  }
  Status check_folder(const fs::path& relative) {
    const fs::path parent = relative.parent_path();
    if (checked_.contains(parent)) return {};
    fs::path at = root_;
    for (const fs::path& part : parent) {
      at /= part;
      std::error_code ec;
      const fs::file_status st = fs::symlink_status(at, ec);
      if (ec || !fs::exists(st)) break;  // nothing there yet, nor below it
      if (fs::is_symlink(st)) return link_refused(at);
      if (!fs::is_directory(st)) return std::unexpected(path_error(root_ / parent, std::strerror(ENOTDIR)));
    }
    checked_.insert(parent);
    return {};
  }

 private:
  fs::path root_;
  std::set<fs::path> checked_;
};

// Writes the file as a new file, never into the one standing there: a
// temporary file beside it renamed over it (no flush; a site is written
// again at will). A hard link at the target keeps its bytes, and with them
// every other name of its file (a vault note linked into the output folder,
// say); the caller has refused folders, links and special files.
Status write_whole_file(const fs::path& target, std::string_view bytes, const fs::path& shown) {
  if (auto ok = write_file_atomically(target, bytes, /*skip_flush=*/true); !ok)
    return std::unexpected(path_error(shown, ok.error().message));
  return {};
}

// A page at a name where nothing stands is made there at once by an
// exclusive create: one entry made in the folder, where the unnamed file,
// its link and the looks before cost about twice as much. Whatever stands
// at the name, a link too, makes that create fail; the name is then checked
// and written as a whole new file. A page that cannot be written whole is
// removed again.
Status write_page_file(const fs::path& target, std::string_view bytes, const fs::path& shown) {
  if (auto created = platform::NewFile::create(target)) {
    Status written = created->write_all(bytes);
    created->close();
    if (written) return {};
    std::error_code ec;
    fs::remove(target, ec);
    return std::unexpected(path_error(shown, written.error().message));
  }
  if (auto ok = refuse_special_file(target); !ok) return ok;
  return write_whole_file(target, bytes, shown);
}

// Copies the image as a new file in the same way: a temporary copy renamed
// over the target.
Status copy_whole_file(const fs::path& source, const fs::path& target, const fs::path& shown) {
  const fs::path temporary = atomic_temp_path(target);
  std::error_code ec;
  fs::copy_file(source, temporary, fs::copy_options::none, ec);
  const Status moved = ec ? Status(fail(ec.message())) : platform::replace_file(temporary, target);
  if (moved) return {};
  fs::remove(temporary, ec);
  return std::unexpected(path_error(shown, moved.error().message));
}

struct ImageCopy {
  std::string path;  // as the media list gives it
  fs::path source;
  fs::path destination;
};

// The images to copy, in path order, each once: the image media of the
// persons not flagged for research whose file is a regular file inside the
// vault. Paths that leave either folder, missing files, folders and links
// out of the vault are not copied (the latter with a warning).
std::vector<ImageCopy> images_to_copy(const FamilyTree& view, const fs::path& vault, const fs::path& output) {
  std::vector<std::string> paths;
  for (const auto& [id, person] : view.persons)
    if (!person.research)
      for (const std::string& path : person.media)
        if (has_image_extension(path)) paths.push_back(path);
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

  std::vector<ImageCopy> copies;
  std::error_code ec;
  const fs::path real_vault = fs::canonical(vault, ec);
  for (std::string& path : paths) {
    auto source = join_vault_relative_path(vault, path);
    auto destination = join_vault_relative_path(output, path);
    if (!source || !destination) continue;
    if (!fs::is_regular_file(fs::status(*source, ec))) continue;  // missing, unreadable or a folder
    // A link in the vault could otherwise publish any file on the disk.
    fs::path real_source = fs::canonical(*source, ec);
    if (ec || real_vault.empty() || !is_within(real_source, real_vault)) {
      LOG_WARN(kSiteExportLog, "{}: not copied, it lies outside the vault", display_path(*source));
      continue;
    }
    copies.push_back({std::move(path), std::move(*source), std::move(*destination)});
  }
  return copies;
}

bool is_copied(const std::vector<ImageCopy>& copies, const std::string& path) {
  auto it = std::lower_bound(copies.begin(), copies.end(), path,
                             [](const ImageCopy& copy, const std::string& p) { return copy.path < p; });
  return it != copies.end() && it->path == path;
}

// An image media entry that no copy serves: its page would point at nothing
// (or out of the site, for a path with "..").
bool is_left_out(const std::vector<ImageCopy>& copies, const std::string& path) {
  return has_image_extension(path) && !is_copied(copies, path);
}

// The site family: every person of the view not flagged for research,
// without the images that are not copied, and every family whole; nothing
// else.
FamilyTree site_family(const FamilyTree& view, const std::vector<ImageCopy>& copies) {
  FamilyTree family = FamilyTree::new_empty();
  family.persons.reserve(view.persons.size());
  for (const auto& [id, person] : view.persons) {
    if (person.research) continue;
    Person& kept = family.persons.emplace(person.id, person).first->second;
    erase_if(kept.media, [&](const std::string& path) { return is_left_out(copies, path); });
  }
  family.families = view.families;
  return family;
}

// The lines of the previous manifest; none when it is missing, a link or unreadable.
std::vector<std::string> read_manifest(const fs::path& output) {
  const fs::path path = output / kSiteManifestName;
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return {};
  auto content = platform::read_file_bytes(path);
  if (!content) return {};
  std::vector<std::string> lines;
  std::string_view rest = *content;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

// Removes a regular file of the previous export at a plain relative path,
// never a link and never through one.
void remove_stale(const fs::path& output, const std::string& relative) {
  auto target = join_vault_relative_path(output, relative);
  if (!target) return;
  if (!refuse_links(output, target->lexically_relative(output))) return;
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(*target, ec))) return;
  if (!fs::remove(*target, ec) && ec) LOG_WARN(kSiteExportLog, "{}: cannot remove it: {}", display_path(*target), ec.message());
}

Status refuse_vault_overlap(const fs::path& vault, const fs::path& output) {
  if (vault.empty()) return {};  // no vault folder to protect (and no images to copy)
  std::error_code ec;
  fs::path real_vault = fs::weakly_canonical(fs::absolute(vault), ec);
  if (ec) return {};  // no vault folder to protect
  fs::path real_output = fs::weakly_canonical(fs::absolute(output), ec);
  if (ec) return std::unexpected(path_error(output, ec.message()));
  if (is_within(real_output, real_vault) || is_within(real_vault, real_output))
    return fail(fmt::format("{}: the site cannot be written into the vault, a folder inside it or a folder that holds it",
                            display_path(output)));
  return {};
}

// The folder in the output folder where a run puts the site together; a
// run that was killed may have left one, which the next run clears.
constexpr std::string_view kStagingName = ".site-writing";

// The output folder, made when missing, with a fresh folder inside it for
// the run (on the same file system, so that its files move by renaming).
// Remembers the folders it made, to take them away again when the run fails.
class Staging {
 public:
  static Result<Staging> make(const fs::path& output) {
    Staging staging;
    std::error_code ec;
    for (fs::path at = fs::absolute(output, ec).lexically_normal(); !at.empty() && !fs::exists(fs::symlink_status(at, ec));
         at = at.parent_path()) {
      staging.made_.push_back(at);
      if (at == at.parent_path()) break;
    }
    fs::create_directories(output, ec);
    if (ec) {
      staging.remove_made();
      return std::unexpected(path_error(output, ec.message()));
    }
    staging.root_ = output / kStagingName;
    const fs::file_status st = fs::symlink_status(staging.root_, ec);
    ec.clear();
    if (fs::is_directory(st)) fs::remove_all(staging.root_, ec);
    else if (fs::exists(st)) ec = std::make_error_code(std::errc::file_exists);
    if (!ec) fs::create_directory(staging.root_, ec);
    if (ec) {
      staging.remove_made();
      return std::unexpected(path_error(staging.root_, ec.message()));
    }
    return staging;
  }
  Staging(Staging&& other) noexcept : root_(std::move(other.root_)), made_(std::move(other.made_)) {
    other.root_.clear();
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  Staging& operator=(Staging&&) = delete;
  // A run that did not finish leaves the output folder as it found it.
  ~Staging() {
    if (root_.empty()) return;
    std::error_code ec;
    fs::remove_all(root_, ec);
    remove_made();
  }

  const fs::path& root() const { return root_; }

  // Moves every entry into the output folder: an entry that is not there
  // yet (a whole folder of pages, say) in one rename, a file over the file
  // of its name. Renames need no room on the disk, so a full disk has
  // stopped the run before anything in the output folder changed.
  Status publish(const fs::path& output) {
    Status moved = move_entries(root_, output);
    std::error_code ec;
    fs::remove_all(root_, ec);
    root_.clear();
    return moved;
  }

 private:
  Staging() = default;

  void remove_made() {
    std::error_code ec;
    for (const fs::path& folder : made_) fs::remove(folder, ec);  // deepest first; only when empty
    made_.clear();
  }

  static Status move_entries(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) return std::unexpected(path_error(from, ec.message()));
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
      const fs::path target = to / entry.filename();
      const fs::file_status there = fs::symlink_status(target, ec);
      const bool folder = fs::is_directory(fs::symlink_status(entry, ec));
      if (folder && fs::is_directory(there)) {
        if (auto ok = move_entries(entry, target); !ok) return ok;
        continue;
      }
      if (auto ok = platform::replace_file(entry, target); !ok)
        return std::unexpected(path_error(target, ok.error().message));
    }
    return {};
  }

  fs::path root_;
  std::vector<fs::path> made_;
};

}  // namespace

namespace {

Result<std::string> export_site_staged(SiteExportRequest request);

// A failure below the folder the run puts the site together in is told at
// the place the file was to have in the output folder: that folder is the
// one the user chose, the other one is gone again.
std::string named_in_the_output_folder(std::string message, const fs::path& output) {
  const fs::path stage = output / kStagingName;
  for (const auto& [from, to] : {std::pair{display_path(stage), display_path(output)},
                                 std::pair{stage.string(), output.string()}}) {
    if (from.empty()) continue;
    for (std::size_t at = message.find(from); at != std::string::npos; at = message.find(from, at + to.size()))
      message.replace(at, from.size(), to);
  }
  return message;
}

}  // namespace

Result<std::string> export_site(SiteExportRequest request) {
  const fs::path output = request.output_folder;
  auto exported = export_site_staged(std::move(request));
  if (!exported) exported.error().message = named_in_the_output_folder(std::move(exported.error().message), output);
  return exported;
}

namespace {

Result<std::string> export_site_staged(SiteExportRequest request) {
  const fs::path& output = request.output_folder;
  if (auto refused = refuse_vault_overlap(request.vault_folder, output); !refused) return std::unexpected(refused.error());

  SharedTree view = build_privacy_view(request.family, request.reference_year);
  const std::vector<ImageCopy> copies = images_to_copy(*view, request.vault_folder, output);
  // The pages read only persons and families, so without a person flagged
  // for research or an image left out the view itself serves as the site
  // family and the copy of every record is saved.
  const bool any_research = std::any_of(view->persons.begin(), view->persons.end(),
                                        [](const auto& entry) { return entry.second.research; });
  const bool any_left_out = std::any_of(view->persons.begin(), view->persons.end(), [&](const auto& entry) {
    return std::any_of(entry.second.media.begin(), entry.second.media.end(),
                       [&](const std::string& path) { return is_left_out(copies, path); });
  });
  SharedTree site =
      any_research || any_left_out ? std::make_shared<const FamilyTree>(site_family(*view, copies)) : view;
  view.reset();
  const FamilyTree& family = *site;

  // The manifest is replaced last; one that cannot be replaced stops the
  // export before its first page.
  const fs::path manifest_path = output / kSiteManifestName;
  if (auto ok = refuse_special_file(manifest_path); !ok) return std::unexpected(ok.error());

  // The site is put together in a folder of its own inside the output
  // folder and moved into place only when every file is written: a run
  // that fails, on a full disk say, changes nothing in the output folder.
  // Each file's place there is checked before the file is made.
  auto staging = Staging::make(output);
  if (!staging) return std::unexpected(staging.error());
  const fs::path& stage = staging->root();
  OutputChecks checks(output);

  // The first files are written in order; each person page is written by
  // the thread that composed it, from the text that thread makes all its
  // pages in. The first failure stops the export (pages already begun on
  // other threads may still be written).
  std::vector<std::string> written;
  written.reserve(family.persons.size() + 3 + copies.size());
  StagingFolders folders(stage, output);
  Status write_status;
  std::mutex mutex;  // guards folders and write_status while pages are written
  // Set with write_status's failure, and once the first page's folder is
  // ready (then never changed): a page in that folder, as nearly all are,
  // writes without taking the lock every other thread takes too.
  std::atomic<bool> failed{false};
  std::atomic<bool> page_folder_ready{false};
  std::string page_folder;
  // Each page's path, marked by the thread that wrote it.
  std::vector<std::string> pages_written(family.persons.size());
  std::vector<char> page_done(family.persons.size());
  build_site_files_as_made(
      family, request.options, request.tree_cards.get(),
      [&](SiteFile&& file) {
        Status ok = checks.check(file.path);
        if (ok) ok = folders.prepare_folder(file.path);
        if (ok) ok = write_page_file(stage / file.path, file.contents, output / file.path);
        if (!ok) {
          write_status = std::move(ok);
          failed.store(true, std::memory_order_release);
          return false;
        }
        written.push_back(file.path.generic_string());
        return true;
      },
      [&](std::size_t index, const std::string& path, std::string_view bytes) {
        if (failed.load(std::memory_order_acquire)) return false;
        const fs::path relative(path);
        const std::size_t slash = path.rfind('/');
        const std::string_view folder = std::string_view(path).substr(0, slash == std::string::npos ? 0 : slash);
        if (!page_folder_ready.load(std::memory_order_acquire) || folder != page_folder) {
          std::lock_guard lock(mutex);
          if (!write_status) return false;
          Status ok = checks.check_folder(relative);
          if (ok) ok = folders.prepare_folder(relative);
          if (!ok) {
            write_status = std::move(ok);
            failed.store(true, std::memory_order_release);
            return false;
          }
          if (!page_folder_ready.load(std::memory_order_relaxed)) {
            page_folder = folder;
            page_folder_ready.store(true, std::memory_order_release);
          }
        }
        Status ok = refuse_special_file(output / relative);
        if (ok) ok = write_page_file(stage / relative, bytes, output / relative);
        if (!ok) {
          std::lock_guard lock(mutex);
          if (write_status) write_status = std::move(ok);
          failed.store(true, std::memory_order_release);
          return false;
        }
        pages_written[index] = path;
        page_done[index] = 1;
        return true;
      });
  for (std::size_t i = 0; i < page_done.size(); ++i)
    if (page_done[i]) written.push_back(std::move(pages_written[i]));
  if (!write_status) return std::unexpected(write_status.error());

  for (const ImageCopy& copy : copies) {
    const fs::path relative = copy.destination.lexically_relative(output);
    if (auto ok = checks.check(relative); !ok) return std::unexpected(ok.error());
    if (auto ok = folders.prepare_folder(relative); !ok) return std::unexpected(ok.error());
    if (auto ok = copy_whole_file(copy.source, stage / relative, copy.destination); !ok)
      return std::unexpected(ok.error());
    written.push_back(relative.generic_string());
  }

  std::sort(written.begin(), written.end());
  written.erase(std::unique(written.begin(), written.end()), written.end());
  std::vector<std::string> previous = read_manifest(output);
  std::string manifest;
  for (const std::string& path : written) manifest += path + '\n';
  if (auto ok = refuse_special_file(manifest_path); !ok) return std::unexpected(ok.error());
  if (auto ok = write_whole_file(stage / kSiteManifestName, manifest, manifest_path); !ok)
    return std::unexpected(ok.error());
  if (auto ok = staging->publish(output); !ok) return std::unexpected(ok.error());
  for (const std::string& path : previous)
    if (!std::binary_search(written.begin(), written.end(), path)) remove_stale(output, path);

  return display_path(output);
}

}  // namespace

}  // namespace corvane
