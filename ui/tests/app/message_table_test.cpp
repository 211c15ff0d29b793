// Every variant of the message type against an independent list of the
// variants by the handler that takes them: none missing, none extra, each
// with its one owner; and each group small enough to keep its variant cheap.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/message.hpp"
#include "gui/app/messages/groups.hpp"

namespace corvane::ui {
namespace {

// One row per handler or dispatcher case, written by hand and not derived from the message types,
// so a slip in either one shows up as a mismatch. Owners may repeat: the last eleven rows all use
// Owner::Dispatcher, so handler is the finer division and serves only as a label in failure text.
struct Listed {
  const char* handler;
  Owner owner;
  // Typed in separately from names and compared with the number of words found there. A name
  // dropped from the text, or two names run together, is then reported against its own row and not
  // just in the grand total.
  std::size_t count;
  // One literal glued together by the compiler from several source lines, so each piece but the
  // last must end with a space. Without the space after RestoreBackupPicker, the next piece would
  // join it as RestoreBackupPickerOpenDemoVault, and the row would count 44 words, not 45.
  const char* names;  // separated by spaces
};

// The variants by the handler or dispatcher case that takes them.
const std::vector<Listed> kListed = {
    {"Update check", Owner::UpdateCheck, 2,
         "ToggleUpdateCheck UpdateAnswered"},
    {"Vault operations", Owner::Vault, 45,
         "SwitchArchive CreateArchive BringInFolderPicker BackupFolderPicker BackupNow RestoreBackupPicker "
         "OpenDemoVault ExportSite AskRestoreVaultSnapshot MigrateVault RestoreVaultSnapshot ArchiveNameTyped "
         "OpenArchive DeletePerson DeletePersonConfirmed BackupFolderPicked BackupWritten RestoreBackupPicked "
         "BackupRestored ArchiveBroughtIn FolderToBringIn VaultLoaded VaultDriftScanned ExportData ExportDataTo ExportSiteTo "
         "ExportReport ExportReportTo NoteWriteErrors ExportWritten SaveDone SourceSaveDone DeleteDone "
         "TreeReloaded MigrationFinished OpenImport ImportFilePicked ImportConfirmed DataImported "
         "RewriteProgress OpenMergeImport MergeFilePicked MergeConfirmed MergeImportDone ImportForced"},
    {"Views", Owner::Views, 211,
         "ShowFounderTree HomeRootPickToggle MapEmptyDismiss ShowNetwork GraphTick GraphDragEnd "
         "GraphClearHighlight NavBack NavForward GraphResetForces ShowStats ShowSnapshot ShowResearchHealth "
         "ShowTimeline ExportTreeSvg ExportMapSvg ShowMap MapCancelGeocode MapInstallRelief SpaceKey "
         "MapClosePanel MapLocateClear MapPlayPause MapTick MapFetchOnline MapSearchPlace MapInstallPlaceData DownloadTick "
         "MapRemovePlaceData MapAliasAdd MapHistNameAdd MapSaveCoords MapRestoreCoords "
         "MapRestoreCoordsConfirmed MapExportPlaces MapImportPlaces MapEditSelectedPlace MapCancelManual "
         "MapRecheckMatched MapClearAdded MapClearAddedConfirmed SnapshotYearReleased GraphTogglePlaces "
         "GraphToggleFamilyNodes GraphToggleMarriages GraphToggleRelations TimelineToggleBands "
         "TreeToggleOrientation TreePortraitsToggled TreeOccupationToggled TreeBirthplaceToggled "
         "TreeShowAllSpousesToggled TreeDimDeadEndsToggled TreeShowRelations TreeRelationColors "
         "TreeRelationLabels MapFullSpouseRoute MapFullDescendantRoutes MapAfterlife MapToggleDeceased "
         "MapToggleLabels MapTogglePlaces MapToggleCities MapToggleClusters MapToggleMarriages MapToggleTrails "
         "MapToggleExpress MapToggleRivers MapToggleProvinces MapToggleCountries MapToggleHistoricalNames "
         "MapToggleAges MapToggleAnnotations MapToggleUrban MapToggleLegend MapToggleFollow MapToggleDotLabels "
         "MapToggleCaptions MapToggleProgressBar MapToggleWatermark MapToggleCaptionNotes MapToggleKeyStops "
         "MapToggleReadAlong MapCinema MapSetOpeningCard MapToggleLegacyCard MapToggleRiddleCall "
         "MapToggleHintCounter MapToggleOdometer MapPickCoord FounderSearch ExportPersonSearch "
         "SnapshotYearInput TreeFilterSurname TreeFilterTag MapSurnameFilter MapTagFilter MapTitleLine "
         "MapEndLine MapLocateSearch MapLocatePerson MapGeocodeLang MapPlaceSearch MapPlaceNamePicked "
         "MapPlaceRegion MapPlaceCountry MapPlaceParish MapPlaceCounty MapSavePlaceDetails MapPlaceName "
         "MapSelectUnresolved MapSelectPlaceRecord MapEditPlace ShowPlaceRecord MapManualLat MapManualLon "
         "MapRemovePlace MapRemovePlaceConfirmed GraphDragStart MapCandidatePick MapAliasRemove "
         "MapHistNameRemove ShowTree GoToTree ShowPersonGraph GoToPersonGraph GraphHighlight GoToTimeline "
         "ShowPersonMap ShowLifeStory MapAliasEdit MapGeometryFailed StoryPlanFailed FilmPlanFailed TimelineLayoutFailed "
         "SnapshotFailed SetFounder FirstStepsPick SetExportScope SetExportPerson GraphDragMove "
         "GraphHighlightMode GraphForce GraphDepth SnapshotYearChanged TimelineToggleBucket TreeSetView "
         "TreeSetDepth TreeSetMarker TreeSetSpouse ExportTreeSvgTo ExportMapSvgTo TreeFilterLife "
         "MapFamilyRings MapGeocoded PlacesRechecked MapGeocodeStep MapYearChanged MapToggleBucket "
         "MapSetPoints MapSetFan MapPin MapSetFilm MapSetLegacy MapSetFade MapSetScope MapJourneyGens "
         "MapAnimFrame MapLook MapReliefInstalled ReliefTilesReady MapSetFollowTarget MapReadingTempo "
         "MapRoadTempo MapSetTextScale MapSetCaptionStyle MapSetEndCard MapSetTitleCard MapSetRiddleHint "
         "MapSetRiddleMask SoundSwitch SoundVolume SoundPickFile SoundFilePicked SoundFileTaken "
         "SoundFileDefault MapShowPanel MapSetSpeed MapPlaceFilter MapCandidates OpenPlaceEditor "
         "MapPlaceDataInstalled MapHistNameEdit MapExportPlacesTo MapImportPlacesFrom SetManualCoord CanvasPan "
         "MapStage Zoom ZoomStep ShowAnalysis MapGeometryReady StoryPlanReady FilmPlanReady TimelineLayoutReady "
         "TimelineFit MapDensity "
         "SnapshotSettleTick SnapshotReady GraphStepped MapPlaceListScroll"},
    {"Map presets", Owner::MapPreset, 3,
         "MapPreset MapFiltersTab MapFiltersMore"},
    {"Queries", Owner::Query, 31,
         "QueryAddPane QueryClosePane QueryShowMore QueryToggleQueries QueryToggleFilters QuerySaveCurrent "
         "QueryExportCsv ShowPlaceQuery QuerySaveName QueryDeleteSaved QueryDeleteSavedConfirmed "
         "QueryRemoveColumn QueryLoadSaved QueryRecomputed QueryRecomputeFailed ShowQuery QueryEntity "
         "QueryPreset QueryAddCondition QueryAddGroup QueryRemoveNode QuerySetConjunction QueryNegateNode "
         "QueryLeafField QueryLeafOpChoice QueryLeafValue QueryLeafValue2 QueryAddColumn QuerySort "
         "QueryGroupBy QueryExportCsvTo"},
    {"Edit form", Owner::EditForm, 101,
         "BeginEdit CancelEdit NewPerson ReturnToEdit AddMediaToPerson SourceAddMedia AddTag AddCustomProperty "
         "AddEvent AddAttribute EditPersonAddParentCouple Save AddRelation EditSetAllSections EditDeceased "
         "EditResearch EditNoDescendants SearchChanged EditGiven EditSurname EditMaiden EditNickname "
         "EditBirthDate EditBirthPlace EditDeathDate EditDeathPlace EditBirthNote EditDeathNote EditDeathCause "
         "EditPersonSpouseSearch EditPersonSpouseAdd EditPersonChildSearch EditPersonChildAdd RemoveMedia "
         "SetPrimaryMedia SourceRemoveMedia RemoveTag RemoveCustomProperty RemoveEvent RemoveAttribute "
         "EditPersonRemoveParentCouple EditPersonParentKindCycle EditPersonParentUnionCycle "
         "EditPersonSpouseRemove EditPersonSpouseRemoveConfirmed EditSpouseAnotherUnion EditSpouseSplitUnion "
         "EditSpouseMergeUnion EditSpouseUnionCycle EditSpouseEndKindCycle AddCoupleEvent "
         "EditPersonChildRemove EditPersonChildKindCycle RemoveRelation ClearRelationTarget ExplainGap EditTag "
         "EditCustomKey EditCustomValue EditAttrTypeName EditAttributeValue EditPersonParentSearch "
         "EditPersonParentAdd EditSpouseMarriageDate EditSpouseMarriagePlace EditSpouseMarriageNote "
         "EditSpouseDivorceDate EditSpouseDivorcePlace EditRelationKind EditRelationNote EditRelationSearch "
         "SetRelationTarget PlacePicked EditToggleSection ConfirmDiscardChanges MediaFilePicked "
         "SourceMediaFilePicked CiteAddMedia CiteMediaFilePicked EditSex EditNotesAction EditEvent AddCitation "
         "RemoveCitation EditCitationSource EditCitationCategory EditCitationPage EditCitationDataDate "
         "EditCitationRole EditCitationText EditCitationCertainty EditFactGap EditFactGapNote "
         "EditFactHighlight EditAttributeKind EditPersonParentRemove EditPersonParentCreate "
         "EditPersonChildCreate EditPersonSpouseCreate EditCoupleEvent RemoveCoupleEvent"},
    {"Shell", Owner::Shell, 103,
         "QualityToggleExplained OpenPlaceDups BackfillPlaces BackfillPlacesConfirmed DeleteUnusedPlaces "
         "DeleteUnusedPlacesConfirmed CompareMerge CompareKeepSeparate PlaceDataInstall FocusNext "
         "FocusPrevious ComboDismiss ComboBlurred ShowErrorDetails OpenLogsFolder PhotoTagCancel CloseModal "
         "CloseContextMenu ContextAddParent ContextAddChild ContextAddSpouse PanelResizeEnd OpenQuickFind "
         "CloseQuickFind DuplicatesShowMore RestorePanelLayout CancelRebind ResetAllKeybindings StatusTick "
         "AnimationTick ClearStatus InstallEraPacks EraPacksReloaded MapPackPickFile MapPackCreate "
         "PhotoFacesMode ToggleAnonymizeExport ToggleChurchFeasts HealthPlaceToggle CompareKeep CompareFetch "
         "CopyToClipboard OpenMedia PhotoTagSearch PhotoTagPick PhotoTagRemove PhotoTagPortrait "
         "QuickFindChanged MapPackRemove MapPackRemoveConfirmed AnnivFeastYear SetLanguage SetMapCountry "
         "SetPresenceSpan OpenReports CompareWith DuplicatesScanFailed QualityScanFailed StatsFailed "
         "HealthFailed SetSiteTreeGens HealthTab HealthPlaceFilter OpenComparePlaces CompareAbsorb "
         "CompareCandidates CompareUse ComboOpen AnnivSetMonth AnnivSetDay ShowAnniversariesOn TogglePanel "
         "MovePanel SetTheme SetEventColor PreviewImage PhotoRegionDrawn OpenContextMenu ContextPick "
         "AddRelativeTo PanelResizeStart PanelResizeMove QuickFindMove DuplicatesScanned QualityScanned "
         "StatsReady HealthReady AnalysisReady AnalysisFailed RailMoveUp RailMoveDown StartRebind "
         "KeybindCaptured ResetKeybinding EraPacksInstalled MapPackFilePicked MapPackField MapPackCreated "
         "MapPackRemoved MapPackPreview SetNameDisplay SetGenetekaVoivodeship SetPresenceMode"},
    {"Window", Owner::Window, 11,
         "RemeasureWindow WindowApply WindowPendingTimeout WindowCustomW WindowCustomH WindowResized "
         "WindowPresetPicked WindowMetrics WindowMaximizedIs WindowScale FirstFramePrepared"},
    {"Vocabulary", Owner::Vocabulary, 16,
         "VocabAddToggle VocabAddSave VocabRenameCancel VocabRenameSave VocabAddName VocabRenameOpen "
         "VocabRenameName VocabQuickAdd ShowVocabulary VocabTab VocabAddPlacement VocabRemove "
         "VocabSetPlacement VocabRenameConfirmed VocabRenamed VocabRenameFailed"},
    {"Gap rules", Owner::GapRules, 5,
         "QualityToggleRules GapRuleAdd GapRuleRemove GapRuleRemoveConfirmed GapRuleForm"},
    {"Calendar editor", Owner::CalendarEdit, 1,
         "CalendarEdit"},
    {"Map editor", Owner::MapEditor, 1,
         "MapEdit"},
    {"Place review", Owner::PlaceReview, 1,
         "PlaceReview"},
    {"Settings page", Owner::Settings, 1,
         "Settings"},
    {"Wrappers", Owner::Wrapper, 3,
         "ConfirmAccept QueryInPane ComboPick"},
    {"Links", Owner::Dispatcher, 6,
         "GoToList InspectorBack GoHome OpenUrl SourcesSearch GoToDetail"},
    {"Vault history", Owner::Dispatcher, 9,
         "SaveSnapshot ToggleAutocommit HistoryDiffFile HistoryCompare HistoryDiffLoaded HistoryDiffFileLoaded "
         "SnapshotDone AutoSnapshotDone StampCommitted"},
    {"Tabs", Owner::Dispatcher, 4,
         "SelectView CloseView OpenCompare OpenManualCompare"},
    {"Keyboard shortcuts", Owner::Dispatcher, 1,
         "Shortcut"},
    {"Duplicates", Owner::Dispatcher, 4,
         "RestoreDismissedDuplicates MergeDuplicate MergeDuplicateConfirmed DismissDuplicate"},
    {"Sources panel", Owner::Dispatcher, 6,
         "NewSource SaveSource CancelSourceEdit EditSource DeleteSource DeleteSourceConfirmed"},
    {"Source selection and record capture", Owner::Dispatcher, 7,
         "CaptureSource CaptureUrlInput ViewSource CaptureRecord SourceField SourcesCategory LogArchiveSearch"},
    {"Research log", Owner::Dispatcher, 19,
         "NewResearch ResearchAddLog ResearchAddAttempt SaveResearch CancelResearchEdit ResearchSearch "
         "OpenResearchNote EditResearchNote ResearchPeopleSearch ResearchAddPerson DeleteResearchConfirmed "
         "ResearchRemoveLog ResearchRemovePerson ResearchRemoveAttempt ResearchLogDate ResearchLogText "
         "ResearchField ResearchAttemptField ResearchAttemptKind"},
    {"Deleting a research question", Owner::Dispatcher, 1,
         "DeleteResearch"},
    {"Panel scopes and filters", Owner::Dispatcher, 9,
         "SourcesQuickUncited SourcesQuickNoMedia CitationStyle BrowseScope SourcesGroup PeopleScope "
         "ResearchScope ResearchStatusFilter ResearchSetStatus"},
    {"Watched folder", Owner::Dispatcher, 1,
         "TreeEventsReceived"},
};

// What the declared types say about one variant, gathered once so that the tests can loop over
// plain values instead of repeating the template expansion.
struct Row {
  // Read from the variant type itself; the first test compares it with variant_name, which gets
  // the name through a built Message.
  std::string name;
  Owner owner;
  // A view of the group type's own static name, not of anything in the row. The second test relies
  // on this: it keeps these views as map keys after the vector of rows is gone. Turning this into
  // a std::string while the keys stay views would leave them dangling.
  std::string_view group;
  // The number of alternatives in the whole group, so it is the same in every row of that group.
  std::size_t group_size;
  // A value-initialised variant wrapped in a Message. Every variant must therefore be
  // constructible from empty braces, or this file stops compiling.
  Message sample;
};

// Appends one row for each alternative of G. G needs a nested Variant, which is a std::variant,
// and a static cv_name; each alternative needs a cv_name of its own.
template <class G>
void add_group(std::vector<Row>& rows) {
  using V = typename G::Variant;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (rows.push_back(Row{std::string(std::variant_alternative_t<I, V>::cv_name),
                        owner_of(Message(std::variant_alternative_t<I, V>{})), G::cv_name, std::variant_size_v<V>,
                        Message(std::variant_alternative_t<I, V>{})}),
     ...);
  }(std::make_index_sequence<std::variant_size_v<V>>{});
}

// Walks two levels: the alternatives of MessageGroups::Variant are the group types, and add_group
// expands each of those into its variants. A group added there is picked up with no change here,
// but its names then fail the first test until they are listed above. Rows of one group end up
// next to each other, which decides the pairs compared in the last test.
std::vector<Row> all_variants() {
  std::vector<Row> rows;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (add_group<std::variant_alternative_t<I, MessageGroups::Variant>>(rows), ...);
  }(std::make_index_sequence<std::variant_size_v<MessageGroups::Variant>>{});
  return rows;
}

