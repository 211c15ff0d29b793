/*
 * Opens an import path either as a plain file read whole or as a zip bundle, whose GEDCOM entry is
 * read at once while its other entries are only indexed. open_import_file drives this: it opens
 * the archive, walks the entry headers, splits names into accepted and refused, then hands archive
 * and index to the caller. Later media reads go through the same BundleArchive, so its running
 * byte total covers the GEDCOM entry and the media together. Reads into memory and onto disk share
 * one streaming loop, and a flag admits one read at a time per archive.
 */
#include "vault/bundle.hpp"

#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "i18n/text_args.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBundleLog = "corvane_core::vault::media";

zip_t* as_zip(void* p) { return static_cast<zip_t*>(p); }

std::string unreadable(std::string err) { return lookup_text_with_args("status.gedz_unreadable", {{"err", std::move(err)}}); }

// Clears the borrow flag however the read ends.
struct BorrowGuard {
  // Both readers build the guard only after exchange(true) returned false, so a caller that finds
  // the flag already set does not clear it for the read still running.
  std::atomic<bool>& flag;
  ~BorrowGuard() { flag.store(false); }
};

// Reads entry `index` chunk by chunk into `sink`, stopping as soon as it
// passes `declared` bytes: the declared size cannot be trusted, and every
// caller has checked it against its limits before. Gives the bytes read.
template <class Sink>
std::expected<std::uint64_t, ZipEntryError> stream_zip_entry(zip_t* za, std::uint64_t index, std::string_view name,
                                                             std::uint64_t declared, Sink&& sink) {
  zip_file_t* file = zip_fopen_index(za, index, 0);
  if (!file) return std::unexpected(ZipEntryError{false, zip_strerror(za)});
  // The error passed in is built before the handle is closed, so the text from zip_file_strerror
  // is copied while the handle that owns it still exists.
  auto stop = [&](ZipEntryError e) -> std::expected<std::uint64_t, ZipEntryError> {
    zip_fclose(file);
    return std::unexpected(std::move(e));
  };
  std::uint64_t done = 0;
  char buffer[65536];
  for (;;) {
    zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0) return stop(ZipEntryError{true, zip_file_strerror(file)});
    if (got == 0) break;
    done += static_cast<std::uint64_t>(got);
    // Checked before the chunk goes to the sink, which therefore never receives more than
    // `declared` bytes. With 100000 declared, a first chunk of 65536 passes; a second full one
    // makes 131072 and ends the read without being handed on.
    if (done > declared)
      return stop(ZipEntryError{
          false, fmt::format("{} is larger than it declares ({} bytes read, {} declared)", name, done, declared)});
    if (auto put = sink(std::string_view(buffer, static_cast<std::size_t>(got))); !put)
      return stop(ZipEntryError{true, std::move(put.error().message)});
  }
  zip_fclose(file);
  return done;
}

}  // namespace

std::string import_size_error(std::uint64_t bytes, std::uint64_t max_bytes) {
  return fmt::format("File size limit exceeded: {} bytes (max: {} bytes)", bytes, max_bytes);
}

