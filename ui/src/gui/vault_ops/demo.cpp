/*
 * Pairs the product's sample with the import steps that can read it, names the demo's folder, and
 * runs the job that builds and opens the demo. The lookup packs the file's bytes, the media and a
 * convert function into one DemoSample, which the job passes to the vault builder. The job works
 * on captured values only, so it needs neither the app nor the profile.
 */
#include "gui/vault_ops/demo.hpp"

#include <string>
#include <utility>

#include "config/archives.hpp"
#include "gui/app/profile.hpp"
#include "gui/startup.hpp"
#include "load/counter_seed.hpp"
#include "places/rewrite_places.hpp"
#include "vault/known_vaults.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {
// The length travels with the pointer, so zero bytes inside a media file do not cut the text
// short.
std::string bytes_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
}  // namespace

std::optional<DemoSample> find_sample_importer(const ProductProfile& profile) {
  SampleImport sample = profile.sample_gedcom();
  if (sample.file_bytes.empty()) return std::nullopt;  // a product without a sample
  const ImporterEntry* row = nullptr;
  for (const ImporterEntry& entry : profile.import_actions()) {
    if (entry.id == sample.importer_id) {
      row = &entry;
      break;
    }
  }
  if (row == nullptr) return std::nullopt;
  DemoSample demo;
  demo.bytes = bytes_text(sample.file_bytes);
  for (const SampleMedia& media : sample.attached_media) demo.extra_files.emplace_back(media.name, bytes_text(media.bytes));
  // The row's two steps: the file's bytes to text, the text to the graph.
  auto read = row->read;
  auto convert = row->convert;
  // Captures copies of the two steps, not the row, so the function does not depend on how long the
  // row lives. A failure of either step is passed on as its message alone.
  demo.convert = [read, convert](std::string_view bytes) -> std::expected<FamilyTree, std::string> {
    auto text = read(bytes);
    if (!text) return std::unexpected(std::move(text.error().message));
    auto outcome = convert(*text);
    if (!outcome) return std::unexpected(std::move(outcome.error().message));
    return std::move(outcome->tree);
  };
  return demo;
}

std::optional<fs::path> demo_vault_location() {
  auto root = default_archives_root();
  if (!root) return std::nullopt;
  return *root / "Demo vault";
}

tk::Task start_demo_vault_job(DemoSample sample, fs::path folder, fs::path listed) {
  return spawn_loaded_vault_job(
      [sample = std::move(sample), folder, listed]() -> std::expected<LoadedVault, std::string> {
        auto built = build_demo_vault(folder, sample, make_rewrite_place_steps(), new_vault_counters_before_commit(folder));
        if (!built) return std::unexpected(std::move(built.error()));
        // Listed only once it holds the demo: a failed build leaves the
        // known vaults as they were.
        prepare_demo_vault(listed);
        return open_vault_job(folder);
      });
}

}  // namespace corvane::ui
