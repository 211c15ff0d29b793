// The operations of the panel scope messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(PanelScopeMsgs, Dispatcher, CORVANE_MSGS_PANEL_SCOPES)
