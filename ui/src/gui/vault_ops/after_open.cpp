#include "gui/vault_ops/after_open.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/workspace.hpp"
#include "gui/vault_ops/demo.hpp"
#include "gui/vault_ops/handler_helpers.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "places/data_download.hpp"
#include "vault/counters.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kAfterOpenLog = "corvane_ui::gui::vault_ops::after_open";
constexpr std::uint32_t kDefaultNagAfterDays = 14;
constexpr std::uint64_t kSecondsPerDay = 86'400;

// Whole days from `since` (Unix seconds) to `now`; 0 for a clock before
// 1970 or before the copy.
std::uint64_t whole_days_since(std::uint64_t since, WallTime now) {
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  const std::uint64_t now_secs = secs > 0 ? static_cast<std::uint64_t>(secs) : 0;
  return now_secs > since ? (now_secs - since) / kSecondsPerDay : 0;
}

}  // namespace

void check_copy_staleness(App& app, const std::filesystem::path& vault_root, const VaultFileTimes& times) {
  const AppConfig settings = load_app_config();
  // The open vault's own entry: the list's order says nothing about which
  // vault is open (a vault opened by path need not be first).
  const VaultEntry* entry = nullptr;
  for (const auto& known : settings.vaults)
    if (same_vault_root(known.path, vault_root)) {
      entry = &known;
      break;
    }
  if (entry == nullptr) return;
  if (!vault_changed_since(times, entry->last_backup_at)) return;

  if (!entry->last_backup_at) {
    app.set_status(StatusLine::ordinary(lookup_text("status.copy_never")));
    return;
  }
  const std::uint64_t days = whole_days_since(*entry->last_backup_at, app.clock->wall_now());
  const std::uint32_t threshold = settings.backup && settings.backup->nag_after_days ? *settings.backup->nag_after_days : kDefaultNagAfterDays;
  if (days < threshold) return;
  app.set_status(StatusLine::ordinary(lookup_plural_text("status.copy_stale", days, {{"count", fmt::format("{}", days)}})));
}

void show_deferred_status(App& app, const std::optional<std::filesystem::path>& vault_root) {
  auto deferred = std::exchange(app.reload_marks.status_before_reload, std::nullopt);
  if (!deferred) return;
  if (vault_root && same_vault_root(deferred->first, *vault_root)) {
    app.set_status(std::move(deferred->second));
    app.status_pinned = true;
  }
}

void check_places_rule(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (ws == nullptr) return;
  const Counters counters = load_counters(ws->vault_root);
  if (counters.places_rule >= kCurrentPlacesRule) return;
  if (check_vault_format(ws->vault_root).status == VaultFormatStatus::Newer) return;
  // Places the program pinned on its own, which the re-check action of the
  // place settings may still improve.
  if (!ws->place_index->places_to_recheck().empty()) {
    // The notice must be seen: with another status on screen it waits,
    // and so does the stamp.
    if (app.status && !app.status->text.empty()) return;
    StatusLine line = StatusLine::ordinary(lookup_text("status.places_rule_changed"));
    line.persistent = true;
    app.set_status(std::move(line));
  }
  stamp_places_rule(ws->vault_root);
}

void mark_place_data_prompted() {
  if (auto saved = update_app_config([](AppConfig& config) { config.place_data_prompted = true; }); !saved)
    LOG_WARN(kAfterOpenLog, "place data offer: settings not saved: {}", saved.error().message);
}

void offer_place_database(App& app) {
  if (load_app_config().place_data_prompted) return;
  VaultWorkspace* ws = app.workspace();
  if (ws == nullptr) return;
  // Without a download address the offer's one button could only fail.
  if (!data_host_base()) return;
  const bool has_person = std::ranges::any_of(ws->tree->persons, [](const auto& entry) { return !entry.second.research; });
  if (!has_person) return;
  if (ws->overlay || !ws->main_tab.is_home()) return;
  if (const auto demo = demo_vault_location(); demo && *demo == ws->vault_root) return;
  mark_place_data_prompted();
  ws->overlay = PlaceDataOfferOverlay{};
}

}  // namespace corvane::ui
