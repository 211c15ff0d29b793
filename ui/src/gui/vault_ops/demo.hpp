#pragma once
// The demo vault for the window: the sample and its importer from the
// product profile, where the demo lives, and the job that builds (once) and
// opens it.
#include <filesystem>
#include <optional>

#include "tk/task.hpp"
#include "vault/demo_vault.hpp"
#include "vault/known_vaults.hpp"

namespace corvane::ui {

class ProductProfile;

// The profile's sample with the convert step of the first importer row whose
// id is the sample's importer id; none without a sample or such a row.
std::optional<DemoSample> find_sample_importer(const ProductProfile& profile);

// "Demo vault" under the archives folder; none when it is unknown.
std::optional<std::filesystem::path> demo_vault_location();

// Builds the demo into `folder` unless it is there (build_demo_vault, with
// the place steps), then puts it first among the known vaults as `listed`
// (prepare_demo_vault) and opens it; yields VaultLoaded like any opening.
// A build that fails lists nothing.
tk::Task start_demo_vault_job(DemoSample sample, std::filesystem::path folder, std::filesystem::path listed);

}  // namespace corvane::ui
