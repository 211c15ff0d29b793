// The operations of the window messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(WindowMsgs, Window, CORVANE_MSGS_WINDOW)
