// The operations of the source messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(SourceMsgs, Dispatcher, CORVANE_MSGS_SOURCES)
