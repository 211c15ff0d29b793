// corvane-vault-tool demo <folder>: the demo vault built in <folder> by the
// window's own steps (listed first among the known vaults of config.toml,
// then built from the product's sample unless it is there already), so that
// a scratch home can start on it.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/vault_ops/demo.hpp"
#include "load/counter_seed.hpp"
#include "places/rewrite_places.hpp"
#include "product_profile.hpp"
#include "text.hpp"

namespace corvane::bench {

int demo_command(const char* folder_arg) {
  auto profile = desktop::product_profile();
  install_app_identity(profile->app_identity());
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(folder_arg, ec);
  if (ec) folder = folder_arg;
  folder = folder.lexically_normal();
  const std::string shown = text::decode_utf8_lossy(folder.string());

  auto sample = ui::find_sample_importer(*profile);
  if (!sample) {
    fmt::print(stderr, "error: the product has no sample with an importer\n");
    return 1;
  }
  prepare_demo_vault(folder);
  fmt::print("listed first among the known vaults in {}\n", text::decode_utf8_lossy(app_config_path().string()));
  auto built = build_demo_vault(folder, *sample, make_rewrite_place_steps(), new_vault_counters_before_commit(folder));
  if (!built) {
    fmt::print(stderr, "error: {}\n", built.error());
    return 1;
  }
  if (built->built)
    fmt::print("built the demo vault in {}: {} persons, {} families\n", shown, built->persons, built->families);
  else
    fmt::print("the demo vault in {} is built already: left as it is\n", shown);
  return 0;
}

}  // namespace corvane::bench
