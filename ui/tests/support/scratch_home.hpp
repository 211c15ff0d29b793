#pragma once
// A scratch home for a test of the window: HOME and the XDG folders point
// into a fresh folder (removed at the end), the language variables are
// cleared, and the product's identity is installed first, as the entry
// does, so that the data folder has its real name. The update check asks
// a closed port on this computer unless a test points it elsewhere.
#include <filesystem>
#include <memory>
#include <string_view>

#include "config/settings_file.hpp"
#include "gui/app/profile.hpp"
#include "test_support.hpp"

namespace corvane::ui::testing {

class ScratchHome {
 public:
  explicit ScratchHome(const ProductProfile& profile);
  ~ScratchHome();
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // <roaming>/<short name>: config.toml and logs/ live there.
  std::filesystem::path data_folder() const { return app_data_folder(); }
  // Writes config.toml with `text`.
  void write_settings(std::string_view text) const;
  // Copies examples/vault to <root>/Example and writes settings naming it
  // (no update check, no autocommit); gives the copy's path.
  std::filesystem::path copy_example_vault() const;

 private:
  std::filesystem::path root_;
  corvane::testing::ScopedEnv home_, config_, data_, cache_, state_;
  corvane::testing::ScopedEnv language_, lc_all_, lc_messages_, lang_, update_url_;
  corvane::testing::IsolatedGitConfig git_;
};

}  // namespace corvane::ui::testing
