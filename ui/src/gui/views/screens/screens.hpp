#pragma once
// The computed screens: statistics, research health, the year snapshot and
// the product's analyses, each drawn from the last result of its job; and
// the history diff, drawn from the comparison the history jobs delivered.
#include "tk/element.hpp"

namespace corvane::ui {

struct StatsScreen;
struct ResearchHealthScreen;
struct SnapshotScreen;
struct AnalysisScreen;
struct HistoryDiffScreen;
class ProductProfile;

tk::Element stats_screen_view(const StatsScreen& screen);
tk::Element health_screen_view(const ResearchHealthScreen& screen);
// The year field and slider stay above the result while it is computed.
tk::Element year_snapshot_view(const SnapshotScreen& screen);
// The report's sections, or the empty state when it has none; titled by
// the profile's label of the analysis.
tk::Element analysis_screen_view(const AnalysisScreen& screen, const ProductProfile* profile);
// The comparison's files (a click loads one's diff) beside the selected
// file's diff; "No changes" for an empty comparison.
tk::Element history_diff_view(const HistoryDiffScreen& screen);

}  // namespace corvane::ui
