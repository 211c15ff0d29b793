#pragma once
// Reading an import file: a plain file, or a .gedz bundle (a zip holding
// a GEDCOM file and the media it links to). Media entries stay packed and
// are read one at a time by the media import.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "logging.hpp"
#include "result.hpp"

struct zip;  // the zip library's archive (zip_t)

namespace corvane {

// Why a zip entry could not be unpacked: `io` for a failed read of the
// archive or a failed write, otherwise the archive itself (an entry that
// cannot be opened, or one larger than it declares).
struct ZipEntryError {
  bool io = false;
  std::string message;
};

// Streams entry `index` (named `name` in messages) into a new file `file`
// (created exclusively, never through a link, flushed), stopping as soon as
// the entry passes `declared` bytes, the size its header gives. Gives the
// number of bytes written; on failure `file` is removed again.
std::expected<std::uint64_t, ZipEntryError> unpack_zip_entry_to_file(zip* archive, std::uint64_t index,
                                                                      std::string_view name, std::uint64_t declared,
                                                                      const std::filesystem::path& file);

// Limits that keep a hostile bundle from exhausting memory or disk.
struct BundleLimits {
  std::uint64_t max_entries = 100'000;
  std::uint64_t max_gedcom_bytes = 256ull << 20;  // 268435456
  std::uint64_t max_entry_bytes = 1ull << 30;     // one media entry
  std::uint64_t max_total_bytes = 8ull << 30;     // everything read from one bundle
};

// An open zip archive read by one reader at a time.
class BundleArchive {
 public:
  // The zip library's own error text on failure; `io_error` tells an
  // unreadable file apart from one that is not a zip.
  static std::expected<std::unique_ptr<BundleArchive>, std::pair<bool, std::string>> open(
      const std::filesystem::path& path, const BundleLimits& limits = {});
  ~BundleArchive();
  BundleArchive(const BundleArchive&) = delete;
  BundleArchive& operator=(const BundleArchive&) = delete;

  std::uint64_t entry_count() const;

  struct EntryInfo {
    std::string name;            // as stored
    std::uint64_t size = 0;      // declared uncompressed size
    bool is_symlink = false;
  };
  Result<EntryInfo> entry_info(std::uint64_t index) const;

  // Reads one entry whole, streaming it and stopping with an error as soon
  // as it exceeds `max_bytes`, its declared size, or the bundle's total.
  // A second read while one is running is a programming error.
  Result<std::string> read_entry(std::uint64_t index, std::uint64_t max_bytes);
  Result<std::string> read_entry(std::uint64_t index) { return read_entry(index, limits_.max_entry_bytes); }

  // The same checks, but the entry is streamed into a new file `file`
  // (see unpack_zip_entry_to_file) instead of memory: for media entries,
  // which may be large.
  Result<std::uint64_t> unpack_entry_to_file(std::uint64_t index, const std::filesystem::path& file);

 private:
  BundleArchive() = default;
  // The entry's header, checked against `max_bytes` and what is left of the
  // bundle's total before anything is read.
  Result<EntryInfo> entry_within_limits(std::uint64_t index, std::uint64_t max_bytes) const;
  void* zip_ = nullptr;  // zip_t
  BundleLimits limits_;
  std::uint64_t total_read_ = 0;
  std::atomic<bool> borrowed_{false};
};

struct BundleEntryRef {
  std::uint64_t index = 0;
  std::string name;  // as safe_entry_name gave it
  bool operator==(const BundleEntryRef&) const = default;
};

struct MediaFolder {
  std::filesystem::path folder;
};

struct MediaBundle {
  std::unique_ptr<BundleArchive> archive;
  std::string base_folder;
  // Lower-case entry name -> entries of that name, in archive order.
  std::unordered_map<std::string, std::vector<BundleEntryRef>> entries;
  std::vector<std::string> refused;  // names as stored, in archive order
};

using MediaSource = std::variant<MediaFolder, MediaBundle>;

// The cleaned relative name ("\" as "/"), or nothing for a name that is
// absolute, has a drive prefix, or has a "." or ".." segment.
std::optional<std::string> safe_entry_name(std::string_view name);

struct OpenedImport {
  std::string bytes;  // the GEDCOM entry, or the whole plain file
  MediaSource source;
};

// The text of an import file refused for its size (the GEDCOM size error).
std::string import_size_error(std::uint64_t bytes, std::uint64_t max_bytes);

// Steps 0-4 of an import: reads the chosen file (or the GEDCOM entry of a
// bundle) and indexes the bundle's entries. Error texts are for users. A
// file or GEDCOM entry above `max_gedcom_bytes` is refused unread.
std::expected<OpenedImport, std::string> open_import_file(const std::filesystem::path& path,
                                                          const BundleLimits& limits = {});

// Reads the chosen file, then runs the importer's callbacks: `decode`
// (bytes -> text) and `convert` (text -> result with a `warnings` list,
// each logged). Callback errors are passed through unchanged.
template <class ImportResult>
std::expected<std::pair<ImportResult, MediaSource>, std::string> unpack_gedz_bundle(
    const std::filesystem::path& path,
    const std::function<std::expected<std::string, std::string>(std::string_view)>& decode,
    const std::function<std::expected<ImportResult, std::string>(const std::string&)>& convert,
    const std::function<void(int)>& progress) {
  if (progress) progress(0);
  auto opened = open_import_file(path);
  if (!opened) return std::unexpected(opened.error());
  auto text = decode(opened->bytes);
  if (!text) return std::unexpected(text.error());
  // The file's bytes are not needed past their decoding: a large file's are
  // given back before the conversion builds its records.
  std::string().swap(opened->bytes);
  if (progress) progress(1);
  auto result = convert(*text);
  if (!result) return std::unexpected(result.error());
  for (const auto& warning : result->warnings) LOG_WARN("corvane_core::vault::rewrite", "import: {}", warning);
  return std::pair<ImportResult, MediaSource>(std::move(*result), std::move(opened->source));
}

}  // namespace corvane
