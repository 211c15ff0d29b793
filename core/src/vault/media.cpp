/*
 * Turns the media links of an imported record into links that work inside the vault.
 * import_note_media sets web and mail links aside, unwraps file URLs and passes the possible
 * spellings of the rest to resolve_candidate, which searches the import's folder or bundle and
 * then the vault itself. What is found outside the vault goes through the media store, and the
 * MediaCopier shared by the calls remembers each source, so a file linked by several records is
 * stored once. The names it gathers are what take_back_media_files needs to undo an import.
 */
#include "vault/media.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "logging.hpp"
#include "text.hpp"
#include "files.hpp"
#include "platform/file_ops.hpp"
#include "vault/media_store.hpp"
#include "i18n/text_args.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMediaLog = "corvane_core::vault::media";

// Changes only A to Z and keeps the length, so a prefix found in the result has the same length in
// the original text; the substr offsets in import_note_media rely on that.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" without two hex digits after it stays as written: "a%20b" gives "a b", while "100%" is
// unchanged. Escapes are gathered as bytes and checked as UTF-8 only at the end, since one
// character may span several of them ("%C3%A9" is a single letter).
std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return text::decode_utf8_lossy(out);
}

// Removes the whole run of dots and slashes in front: "../../img/a.jpg" and "./img/a.jpg" both
// give "img/a.jpg", and ".." gives an empty view. The result points into the argument's text,
// which must outlive it.
std::string_view strip_leading_dots_and_slashes(std::string_view s) {
  auto first = s.find_first_not_of("./");
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

std::string_view last_part(std::string_view s) {
  auto slash = s.rfind('/');
  return slash == std::string_view::npos ? s : s.substr(slash + 1);
}

// Compares whole components, so "a/../b" is caught but "a..b/c" is not.
bool has_parent_component(std::string_view s) {
  std::size_t pos = 0;
  while (pos <= s.size()) {
    auto end = s.find('/', pos);
    if (end == std::string_view::npos) end = s.size();
    if (s.substr(pos, end - pos) == "..") return true;
    pos = end + 1;
  }
  return false;
}

// Links are followed here, so a link to a regular file passes; where it leads is for
// resolves_inside to judge. A path that cannot be examined gives false, not an exception.
bool names_regular_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::status(p, ec));
}

// Whether `p` (links resolved) lies inside `folder`.
bool resolves_inside(const fs::path& p, const fs::path& folder) {
  std::error_code ec1, ec2;
  auto real = fs::canonical(p, ec1);
  // An empty folder means the current directory; canonical() would fail on an empty path.
  auto base = fs::canonical(folder.empty() ? fs::path(".") : folder, ec2);
  if (ec1 || ec2) return false;
  // Goes component by component, not by characters: "/in/photos2/a.jpg" is not inside
  // "/in/photos", though its text begins the same way.
  auto [b, r] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
  return b == base.end();
}

// `kind` tells which one of the other fields is filled; the others stay empty.
struct Hit {
  enum class Kind { Disk, Packed, InVault } kind;
  fs::path path;       // Disk
  BundleEntryRef entry;  // Packed
  std::string vault_text;  // InVault
};

