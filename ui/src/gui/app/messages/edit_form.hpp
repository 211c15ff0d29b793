/*
 * Declares the variants of three message groups that carry single edits of the form, mostly as
 * positional values: often an Index, then the new value. Each table is expanded by CV_DECLARE_MSGS
 * into plain structs in namespace m, which hold data and no behaviour; the groups themselves and
 * their operations are only declared here. Core enumerations and Message are forward declared, so
 * these payloads do not need their full definitions. All three tables share namespace m with the
 * other groups, so a variant name can be used only once across them.
 */
#pragma once
// The edit-form handler's messages, in three groups: the person and the
// form itself (identity, life, notes, tags, custom properties); family
// (parents, spouses and unions, children, relations); facts (events,
// attributes, citations, gap marks, media).
#include "gui/app/box.hpp"
#include "gui/app/edit_options.hpp"
#include "gui/app/fact_ref.hpp"
#include "gui/app/messages/owner.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"
#include "gui/app/place_field.hpp"

namespace corvane {
// The core's record enumerations (model/records.hpp).
enum class Sex : std::uint8_t;
// Carried inside a std::optional by EditCitationCertainty, so that message can also say that there
// is no certainty; the debug form then prints None instead of Some(...).
enum class Certainty : std::uint8_t;
// EditAttributeKind holds this by value, which works because the fixed underlying type makes the
// enumeration complete here.
enum class AttributeKind : std::uint8_t;
// Must come before the GapKind alias below. The alias makes no new type, so a gap kind overloads,
// compares and prints exactly as a SearchOutcome does.
enum class SearchOutcome : std::uint8_t;
}  // namespace corvane

