// The groups of the query view, the window, the smaller panels and the
// wrappers.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(QueryMsgs, Query, CORVANE_MSGS_QUERY)
CV_GROUP_OPS(WindowMsgs, Window, CORVANE_MSGS_WINDOW)
CV_GROUP_OPS(VocabularyMsgs, Vocabulary, CORVANE_MSGS_VOCABULARY)
CV_GROUP_OPS(GapRuleMsgs, GapRules, CORVANE_MSGS_GAP_RULES)
CV_GROUP_OPS(CalendarEditMsgs, CalendarEdit, CORVANE_MSGS_CALENDAR_EDIT)
CV_GROUP_OPS(MapEditorMsgs, MapEditor, CORVANE_MSGS_MAP_EDITOR)
CV_GROUP_OPS(PlaceReviewMsgs, PlaceReview, CORVANE_MSGS_PLACE_REVIEW)
CV_GROUP_OPS(SettingsMsgs, Settings, CORVANE_MSGS_SETTINGS)
CV_GROUP_OPS(WrapperMsgs, Wrapper, CORVANE_MSGS_WRAPPERS)
