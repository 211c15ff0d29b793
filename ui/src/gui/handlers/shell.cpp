#include "gui/handlers/shell.hpp"

#include <functional>
#include <optional>
#include <vector>
#include <string>

#include "config/settings_file.hpp"
#include "gui/app/status.hpp"
#include "gui/handlers/add_relative.hpp"
#include "gui/handlers/media.hpp"
#include "gui/handlers/map_packs.hpp"
#include "gui/handlers/media_tags.hpp"
#include "gui/handlers/place_merge.hpp"
#include "gui/handlers/place_review.hpp"
#include "gui/handlers/place_upkeep.hpp"
#include "gui/handlers/place_data.hpp"
#include "gui/handlers/shell_arms.hpp"
#include "gui/handlers/shell_panels.hpp"
#include "gui/jobs/deliver.hpp"
#include "gui/shortcuts/shortcut_case.hpp"
#include "gui/vault_ops/exports.hpp"
#include "i18n/locale.hpp"
#include "i18n/relation_kinds.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// Every relation row of the open edit forms. The baseline's rows are
// relabelled with the draft's, so that a change of language alone never
// reads as an unsaved change of the form.
void for_each_relation_row(VaultWorkspace& ws, const std::function<void(RelationRow&)>& change) {
  for (auto& [id, state] : ws.edit_states) {
    for (RelationRow& row : state.draft.relation_rows) change(row);
    for (RelationRow& row : state.baseline.relation_rows) change(row);
  }
}

void set_language(App& app, const std::string& code) {
  VaultWorkspace* ws = app.workspace();
  // The rows show labels of the outgoing language: they become kind names
  // while that language is still installed, and labels again once the new
  // one is. A text that names no kind is left exactly as typed.
  if (ws)
    for_each_relation_row(*ws, [](RelationRow& row) {
      std::string name = canonical_relation_kind(text::trim(row.kind));
      if (find_relation_kind(name)) row.kind = std::move(name);
    });
  set_locale(code);
  if (ws)
    for_each_relation_row(*ws, [](RelationRow& row) {
      if (!text::trim(row.kind).empty()) row.kind = relation_kind_label(row.kind);
    });
  report_settings_save(app, update_app_config([&](AppConfig& config) { config.language = code; }));
  // Everything that shows translated text is built again: the open tabs
  // (with the health panel's scans) here, the derived lists by the
  // dispatcher's step after the message, which rebuilds lists it holds no
  // revision for.
  app.refresh_open_tabs();
  app.derived_lists_revision.reset();
}

// The answers of the health panel's scans and of the statistics, research
// health and analysis screens' jobs. Nothing without an open vault: the
// slots died with it.
std::optional<tk::Task> job_result_arm(App& app, Message& message) {
  VaultWorkspace* ws = app.workspace();
  if (auto* m = message.get_if<m::DuplicatesScanned>()) {
    if (ws) deliver_result(app, ws->duplicate_scan, m->v0, std::move(m->v1));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::DuplicatesScanFailed>()) {
    if (!ws) return tk::Task{};
    return deliver_failure(app, ws->duplicate_scan, m->v0);
  }
  if (auto* m = message.get_if<m::QualityScanned>()) {
    if (ws) deliver_result(app, ws->quality_scan, m->v0, QualityScanResult{std::move(m->v1), std::move(m->v2)});
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::QualityScanFailed>()) {
    if (!ws) return tk::Task{};
    return deliver_failure(app, ws->quality_scan, m->v0);
  }
  auto to_screens = [&]<class S>(const JobToken& token, auto value) {
    if (ws) for_each_screen_of_kind<S>(*ws, [&](S& s) { deliver_result(app, s.job, token, value); });
    return tk::Task{};
  };
  auto fail_screens = [&]<class S>(const JobToken& token) {
    std::vector<tk::Task> wakes;
    if (ws)
      for_each_screen_of_kind<S>(*ws, [&](S& s) {
        if (tk::Task t = deliver_failure(app, s.job, token); !t.is_none()) wakes.push_back(std::move(t));
      });
    return wakes.empty() ? tk::Task{} : std::move(wakes.front());
  };
  if (auto* m = message.get_if<m::StatsReady>()) return to_screens.operator()<StatsScreen>(m->v0, std::move(m->v1));
  if (auto* m = message.get_if<m::StatsFailed>()) return fail_screens.operator()<StatsScreen>(m->v0);
  if (auto* m = message.get_if<m::HealthReady>())
    return to_screens.operator()<ResearchHealthScreen>(m->v0, std::move(m->v1));
  if (auto* m = message.get_if<m::HealthFailed>()) return fail_screens.operator()<ResearchHealthScreen>(m->v0);
  if (auto* m = message.get_if<m::AnalysisReady>())
    return to_screens.operator()<AnalysisScreen>(m->v0, std::move(m->v2));
  if (auto* m = message.get_if<m::AnalysisFailed>()) return fail_screens.operator()<AnalysisScreen>(m->v0);
  return std::nullopt;
}

}  // namespace

HandlerOutcome handle_shell_message(App& app, Message message) {
  if (auto task = job_result_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = open_reports_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (message.get_if<m::StatusTick>()) {
    if (app.status && !app.status->is_error() && !app.status->persistent &&
        status_hold_over(app.status_shown_at, app.clock->now())) {
      app.status.reset();
      app.status_shown_at.reset();
    }
    return HandlerOutcome::consumed();
  }
  if (message.get_if<m::ClearStatus>()) {
    app.status.reset();
    app.status_shown_at.reset();
    return HandlerOutcome::consumed();
  }
  if (const auto* m = message.get_if<m::OpenMedia>()) {
    open_media(app, m->v0);
    return HandlerOutcome::consumed();
  }
  if (message.get_if<m::CloseModal>()) {
    // The review's decisions are in the notes already; with autocommit on,
    // the next snapshot is labelled with their count.
    if (const PlaceReviewState* review = open_place_review_state(app))
      label_review_snapshot(app, count_review_decisions(*review));
    if (auto task = close_place_comparison(app)) return HandlerOutcome::consumed(std::move(*task));
    if (VaultWorkspace* ws = app.workspace()) ws->overlay.reset();
    return HandlerOutcome::consumed();
  }
  if (auto task = place_merge_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = place_upkeep_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (message.get_if<m::PlaceDataInstall>()) {
    if (VaultWorkspace* ws = app.workspace()) ws->overlay.reset();
    return HandlerOutcome::consumed(start_place_data_download(app));
  }
  if (auto task = map_packs_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = shell_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = add_relative_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = photo_overlay_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = handle_rebind_message(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = handle_panel_message(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (const auto* m = message.get_if<m::SetLanguage>()) {
    set_language(app, m->v0);
    return HandlerOutcome::consumed();
  }
  // The tick only makes the window draw the next frame of an animation.
  if (message.get_if<m::AnimationTick>()) return HandlerOutcome::consumed();
  return HandlerOutcome::pass(std::move(message));
}

}  // namespace corvane::ui
