/*
 * Builds and removes the folder that a test's environment variables point into, and writes
 * settings there. The root is made first because the variables' values are formed from it; the
 * subfolders and the app identity follow once the variables are set.
 */
#include "scratch_home.hpp"

#include <fmt/format.h>

namespace corvane::ui::testing {

namespace fs = std::filesystem;

namespace {
fs::path make_root() { return corvane::testing::fresh_test_dir("ui-home"); }
}  // namespace

ScratchHome::ScratchHome(const ProductProfile& profile)
    : root_(make_root()),
      home_("HOME", (root_ / "home").c_str()),
      config_("XDG_CONFIG_HOME", (root_ / "config").c_str()),
      data_("XDG_DATA_HOME", (root_ / "data").c_str()),
      cache_("XDG_CACHE_HOME", (root_ / "cache").c_str()),
      state_("XDG_STATE_HOME", (root_ / "state").c_str()),
      language_("LANGUAGE", nullptr),
      lc_all_("LC_ALL", nullptr),
      lc_messages_("LC_MESSAGES", nullptr),
      lang_("LANG", nullptr),
      update_url_("CORVANE_UPDATE_URL", "http://127.0.0.1:9") {
  for (const char* sub : {"home", "config", "data", "cache", "state"}) fs::create_directories(root_ / sub);
  install_app_identity(profile.app_identity());
}

ScratchHome::~ScratchHome() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void ScratchHome::write_settings(std::string_view text) const {
  corvane::testing::spit(app_config_path(), text);
}

fs::path ScratchHome::copy_example_vault() const {
  const fs::path vault = root_ / "Example";
  // Existing files are not overwritten: a second call on the same home throws.
  fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
  write_settings(fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
      vault.string()));
  return vault;
}

}  // namespace corvane::ui::testing