// Compares in both directions: each declared variant must be listed with the same owner, and each
// listed name must be declared. The checks are EXPECT, not ASSERT, so one run reports all the
// differences instead of stopping at the first.
TEST(MessageTable, EveryVariantOnceWithItsOwner) {
  // Keyed by the bare variant name, without its group, so a name can stand for one variant only
  // across all groups.
  std::map<std::string, Owner> listed;
  std::size_t listed_total = 0;
  for (const auto& l : kListed) {
    std::istringstream words(l.names);
    std::size_t n = 0;
    // Extraction skips any run of blanks, so extra spaces between names do no harm. The loop ends
    // when no word is left, and n goes up after each word read, repeated ones included.
    for (std::string w; words >> w; ++n) {
      // emplace leaves an existing entry alone and returns false in second. A repeated name is
      // reported here and keeps the owner from its first row for the checks below.
      EXPECT_TRUE(listed.emplace(w, l.owner).second) << w << " listed twice";
    }
    EXPECT_EQ(n, l.count) << l.handler;
    listed_total += n;
  }
  // The fifteen rows with an owner of their own add up to 535 and the eleven dispatcher rows to
  // 67, which makes 602. Adding a variant means changing its row's names and count, this total,
  // the one below, and the owner's figure in the next test.
  EXPECT_EQ(listed_total, 602u);

  const std::vector<Row> rows = all_variants();
  // Counts the declarations alone, before any name is matched. If one variant is missing and
  // another is extra, this still holds, and the name checks below are what find the pair.
  EXPECT_EQ(rows.size(), 602u);
  // Serves twice: insertion catches a name declared in two places, and the finished set answers
  // the reverse lookup at the end.
  std::set<std::string> seen;
  for (const auto& r : rows) {
    EXPECT_TRUE(seen.insert(r.name).second) << r.name << " declared twice";
    auto it = listed.find(r.name);
    if (it == listed.end()) {
      ADD_FAILURE() << r.name << " is not a listed variant";
      // The iterator is at the end here, so the owner comparison below must not be reached; an
      // unlisted variant gives one failure and the walk goes on.
      continue;
    }
    // Compares the names of the owners rather than the enumerators so that a failure prints
    // readable text.
    EXPECT_EQ(enum_name(r.owner), enum_name(it->second)) << r.name;
    // Ties the two sources of a name together: the one on the type, and the one found at run time
    // through the Message and its group.
    EXPECT_EQ(variant_name(r.sample), r.name);
  }
  // The reverse direction. A listed name whose type was removed or renamed never turns up in rows,
  // so only this loop can say which one it is.
  for (const auto& [name, owner] : listed) {
    EXPECT_TRUE(seen.contains(name)) << name << " has no declaration";
  }
}

