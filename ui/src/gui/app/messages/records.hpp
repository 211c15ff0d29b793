#pragma once
// Records that messages carry as read-only handles (Shared<T>): results of
// background jobs and records of subsystems defined elsewhere. Only their
// names are needed here, so each is declared, not defined; the debug form of
// a handle is the record's name followed by "..".
#include <string_view>

namespace tk {
struct SizedFont;
}
namespace tk::editor {
struct Action;
}

namespace corvane {
struct PlaceCandidate;
struct DuplicatePair;
struct VaultEntry;
struct ImportMergeReport;
struct MediaReport;
struct Issue;
struct EvidenceConflict;
struct YearSnapshot;
struct QueryResult;
struct Stats;
struct Health;
}  // namespace corvane

namespace corvane::ui {

template <class T>
inline constexpr std::string_view record_name = T::cv_name;

#define CV_NAMED_RECORD(T, text) \
  template <>                    \
  inline constexpr std::string_view record_name<T> = text;
#define CV_FORWARD_RECORD(T) \
  struct T;                  \
  CV_NAMED_RECORD(T, #T)

// Records of the core, defined in its headers.
CV_NAMED_RECORD(::corvane::PlaceCandidate, "PlaceCandidate")
CV_NAMED_RECORD(::corvane::DuplicatePair, "DuplicatePair")
CV_NAMED_RECORD(::corvane::VaultEntry, "VaultEntry")
CV_NAMED_RECORD(::corvane::ImportMergeReport, "ImportMergeReport")
CV_NAMED_RECORD(::corvane::MediaReport, "MediaReport")
CV_NAMED_RECORD(::corvane::Issue, "Issue")
CV_NAMED_RECORD(::corvane::EvidenceConflict, "EvidenceConflict")
CV_NAMED_RECORD(::corvane::YearSnapshot, "YearSnapshot")
CV_NAMED_RECORD(::corvane::QueryResult, "QueryResult")
CV_NAMED_RECORD(::corvane::Stats, "Stats")
CV_NAMED_RECORD(::corvane::Health, "Health")
// An evidence finding of the quality panel.
using Finding = ::corvane::EvidenceConflict;
// The toolkit's text-editor action.
CV_NAMED_RECORD(::tk::editor::Action, "Action")
// A font at a size, as the toolkit draws texts in it.
CV_NAMED_RECORD(::tk::SizedFont, "SizedFont")

// Records of the windowed application's subsystems.
CV_FORWARD_RECORD(LoadedVault)
CV_FORWARD_RECORD(DriftAnswer)
CV_FORWARD_RECORD(ReloadedTree)
CV_FORWARD_RECORD(BackupOutcome)
CV_FORWARD_RECORD(RestoreOutcome)
CV_FORWARD_RECORD(ExportOutcome)
CV_FORWARD_RECORD(SaveOutcome)
CV_FORWARD_RECORD(ImportResult)
CV_FORWARD_RECORD(AutoSnapshot)
CV_FORWARD_RECORD(MapGeometry)
CV_FORWARD_RECORD(Portrait)
CV_FORWARD_RECORD(TimelineLayout)
CV_FORWARD_RECORD(NetworkSim)
CV_FORWARD_RECORD(MapPanel)
CV_FORWARD_RECORD(Stage)
CV_FORWARD_RECORD(ReliefTiles)
CV_FORWARD_RECORD(StoryPlan)
CV_FORWARD_RECORD(LookChange)
CV_FORWARD_RECORD(AnalysisReport)
CV_FORWARD_RECORD(TreeEventBatch)
// The sub-messages of panels with their own small message types.
CV_FORWARD_RECORD(SettingsMsg)
CV_FORWARD_RECORD(PlaceReviewMsg)
CV_FORWARD_RECORD(CalendarEditMsg)
CV_FORWARD_RECORD(MapEditMsg)
CV_FORWARD_RECORD(GapRuleFormMsg)

}  // namespace corvane::ui
