// The operations of the history messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(HistoryMsgs, Dispatcher, CORVANE_MSGS_HISTORY)
