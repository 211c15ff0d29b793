#pragma once
// The jobs of the health panel and of the computed screens: the duplicate
// scan, the quality audit, the statistics, the year snapshot, the research
// health report, the saved queries and the analyses. Each owns its input
// (the shared graph and place index, never a copy made per start) and ends
// in one of its two messages.
#include <cstdint>
#include <memory>
#include <string>

#include "gui/app/job_token.hpp"
#include "gui/jobs/starters.hpp"
#include "model/records.hpp"
#include "query/saved_query.hpp"

namespace corvane {
class Gazetteer;
struct GapRules;
}  // namespace corvane

namespace corvane::ui {

// What the audit reads: the shared graph, the shared place index and the
// vault's gap rules, all read-only while the job holds them.
struct QualityJobInput {
  SharedTree tree;
  std::shared_ptr<const Gazetteer> places;
  std::shared_ptr<const GapRules> gap_rules;
};

struct SnapshotJobInput {
  SharedTree tree;
  std::int32_t year = 0;
  std::int32_t span = 0;
  std::uint8_t mode = 0;  // PresenceMode, read on the GUI thread at the start
};

struct QueryJobInput {
  SharedTree tree;
  std::shared_ptr<const Gazetteer> places;
  std::shared_ptr<const GapRules> gap_rules;
  corvane::SavedQuery query;
  std::uint64_t pane = 0;
};

// The year snapshot job of `year`, with the presence span and mode in
// effect now (read on the GUI thread, so a later change of the settings
// waits for the next run). Apart from the starters: the core's snapshot and
// settings headers both name a PresenceMode and cannot meet in one file.
tk::Task spawn_year_snapshot_job(SharedTree tree, std::int32_t year, JobToken token);

// The starters, in the order the pass tries them.
JobStarter duplicate_scan_starter();
JobStarter quality_audit_starter();
JobStarter statistics_starter();
JobStarter year_snapshot_starter();
JobStarter research_health_starter();
JobStarter saved_query_starter();
JobStarter analysis_starter();

}  // namespace corvane::ui
