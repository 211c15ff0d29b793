/*
 * Fills a folder with the sample family in one pass, and does nothing when a real "Persons"
 * directory is already there. The steps run in a fixed order: clear the way for that directory,
 * write the extra files, convert the sample, then hand the tree to rewrite_vault. This code
 * creates no "Persons" itself, so a build that stops before the rewrite is tried again on the next
 * call.
 */
#include "vault/demo_vault.hpp"

#include <system_error>

#include <fmt/format.h>

#include "files.hpp"
#include "i18n/locale.hpp"
#include "logging.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kDemoVaultLog = "corvane_ui::gui::startup";
}

bool demo_vault_built(const fs::path& folder) {
  std::error_code ec;
  return fs::symlink_status(folder / "Persons", ec).type() == fs::file_type::directory && !ec;
}

std::expected<DemoBuild, std::string> build_demo_vault(const fs::path& folder, const DemoSample& sample,
                                                       std::shared_ptr<RewritePlaceSteps> place_steps,
                                                       std::function<void(const FamilyTree&)> before_commit) {
  // The default result reports built as false with both counts at zero.
  if (demo_vault_built(folder)) return DemoBuild{};
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(ec.message());
  // Something else where the Persons folder belongs (a file, a link) would
  // stop the notes from being written: it is kept aside under another name.
  const fs::path persons = folder / "Persons";
  // A real directory has already led to the early return, so whatever is found here is a file, a
  // link or the like.
  if (fs::symlink_status(persons, ec).type() != fs::file_type::not_found && !ec &&
      !set_unreadable_file_aside(persons))
    return std::unexpected(fmt::format("{} is in the way of the demo's notes", persons.string()));
  for (const auto& [name, bytes] : sample.extra_files) {
    auto target = join_vault_relative_path(folder, name);
    // A refused name takes the same path as a failed write: one warning, and the loop goes on.
    Status written = target ? write_file_atomically(*target, bytes)
                            : Status(fail("the name would leave the vault folder"));
    if (!written) LOG_WARN(kDemoVaultLog, "demo extra file {}: {}", name, written.error().message);
  }
  if (!sample.convert) return std::unexpected(std::string("no importer for the sample"));
  auto tree = sample.convert(sample.bytes);
  if (!tree) return std::unexpected(std::move(tree.error()));
  DemoBuild build{true, tree->persons.size(), tree->families.size()};

  RewriteRequest request;
  request.commit_message = lookup_text("history.commit_demo");
  request.vault_root = folder;
  // Must be read before the next line moves the pointer away; afterwards it would be null and
  // places would stay off.
  request.places = place_steps != nullptr;
  request.place_steps = std::move(place_steps);
  request.mode = RewriteMode::Fresh;
  request.before_commit = std::move(before_commit);
  auto outcome = rewrite_vault(*tree, std::nullopt, request, [](RewriteStage) {});
  if (!outcome) return std::unexpected(std::move(outcome.error().message));
  if (outcome->place_mirror_error)
    LOG_WARN(kDemoVaultLog, "demo vault: the place notes did not land: {}", *outcome->place_mirror_error);
  return build;
}

}  // namespace corvane
