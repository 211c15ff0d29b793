#pragma once
// Writes the static site of a family into a folder: the privacy view, the
// site family without persons flagged for research, every composed file,
// then the persons' images copied from the vault.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "model/records.hpp"
#include "reports/site_kit.hpp"
#include "result.hpp"

namespace corvane {

struct SiteExportRequest {
  std::filesystem::path vault_folder;  // the base of the persons' media paths
  SiteOptions options;
  std::optional<std::int32_t> reference_year;  // none: living persons stay as they are
  SharedTree family;
  std::filesystem::path output_folder;
  std::shared_ptr<const SiteTreeCards> tree_cards;  // none: no tree page, no mini-trees
};

// The manifest of what the last successful export wrote, one relative path
// a line, sorted.
inline constexpr std::string_view kSiteManifestName = ".site-files";

// Success: the output folder as display text. Failure: "<path>: <the
// system's text>" of the file-system error that stopped the export, or why
// the output folder or a path in it was refused. The site is written whole
// or not at all: it is put together in a folder of its own inside the
// output folder and moved into place by renaming once every file is
// written, so a failed export (a full disk, say) leaves the output folder
// as it was (one it made is taken away again).
// - an output folder that is the vault, lies in it or holds it is refused
//   before anything is written;
// - every file is written as a new file (a temporary file renamed over the
//   name), so a hard link at an output name keeps its bytes;
// - nothing is written or copied through a symbolic link below the output
//   folder, nor over a folder, FIFO, device or socket; such an entry fails
//   the export with its path (a manifest of that kind before the first
//   page is written);
// - an image is copied only when its real path lies inside the vault;
//   others are skipped (with a warning in the log when they lie outside)
//   and left out of the pages, which show only the images the site holds.
// After a success the manifest is replaced and the regular files that the
// previous manifest lists and this run did not write are removed (nothing
// else); a failed export removes nothing and keeps the old manifest.
Result<std::string> export_site(SiteExportRequest request);

}  // namespace corvane