// Works from the declared types alone and does not use kListed. It needs the rows only while
// counting, then checks the two maps built from them.
TEST(MessageTable, PerOwnerCountsAndGroupSizes) {
  std::map<Owner, std::size_t> by_owner;
  // For each group, the owner of its first row and its number of alternatives.
  std::map<std::string_view, std::pair<Owner, std::size_t>> groups;
  for (const auto& r : all_variants()) {
    // A missing owner starts at zero, so the map ends up holding just the owners that have at
    // least one variant.
    ++by_owner[r.owner];
    // Only the first row of a group inserts; for later rows emplace changes nothing and returns
    // the stored entry. Each row's owner is thus held against that of the group's first row.
    auto [it, fresh] = groups.emplace(r.group, std::pair{r.owner, r.group_size});
    // One owner per group.
    EXPECT_EQ(enum_name(it->second.first), enum_name(r.owner)) << r.group << " / " << r.name;
  }
  // The same figures as in the list, with the eleven dispatcher rows merged: 6 + 9 + 4 + 1 + 4 + 6
  // + 7 + 19 + 1 + 9 + 1 = 67.
  const std::map<Owner, std::size_t> expected = {
      {Owner::UpdateCheck, 2}, {Owner::Vault, 45},      {Owner::Views, 211},       {Owner::MapPreset, 3},
      {Owner::Query, 31},      {Owner::EditForm, 101},  {Owner::Shell, 103},       {Owner::Window, 11},
      {Owner::Vocabulary, 16}, {Owner::GapRules, 5},    {Owner::CalendarEdit, 1},  {Owner::MapEditor, 1},
      {Owner::PlaceReview, 1}, {Owner::Settings, 1},    {Owner::Wrapper, 3},       {Owner::Dispatcher, 67},
  };
  // Whole maps are compared, so an owner that gains its first variant without an entry above fails
  // just as a wrong figure does.
  EXPECT_EQ(by_owner, expected);
  for (const auto& [name, g] : groups) {
    // A group of 40 passes and the 41st variant fails. As a group has one owner, the larger owners
    // must be split: the 211 variants of Owner::Views need at least six groups, the 45 of
    // Owner::Vault at least two.
    EXPECT_LE(g.second, 40u) << name;
  }
}

// Every variant has a debug form that starts with its name, copies equal
// their original, and a default value differs from another variant's.
TEST(MessageTable, EveryVariantCopiesComparesAndPrints) {
  const std::vector<Row> rows = all_variants();
  // Goes by index because each step also looks at the row before it.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Message& m = rows[i].sample;
    const Message copy = m;
    EXPECT_EQ(copy, m) << rows[i].name;
    // Only the start of the text is checked, since the payload that follows differs from variant
    // to variant.
    EXPECT_TRUE(debug_text(m).starts_with(rows[i].name)) << debug_text(m);
    // The first row has no predecessor, and i - 1 would wrap round to a huge index. The 602 rows
    // give 601 comparisons.
    if (i > 0) {
      // Neighbours are mostly two variants of one group, and at a group's edge they come from two
      // groups, so both kinds of difference are covered. Two neighbours without any payload must
      // still differ by type alone.
      EXPECT_NE(rows[i - 1].sample, m) << rows[i].name;
    }
  }
}

}  // namespace
}  // namespace corvane::ui
