// The operations of the map panel messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(MapPanelMsgs, Views, CORVANE_MSGS_MAP_PANEL)
