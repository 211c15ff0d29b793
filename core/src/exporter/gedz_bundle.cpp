/*
 * Packs the family tree into a zip: the GEDCOM text deflated, the media files stored as they are
 * under "media/". The media are checked and named first, because the GEDCOM text is written with
 * those names as its file paths. Entries are then only registered with libzip; the media bytes are
 * read through a callback while the archive is being closed, so the text and the entry sources
 * must live until then. The same selection of media is also offered without packing, as a size for
 * one path or as the names for a whole tree.
 */
#include "exporter/gedz_bundle.hpp"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "exporter/gedcom_writer.hpp"
#include "files.hpp"
#include "logging.hpp"
#include "model/family_walks.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "vault/bundle.hpp"
#include "vault/media_store.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kGedzBundleLog = "corvane_core::exporter";

// The bundle reader refuses larger entries.
const std::uint64_t kMaxMediaBytes = BundleLimits{}.max_entry_bytes;

// Compares whole path components, so with folder /v/a the path /v/a/x.jpg lies within, but /v/ab
// does not. The folder itself does not count either, since something must be left of the path.
// Both paths should be canonical, as links and ".." are not resolved here.
bool lies_within(const fs::path& folder, const fs::path& path) {
  auto [in_folder, in_path] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return in_folder == folder.end() && in_path != path.end();
}

// The size of a stored path's file when it may go into the bundle. Nullopt covers every refusal
// alike: a path that cannot be joined, a link or non-regular file, a place outside the vault, a
// failed lookup, or a file over the limit. A file of exactly kMaxMediaBytes still passes.
std::optional<std::uint64_t> packable_size_in(const fs::path& vault, const fs::path& canonical_vault,
                                              std::string_view stored) {
  auto joined = join_vault_relative_path(vault, stored);
  if (!joined) return std::nullopt;
  std::error_code ec;
  // The file itself must not be a link; a linked folder on the way is
  // caught by the canonical path below.
  if (!fs::is_regular_file(fs::symlink_status(*joined, ec)) || ec) return std::nullopt;
  fs::path canonical = fs::canonical(*joined, ec);
  if (ec || !lies_within(canonical_vault, canonical)) return std::nullopt;
  std::uint64_t size = fs::file_size(canonical, ec);
  if (ec || size > kMaxMediaBytes) return std::nullopt;
  return size;
}

// Streams one media file into the archive when libzip packs it, and keeps
// the reason when it cannot be read.
struct MediaEntrySource {
  std::string stored;  // as on the record, for messages
  fs::path file;
  std::uint64_t size = 0;
  std::uint64_t read = 0;
  std::optional<platform::FileReader> reader;
  std::optional<std::string> failure;  // the system's error text
  zip_error_t error{};

  zip_int64_t fail(std::error_code code) {
    // The first failure is kept, so a later one cannot hide the cause reported after zip_close.
    if (!failure) failure = code.message();
    zip_error_set(&error, ZIP_ER_READ, code.value());
    return -1;
  }
};

// libzip drives this with one command at a time, with `user` being the MediaEntrySource given to
// zip_source_function. The file is open only between OPEN and CLOSE, so a tree with many media
// does not hold them all open at once.
zip_int64_t media_entry_callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<MediaEntrySource*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN: {
      auto reader = platform::FileReader::open(source->file);
      if (!reader) return source->fail(reader.error());
      source->reader.emplace(std::move(*reader));
      // Each opening starts the count anew, so a repeated pass is not measured together with the
      // one before.
      source->read = 0;
      return 0;
    }
    case ZIP_SOURCE_READ: {
      auto got = source->reader->read_some(static_cast<char*>(data), static_cast<std::size_t>(length));
      if (!got) return source->fail(got.error());
      source->read += *got;
      // The size was checked when the media were chosen; a file that has grown past the limit
      // since then fails here.
      if (source->read > kMaxMediaBytes) return source->fail(std::make_error_code(std::errc::file_too_large));
      return static_cast<zip_int64_t>(*got);
    }
    case ZIP_SOURCE_CLOSE: source->reader.reset(); return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->valid = ZIP_STAT_SIZE;
      stat->size = source->size;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&source->error, data, length);
    // Nothing is released here: the object belongs to the vector in pack_gedz_bundle, which still
    // reads its `failure` after the close.
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

