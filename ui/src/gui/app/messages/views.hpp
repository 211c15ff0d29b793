/*
 * Ten list macros describe the messages, and the declarations at the end turn each list into one
 * group. A list generates nothing by itself: it applies U to a bare name, P to a name with unnamed
 * payload types, and N to a name with (type, name) pairs, and CV_DECLARE_MSGS supplies those
 * three. The payload types are looked up where a list is expanded, so they must be declared before
 * the declaration lines. The preprocessor splits arguments at commas outside parentheses, so a
 * payload type that holds a comma needs an alias, as GeocodedPlaces has.
 */
#pragma once
// The views handler's messages, by screen: navigation between screens and
// the canvas; the graph; timeline and year snapshot; the tree; the map's
// layers, its playback and cards, its side panel and sound, and its places.
// Then the map presets, which have a handler of their own.
#include "gui/app/graph_options.hpp"
#include "gui/app/job_token.hpp"
#include "gui/app/map_options.hpp"
#include "gui/app/messages/owner.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"
#include "gui/app/place_field.hpp"
#include "gui/app/portrait_outcome.hpp"
#include "gui/app/tree_options.hpp"
#include "places/place_query.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

// A place text with the coordinate a look-up found for it, if any.
using GeocodedPlace = std::pair<std::string, std::optional<PlaceCoord>>;
using GeocodedPlaces = std::vector<GeocodedPlace>;

// The whole list is one logical line, joined by the backslashes. A double-slash comment inside it
// would swallow every entry after it, because lines are joined before comments are removed. The
// exports run in two steps: ExportTreeSvg carries nothing, and ExportTreeSvgTo brings the dialog's
// answer, which is empty when the user chose no file, so its handler has to accept an empty path.
// SetFounder and SetExportPerson can also carry no value, which is distinct from an empty string.
// The BuiltinId payloads are views, so they must be built from static text, never from a temporary
// string.
#define CORVANE_MSGS_VIEW_NAV(U, P, N)                       \
  U(ShowFounderTree)                                         \
  N(ShowTree, (std::string, person_id))                      \
  N(GoToTree, (std::string, person_id))                      \
  U(ShowNetwork)                                             \
  N(ShowPersonGraph, (std::string, person_id))               \
  N(GoToPersonGraph, (std::string, person_id))               \
  U(ShowMap)                                                 \
  N(ShowPersonMap, (std::string, person_id))                 \
  N(ShowLifeStory, (std::string, person_id))                 \
  U(ShowTimeline)                                            \
  N(GoToTimeline, (std::string, person_id))                  \
  U(ShowStats)                                               \
  U(ShowSnapshot)                                            \
  U(ShowResearchHealth)                                      \
  P(ShowAnalysis, BuiltinId)                                 \
  U(NavBack)                                                 \
  U(NavForward)                                              \
  U(HomeRootPickToggle)                                      \
  P(FounderSearch, std::string)                              \
  P(SetFounder, OptText)                                     \
  P(FirstStepsPick, BuiltinId)                               \
  P(ExportPersonSearch, std::string)                         \
  P(SetExportScope, ExportScope)                             \
  P(SetExportPerson, OptText)                                \
  U(ExportTreeSvg)                                           \
  P(ExportTreeSvgTo, OptPath)                                \
  U(ExportMapSvg)                                            \
  P(ExportMapSvgTo, OptPath)                                 \
  U(SpaceKey)                                                \
  P(CanvasPan, tk::Vector)                                   \
  N(Zoom, (float, scale), (tk::Vector, offset))              \
  N(ZoomStep, (bool, zoom_in))

