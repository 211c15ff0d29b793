/*
 * Turns eleven tables of message variants into structs in namespace m, after defining the
 * enumerations and outcome records that their payloads use. Each table is a macro taking three
 * entry macros (U, P, N), so the same list can be expanded again, for example to build the group's
 * std::variant. CV_DECLARE_MSGS gives each entry its members, name, shape, tuple view and
 * equality, and only declares the group record and its group_ops overload. Every expansion reads
 * CV_GROUP_NAME for the struct's cv_group alias, so the define, the expansion and the undef must
 * stay together and name the same group.
 */
#pragma once
// The messages the dispatcher takes itself, after the handler chain: links
// and inspector navigation, vault history, tabs, shortcuts, duplicates, the
// sources panel, record capture, the research log, and panel scopes and
// filters; and the watcher's batches of changed notes.
#include <variant>

#include "gui/app/messages/owner.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"
#include "gui/app/shortcut_action.hpp"
#include "gui/app/view_kind.hpp"
#include "vault/git_history.hpp"

namespace corvane {
// The core's record enumerations (model/records.hpp).
enum class ResearchStatus : std::uint8_t;
// The fixed underlying type makes this enumeration complete without its enumerators, so
// ResearchAttemptKind can hold one by value and ResearchStatus can sit in a std::optional without
// the model's header. The type after the colon must match the one in the full definition, or the
// two declarations conflict. Both stand in corvane, outside ui: declared inside corvane::ui they
// would be new, unrelated types. Members declared by the tables are value-initialised, so a
// default-built ResearchAttemptKind holds the kind whose code is 0. Its debug text comes from the
// other_enum_name overload, since no CV_ENUM gives it an enum_name.
enum class SearchKind : std::uint8_t;
}  // namespace corvane

