// The operations of the duplicate messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(DuplicateMsgs, Dispatcher, CORVANE_MSGS_DUPLICATES)