std::expected<std::uint64_t, ZipEntryError> unpack_zip_entry_to_file(zip* archive, std::uint64_t index,
                                                                      std::string_view name, std::uint64_t declared,
                                                                      const fs::path& path) {
  // A failed create returns ahead of the cleanup below, so a file that already stood at `path` is
  // not removed.
  auto file = platform::NewFile::create(path);
  if (!file) return std::unexpected(ZipEntryError{true, std::move(file.error().message)});
  auto written = stream_zip_entry(archive, index, name, declared,
                                  [&](std::string_view chunk) { return file->write_all(chunk); });
  // A failed flush turns a complete copy into a failure, so the cleanup below also covers data
  // that may not have reached the disk.
  if (written) {
    if (auto flushed = file->flush(); !flushed) written = std::unexpected(ZipEntryError{true, flushed.error().message});
  }
  // Closed before the removal, because some platforms refuse to delete an open file. The removal's
  // own error is dropped so that the caller gets the first cause.
  file->close();
  if (!written) {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  return written;
}

std::optional<std::string> safe_entry_name(std::string_view name) {
  std::string clean(name);
  // Backslashes are unified first, so the checks below need to know one separator: "..\x.jpg"
  // becomes "../x.jpg" and is refused for its first segment.
  std::replace(clean.begin(), clean.end(), '\\', '/');
  if (clean.starts_with('/')) return std::nullopt;
  if (clean.size() >= 2 && clean[1] == ':' &&
      ((clean[0] >= 'A' && clean[0] <= 'Z') || (clean[0] >= 'a' && clean[0] <= 'z')))
    return std::nullopt;
  std::size_t pos = 0;
  // `<=` lets the loop also visit the empty segment after a trailing slash, and run once for an
  // empty name. Empty segments pass, so "a//b" is returned as it is; only whole segments are
  // compared, so "a..b" passes too.
  while (pos <= clean.size()) {
    std::size_t end = clean.find('/', pos);
    if (end == std::string::npos) end = clean.size();
    std::string_view seg(clean.data() + pos, end - pos);
    if (seg == "." || seg == "..") return std::nullopt;
    pos = end + 1;
  }
  return clean;
}

std::expected<std::unique_ptr<BundleArchive>, std::pair<bool, std::string>> BundleArchive::open(
    const fs::path& path, const BundleLimits& limits) {
  int code = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!za) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // These three codes mean the file itself could not be opened, read or positioned. For them the
    // system's error text is preferred when there is one, as it names the cause more closely than
    // the zip library's.
    bool io = code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_SEEK;
    std::string text = io && zip_error_code_system(&error) != 0 ? std::string(std::strerror(zip_error_code_system(&error)))
                                                                 : std::string(zip_error_strerror(&error));
    zip_error_fini(&error);
    return std::unexpected(std::pair<bool, std::string>(io, text));
  }
  std::unique_ptr<BundleArchive> archive(new BundleArchive);
  archive->zip_ = za;
  archive->limits_ = limits;
  return archive;
}

BundleArchive::~BundleArchive() {
  // Discarding frees the archive without writing; it was opened read-only, so there are no changes
  // to save.
  if (zip_) zip_discard(as_zip(zip_));
}

std::uint64_t BundleArchive::entry_count() const {
  zip_int64_t n = zip_get_num_entries(as_zip(zip_), 0);
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

Result<BundleArchive::EntryInfo> BundleArchive::entry_info(std::uint64_t index) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(as_zip(zip_), index, 0, &st) != 0) return fail(zip_strerror(as_zip(zip_)));
  EntryInfo info;
  info.name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
  // A missing size becomes 0. Such an entry passes the limit checks, but streaming it fails at its
  // first byte, because that already exceeds the declared 0.
  info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  // Only Unix-made entries keep a file mode in the upper 16 bits. For attributes 0xA1FF0000 the
  // shift gives 0xA1FF, and masking with S_IFMT leaves 0xA000, which is S_IFLNK.
  if (zip_file_get_external_attributes(as_zip(zip_), index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
    info.is_symlink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
  }
  return info;
}

Result<BundleArchive::EntryInfo> BundleArchive::entry_within_limits(std::uint64_t index,
                                                                    std::uint64_t max_bytes) const {
  auto info = entry_info(index);
  if (!info) return std::unexpected(info.error());
  if (info->size > max_bytes)
    return fail(fmt::format("{}: {} MiB > {} MiB", info->name, info->size >> 20, max_bytes >> 20));
  // Uses the declared size, before any data is read; the readers then add the bytes really read.
  // With the default 8 GiB total, a 1 GiB entry is refused once more than 7 GiB have been read.
  if (total_read_ + info->size > limits_.max_total_bytes)
    return fail(fmt::format("{}: the bundle holds more than {} MiB", info->name, limits_.max_total_bytes >> 20));
  return info;
}

Result<std::string> BundleArchive::read_entry(std::uint64_t index, std::uint64_t max_bytes) {
  if (borrowed_.exchange(true)) panic("bundle archive read while another read is running");
  BorrowGuard guard{borrowed_};
  auto info = entry_within_limits(index, max_bytes);
  if (!info) return std::unexpected(info.error());
  std::string bytes;
  auto read = stream_zip_entry(as_zip(zip_), index, info->name, info->size, [&](std::string_view chunk) -> Status {
    bytes.append(chunk);
    return {};
  });
  if (!read) return fail(std::move(read.error().message));
  total_read_ += *read;
  return bytes;
}

