// The operations of the map playback messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(MapPlaybackMsgs, Views, CORVANE_MSGS_MAP_PLAYBACK)
