// The operations of the link messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(LinkMsgs, Dispatcher, CORVANE_MSGS_LINKS)
