// The GUI thread's share of starting the screens' jobs: one scheduling pass
// on the 50,000-person synthetic vault that starts the quality audit, the
// statistics and two query panes. The jobs themselves run on the pool and
// are not measured here; the pass must cost no more than an empty frame
// (BM_EmptyFrame beside it), so no copy of the graph or the place index may
// happen per start.
#include <benchmark/benchmark.h>

#include <memory>

#include "gui/app/app.hpp"
#include "gui/app/panel_id.hpp"
#include "gui/jobs/screen_jobs.hpp"
#include "product_profile.hpp"
#include "synthetic_vault.hpp"

namespace {

using namespace corvane;

struct PassFixture {
  ui::App app;
  std::shared_ptr<ui::JobStarters> table = std::make_shared<ui::JobStarters>();

  explicit PassFixture(std::size_t persons) {
    app.profile = desktop::product_profile();
    ui::VaultWorkspace ws;
    ws.vault_root = "/bench/vault";
    ws.tree = std::make_shared<const FamilyTree>(bench::synthetic_family_tree({.persons = persons}));
    ws.data_revision = ui::next_revision();
    ws.panel_layout = {PanelSlot{static_cast<std::uint8_t>(ui::PanelId::Health), 300.0f, true, true}};
    app.phase = ui::Ready{std::move(ws)};
    app.health_tab = ui::HealthSection::Quality;
    table->list = {ui::quality_audit_starter(), ui::statistics_starter(), ui::saved_query_starter()};
    app.job_starters = table;
  }
};

void BM_JobPassStartingAuditStatisticsAndTwoPanes(benchmark::State& state) {
  PassFixture f(static_cast<std::size_t>(state.range(0)));
  ui::VaultWorkspace& ws = *f.app.workspace();
  ui::QueryScreen query;
  query.panes.resize(2);
  for (auto& pane : query.panes) pane.query = SavedQuery::for_entity(QueryEntityKind::People);
  // The statistics and the query screen are never in front together: one
  // round is the pass with the statistics in front and the health panel's
  // audit, then the pass with the two-pane query screen in front.
  for (auto _ : state) {
    // Fresh slots every round, as after a change: every job is due.
    ws.quality_scan = {};
    ws.main_tab = ui::ViewTab{ui::StatsScreen{}};
    tk::Task stats_and_audit = f.app.start_background_work();
    ws.main_tab = ui::ViewTab{query};
    tk::Task panes = f.app.start_background_work();
    benchmark::DoNotOptimize(stats_and_audit);
    benchmark::DoNotOptimize(panes);
  }
}
BENCHMARK(BM_JobPassStartingAuditStatisticsAndTwoPanes)->Arg(50'000)->Unit(benchmark::kMicrosecond);

}  // namespace
