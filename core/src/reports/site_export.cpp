#include "reports/site_export.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <string_view>
#include <system_error>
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

constexpr const char* kTarget = "corvane_core::reports::site";

std::string display(const fs::path& p) { return text::decode_utf8_lossy(p.string()); }

// Whether `inner` is `outer` or lies below it, compared component by component.
bool is_within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // the empty last component of a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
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
    if (fs::is_symlink(st)) return fail(fmt::format("{}: is a symbolic link; the site is not written through links",
                                                    display(at)));
  }
  return {};
}

// Makes the folders of `relative` below `root` and checks that nothing on
// the way, nor the target, is a link. Folders already made in this run are
// not checked again: one look at the target is left per file.
class TargetFolders {
 public:
  explicit TargetFolders(fs::path root) : root_(std::move(root)) {}

  Status prepare(const fs::path& relative) {
    const fs::path parent = relative.parent_path();
    if (!ready_.contains(parent)) {
      if (auto ok = refuse_links(root_, relative); !ok) return ok;
      std::error_code ec;
      fs::create_directories(root_ / parent, ec);
      if (ec) return fail(ec.message());
      ready_.insert(parent);
      return {};
    }
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(root_ / relative, ec)))
      return fail(fmt::format("{}: is a symbolic link; the site is not written through links", display(root_ / relative)));
    return {};
  }

 private:
  fs::path root_;
  std::set<fs::path> ready_;
};

// Creates or truncates the file and writes every byte.
Status write_whole_file(const fs::path& target, std::string_view bytes) {
  std::FILE* file = std::fopen(target.c_str(), "wb");
  if (!file) return fail(std::error_code(errno, std::generic_category()).message());
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int write_errno = errno;
  bool closed = std::fclose(file) == 0;
  if (!written) return fail(std::error_code(write_errno, std::generic_category()).message());
  if (!closed) return fail(std::error_code(errno, std::generic_category()).message());
  return {};
}

// The site family: every person of the view not flagged for research, and
// every family whole; nothing else.
FamilyTree site_family(const FamilyTree& view) {
  FamilyTree family = FamilyTree::new_empty();
  family.persons.reserve(view.persons.size());
  for (const auto& [id, person] : view.persons)
    if (!person.research) family.persons.emplace(person.id, person);
  family.families = view.families;
  return family;
}

std::vector<std::string> image_paths(const FamilyTree& family) {
  std::vector<std::string> paths;
  for (const auto& [id, person] : family.persons)
    for (const std::string& path : person.media)
      if (has_image_extension(path)) paths.push_back(path);
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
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
  if (!fs::remove(*target, ec) && ec) LOG_WARN(kTarget, "{}: cannot remove it: {}", display(*target), ec.message());
}

Status refuse_vault_overlap(const fs::path& vault, const fs::path& output) {
  if (vault.empty()) return {};  // no vault folder to protect (and no images to copy)
  std::error_code ec;
  fs::path real_vault = fs::weakly_canonical(fs::absolute(vault), ec);
  if (ec) return {};  // no vault folder to protect
  fs::path real_output = fs::weakly_canonical(fs::absolute(output), ec);
  if (ec) return fail(ec.message());
  if (is_within(real_output, real_vault) || is_within(real_vault, real_output))
    return fail(fmt::format("{}: the site cannot be written into the vault, a folder inside it or a folder that holds it",
                            display(output)));
  return {};
}

}  // namespace

Result<std::string> export_site(SiteExportRequest request) {
  const fs::path& output = request.output_folder;
  if (auto refused = refuse_vault_overlap(request.vault_folder, output); !refused) return std::unexpected(refused.error());

  SharedTree view = build_privacy_view(request.family, request.reference_year);
  // The pages read only persons and families, so without a person flagged
  // for research the view itself serves as the site family and the copy
  // of every record is saved.
  const bool any_research = std::any_of(view->persons.begin(), view->persons.end(),
                                        [](const auto& entry) { return entry.second.research; });
  SharedTree site = any_research ? std::make_shared<const FamilyTree>(site_family(*view)) : view;
  view.reset();
  const FamilyTree& family = *site;
  std::vector<SiteFile> files = build_site_files(family, request.options, request.tree_cards.get());

  std::vector<std::string> written;
  written.reserve(files.size());
  TargetFolders folders(output);
  for (const SiteFile& file : files) {
    if (auto ok = folders.prepare(file.path); !ok) return std::unexpected(ok.error());
    if (auto ok = write_whole_file(output / file.path, file.contents); !ok) return std::unexpected(ok.error());
    written.push_back(file.path.generic_string());
  }

  std::error_code ec;
  const fs::path real_vault = fs::canonical(request.vault_folder, ec);
  for (const std::string& path : image_paths(family)) {
    auto source = join_vault_relative_path(request.vault_folder, path);
    auto destination = join_vault_relative_path(output, path);
    if (!source || !destination) continue;
    if (!fs::is_regular_file(fs::status(*source, ec))) continue;  // missing, unreadable or a folder
    // A link in the vault could otherwise publish any file on the disk.
    fs::path real_source = fs::canonical(*source, ec);
    if (ec || real_vault.empty() || !is_within(real_source, real_vault)) {
      LOG_WARN(kTarget, "{}: not copied, it lies outside the vault", display(*source));
      continue;
    }
    if (auto ok = folders.prepare(destination->lexically_relative(output)); !ok) return std::unexpected(ok.error());
    fs::copy_file(*source, *destination, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail(ec.message());
    written.push_back(destination->lexically_relative(output).generic_string());
  }

  std::sort(written.begin(), written.end());
  written.erase(std::unique(written.begin(), written.end()), written.end());
  std::vector<std::string> previous = read_manifest(output);
  std::string manifest;
  for (const std::string& path : written) manifest += path + '\n';
  if (auto ok = refuse_links(output, fs::path(kSiteManifestName)); !ok) return std::unexpected(ok.error());
  if (auto ok = write_file_atomically(output / kSiteManifestName, manifest, true); !ok)
    return std::unexpected(ok.error());
  for (const std::string& path : previous)
    if (!std::binary_search(written.begin(), written.end(), path)) remove_stale(output, path);

  return display(output);
}

}  // namespace corvane
