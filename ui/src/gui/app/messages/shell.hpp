/*
 * Describes messages as rows of three macro tables. CV_DECLARE_MSGS expands each table at the end
 * of the header, and CV_GROUP_OPS expands it again in an operations file to instantiate Message's
 * conversion for each row. A request and the answer to it are separate rows, linked by the data
 * they carry, such as a JobToken or a name. Several rows make sense only after an earlier one, for
 * example PanelResizeMove after PanelResizeStart, so their handler keeps state between messages.
 */
#pragma once
// The shell handler's messages, in three groups: the window frame (panels,
// focus, combo boxes, modals, quick find, context menu, status); settings
// values, shortcuts, anniversaries and era map packs; archive health,
// quality and duplicate scans, place comparison, photos and media.
#include <variant>

#include "gui/app/box.hpp"
#include "gui/app/combo_id.hpp"
#include "gui/app/job_token.hpp"
#include "gui/app/messages/owner.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"
#include "gui/app/panel_id.hpp"
#include "gui/app/shortcut_action.hpp"
#include "tk/event.hpp"

namespace corvane {
// The core's kinds of relative (edit/relative_edits.hpp).
enum class RelativeKind : std::uint8_t;
}  // namespace corvane

namespace corvane::ui {

// Only the name is known here. ContextPick can therefore carry another message through Box, but
// not as a plain member, which would need the complete type.
class Message;


// These enums are payloads of the rows below. MapPackFieldKind says which text of the map pack
// form a MapPackField message carries: From with "1815" sets the start. The value stays a
// std::string for From and To as well, so a half-typed or non-numeric entry can still travel in a
// message and has to be checked by whoever reads it as a number.
CV_ENUM(PanelSide, Left, Right)
CV_ENUM(ThemeChoice, Light, Dark, System)
CV_ENUM(HealthSection, Quality, Duplicates, Places, History)
CV_ENUM(PlaceDupFilter, Same, Indistinct, Ambiguous)
CV_ENUM(MapPackFieldKind, Name, From, To)
CV_ENUM(NameDisplay, Surname, Maiden)
CV_ENUM(PresenceMode, All, BirthRequired, DeathRequired, BothRequired)

// A key captured for a shortcut: a character key with its text, a named key,
// or a key the platform could not identify.
namespace captured {
// Character owns its text as a std::string, so the captured key does not depend on the key event
// that produced it. It is also the first alternative of CapturedKey, which means that a
// default-constructed CapturedKey holds a Character and not Unidentified; code that means an
// unknown key has to say so. Modifiers are not part of the key: KeybindCaptured carries them
// beside it.
CV_REC_P(Character, std::string)
CV_REC_P(Named, tk::NamedKey)
CV_REC_U(Unidentified)
}  // namespace captured
using CapturedKey = std::variant<captured::Character, captured::Named, captured::Unidentified>;

// PanelResizeStart names the panel, while PanelResizeMove carries just a point and PanelResizeEnd
// nothing, so the panel has to be remembered from start to end. In the same way ContextAddParent,
// ContextAddChild and ContextAddSpouse name no person, unlike AddRelativeTo, which carries both
// the person and the kind of relative. RelativeKind can be held by value although its enumerators
// are not known here, because its declaration fixes the underlying type. FocusNext is the first
// row and so the variant of the group's default record.
#define CORVANE_MSGS_SHELL_FRAME(U, P, N)                                             \
  U(FocusNext)                                                                        \
  U(FocusPrevious)                                                                    \
  P(ComboOpen, ComboId)                                                               \
  U(ComboDismiss)                                                                     \
  U(ComboBlurred)                                                                     \
  U(ShowErrorDetails)                                                                 \
  U(OpenLogsFolder)                                                                   \
  U(CloseModal)                                                                       \
  N(OpenContextMenu, (float, x), (float, y), (std::string, person_id))                \
  U(CloseContextMenu)                                                                 \
  P(ContextPick, Box<Message>)                                                        \
  U(ContextAddParent)                                                                 \
  U(ContextAddChild)                                                                  \
  U(ContextAddSpouse)                                                                 \
  N(AddRelativeTo, (std::string, person_id), (RelativeKind, rel))                     \
  P(TogglePanel, PanelId)                                                             \
  P(MovePanel, PanelId, PanelSide)                                                    \
  P(RailMoveUp, PanelId)                                                              \
  P(RailMoveDown, PanelId)                                                            \
  P(PanelResizeStart, PanelId)                                                        \
  P(PanelResizeMove, tk::Point)                                                       \
  U(PanelResizeEnd)                                                                   \
  U(RestorePanelLayout)                                                               \
  U(OpenQuickFind)                                                                    \
  U(CloseQuickFind)                                                                   \
  P(QuickFindChanged, std::string)                                                    \
  P(QuickFindMove, std::int32_t)                                                      \
  U(StatusTick)                                                                       \
  U(AnimationTick)                                                                    \
  U(ClearStatus)                                                                      \
  P(CopyToClipboard, std::string)                                                     \
  N(OpenReports, (std::string, person_id))

// StartRebind names the action, but KeybindCaptured brings only the key and its modifiers, so the
// action has to be kept until the capture or CancelRebind. MapPackRemoveConfirmed repeats the name
// from MapPackRemove and needs no such memory. The two numbers of ShowAnniversariesOn, like those
// of MapPackPreview, share a type and have no names, so swapping them still compiles. Do not put a
// line comment inside a table: the backslash at its end would join the next row to the comment and
// drop it.
#define CORVANE_MSGS_SHELL_PREFS(U, P, N)                                             \
  P(StartRebind, ShortcutAction)                                                      \
  N(KeybindCaptured, (CapturedKey, key), (tk::Modifiers, modifiers))                  \
  U(CancelRebind)                                                                     \
  P(ResetKeybinding, ShortcutAction)                                                  \
  U(ResetAllKeybindings)                                                              \
  P(SetTheme, ThemeChoice)                                                            \
  P(SetLanguage, std::string)                                                         \
  P(SetMapCountry, std::string)                                                       \
  P(SetNameDisplay, NameDisplay)                                                      \
  P(SetGenetekaVoivodeship, OptText)                                                  \
  P(SetPresenceSpan, std::string)                                                     \
  P(SetPresenceMode, PresenceMode)                                                    \
  N(SetEventColor, (std::string, bucket), (std::string, hex))                         \
  P(SetSiteTreeGens, std::uint32_t)                                                   \
  P(ToggleAnonymizeExport, bool)                                                      \
  P(ToggleChurchFeasts, bool)                                                         \
  P(AnnivFeastYear, std::string)                                                      \
  P(AnnivSetMonth, std::uint8_t)                                                      \
  P(AnnivSetDay, std::uint8_t)                                                        \
  P(ShowAnniversariesOn, std::uint8_t, std::uint8_t)                                  \
  U(InstallEraPacks)                                                                  \
  P(EraPacksInstalled, Res<std::size_t>)                                              \
  U(EraPacksReloaded)                                                                 \
  U(MapPackPickFile)                                                                  \
  P(MapPackFilePicked, OptPath)                                                       \
  P(MapPackField, MapPackFieldKind, std::string)                                      \
  U(MapPackCreate)                                                                    \
  P(MapPackCreated, Res<std::string>)                                                 \
  P(MapPackRemove, std::string)                                                       \
  P(MapPackRemoveConfirmed, std::string)                                              \
  P(MapPackRemoved, Done)                                                             \
  P(MapPackPreview, std::int32_t, std::int32_t)

// The job results come in pairs, such as StatsReady and StatsFailed, and both rows of a pair start
// with the same JobToken, so a failure can be matched to its job just as a success can. The
// analysis pair also carries a text in both rows. Keep the pattern when adding a job, or its
// failure cannot be told from that of an older run. The element types of the shared vectors are
// only declared by the records header, so code that reads the elements has to include their
// definitions.
#define CORVANE_MSGS_SHELL_HEALTH(U, P, N)                                            \
  P(HealthTab, HealthSection)                                                         \
  U(QualityToggleExplained)                                                           \
  P(HealthPlaceFilter, PlaceDupFilter)                                                \
  P(HealthPlaceToggle, std::string)                                                   \
  U(OpenPlaceDups)                                                                    \
  U(BackfillPlaces)                                                                   \
  U(BackfillPlacesConfirmed)                                                          \
  U(DeleteUnusedPlaces)                                                               \
  U(DeleteUnusedPlacesConfirmed)                                                      \
  U(PlaceDataInstall)                                                                 \
  N(OpenComparePlaces, (std::string, name), (Texts, records))                         \
  P(CompareKeep, std::string)                                                         \
  P(CompareAbsorb, std::string, bool)                                                 \
  P(CompareFetch, std::string)                                                        \
  P(CompareCandidates, std::string, Shared<std::vector<PlaceCandidate>>)              \
  N(CompareUse, (std::string, record), (Index, hit))                                  \
  U(CompareMerge)                                                                     \
  U(CompareKeepSeparate)                                                              \
  N(CompareWith, (std::string, person_id))                                            \
  U(DuplicatesShowMore)                                                               \
  P(DuplicatesScanned, JobToken, Shared<std::vector<DuplicatePair>>)                  \
  P(DuplicatesScanFailed, JobToken)                                                   \
  P(QualityScanned, JobToken, Shared<std::vector<Issue>>, Shared<std::vector<Finding>>) \
  P(QualityScanFailed, JobToken)                                                      \
  P(StatsReady, JobToken, Shared<Stats>)                                              \
  P(StatsFailed, JobToken)                                                            \
  P(HealthReady, JobToken, Shared<Health>)                                            \
  P(HealthFailed, JobToken)                                                           \
  P(AnalysisReady, JobToken, std::string, Shared<AnalysisReport>)                     \
  P(AnalysisFailed, JobToken, std::string)                                            \
  P(PhotoFacesMode, bool)                                                             \
  P(PhotoRegionDrawn, float, float, float, float)                                     \
  P(PhotoTagSearch, std::string)                                                      \
  P(PhotoTagPick, std::string)                                                        \
  P(PhotoTagRemove, std::string)                                                      \
  P(PhotoTagPortrait, std::string)                                                    \
  U(PhotoTagCancel)                                                                   \
  P(PreviewImage, std::filesystem::path)                                              \
  P(OpenMedia, std::string)

// Must be undefined before the next group defines it, since redefining a macro with a different
// value is an error.
#define CV_GROUP_NAME ShellFrameMsgs
// A handler reaches each group through its own Message::get_if, although all three have the owner
// Shell. A further group needs a table, a declaration here, an entry in CORVANE_MSG_GROUPS and a
// CV_GROUP_OPS line; without the entry, the static_assert there fails.
CV_DECLARE_MSGS(ShellFrameMsgs, CORVANE_MSGS_SHELL_FRAME)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME ShellPrefsMsgs
CV_DECLARE_MSGS(ShellPrefsMsgs, CORVANE_MSGS_SHELL_PREFS)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME ShellHealthMsgs
CV_DECLARE_MSGS(ShellHealthMsgs, CORVANE_MSGS_SHELL_HEALTH)
#undef CV_GROUP_NAME

}  // namespace corvane::ui
