// The operations of the shortcut messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(ShortcutMsgs, Dispatcher, CORVANE_MSGS_SHORTCUT)
