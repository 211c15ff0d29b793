#pragma once
// The media step of an import: every media link of an imported record
// becomes a link that works inside the vault, copying files into Media/.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vault/bundle.hpp"

namespace corvane {

struct MediaReport {
  std::uint64_t copied = 0;        // files newly written into Media/
  std::uint64_t deduplicated = 0;  // links resolved without a new file
  std::uint64_t external = 0;      // web and mail links kept as they are
  std::vector<std::pair<std::string, std::string>> missing;  // (record label, link as written)
  std::uint64_t skipped = 0;       // refused bundle entries and files of other kinds
  std::vector<std::string> written;  // "Media/<name>" of the files created
};

// The state of one import's media step.
struct MediaCopier {
  std::vector<std::string> written;
  std::filesystem::path vault_root;
  std::map<std::string, std::string> stored_by_source;  // source key -> stored name
  std::uint64_t copied = 0;
  std::uint64_t deduplicated = 0;

  // Adds the counts and written names to the report (after a whole import).
  void add_to(MediaReport& report) const;
};

// Resolves and stores the media links of one record; `links` becomes the
// resulting list. `kept_as`, when given, receives each link as written
// with the link it became (a file copied into Media/, one already there,
// a web address as it is); links not found or not copied are not in it.
// A failure to store a file ends the import: its text is returned (for
// users) and `links` is left empty.
std::expected<void, std::string> import_note_media(
    MediaReport& report, std::string_view label, std::vector<std::string>& links, const MediaSource& source,
    MediaCopier& copier, std::vector<std::pair<std::string, std::string>>* kept_as = nullptr);

// Removes files an import wrote ("Media/<name>" only), best effort.
void take_back_media_files(const std::filesystem::path& vault, const std::vector<std::string>& names);

// Logs a failed copy and gives its text for users.
std::string media_copy_failure_text(std::string_view file, std::string_view error);

// The accepted entry of a bundle that a relative link names.
std::optional<BundleEntryRef> find_bundle_entry(const MediaBundle& bundle, std::string_view link);

}  // namespace corvane