std::optional<Hit> resolve_candidate(std::string_view candidate, const MediaSource& source, const fs::path& vault) {
  const auto* folder = std::get_if<MediaFolder>(&source);
  const auto* bundle = std::get_if<MediaBundle>(&source);
  // Judged by the text alone, so "C:/scan/a.jpg" counts as absolute on every platform. Where the
  // system itself does not see it as absolute, is_absolute() below keeps it from being read from
  // disk, but a bundle may still hold its last name, "a.jpg".
  const bool absolute = candidate.starts_with('/') ||
                        (candidate.size() >= 3 && is_ascii_letter(candidate[0]) && candidate[1] == ':' && candidate[2] == '/');
  if (absolute) {
    // Network shares are never read; other absolute paths only inside the
    // imported file's folder.
    const bool unc = candidate.starts_with("//");
    fs::path p{std::string(candidate)};
    if (!unc && folder && p.is_absolute() && names_regular_file(p) && resolves_inside(p, folder->folder))
      return Hit{Hit::Kind::Disk, p, {}, {}};
    if (bundle) {
      if (auto e = find_bundle_entry(*bundle, last_part(candidate))) return Hit{Hit::Kind::Packed, {}, *e, {}};
    }
    return std::nullopt;
  }
  std::string_view rel = strip_leading_dots_and_slashes(candidate);
  // Leading ".." parts are already stripped, so "../a.jpg" is looked for as "a.jpg" in the folder
  // itself. One further in, as in "a/../b.jpg", rules out the disk look-up.
  if (folder && !has_parent_component(rel)) {
    fs::path p = folder->folder / fs::path(std::string(rel));
    if (!rel.empty() && names_regular_file(p) && resolves_inside(p, folder->folder)) return Hit{Hit::Kind::Disk, p, {}, {}};
  }
  if (bundle) {
    if (auto e = find_bundle_entry(*bundle, rel)) return Hit{Hit::Kind::Packed, {}, *e, {}};
  }
  // Tried last, so a file that comes with the import wins over one at the same path already in the
  // vault.
  if (rel.starts_with("Media/")) {
    if (auto joined = join_vault_relative_path(vault, rel); joined && names_regular_file(*joined))
      return Hit{Hit::Kind::InVault, {}, {}, std::string(rel)};
  }
  return std::nullopt;
}

// The refused bundle entry a candidate names, if any.
bool names_refused_entry(const MediaBundle& bundle, std::string_view candidate) {
  std::string wanted = text::to_lower(strip_leading_dots_and_slashes(candidate));
  std::vector<std::string> refused;
  for (const auto& name : bundle.refused) {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    refused.push_back(text::to_lower(n));
  }
  if (std::find(refused.begin(), refused.end(), wanted) != refused.end()) return true;
  std::string_view wanted_last = last_part(wanted);
  // The last name alone decides only when exactly one refused entry has it. This catches a link
  // "../a.jpg" to a refused "../a.jpg": stripping made the link "a.jpg", so the full names differ.
  // With two such entries the link is reported as missing instead.
  auto same_last = std::count_if(refused.begin(), refused.end(),
                                 [&](const std::string& n) { return last_part(n) == wanted_last; });
  return same_last == 1;
}

// Stores a packed entry: unpacked into a temporary file in Media/ (never
// held in memory whole), which becomes the stored file or, when the same
// bytes are there already, goes again.
Result<StoredMedia> store_bundle_entry(const fs::path& vault, BundleArchive& archive, const BundleEntryRef& entry) {
  const fs::path folder = vault / "Media";
  std::error_code ec;
  // store_media_file creates this folder too, but unpacking needs it earlier.
  fs::create_directories(folder, ec);
  if (ec) return fail(fmt::format("cannot create {}: {}", text::decode_utf8_lossy(folder.string()), ec.message()));
  const fs::path unpacked = atomic_temp_path(folder / "import");
  if (auto written = archive.unpack_entry_to_file(entry.index, unpacked); !written)
    return std::unexpected(written.error());
  // Called only when Media/ has no file with the same bytes under the names tried. It moves the
  // unpacked file, so the bytes are written once.
  auto stored = store_media_file(vault, last_part(entry.name), unpacked, [&](const fs::path& target) -> Status {
    if (auto moved = platform::replace_file(unpacked, target); !moved) return moved;
    // The file already has its final name, so a failed flush is only logged. Returned as an error,
    // it would end the import with the file in Media/ but not in copier.written, and it could not
    // be taken back.
    if (auto flushed = platform::flush_folder(folder); !flushed)
      LOG_WARN(kMediaLog, "{}: {}", text::decode_utf8_lossy(target.string()), flushed.error().message);
    return {};
  });
  std::error_code ignored;
  fs::remove(unpacked, ignored);  // already gone when it became the stored file
  return stored;
}

}  // namespace

// Adds to the report and leaves the copier as it is, so a second call would count everything
// twice.
void MediaCopier::add_to(MediaReport& report) const {
  report.copied += copied;
  report.deduplicated += deduplicated;
  report.written.insert(report.written.end(), written.begin(), written.end());
}

