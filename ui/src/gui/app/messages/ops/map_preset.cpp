// The operations of the map preset messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(MapPresetMsgs, MapPreset, CORVANE_MSGS_MAP_PRESETS)
