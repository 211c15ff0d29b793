// The operations of the map place list messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(MapPlaceListMsgs, Views, CORVANE_MSGS_MAP_PLACE_LIST)
