// The operations of the capture messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(CaptureMsgs, Dispatcher, CORVANE_MSGS_CAPTURE)