// GraphDragMove repeats the node's index with each position, while GraphDragEnd names no node, so
// the receiver has to know from the earlier messages which drag ended. Its x and y are named
// because two bare floats could be told apart by position alone. GraphForce serves every kind of
// force, with the kind first and the value second. GraphStepped hands over a read-only shared
// simulation: copying the message copies the handle, not the simulation, and the receiver can't
// change the simulation through it.
#define CORVANE_MSGS_GRAPH(U, P, N)                          \
  U(GraphTick)                                               \
  P(GraphDragStart, Index)                                   \
  N(GraphDragMove, (Index, node), (float, x), (float, y))    \
  U(GraphDragEnd)                                            \
  N(GraphHighlight, (std::string, person_id))                \
  U(GraphClearHighlight)                                     \
  P(GraphHighlightMode, HighlightMode)                       \
  U(GraphResetForces)                                        \
  P(GraphForce, GraphForceKind, float)                       \
  P(GraphDepth, std::uint32_t)                               \
  P(GraphTogglePlaces, bool)                                 \
  P(GraphToggleFamilyNodes, bool)                            \
  P(GraphToggleMarriages, bool)                              \
  P(GraphToggleRelations, bool)                              \
  P(GraphStepped, std::uint64_t, Shared<NetworkSim>)

// The layout and snapshot jobs each answer with a Ready or a Failed message, and both carry the
// JobToken, so either outcome can be matched to its job; the Failed ones bring no error text.
// SnapshotYearInput carries the text as typed, which may be empty or no number at all, whereas
// SnapshotYearChanged carries a signed number, so a year below zero fits. SnapshotSettleTick
// brings a monotonic Instant: the difference of two such points stays right when the wall clock is
// changed.
#define CORVANE_MSGS_TIMELINE_SNAPSHOT(U, P, N)              \
  P(TimelineToggleBands, bool)                               \
  P(TimelineToggleBucket, EventBucket)                       \
  P(TimelineLayoutReady, JobToken, Shared<TimelineLayout>)   \
  P(TimelineLayoutFailed, JobToken)                          \
  P(TimelineFit, float, tk::Vector)                          \
  P(SnapshotYearInput, std::string)                          \
  P(SnapshotYearChanged, std::int32_t)                       \
  U(SnapshotYearReleased)                                    \
  P(SnapshotSettleTick, Instant)                             \
  P(SnapshotReady, JobToken, Shared<YearSnapshot>)           \
  P(SnapshotFailed, JobToken)

// A toggle with a bool brings a state along, unlike HomeRootPickToggle in the navigation list,
// which has no payload and leaves the new state to its receiver. TreeSetSpouse names its two
// fields because both are strings, and a swapped person and family would still compile.
// TreeSetDepth is unsigned, so a computed depth has to be checked before it is converted: 0 minus
// 1 would arrive as 4294967295.
#define CORVANE_MSGS_TREE(U, P, N)                           \
  P(TreeSetView, TreeView)                                   \
  P(TreeSetDepth, std::uint32_t)                             \
  P(TreeSetMarker, TreeMarker)                               \
  N(TreeSetSpouse, (std::string, person), (std::string, family)) \
  P(TreeToggleOrientation, bool)                             \
  P(TreePortraitsToggled, bool)                              \
  P(TreeOccupationToggled, bool)                             \
  P(TreeBirthplaceToggled, bool)                             \
  P(TreeShowAllSpousesToggled, bool)                         \
  P(TreeDimDeadEndsToggled, bool)                            \
  P(TreeShowRelations, bool)                                 \
  P(TreeRelationColors, bool)                                \
  P(TreeRelationLabels, bool)                                \
  P(TreeFilterLife, LifeFilter)                              \
  P(TreeFilterSurname, std::string)                          \
  P(TreeFilterTag, std::string)

