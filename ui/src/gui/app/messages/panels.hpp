/*
 * Describes messages as rows of macro tables, and CV_DECLARE_MSGS at the end declares each table's
 * messages under its group. In a row, U takes just a name, P adds payload types by position, and N
 * pairs each type with a field name. The groups with a single row wrap a Shared handle to a
 * panel's own sub-message, a type that records.hpp only declares, so its fields can change without
 * an edit here. CV_GROUP_OPS expands the same tables again to instantiate Message's conversion for
 * each row, so the payload is written down once.
 */
#pragma once
// The messages of the smaller panels: the vocabulary editor, the gap rules,
// and the panels with their own sub-message types (calendar editor, map
// editor, place review, settings page), each taken by its own handler.
#include "gui/app/messages/owner.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"
#include "vocab.hpp"

namespace corvane::ui {

// Says which list a message is about. ShowVocabulary, VocabTab, VocabQuickAdd, VocabRemove and
// VocabRenameConfirmed carry it; for example, VocabRemove with Attrs and a name is complete by
// itself. VocabRenameOpen and VocabRenameName carry only a text, and VocabRenameSave nothing, so
// their handler has to know the list from its own state. VocabRenameConfirmed then repeats the
// list, both names and the vault's path, and no longer depends on that state.
CV_ENUM(VocabList, Events, Attrs, Relations, Categories)

// `new` is a keyword: the field is new_ and prints as "new".
#define CORVANE_MSGS_VOCABULARY(U, P, N)                                                            \
  P(ShowVocabulary, VocabList)                                                                      \
  P(VocabTab, VocabList)                                                                            \
  N(VocabQuickAdd, (VocabList, list), (std::string, name))                                          \
  U(VocabAddToggle)                                                                                 \
  P(VocabAddName, std::string)                                                                      \
  P(VocabAddPlacement, RelationPlacement)                                                           \
  U(VocabAddSave)                                                                                   \
  N(VocabRemove, (VocabList, list), (std::string, name))                                            \
  N(VocabSetPlacement, (std::string, name), (RelationPlacement, placement))                         \
  P(VocabRenameOpen, std::string)                                                                   \
  P(VocabRenameName, std::string)                                                                   \
  U(VocabRenameCancel)                                                                              \
  U(VocabRenameSave)                                                                                \
  N(VocabRenameConfirmed, (VocabList, list), (std::string, old), (std::string, new_),               \
    (std::filesystem::path, vault))                                                                 \
  N(VocabRenamed, (std::string, old), (std::string, new_), (OptText, git_warning))                  \
  N(VocabRenameFailed, (TextPairs, failures), (Texts, persons), (Texts, sources), (bool, undo),      \
    (OptText, before), (OptText, written), (std::filesystem::path, vault))

#define CORVANE_MSGS_GAP_RULES(U, P, N) \
  U(QualityToggleRules)                 \
  P(GapRuleForm, Shared<GapRuleFormMsg>) \
  U(GapRuleAdd)                         \
  P(GapRuleRemove, Index)               \
  P(GapRuleRemoveConfirmed, Index)

#define CORVANE_MSGS_CALENDAR_EDIT(U, P, N) P(CalendarEdit, Shared<CalendarEditMsg>)
#define CORVANE_MSGS_MAP_EDITOR(U, P, N) P(MapEdit, Shared<MapEditMsg>)
#define CORVANE_MSGS_PLACE_REVIEW(U, P, N) P(PlaceReview, Shared<PlaceReviewMsg>)
#define CORVANE_MSGS_SETTINGS(U, P, N) P(Settings, Shared<SettingsMsg>)

#define CV_GROUP_NAME VocabularyMsgs
CV_DECLARE_MSGS(VocabularyMsgs, CORVANE_MSGS_VOCABULARY)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME GapRuleMsgs
CV_DECLARE_MSGS(GapRuleMsgs, CORVANE_MSGS_GAP_RULES)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME CalendarEditMsgs
CV_DECLARE_MSGS(CalendarEditMsgs, CORVANE_MSGS_CALENDAR_EDIT)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME MapEditorMsgs
CV_DECLARE_MSGS(MapEditorMsgs, CORVANE_MSGS_MAP_EDITOR)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME PlaceReviewMsgs
CV_DECLARE_MSGS(PlaceReviewMsgs, CORVANE_MSGS_PLACE_REVIEW)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME SettingsMsgs
CV_DECLARE_MSGS(SettingsMsgs, CORVANE_MSGS_SETTINGS)
#undef CV_GROUP_NAME

}  // namespace corvane::ui