Result<std::uint64_t> BundleArchive::unpack_entry_to_file(std::uint64_t index, const fs::path& file) {
  if (borrowed_.exchange(true)) panic("bundle archive read while another read is running");
  BorrowGuard guard{borrowed_};
  auto info = entry_within_limits(index, limits_.max_entry_bytes);
  if (!info) return std::unexpected(info.error());
  auto written = unpack_zip_entry_to_file(as_zip(zip_), index, info->name, info->size, file);
  if (!written) return fail(std::move(written.error().message));
  total_read_ += *written;
  return *written;
}

std::expected<OpenedImport, std::string> open_import_file(const fs::path& path, const BundleLimits& limits) {
  const std::string file_name = path.filename().string();
  const auto dot = file_name.rfind('.');
  // The dot must not come first, so a file named just ".gedz" counts as plain, while "Family.GEDZ"
  // is a bundle.
  const bool is_bundle = dot != std::string::npos && dot != 0 && text::ascii_equal_ignoring_case(file_name.substr(dot + 1), "gedz");

  if (!is_bundle) {
    // A plain file is read whole: a larger one is refused before any of it is read.
    auto bytes = platform::read_file_bytes(path, limits.max_gedcom_bytes);
    if (!bytes) {
      const platform::FileReadError& error = bytes.error();
      if (error.code == platform::make_error_code(platform::FileReadRefusal::TooLarge)) {
        std::error_code ignored;
        return std::unexpected(import_size_error(fs::file_size(path, ignored), limits.max_gedcom_bytes));
      }
      // The user typed or picked this path: the error says which file it was.
      return std::unexpected(fmt::format("{}: {}", path.string(), error.code ? error.code.message() : error.message));
    }
    return OpenedImport{std::move(*bytes), MediaFolder{path.parent_path()}};
  }

  auto archive = BundleArchive::open(path, limits);
  if (!archive) return std::unexpected(unreadable(archive.error().second));
  MediaBundle bundle;
  const std::uint64_t count = (*archive)->entry_count();
  if (count > limits.max_entries)
    return std::unexpected(unreadable(fmt::format("{} entries > {}", count, limits.max_entries)));

  std::optional<std::pair<std::uint64_t, std::string>> gedcom;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto info = (*archive)->entry_info(i);
    if (!info) return std::unexpected(unreadable(info.error().message));
    const std::string& stored = info->name;
    // Folder entries carry no data and are skipped before the name check, so they appear in
    // neither `entries` nor `refused`.
    if (!stored.empty() && (stored.back() == '/' || stored.back() == '\\')) continue;
    auto clean = safe_entry_name(stored);
    // A link entry could point anywhere once unpacked: refused like a path
    // that leaves the bundle.
    if (!clean || info->is_symlink) {
      LOG_WARN(kBundleLog, "import: a .gedz entry was refused: {}", stored);
      bundle.refused.push_back(stored);
      continue;
    }
    std::string key = text::to_lower(*clean);
    // The first .ged entry in archive order is the one imported. Any later one is indexed like a
    // media entry.
    if (!gedcom && key.ends_with(".ged")) {
      gedcom.emplace(i, std::move(*clean));
      continue;
    }
    // Names that differ only in case share a key: "A.jpg" and "a.jpg" both land under "a.jpg",
    // each keeping its own index and spelling.
    bundle.entries[key].push_back(BundleEntryRef{i, std::move(*clean)});
  }
  if (!gedcom) return std::unexpected(lookup_text_with_args("status.gedz_no_ged", {}));

  auto info = (*archive)->entry_info(gedcom->first);
  if (!info) return std::unexpected(unreadable(info.error().message));
  // read_entry would refuse this size too; testing it here gives the user the same size message as
  // for a plain file.
  if (info->size > limits.max_gedcom_bytes)
    return std::unexpected(unreadable(import_size_error(info->size, limits.max_gedcom_bytes)));
  auto bytes = (*archive)->read_entry(gedcom->first, limits.max_gedcom_bytes);
  if (!bytes) return std::unexpected(unreadable(bytes.error().message));

  // The folder part of the GEDCOM entry's name, without the slash: "tree/family.ged" gives "tree",
  // and "family.ged" gives an empty string.
  auto slash = gedcom->second.rfind('/');
  bundle.base_folder = slash == std::string::npos ? std::string() : gedcom->second.substr(0, slash);
  bundle.archive = std::move(*archive);
  return OpenedImport{std::move(*bytes), std::move(bundle)};
}

}  // namespace corvane