struct EntryOptions {
  zip_int32_t method = ZIP_CM_STORE;
  zip_uint32_t level = 0;
};

// Adds one entry with the common options: 1980-01-01 00:00:00, mode 0644.
// Takes the source in every case.
Status pack_bundle_entry(zip_t* archive, const std::string& name, zip_source_t* source, EntryOptions options) {
  auto failed = [&](std::string why) -> Status {
    LOG_ERROR(kGedzBundleLog, "gedz export: {} not packed: {}", name, why);
    return fail(fmt::format("{}: {}", name, why));
  };
  // Callers pass a newly made source unchecked; a null one is reported here with the archive's
  // error text.
  if (!source) return failed(zip_strerror(archive));
  zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // zip_file_add takes over the source only when it succeeds, so after a failure it has to be
    // freed here.
    zip_source_free(source);
    return failed(zip_strerror(archive));
  }
  const auto i = static_cast<zip_uint64_t>(index);
  constexpr zip_uint16_t kDosTime = 0;                                // 00:00:00
  // Years since 1980 from bit 9, the month from bit 5, the day below: 0 + 32 + 1 = 33.
  constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;          // 1980-01-01
  constexpr zip_uint32_t kUnixMode = 0100644u;                        // regular file, rw-r--r--
  if (zip_set_file_compression(archive, i, options.method, options.level) != 0 ||
      zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0) != 0 ||
      zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, kUnixMode << 16) != 0)
    return failed(zip_strerror(archive));
  return {};
}

}  // namespace

std::optional<std::uint64_t> packable_media_size(const fs::path& vault, std::string_view stored) {
  std::error_code ec;
  fs::path canonical_vault = fs::canonical(vault, ec);
  if (ec) return std::nullopt;
  return packable_size_in(vault, canonical_vault, stored);
}

namespace {

struct PackableMedia {
  std::map<std::string, std::string> names;  // stored path -> entry name
  std::map<std::string, std::uint64_t> sizes;
};

// Without a vault, or when its path cannot be resolved, nothing is packable and both maps stay
// empty. Otherwise they have the same keys, as each path with a size is also given a name.
PackableMedia packable_media(const FamilyTree& tree, const std::optional<fs::path>& vault) {
  PackableMedia media;
  if (!vault) return media;
  std::error_code ec;
  const fs::path canonical_vault = fs::canonical(*vault, ec);
  if (ec) return media;
  std::set<std::string_view> seen;
  auto consider = [&](const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
      // A path shared by several records is looked up on disk once, also when it was refused.
      if (!seen.insert(path).second) continue;
      if (auto size = packable_size_in(*vault, canonical_vault, path)) media.sizes.emplace(path, *size);
    }
  };
  for (const Person* person : persons_sorted_excluding_research(tree.persons)) consider(person->media);
  for (const auto& [id, source] : tree.sources) consider(source.media);
  // Families the writer leaves out still count: their media are packed.
  for (const auto& [id, family] : tree.families) consider(family.media);

  std::set<std::string> used;  // lower-case names taken
  // Paths come in byte order, so the same set of files gets the same numbers each time. With
  // a/Photo.jpg and b/photo.jpg split into stem and "jpg", the first becomes media/Photo.jpg and
  // the second media/photo_2.jpg, since names differing only in case count as taken.
  for (const auto& [path, size] : media.sizes) {
    auto slash = path.find_last_of("/\\");
    auto [stem, extension] = split_media_file_name(slash == std::string::npos ? path : path.substr(slash + 1));
    for (std::uint64_t n = 1;; ++n) {
      std::string name = n == 1 ? stem : fmt::format("{}_{}", stem, n);
      if (extension) name = fmt::format("{}.{}", name, *extension);
      if (used.insert(text::to_lower(name)).second) {
        media.names.emplace(path, "media/" + name);
        break;
      }
    }
  }
  return media;
}

}  // namespace

