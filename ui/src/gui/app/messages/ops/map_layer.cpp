// The operations of the map layer messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(MapLayerMsgs, Views, CORVANE_MSGS_MAP_LAYERS)