// MapJourneyGens and MapFamilyRings hold 0 to 255, and a wider number converted to them wraps, so
// 256 would arrive as 0. MapToggleBucket names a bucket without a bool, so the receiver works out
// the new state from the one it holds. MapReliefInstalled carries a Done: success has no value,
// failure has a text. MapLook and ReliefTilesReady share read-only records, so a different look
// means building a new record rather than editing the one sent.
#define CORVANE_MSGS_MAP_LAYERS(U, P, N)                     \
  U(MapEmptyDismiss)                                         \
  P(MapSetScope, MapScope)                                   \
  P(MapSetPoints, MapPoints)                                 \
  P(MapSetFan, MapFan)                                       \
  P(MapDensity, DensityField)                                \
  P(MapJourneyGens, std::uint8_t)                            \
  P(MapFamilyRings, std::uint8_t)                            \
  P(MapToggleBucket, EventBucket)                            \
  P(MapSurnameFilter, std::string)                           \
  P(MapTagFilter, std::string)                               \
  P(MapFullSpouseRoute, bool)                                \
  P(MapFullDescendantRoutes, bool)                           \
  P(MapAfterlife, bool)                                      \
  P(MapToggleDeceased, bool)                                 \
  P(MapToggleLabels, bool)                                   \
  P(MapTogglePlaces, bool)                                   \
  P(MapToggleCities, bool)                                   \
  P(MapToggleClusters, bool)                                 \
  P(MapToggleMarriages, bool)                                \
  P(MapToggleTrails, bool)                                   \
  P(MapToggleExpress, bool)                                  \
  P(MapToggleRivers, bool)                                   \
  P(MapToggleProvinces, bool)                                \
  P(MapToggleCountries, bool)                                \
  P(MapToggleHistoricalNames, bool)                          \
  P(MapToggleAges, bool)                                     \
  P(MapToggleAnnotations, bool)                              \
  P(MapToggleUrban, bool)                                    \
  P(MapToggleLegend, bool)                                   \
  P(MapToggleDotLabels, bool)                                \
  P(MapToggleCaptions, bool)                                 \
  P(MapToggleCaptionNotes, bool)                             \
  P(MapLook, Shared<LookChange>)                             \
  U(MapInstallRelief)                                        \
  P(MapReliefInstalled, Done)                                \
  P(ReliefTilesReady, Shared<ReliefTiles>)

// Geometry, story plan and film plan each have a Ready and a Failed message with a JobToken.
// StoryPlanReady brings just a length of time, while FilmPlanReady brings the plan itself. That
// length is in nanoseconds, so 90 seconds is 90,000,000,000, too large for a 32-bit integer.
// MapAnimFrame carries its Instant, so elapsed time can be taken as a difference between frames;
// MapTick carries no time. An empty MapPin is a value of its own, different from a pin with empty
// text. The tempos and the text scale are unsigned 16-bit numbers and end at 65535.
#define CORVANE_MSGS_MAP_PLAYBACK(U, P, N)                   \
  U(MapPlayPause)                                            \
  U(MapTick)                                                 \
  P(MapAnimFrame, Instant)                                   \
  P(MapYearChanged, std::int32_t)                            \
  P(MapSetSpeed, std::uint8_t)                               \
  P(MapPin, OptText)                                         \
  P(MapStage, Shared<Stage>)                                 \
  P(MapGeometryReady, JobToken, Shared<MapGeometry>, PortraitOutcome)       \
  P(MapGeometryFailed, JobToken)                             \
  P(StoryPlanReady, JobToken, Duration)                      \
  P(StoryPlanFailed, JobToken)                               \
  P(FilmPlanReady, JobToken, Shared<StoryPlan>)              \
  P(FilmPlanFailed, JobToken)                                \
  P(MapSetFilm, FilmLength)                                  \
  P(MapSetLegacy, LegacyCard)                                \
  P(MapSetFade, FadeAfter)                                   \
  P(MapCinema, bool)                                         \
  P(MapToggleFollow, bool)                                   \
  P(MapSetFollowTarget, FollowTarget)                        \
  P(MapToggleProgressBar, bool)                              \
  P(MapToggleWatermark, bool)                                \
  P(MapToggleKeyStops, bool)                                 \
  P(MapToggleReadAlong, bool)                                \
  P(MapReadingTempo, std::uint16_t)                          \
  P(MapRoadTempo, std::uint16_t)                             \
  P(MapSetTextScale, std::uint16_t)                          \
  P(MapSetCaptionStyle, CaptionStyle)                        \
  P(MapSetOpeningCard, bool)                                 \
  P(MapToggleLegacyCard, bool)                               \
  P(MapSetTitleCard, TitleCard)                              \
  P(MapTitleLine, std::string)                               \
  P(MapSetEndCard, EndCard)                                  \
  P(MapEndLine, std::string)                                 \
  P(MapToggleRiddleCall, bool)                               \
  P(MapToggleHintCounter, bool)                              \
  P(MapSetRiddleHint, RiddleHint)                            \
  P(MapSetRiddleMask, RiddleMask)                            \
  P(MapToggleOdometer, bool)

