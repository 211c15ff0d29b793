// The operations of the watched messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(WatchedMsgs, Dispatcher, CORVANE_MSGS_WATCHED)
