// The groups of the dispatcher's own cases.
#include "gui/app/messages/group_ops.hpp"

// Compiles the table of operations and the Message conversions of groups whose owner is
// Dispatcher; the three names on a line must match the group's entry in CORVANE_MSG_GROUPS word
// for word, or the static_assert in CV_GROUP_OPS stops the build.
CV_GROUP_OPS(LinkMsgs, Dispatcher, CORVANE_MSGS_LINKS)
CV_GROUP_OPS(HistoryMsgs, Dispatcher, CORVANE_MSGS_HISTORY)
CV_GROUP_OPS(TabMsgs, Dispatcher, CORVANE_MSGS_TABS)
CV_GROUP_OPS(ShortcutMsgs, Dispatcher, CORVANE_MSGS_SHORTCUT)
CV_GROUP_OPS(DuplicateMsgs, Dispatcher, CORVANE_MSGS_DUPLICATES)
CV_GROUP_OPS(SourceMsgs, Dispatcher, CORVANE_MSGS_SOURCES)
CV_GROUP_OPS(CaptureMsgs, Dispatcher, CORVANE_MSGS_CAPTURE)
CV_GROUP_OPS(ResearchMsgs, Dispatcher, CORVANE_MSGS_RESEARCH)
CV_GROUP_OPS(DeleteResearchMsgs, Dispatcher, CORVANE_MSGS_DELETE_RESEARCH)
CV_GROUP_OPS(PanelScopeMsgs, Dispatcher, CORVANE_MSGS_PANEL_SCOPES)
CV_GROUP_OPS(WatchedMsgs, Dispatcher, CORVANE_MSGS_WATCHED)