// Choosing a sound file takes up to three messages: SoundPickFile names the slot, SoundFilePicked
// adds the dialog's answer, and SoundFileTaken brings the result. The slot travels with each of
// them, so a late answer still says where it belongs. In SoundFileTaken the value and the error
// are both strings; a plain string converts to success, so a failure has to be built with
// std::unexpected. SoundSwitch names a channel, SoundVolume does not.
#define CORVANE_MSGS_MAP_PANEL(U, P, N)                      \
  P(MapShowPanel, Shared<MapPanel>)                          \
  U(MapClosePanel)                                           \
  P(MapLocateSearch, std::string)                            \
  P(MapLocatePerson, std::string)                            \
  U(MapLocateClear)                                          \
  P(SoundSwitch, SoundChannel, bool)                         \
  P(SoundVolume, float)                                      \
  P(SoundPickFile, SoundSlot)                                \
  P(SoundFilePicked, SoundSlot, OptPath)                     \
  P(SoundFileTaken, SoundSlot, Res<std::string>)             \
  P(SoundFileDefault, SoundSlot)

// In GeocodedPlaces each place text is paired with an optional coordinate, so a place that was not
// found stays in the list with an empty one. MapGeocodeStep reports a single result; its
// generation is a plain count that borrows the Index type, not a position in a list.
// MapCandidatePick is a position, counted from zero in the candidates shown, so 2 means the third.
// Clearing and restoring each have a separate Confirmed message, which keeps the request apart
// from the act.
#define CORVANE_MSGS_MAP_PLACE_LIST(U, P, N)                 \
  P(MapPlaceFilter, PlaceListFilter)                         \
  P(MapPlaceSearch, std::string)                             \
  P(MapPlaceListScroll, float)                               \
  P(MapSelectUnresolved, std::string)                        \
  P(MapSelectPlaceRecord, std::string)                       \
  P(ShowPlaceRecord, std::string)                            \
  P(MapGeocodeLang, std::string)                             \
  U(MapFetchOnline)                                          \
  U(MapCancelGeocode)                                        \
  P(MapGeocoded, GeocodedPlaces)                             \
  N(MapGeocodeStep, (Index, generation), (std::optional<PlaceCoord>, result)) \
  U(MapRecheckMatched)                                       \
  P(PlacesRechecked, GeocodedPlaces)                         \
  U(MapSearchPlace)                                          \
  P(MapCandidates, Shared<std::vector<PlaceCandidate>>)      \
  P(MapCandidatePick, Index)                                 \
  U(MapInstallPlaceData)                                     \
  U(DownloadTick)                                            \
  P(MapPlaceDataInstalled, Res<std::string>)                 \
  U(MapRemovePlaceData)                                      \
  U(MapExportPlaces)                                         \
  P(MapExportPlacesTo, OptPath)                              \
  U(MapImportPlaces)                                         \
  P(MapImportPlacesFrom, OptPath)                            \
  U(MapClearAdded)                                           \
  U(MapClearAddedConfirmed)                                  \
  U(MapSaveCoords)                                           \
  U(MapRestoreCoords)                                        \
  U(MapRestoreCoordsConfirmed)

