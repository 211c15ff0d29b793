#pragma once
// The window's root view and its own pieces: the vault picker, the loading
// and error screens, the screen switcher, the quick find and the status
// banners. App::view (root.cpp) puts them together; each piece is a pure
// function of the App so that tests can build it alone.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "gui/app/clock.hpp"
#include "gui/app/panel_id.hpp"
#include "gui/app/view_kind.hpp"
#include "tk/element.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

struct App;
struct VaultWorkspace;
struct StatusLine;
class Message;
class ProductProfile;

// --- Pieces of App::view

// The smallest room (logical units) in which every screen, side panel and
// dialog lays out with each control and label whole. A smaller window
// shows the view laid out at this size and scrolls it both ways, so that
// nothing is squeezed away; a window at least this large is not touched.
inline constexpr tk::Size kSmallestLayout{960, 540};

tk::Element vault_picker_view(const App& app);
tk::Element loading_screen_view(const App& app);
tk::Element vault_error_view(const App& app);
// The window as it first shows a vault being opened, before any of the
// vault's data has come: the home of `ws` (a workspace holding no vault but
// the panels the vault opens with) under `status`. Laid out ahead while the
// vault loads, so that the frame which shows it finds its fonts, texts and
// pictures ready. The elements may point into `ws`: it must outlive them.
tk::Element opened_vault_stand_in(const App& app, const VaultWorkspace& ws, const StatusLine* status);

// One open tab as the switcher sees it: its key and its title.
struct OpenTab {
  ViewKind key;
  std::string title;
};
// Main tab first (the home tab has no key and is left out), then the extra tabs.
std::vector<OpenTab> open_tabs_of(const VaultWorkspace& ws);

// `current` is none while the home screen is shown.
tk::Element screen_switcher_row(const std::optional<ViewKind>& current, const std::vector<OpenTab>& tabs,
                                const ProductProfile& profile);
// The quick-find card stacked over `frame`; only while the query is present.
tk::Element quick_find_layer(tk::Element frame, const App& app);
// `state` with the progress bar, the status message and the editing reminder.
tk::Element status_banner_column(tk::Element state, const App& app);
// The same with `status` (none: no status line) in place of the App's own.
tk::Element status_banner_column(tk::Element state, const App& app, const StatusLine* status);

// --- What the root view samples from the clock

// Each side panel whose animation record exists, sampled at `now`.
std::map<PanelId, float> panel_openness_at(const App& app, Instant now);
// 0..1 over the 0.6 s after `start`; 1 without a start, 0 before it.
float fade_progress(std::optional<Instant> start, Instant now);

// --- The picker's list of known vaults

// The known vaults of the settings file at `file`, read without side
// effects: a missing, unreadable or broken file gives an empty list and is
// neither set aside, copied nor logged (start-up reports a broken file).
std::vector<VaultEntry> read_known_vaults_quietly(const std::filesystem::path& file);
// Whether handling `message` may change the known-vault list or the language.
bool rereads_known_vaults(const Message& message);
// While the picker shows: reads the list on entering it, and again when
// `reread` says so. Never called from a view.
void refresh_known_vaults(App& app, bool reread);

}  // namespace corvane::ui