std::map<std::string, std::string> bundle_media_names(const FamilyTree& tree, const std::optional<fs::path>& vault) {
  return packable_media(tree, vault).names;
}

namespace {

// The bundle as a new file at `target`, a name that does not exist yet.
Status pack_gedz_bundle(const FamilyTree& tree, const ExportContext& context, const fs::path& target) {
  PackableMedia media = packable_media(tree, context.vault_folder);
  ExportContext copy = context;
  // A bundle name replaces a path the caller's context already had for the same file.
  for (const auto& [path, name] : media.names) copy.media_file_paths.insert_or_assign(path, name);
  const std::string gedcom = write_gedcom(tree, std::move(copy));

  int code = 0;
  // libzip writes a temporary file beside the target and renames it to the
  // target only when the archive is complete.
  zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    LOG_ERROR(kGedzBundleLog, "gedz export: {} not packed: {}", target.string(), why);
    return fail(fmt::format("{}: {}", target.string(), why));
  }
  auto discard = [&](Status status) {
    zip_discard(archive);
    return status;
  };

  const std::string gedcom_name = app_identity().short_name + ".ged";
  // The buffer is passed with 0 for freeing, so libzip neither copies nor frees it; `gedcom` must
  // stay unchanged until the archive is closed or discarded.
  if (auto packed = pack_bundle_entry(archive, gedcom_name, zip_source_buffer(archive, gedcom.data(), gedcom.size(), 0),
                                      {ZIP_CM_DEFLATE, 6});
      !packed)
    return discard(packed);

  // libzip keeps raw pointers to these objects, and unique_ptr keeps their addresses fixed while
  // the vector grows.
  std::vector<std::unique_ptr<MediaEntrySource>> sources;
  for (const auto& [path, name] : media.names) {
    auto source = std::make_unique<MediaEntrySource>();
    source->stored = path;
    // Both dereferences hold because a name exists only if the vault was set and this same join
    // succeeded in packable_size_in.
    source->file = *join_vault_relative_path(*context.vault_folder, path);
    source->size = media.sizes.at(path);
    zip_error_init(&source->error);
    zip_source_t* zip_source = zip_source_function(archive, media_entry_callback, source.get());
    sources.push_back(std::move(source));
    if (auto packed = pack_bundle_entry(archive, name, zip_source, {ZIP_CM_STORE, 0}); !packed) {
      discard(packed);
      for (auto& s : sources) zip_error_fini(&s->error);
      return packed;
    }
  }

  Status result;
  // The media are read during this call, so their read errors first show up here. A file's own
  // error is preferred to libzip's general one, because it names the file.
  if (zip_close(archive) != 0) {
    auto unread = std::find_if(sources.begin(), sources.end(), [](const auto& s) { return s->failure.has_value(); });
    if (unread != sources.end()) {
      LOG_ERROR(kGedzBundleLog, "gedz export: {} not read: {}", (*unread)->stored, *(*unread)->failure);
      result = fail(fmt::format("{}: {}", (*unread)->stored, *(*unread)->failure));
    } else {
      std::string why = zip_strerror(archive);
      LOG_ERROR(kGedzBundleLog, "gedz export: the zip could not be finished: {}", why);
      result = fail(why);
    }
    // A failed zip_close leaves the archive open, so it still has to be discarded, and only after
    // its error text has been copied.
    zip_discard(archive);
  }
  for (auto& s : sources) zip_error_fini(&s->error);
  return result;
}

}  // namespace

// Packing goes to the path that write_out_file_with hands over, not to `target` directly. No file
// may exist at that path, as ZIP_EXCL makes zip_open fail otherwise.
Status export_gedz_bundle(const FamilyTree& tree, const ExportContext& context, const fs::path& target) {
  return write_out_file_with(target, [&](const fs::path& fresh) { return pack_gedz_bundle(tree, context, fresh); });
}

}  // namespace corvane