namespace corvane::ui {

// A declaration is enough because ConfirmDiscardChanges holds its message in a Box; a Message
// member by value would need the complete type here. The debug writer follows the box and prints
// the inner message through debug_text.
class Message;

// A gap mark's kind: why a fact has no evidence.
using GapKind = SearchOutcome;

// The first entry, BeginEdit, is what a default-built group holds, and the order of entries sets
// each variant's index in the group's std::variant. EditCustomKey and EditCustomValue carry the
// same types, Index as v0 and text as v1, and differ only by struct type, so a handler must select
// by type and not by payload.
#define CORVANE_MSGS_EDIT_PERSON(U, P, N)          \
  U(BeginEdit)                                     \
  U(NewPerson)                                     \
  U(CancelEdit)                                    \
  U(ReturnToEdit)                                  \
  P(ConfirmDiscardChanges, Box<Message>)           \
  U(Save)                                          \
  P(SearchChanged, std::string)                    \
  P(EditToggleSection, FormSection)                \
  P(EditSetAllSections, bool)                      \
  P(EditGiven, std::string)                        \
  P(EditSurname, std::string)                      \
  P(EditMaiden, std::string)                       \
  P(EditNickname, std::string)                     \
  P(EditSex, Sex)                                  \
  P(EditDeceased, bool)                            \
  P(EditResearch, bool)                            \
  P(EditNoDescendants, bool)                       \
  P(EditBirthDate, std::string)                    \
  P(EditBirthPlace, std::string)                   \
  P(EditBirthNote, std::string)                    \
  P(EditDeathDate, std::string)                    \
  P(EditDeathPlace, std::string)                   \
  P(EditDeathNote, std::string)                    \
  P(EditDeathCause, std::string)                   \
  N(PlacePicked, (PlaceField, field), (std::string, label)) \
  P(EditNotesAction, Shared<tk::editor::Action>)   \
  N(ExplainGap, (std::string, person_id))          \
  U(AddTag)                                        \
  P(EditTag, Index, std::string)                   \
  P(RemoveTag, Index)                              \
  U(AddCustomProperty)                             \
  P(EditCustomKey, Index, std::string)             \
  P(EditCustomValue, Index, std::string)           \
  P(RemoveCustomProperty, Index)

// Positions matter, since members have no names of their own. EditPersonParentCreate has the Index
// in v0, the text in v1 and the Sex in v2, while the spouse and child versions have no Index, so
// their text is v0 and Sex v1. Where two Index values stand side by side, as in
// EditPersonParentRemove, the compiler cannot notice a swap.
#define CORVANE_MSGS_EDIT_FAMILY(U, P, N)                \
  U(EditPersonAddParentCouple)                           \
  P(EditPersonRemoveParentCouple, Index)                 \
  P(EditPersonParentKindCycle, Index)                    \
  P(EditPersonParentUnionCycle, Index)                   \
  P(EditPersonParentSearch, Index, std::string)          \
  P(EditPersonParentAdd, Index, std::string)             \
  P(EditPersonParentCreate, Index, std::string, Sex)     \
  P(EditPersonParentRemove, Index, Index)                \
  P(EditPersonSpouseSearch, std::string)                 \
  P(EditPersonSpouseAdd, std::string)                    \
  P(EditPersonSpouseCreate, std::string, Sex)            \
  P(EditPersonSpouseRemove, Index)                       \
  P(EditPersonSpouseRemoveConfirmed, Index)              \
  P(EditSpouseAnotherUnion, Index)                       \
  P(EditSpouseSplitUnion, Index)                         \
  P(EditSpouseMergeUnion, Index)                         \
  P(EditSpouseUnionCycle, Index)                         \
  P(EditSpouseEndKindCycle, Index)                       \
  P(EditSpouseMarriageDate, Index, std::string)          \
  P(EditSpouseMarriagePlace, Index, std::string)         \
  P(EditSpouseMarriageNote, Index, std::string)          \
  P(EditSpouseDivorceDate, Index, std::string)           \
  P(EditSpouseDivorcePlace, Index, std::string)          \
  P(AddCoupleEvent, Index)                               \
  P(EditCoupleEvent, Index, Index, EventFieldEdit)       \
  P(RemoveCoupleEvent, Index, Index)                     \
  P(EditPersonChildSearch, std::string)                  \
  P(EditPersonChildAdd, std::string)                     \
  P(EditPersonChildCreate, std::string, Sex)             \
  P(EditPersonChildRemove, Index)                        \
  P(EditPersonChildKindCycle, Index)                     \
  U(AddRelation)                                         \
  P(EditRelationKind, Index, std::string)                \
  P(EditRelationNote, Index, std::string)                \
  P(EditRelationSearch, Index, std::string)              \
  P(SetRelationTarget, Index, std::string)               \
  P(ClearRelationTarget, Index)                          \
  P(RemoveRelation, Index)

// Citation edits share one prefix: FactRef in v0, then two Index values, with the new value in v3.
// The gap and highlight edits have a single Index, so their value is v2. EditFactGap with an empty
// optional carries no gap kind.
#define CORVANE_MSGS_EDIT_FACTS(U, P, N)                                   \
  U(AddEvent)                                                              \
  P(EditEvent, Index, EventFieldEdit)                                      \
  P(RemoveEvent, Index)                                                    \
  U(AddAttribute)                                                          \
  P(EditAttributeKind, Index, AttributeKind)                               \
  P(EditAttrTypeName, Index, std::string)                                  \
  P(EditAttributeValue, Index, std::string)                                \
  P(RemoveAttribute, Index)                                                \
  P(AddCitation, FactRef, Index)                                           \
  P(RemoveCitation, FactRef, Index, Index)                                 \
  P(EditCitationSource, FactRef, Index, Index, std::string)                \
  P(EditCitationCategory, FactRef, Index, Index, std::string)              \
  P(EditCitationPage, FactRef, Index, Index, std::string)                  \
  P(EditCitationDataDate, FactRef, Index, Index, std::string)              \
  P(EditCitationRole, FactRef, Index, Index, std::string)                  \
  P(EditCitationText, FactRef, Index, Index, std::string)                  \
  P(EditCitationCertainty, FactRef, Index, Index, std::optional<Certainty>) \
  P(EditFactGap, FactRef, Index, std::optional<GapKind>)                   \
  P(EditFactGapNote, FactRef, Index, std::string)                          \
  P(EditFactHighlight, FactRef, Index, bool)                               \
  U(AddMediaToPerson)                                                      \
  P(MediaFilePicked, OptPath)                                              \
  P(RemoveMedia, Index)                                                    \
  P(SetPrimaryMedia, Index)                                                \
  P(CiteAddMedia, FactRef, Index, Index)                                   \
  P(CiteMediaFilePicked, FactRef, Index, Index, OptPath)                   \
  U(SourceAddMedia)                                                        \
  P(SourceMediaFilePicked, std::optional<Paths>)                           \
  P(SourceRemoveMedia, Index)

// Must be set before the expansion, which reads it for each struct's cv_group, and undefined
// before the next group, because redefining a macro with a different name is an error.
#define CV_GROUP_NAME EditPersonMsgs
// Must stand in corvane::ui, where cv_group looks the group up by full path. U(BeginEdit) becomes
// m::BeginEdit with cv_group naming EditPersonMsgs, which stays incomplete until CV_DEFINE_GROUP.
CV_DECLARE_MSGS(EditPersonMsgs, CORVANE_MSGS_EDIT_PERSON)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME EditFamilyMsgs
CV_DECLARE_MSGS(EditFamilyMsgs, CORVANE_MSGS_EDIT_FAMILY)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME EditFactMsgs
CV_DECLARE_MSGS(EditFactMsgs, CORVANE_MSGS_EDIT_FACTS)
#undef CV_GROUP_NAME

}  // namespace corvane::ui
