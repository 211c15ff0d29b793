/*
 * Runs the update question in two steps: a message handler turns the settings switch into a worker
 * job, and the job's answer comes back as a message that is judged by the settings as they stand
 * by then. The settings file is the memory between checks; it holds the switch, the version last
 * named and the day of the last counted answer, while the App holds the notice waiting to be
 * shown.
 */
#include "gui/handlers/update_check.hpp"

#include <chrono>

#include "app_identity.hpp"
#include "config/settings_file.hpp"
#include "gui/app/messages/update_check.hpp"
#include "gui/background/spawn.hpp"
#include "logging.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kUpdateCheckLog = "corvane_ui::gui::handlers::update_check";

}  // namespace

std::uint64_t update_day(const App& app) {
  // Floors towards the past: a clock on 1969-12-31 gives -1, which the guard below turns into 0
  // before the unsigned cast could make it a huge day number.
  const auto days = std::chrono::floor<std::chrono::days>(app.clock->wall_now()).time_since_epoch().count();
  return days > 0 ? static_cast<std::uint64_t>(days) : 0;
}

std::optional<UpdateAsk> toggle_update_check(App& app, bool on) {
  report_settings_save(app, update_app_config([on](AppConfig& config) { config.update_check = on; }));
  if (!app_identity().download_page_path) return std::nullopt;
  if (!on) app.update_notice.reset();
  return on ? UpdateAsk::TurnedOn : UpdateAsk::TurnedOff;
}

void apply_update_answer(App& app, UpdateAsk ask, const UpdateResult& result) {
  if (!result) {
    LOG_INFO(kUpdateCheckLog, "update check did not complete: {}", result.error());
    return;
  }
  // The switch is read from the file again, since it may have gone off while the job ran; a
  // missing setting counts as on.
  if (ask == UpdateAsk::TurnedOff || !load_app_config().update_check.value_or(true)) {
    report_settings_save(app, update_app_config([](AppConfig& config) { config.update_latest.reset(); }));
    return;
  }
  // Must be read before the save below replaces it. With release 1.2 running and 1.2 stored, an
  // answer of 1.3 is announced; a second 1.3 finds itself stored and stays quiet.
  const std::optional<std::string> announced_before = load_app_config().update_latest;
  const std::uint64_t today = update_day(app);
  report_settings_save(app, update_app_config([&](AppConfig& config) {
    if (ask != UpdateAsk::TurnedOn) config.update_checked_day = today;
    config.update_latest = *result;
  }));
  const std::optional<std::string>& latest = *result;
  if (!latest || !version_is_newer(*latest, app_identity().version)) return;
  if (latest == announced_before) return;
  app.update_notice = *latest;
}

tk::Task start_update_check(UpdateAsk ask) {
  return spawn_job([ask] { return fetch_latest_version(ask); },
                   [ask](UpdateResult result) -> Message { return m::UpdateAnswered{ask, std::move(result)}; },
                   [ask](std::string why) -> Message { return m::UpdateAnswered{ask, std::unexpected(std::move(why))}; });
}

HandlerOutcome handle_update_check_message(App& app, Message message) {
  if (const auto* toggle = message.get_if<m::ToggleUpdateCheck>()) {
    const auto ask = toggle_update_check(app, toggle->v0);
    return HandlerOutcome::consumed(ask ? start_update_check(*ask) : tk::Task::none());
  }
  if (const auto* answer = message.get_if<m::UpdateAnswered>()) {
    apply_update_answer(app, answer->ask, answer->result);
    return HandlerOutcome::consumed();
  }
  return HandlerOutcome::pass(std::move(message));
}

}  // namespace corvane::ui
