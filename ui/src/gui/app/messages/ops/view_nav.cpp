// The operations of the view nav messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(ViewNavMsgs, Views, CORVANE_MSGS_VIEW_NAV)