std::string media_copy_failure_text(std::string_view file, std::string_view error) {
  LOG_ERROR(kMediaLog, "import: {} could not be copied: {}", file, error);
  return lookup_text_with_args("status.import_media_failed", {{"file", std::string(file)}, {"err", std::string(error)}});
}

// Goes from the closest match to the loosest: the link below base_folder, the link from the
// archive's root, then its last name in any folder. At each step a name in the same letter case
// wins, and one differing in case counts only when it is alone. With "img/A.jpg" and "img/a.JPG"
// packed, "img/a.jpg" finds nothing.
std::optional<BundleEntryRef> find_bundle_entry(const MediaBundle& bundle, std::string_view link) {
  std::string_view rel = strip_leading_dots_and_slashes(link);
  std::vector<std::string> tries;
  tries.push_back(bundle.base_folder.empty() ? std::string(rel) : bundle.base_folder + "/" + std::string(rel));
  tries.emplace_back(rel);
  for (const auto& t : tries) {
    auto it = bundle.entries.find(text::to_lower(t));
    if (it == bundle.entries.end()) continue;
    for (const auto& e : it->second)
      if (e.name == t) return e;
    if (it->second.size() == 1) return it->second.front();
  }
  std::string_view name = last_part(rel);
  std::string lower_name = text::to_lower(name);
  std::vector<const BundleEntryRef*> gathered;
  for (const auto& [key, list] : bundle.entries) {
    if (last_part(key) != lower_name) continue;
    for (const auto& e : list) gathered.push_back(&e);
  }
  // Hash order is not archive order: take the lowest index for a stable pick.
  std::sort(gathered.begin(), gathered.end(), [](auto* a, auto* b) { return a->index < b->index; });
  for (const auto* e : gathered)
    if (last_part(e->name) == name) return *e;
  if (gathered.size() == 1) return *gathered.front();
  return std::nullopt;
}