namespace corvane::ui {

// How a snapshot of the vault history ended.
namespace snapshot {
// Expands to a struct with members version and log, in that order, and the field text
// "version,log," from which the debug form takes its labels. With version "v3" and one commit it
// prints as Saved { version: "v3", log: [GitCommit..] }. The nested namespace keeps short names
// such as Failed and Nothing out of corvane::ui, and the macros still work there because they name
// CvShape by its full path. Saved is the first alternative of SnapshotOutcome, so a default-built
// outcome holds Saved with an empty version and log; reordering the alternatives changes that
// default.
CV_REC_N(Saved, (std::string, version), (std::vector<GitCommit>, log))
CV_REC_U(NoGit)
CV_REC_P(Failed, std::string)
CV_REC_U(Nothing)
}  // namespace snapshot
using SnapshotOutcome = std::variant<snapshot::Saved, snapshot::NoGit, snapshot::Failed, snapshot::Nothing>;

// The enumerators count up from 0 in the order listed, and enum_name uses that number to pick a
// word from the same list as text. CallNumber is 6, so nth_word steps past six commas and returns
// "CallNumber". An enumerator must therefore not be given an explicit value, as its number would
// no longer match its place; a number past the end yields an empty name. Adding one in the middle
// keeps names right but shifts the codes after it. SourceField pairs this value with the new text,
// so one message serves all ten fields, for example SourceField(Url, "x").
CV_ENUM(SourceFormField, Title, Author, Publication, Abbreviation, Category, Repository, CallNumber, Url, Text, Notes)
CV_ENUM(ResearchFormField, Title, Question, Conclusion, Notes)
CV_ENUM(AttemptField, Date, Portal, Place, YearFrom, YearTo, Found, Note)
CV_ENUM(CitationFormat, Chicago, EvidenceExplained)
CV_ENUM(ListScope, All, Recent)
CV_ENUM(SourceGrouping, None, Category, Repository)

#define CORVANE_MSGS_LINKS(U, P, N)  \
  P(OpenUrl, std::string)            \
  U(GoToList)                        \
  U(InspectorBack)                   \
  U(GoHome)                          \
  N(GoToDetail, (std::string, person_id)) \
  P(SourcesSearch, std::string)

#define CORVANE_MSGS_HISTORY(U, P, N)                                                                         \
  U(SaveSnapshot)                                                                                             \
  P(ToggleAutocommit, bool)                                                                                   \
  N(HistoryCompare, (std::string, from), (OptText, to), (std::string, title))                                 \
  N(HistoryDiffLoaded, (std::filesystem::path, vault), (Index, request), (std::string, from), (OptText, to),  \
    (std::string, title), (Res<std::vector<DiffEntry>>, result))                                              \
  P(HistoryDiffFile, Index)                                                                                   \
  N(HistoryDiffFileLoaded, (std::filesystem::path, vault), (Index, request), (std::string, from), (OptText, to), \
    (Index, index), (Res<std::string>, result))                                                               \
  P(SnapshotDone, std::filesystem::path, Index, SnapshotOutcome)                                              \
  P(AutoSnapshotDone, std::filesystem::path, Res<std::optional<Shared<AutoSnapshot>>>)                      \
  P(StampCommitted, std::filesystem::path, std::vector<GitCommit>)

#define CORVANE_MSGS_TABS(U, P, N)                                                                      \
  P(SelectView, ViewKind)                                                                               \
  P(CloseView, ViewKind)                                                                                \
  N(OpenCompare, (std::string, keep), (std::string, drop), (std::uint8_t, score), (std::string, reason)) \
  N(OpenManualCompare, (std::string, a), (std::string, b))

#define CORVANE_MSGS_SHORTCUT(U, P, N) P(Shortcut, ShortcutAction)

#define CORVANE_MSGS_DUPLICATES(U, P, N)                                \
  N(MergeDuplicate, (std::string, keep), (std::string, drop))          \
  N(MergeDuplicateConfirmed, (std::string, keep), (std::string, drop)) \
  N(DismissDuplicate, (std::string, keep), (std::string, drop))        \
  U(RestoreDismissedDuplicates)

#define CORVANE_MSGS_SOURCES(U, P, N) \
  U(NewSource)                        \
  P(EditSource, std::string)          \
  U(SaveSource)                       \
  U(CancelSourceEdit)                 \
  P(DeleteSource, std::string)        \
  P(DeleteSourceConfirmed, std::string)

#define CORVANE_MSGS_CAPTURE(U, P, N)                                 \
  U(CaptureSource)                                                    \
  P(CaptureUrlInput, std::string)                                     \
  N(CaptureRecord, (std::string, person_id))                          \
  P(SourceField, SourceFormField, std::string)                        \
  P(SourcesCategory, OptText)                                         \
  P(ViewSource, std::string)                                          \
  N(LogArchiveSearch, (std::string, person_id), (std::string, provider))

#define CORVANE_MSGS_RESEARCH(U, P, N)                      \
  U(NewResearch)                                            \
  P(ResearchSearch, std::string)                            \
  P(OpenResearchNote, std::string)                          \
  P(EditResearchNote, std::string)                          \
  P(ResearchField, ResearchFormField, std::string)          \
  U(ResearchAddLog)                                         \
  P(ResearchRemoveLog, Index)                               \
  P(ResearchLogDate, Index, std::string)                    \
  P(ResearchLogText, Index, std::string)                    \
  P(ResearchPeopleSearch, std::string)                      \
  P(ResearchAddPerson, std::string)                         \
  P(ResearchRemovePerson, Index)                            \
  U(ResearchAddAttempt)                                     \
  P(ResearchRemoveAttempt, Index)                           \
  P(ResearchAttemptField, Index, AttemptField, std::string) \
  P(ResearchAttemptKind, Index, SearchKind)                 \
  U(SaveResearch)                                           \
  U(CancelResearchEdit)                                     \
  P(DeleteResearchConfirmed, std::string)

#define CORVANE_MSGS_DELETE_RESEARCH(U, P, N) P(DeleteResearch, std::string)

#define CORVANE_MSGS_PANEL_SCOPES(U, P, N)               \
  P(SourcesQuickUncited, bool)                           \
  P(SourcesQuickNoMedia, bool)                           \
  P(CitationStyle, CitationFormat)                       \
  P(BrowseScope, ListScope)                              \
  P(SourcesGroup, SourceGrouping)                        \
  P(PeopleScope, ListScope)                              \
  P(ResearchScope, ListScope)                            \
  P(ResearchStatusFilter, std::optional<ResearchStatus>) \
  P(ResearchSetStatus, ResearchStatus)

#define CORVANE_MSGS_WATCHED(U, P, N) P(TreeEventsReceived, Shared<TreeEventBatch>)

#define CV_GROUP_NAME LinkMsgs
CV_DECLARE_MSGS(LinkMsgs, CORVANE_MSGS_LINKS)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME HistoryMsgs
CV_DECLARE_MSGS(HistoryMsgs, CORVANE_MSGS_HISTORY)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME TabMsgs
CV_DECLARE_MSGS(TabMsgs, CORVANE_MSGS_TABS)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME ShortcutMsgs
CV_DECLARE_MSGS(ShortcutMsgs, CORVANE_MSGS_SHORTCUT)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME DuplicateMsgs
CV_DECLARE_MSGS(DuplicateMsgs, CORVANE_MSGS_DUPLICATES)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME SourceMsgs
CV_DECLARE_MSGS(SourceMsgs, CORVANE_MSGS_SOURCES)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME CaptureMsgs
CV_DECLARE_MSGS(CaptureMsgs, CORVANE_MSGS_CAPTURE)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME ResearchMsgs
CV_DECLARE_MSGS(ResearchMsgs, CORVANE_MSGS_RESEARCH)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME DeleteResearchMsgs
CV_DECLARE_MSGS(DeleteResearchMsgs, CORVANE_MSGS_DELETE_RESEARCH)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME PanelScopeMsgs
CV_DECLARE_MSGS(PanelScopeMsgs, CORVANE_MSGS_PANEL_SCOPES)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME WatchedMsgs
CV_DECLARE_MSGS(WatchedMsgs, CORVANE_MSGS_WATCHED)
#undef CV_GROUP_NAME

}  // namespace corvane::ui