// The alias and historical-name indices count rows in the list as it was shown. After a removal an
// old index can name another row: with rows 0, 1 and 2, once row 0 is gone, 1 means the former row
// 2. MapManualLat and MapManualLon carry typed text that may not be a number yet, while
// SetManualCoord carries finished doubles, named because a swapped latitude and longitude would
// still compile.
#define CORVANE_MSGS_MAP_PLACE_EDIT(U, P, N)                 \
  U(MapEditSelectedPlace)                                    \
  P(MapEditPlace, std::string)                               \
  N(OpenPlaceEditor, (std::string, seed), (std::optional<PlaceField>, field)) \
  P(MapPlaceName, std::string)                               \
  P(MapPlaceNamePicked, std::string)                         \
  P(MapPlaceRegion, std::string)                             \
  P(MapPlaceCountry, std::string)                            \
  P(MapPlaceParish, std::string)                             \
  P(MapPlaceCounty, std::string)                             \
  P(MapSavePlaceDetails, std::string)                        \
  U(MapAliasAdd)                                             \
  P(MapAliasEdit, Index, std::string)                        \
  P(MapAliasRemove, Index)                                   \
  U(MapHistNameAdd)                                          \
  P(MapHistNameEdit, Index, HistNameField, std::string)      \
  P(MapHistNameRemove, Index)                                \
  P(MapPickCoord, bool)                                      \
  P(MapManualLat, std::string)                               \
  P(MapManualLon, std::string)                               \
  U(MapCancelManual)                                         \
  N(SetManualCoord, (std::string, place), (double, lat), (double, lon)) \
  P(MapRemovePlace, std::string)                             \
  P(MapRemovePlaceConfirmed, std::string)

// U and N go unused here but stay in the parameter list, so this list is invoked like the others.
// The last entry of a list has no backslash; an entry added below it needs one on the line before.
#define CORVANE_MSGS_MAP_PRESETS(U, P, N)                    \
  P(MapPreset, MapPresetKind)                                \
  P(MapFiltersTab, MapFiltersSection)                        \
  P(MapFiltersMore, MapMoreSection, bool)

// The name must match the first argument of the declaration that follows. It is undefined after
// each group because defining a macro again with a different body is an error.
#define CV_GROUP_NAME ViewNavMsgs
// The list is passed by its bare name. A function-like macro without parentheses after it is not
// expanded, so it arrives as a name that CV_DECLARE_MSGS can invoke with its own U, P and N.
CV_DECLARE_MSGS(ViewNavMsgs, CORVANE_MSGS_VIEW_NAV)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME GraphMsgs
CV_DECLARE_MSGS(GraphMsgs, CORVANE_MSGS_GRAPH)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME TimelineSnapshotMsgs
CV_DECLARE_MSGS(TimelineSnapshotMsgs, CORVANE_MSGS_TIMELINE_SNAPSHOT)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME TreeMsgs
CV_DECLARE_MSGS(TreeMsgs, CORVANE_MSGS_TREE)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME MapLayerMsgs
CV_DECLARE_MSGS(MapLayerMsgs, CORVANE_MSGS_MAP_LAYERS)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME MapPlaybackMsgs
CV_DECLARE_MSGS(MapPlaybackMsgs, CORVANE_MSGS_MAP_PLAYBACK)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME MapPanelMsgs
CV_DECLARE_MSGS(MapPanelMsgs, CORVANE_MSGS_MAP_PANEL)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME MapPlaceListMsgs
CV_DECLARE_MSGS(MapPlaceListMsgs, CORVANE_MSGS_MAP_PLACE_LIST)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME MapPlaceEditMsgs
CV_DECLARE_MSGS(MapPlaceEditMsgs, CORVANE_MSGS_MAP_PLACE_EDIT)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME MapPresetMsgs
CV_DECLARE_MSGS(MapPresetMsgs, CORVANE_MSGS_MAP_PRESETS)
#undef CV_GROUP_NAME

}  // namespace corvane::ui