// The new list is built apart and replaces `links` only at the end, since the loop still reads the
// links as written. External, skipped and missing links go straight into the report; copied and
// reused files are counted in the copier and reach the report through add_to.
std::expected<void, std::string> import_note_media(MediaReport& report, std::string_view label,
                                                   std::vector<std::string>& links, const MediaSource& source,
                                                   MediaCopier& copier,
                                                   std::vector<std::pair<std::string, std::string>>* kept_as) {
  std::vector<std::string> result;
  const std::string* current = nullptr;  // the link as written that is being resolved
  auto keep = [&](std::string text) {
    // Recorded even when the target is in the list already: "a.jpg" and "./a.jpg" naming one file
    // give two pairs but one entry in `links`.
    if (kept_as != nullptr) kept_as->emplace_back(*current, text);
    if (std::find(result.begin(), result.end(), text) == result.end()) result.push_back(std::move(text));
  };
  auto give_up = [&](std::string text) -> std::expected<void, std::string> {
    // Files stored before the failure stay in Media/ and in copier.written, for the caller to take
    // back.
    links.clear();
    return std::unexpected(std::move(text));
  };
  const fs::path& vault = copier.vault_root;

  for (const std::string& written_link : links) {
    current = &written_link;
    std::string trimmed(text::trim(written_link));
    const std::string lower = ascii_lower(trimmed);
    if (lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("ftp://") ||
        lower.starts_with("mailto:")) {
      ++report.external;
      keep(written_link);
      continue;
    }

    std::string path;
    bool is_file_url = true;
    if (lower.starts_with("file://localhost/")) path = trimmed.substr(16);
    else if (lower.starts_with("file://")) path = trimmed.substr(7);
    else if (lower.starts_with("file:")) path = trimmed.substr(5);
    else {
      path = trimmed;
      is_file_url = false;
    }
    // "/C:/scan/a.jpg" becomes "C:/scan/a.jpg", the form resolve_candidate knows as a drive path.
    if (is_file_url && path.size() > 2 && path[0] == '/' && is_ascii_letter(path[1]) && path[2] == ':')
      path.erase(0, 1);
    std::replace(path.begin(), path.end(), '\\', '/');

    std::vector<std::string> candidates;
    std::string decoded = percent_decode(path);
    if (decoded != path) {
      // A URL is expected to be escaped, so its decoded form goes first. In a plain link "%" may
      // belong to the name: "a%20b.jpg" finds a file of exactly that name before "a b.jpg".
      if (is_file_url) candidates = {decoded, path};
      else candidates = {path, decoded};
    } else {
      candidates = {path};
    }

    std::optional<Hit> hit;
    for (const auto& c : candidates)
      if ((hit = resolve_candidate(c, source, vault))) break;

    if (!hit) {
      bool refused = false;
      if (const auto* bundle = std::get_if<MediaBundle>(&source)) {
        for (const auto& c : candidates) {
          if (names_refused_entry(*bundle, c)) {
            LOG_WARN(kMediaLog, "import: {} lies outside its .gedz (refused by the zip rule) — not copied ({})", c, label);
            ++report.skipped;
            refused = true;
            // One refused spelling is enough, so a link with two candidates is counted once.
            break;
          }
        }
      }
      if (!refused) {
        LOG_WARN(kMediaLog, "import: media file not found: {} ({})", written_link, label);
        report.missing.emplace_back(std::string(label), written_link);
      }
      continue;
    }

    // Nothing is copied, so the kind of file is not checked. The link is kept in its stripped
    // form: "./Media/a.jpg" becomes "Media/a.jpg".
    if (hit->kind == Hit::Kind::InVault) {
      keep(hit->vault_text);
      continue;
    }

    const std::string kind_text =
        hit->kind == Hit::Kind::Disk ? text::decode_utf8_lossy(hit->path.string()) : hit->entry.name;
    // A bundle's entries are the media its writer packed on purpose, named
    // as it pleased (archive_tar.gz, _jpg): only files found on disk must
    // look like a photo, scan or recording.
    if (hit->kind == Hit::Kind::Disk && !path_extension_in(kind_text, MEDIA_EXTENSIONS)) {
      LOG_WARN(kMediaLog, "import: {} is no photo, scan or recording — not copied ({})", kind_text, label);
      ++report.skipped;
      continue;
    }

    auto record = [&](const std::string& key, const StoredMedia& stored) {
      // Only files created now are listed as written, so taking an import back leaves alone a file
      // that was in the vault before and was merely reused.
      if (stored.written) {
        ++copier.copied;
        copier.written.push_back(stored.name);
      } else {
        ++copier.deduplicated;
      }
      copier.stored_by_source[key] = stored.name;
      keep(stored.name);
    };

    if (hit->kind == Hit::Kind::Disk) {
      std::error_code ec;
      auto canonical = fs::canonical(hit->path, ec);
      // The resolved path is the key, so different spellings of one file, or a link to it, share
      // one stored copy. If resolving fails, the path as found serves.
      const std::string key = text::decode_utf8_lossy((ec ? hit->path : canonical).string());
      if (auto it = copier.stored_by_source.find(key); it != copier.stored_by_source.end()) {
        ++copier.deduplicated;
        keep(it->second);
        continue;
      }
      auto stored = media_target_file_name(vault, hit->path);
      if (!stored) return give_up(media_copy_failure_text(kind_text, stored.error().message));
      record(key, *stored);
      continue;
    }

    // A packed entry of a bundle.
    const auto& bundle = std::get<MediaBundle>(source);
    // The prefix keeps entry names apart from disk paths, which share the same map.
    const std::string key = "bytes:" + hit->entry.name;
    if (auto it = copier.stored_by_source.find(key); it != copier.stored_by_source.end()) {
      ++copier.deduplicated;
      keep(it->second);
      continue;
    }
    auto stored = store_bundle_entry(vault, *bundle.archive, hit->entry);
    if (!stored) return give_up(media_copy_failure_text(hit->entry.name, stored.error().message));
    record(key, *stored);
  }
  links = std::move(result);
  return {};
}

void take_back_media_files(const fs::path& vault, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (!name.starts_with("Media/")) continue;
    auto path = join_vault_relative_path(vault, name);
    if (!path) continue;
    std::error_code ec;
    // remove() reports a file that is not there by returning false without an error; one is made
    // up so that this is logged too. A failure does not stop the loop.
    if (!fs::remove(*path, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec) LOG_WARN(kMediaLog, "media: {} not taken back: {}", name, ec.message());
  }
}

}  // namespace corvane
