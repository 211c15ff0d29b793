// The groups of the map's layers and playback.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(MapLayerMsgs, Views, CORVANE_MSGS_MAP_LAYERS)
CV_GROUP_OPS(MapPlaybackMsgs, Views, CORVANE_MSGS_MAP_PLAYBACK)
