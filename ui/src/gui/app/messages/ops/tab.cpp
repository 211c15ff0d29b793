// The operations of the tab messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(TabMsgs, Dispatcher, CORVANE_MSGS_TABS)
