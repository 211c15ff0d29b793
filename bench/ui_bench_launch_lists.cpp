/*
 * Prepares a launch measurement: a scratch environment, an offscreen toolkit, and the lists
 * derived from a loaded tree. The two set-up functions change process-wide state, so call them
 * before starting threads or code that reads those variables. The list builder takes its inputs as
 * arguments and keeps its result type private.
 */
#include "ui_bench_launch.hpp"

#include <cstdlib>
#include <string>
#include <vector>

#include "assets.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "tk/platform.hpp"

namespace corvane::bench {

namespace {

struct Lists {
  std::vector<ui::PersonListRow> rows;
  std::vector<std::string> labels;
  ui::VaultDashboard dashboard;
};

}  // namespace

std::shared_ptr<void> build_derived_lists(const FamilyTree& tree, std::string_view vault_root,
                                          const ui::ProductProfile& profile) {
  auto lists = std::make_shared<Lists>();
  lists->labels = ui::translated_label_list([&] { return profile.source_categories(); });
  lists->rows = ui::people_list_rows(tree.persons);
  lists->dashboard = ui::compute_vault_dashboard(tree, vault_root);
  // The conversion to void keeps the deleter made for Lists, so the last handle still destroys all
  // three members.
  return lists;
}

void scratch_home(const std::filesystem::path& root) {
  // Folders that already exist are accepted; a failure throws before any variable changes.
  for (const char* sub : {"home", "config", "data", "cache", "state"}) std::filesystem::create_directories(root / sub);
  ::setenv("HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
  ::setenv("CORVANE_UPDATE_URL", "http://127.0.0.1:9", 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
}

// The final 0 keeps a platform the caller has already set, unlike the overwriting 1 in
// scratch_home.
void offscreen_window_platform() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  tk::init_platform(true);
  // A font with no embedded asset is skipped and the rest still register.
  for (const char* font : {"fonts/Inter-Regular.otf", "fonts/Inter-Medium.otf", "fonts/Inter-SemiBold.otf",
                           "fonts/Inter-Bold.otf", "fonts/Fraunces_600SemiBold.ttf",
                           "fonts/Fraunces_600SemiBold_Italic.ttf"})
    if (auto bytes = assets::embedded_asset(font))
      tk::register_font({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
  tk::set_default_font_family("Inter");
}

}  // namespace corvane::bench
