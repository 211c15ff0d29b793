// The operations of the map place edit messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(MapPlaceEditMsgs, Views, CORVANE_MSGS_MAP_PLACE_EDIT)
