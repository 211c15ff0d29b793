/*
 * Builds one starter for each health panel scan and computed screen. In every starter `on_view`
 * tests the screen, `slots` exposes its job slot, and `job` captures its input on the GUI thread,
 * spawns the computation and maps success or failure to a message that carries the slot's token.
 * `slots` and `job` use the workspace and the active screen without testing for null, so they may
 * be called only after `on_view` returned true in the same pass. Results are moved into shared
 * const objects.
 */
#include "gui/jobs/screen_jobs.hpp"

#include <span>
#include <utility>
#include <vector>

#include "dates/stored_form.hpp"
#include "duplicates/duplicate_scan.hpp"
#include "gap_rules/evidence_scan.hpp"
#include "gap_rules/gap_rules.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/background/spawn.hpp"
#include "gui/state/panels.hpp"
#include "places/gazetteer.hpp"
#include "quality/audit.hpp"
#include "quality/health.hpp"
#include "query/eval_run.hpp"
#include "stats/vault_stats.hpp"

namespace corvane::ui {

namespace {

// The health panel has one current tab, so at most one of its two scans is wanted at a time, and
// neither while the layout hides the panel.
bool health_panel_on(const App& app, HealthSection tab) {
  const VaultWorkspace* ws = app.workspace();
  return ws && app.health_tab == tab && panel_visible(ws->panel_layout, PanelId::Health);
}

template <class S>
S* active_screen(App& app) {
  // Null without a workspace or when the main tab holds another kind of screen. The starters below
  // dereference the result directly, relying on their view test.
  VaultWorkspace* ws = app.workspace();
  return ws ? ws->main_tab.as<S>() : nullptr;
}

template <class S>
bool screen_active(const App& app) {
  // The const counterpart of active_screen, needed because view tests receive a const App.
  const VaultWorkspace* ws = app.workspace();
  return ws && ws->main_tab.as<S>() != nullptr;
}

// The span borrows from the GapRules object, so the shared pointer must outlive it; the jobs keep
// theirs in the closure for the whole run. A null pointer gives an empty span, so the computation
// runs with no rules.
std::span<const GapRule> rules_of(const std::shared_ptr<const GapRules>& rules) {
  return rules ? std::span<const GapRule>(rules->rules) : std::span<const GapRule>();
}

}  // namespace

// --- The health panel --------------------------------------------------------

JobStarter duplicate_scan_starter() {
  return JobStarter{
      .name = "duplicate scan",
      .on_view = [](const App& app, const JobPass&) { return health_panel_on(app, HealthSection::Duplicates); },
      .slots = [](App& app) { return std::vector<SlotHandle>{slot_handle(app.workspace()->duplicate_scan)}; },
      .job =
          [](App& app, const JobPass&, std::size_t, JobToken token) {
            // The closure owns a reference to the graph, so the scan can finish on it even if the
            // workspace goes away or moves on to a changed tree meanwhile.
            return spawn_job([tree = app.vault_model_shared_snapshot()] { return scan_duplicate_persons(*tree); },
                             [token](std::vector<DuplicatePair> pairs) {
                               return m::DuplicatesScanned{
                                   token, std::make_shared<const std::vector<DuplicatePair>>(std::move(pairs))};
                             },
                             [token](std::string) { return m::DuplicatesScanFailed{token}; });
          },
      .start = {},
  };
}

JobStarter quality_audit_starter() {
  return JobStarter{
      .name = "quality audit",
      .on_view =
          [](const App& app, const JobPass& pass) {
            // Either module is enough: a product offering only code 1 passes, one offering only
            // code 2 does not. Without a profile the pass has no codes, and the audit stays off.
            return (pass.offers_module(0) || pass.offers_module(1)) && health_panel_on(app, HealthSection::Quality);
          },
      .slots = [](App& app) { return std::vector<SlotHandle>{slot_handle(app.workspace()->quality_scan)}; },
      .job =
          [](App& app, const JobPass&, std::size_t, JobToken token) {
            const VaultWorkspace& ws = *app.workspace();
            // Captured together at the start, so the audit and the conflict search below read the
            // same graph, places and rules.
            QualityJobInput input{app.vault_model_shared_snapshot(), ws.place_index, ws.gap_rules};
            using Lists = std::pair<std::vector<Issue>, std::vector<Finding>>;
            // Both lists come from one job and one slot: they arrive in the same message, and an
            // exception in either computation fails the pair.
            return spawn_job(
                [input = std::move(input)]() -> Lists {
                  std::vector<Issue> issues = run_quality_audit(*input.tree, *input.places);
                  // The context holds a borrowed span and a raw place pointer; both stay valid
                  // because `input` lives in the closure until the call returns.
                  std::vector<Finding> conflicts = find_evidence_conflicts(
                      *input.tree, GapRuleContext{rules_of(input.gap_rules), input.places.get()});
                  return {std::move(issues), std::move(conflicts)};
                },
                [token](Lists lists) {
                  return m::QualityScanned{token, std::make_shared<const std::vector<Issue>>(std::move(lists.first)),
                                           std::make_shared<const std::vector<Finding>>(std::move(lists.second))};
                },
                [token](std::string) { return m::QualityScanFailed{token}; });
          },
      .start = {},
  };
}

// --- The computed screens ------------------------------------------------------

JobStarter statistics_starter() {
  return JobStarter{
      .name = "statistics",
      .on_view =
          [](const App& app, const JobPass& pass) { return pass.offers_module(2) && screen_active<StatsScreen>(app); },
      .slots = [](App& app) { return std::vector<SlotHandle>{slot_handle(active_screen<StatsScreen>(app)->job)}; },
      .job =
          [](App& app, const JobPass&, std::size_t, JobToken token) {
            return spawn_job([tree = app.vault_model_shared_snapshot()] { return compute_vault_stats(*tree); },
                             [token](Stats stats) {
                               return m::StatsReady{token, std::make_shared<const Stats>(std::move(stats))};
                             },
                             [token](std::string) { return m::StatsFailed{token}; });
          },
      .start = {},
  };
}

JobStarter year_snapshot_starter() {
  return JobStarter{
      .name = "year snapshot",
      .on_view = [](const App& app, const JobPass&) { return screen_active<SnapshotScreen>(app); },
      .slots = [](App& app) { return std::vector<SlotHandle>{slot_handle(active_screen<SnapshotScreen>(app)->job)}; },
      .job =
          [](App& app, const JobPass&, std::size_t, JobToken token) {
            // The year is read from the screen now and passed by value, so changing it later does
            // not alter a job that is already running.
            return spawn_year_snapshot_job(app.vault_model_shared_snapshot(),
                                           active_screen<SnapshotScreen>(app)->year, token);
          },
      .start = {},
  };
}

JobStarter research_health_starter() {
  return JobStarter{
      .name = "research health",
      .on_view =
          [](const App& app, const JobPass& pass) {
            return pass.offers_module(3) && screen_active<ResearchHealthScreen>(app);
          },
      .slots =
          [](App& app) {
            return std::vector<SlotHandle>{slot_handle(active_screen<ResearchHealthScreen>(app)->job)};
          },
      .job =
          [](App& app, const JobPass&, std::size_t, JobToken token) {
            // The report reads no place: it gets the graph and the gap rules only.
            return spawn_job(
                [tree = app.vault_model_shared_snapshot(), rules = app.workspace()->gap_rules] {
                  return compute_research_health(*tree, GapRuleContext{rules_of(rules), nullptr});
                },
                [token](Health health) {
                  return m::HealthReady{token, std::make_shared<const Health>(std::move(health))};
                },
                [token](std::string) { return m::HealthFailed{token}; });
          },
      .start = {},
  };
}

JobStarter saved_query_starter() {
  return JobStarter{
      .name = "saved query",
      .on_view = [](const App& app, const JobPass&) { return screen_active<QueryScreen>(app); },
      .slots =
          [](App& app) {
            std::vector<SlotHandle> out;
            // The position in this list is the pane's index, which `job` gets back as `which`.
            // With three panes of which only the second is due, `job` is called once, with 1.
            // Without panes the list is empty and nothing starts.
            for (QueryPane& pane : active_screen<QueryScreen>(app)->panes) out.push_back(slot_handle(pane.job));
            return out;
          },
      .job =
          [](App& app, const JobPass& pass, std::size_t which, JobToken token) {
            const VaultWorkspace& ws = *app.workspace();
            // The index comes from the slot list of the same pass, so panes must not be added,
            // removed or reordered between the two calls. at() throws on an index past the end
            // instead of reading beyond it.
            const QueryPane& pane = active_screen<QueryScreen>(app)->panes.at(which);
            QueryJobInput input{app.vault_model_shared_snapshot(), ws.place_index, ws.gap_rules, pane.query, pane.id};
            // The core's date_year is the default; a parser from the profile replaces it for the
            // whole run.
            DateYearFunction year = [](std::string_view text) { return date_year(text); };
            if (pass.date_parser) year = pass.date_parser;
            // Copied because `pane` refers into the screen, which may change before the job ends.
            // Both messages name the pane by this id, not by its index.
            const std::uint64_t id = pane.id;
            return spawn_job(
                [input = std::move(input), year = std::move(year)] {
                  return run_saved_query(*input.tree, *input.places, rules_of(input.gap_rules), input.query, year);
                },
                [token, id](corvane::QueryResult result) {
                  return m::QueryRecomputed{id, token, std::make_shared<const corvane::QueryResult>(std::move(result))};
                },
                [token, id](std::string) { return m::QueryRecomputeFailed{id, token}; });
          },
      .start = {},
  };
}

JobStarter analysis_starter() {
  return JobStarter{
      .name = "analysis",
      .on_view =
          [](const App& app, const JobPass& pass) {
            const VaultWorkspace* ws = app.workspace();
            const AnalysisScreen* screen = ws ? ws->main_tab.as<AnalysisScreen>() : nullptr;
            // The screen alone is not enough: the profile must also list its analysis. That lets
            // `job` dereference the entry it looks up.
            return screen && pass.analysis(screen->id) != nullptr;
          },
      .slots = [](App& app) { return std::vector<SlotHandle>{slot_handle(active_screen<AnalysisScreen>(app)->job)}; },
      .job =
          [](App& app, const JobPass& pass, std::size_t, JobToken token) {
            // A copy, since the screen may be closed while the job runs and both messages still
            // need the id.
            const std::string id = active_screen<AnalysisScreen>(app)->id;
            const AnalysisEntry* entry = pass.analysis(id);
            // `run` is copied out of the entry: the entry belongs to the pass, which ends when the
            // starters have been tried, while the job may run later.
            return spawn_job([run = entry->run, tree = app.vault_model_shared_snapshot()] { return run(*tree); },
                             [token, id](Shared<AnalysisReport> report) {
                               return m::AnalysisReady{token, id, std::move(report)};
                             },
                             [token, id](std::string) { return m::AnalysisFailed{token, id}; });
          },
      .start = {},
  };
}

}  // namespace corvane::ui
