// The groups of the map's panel, its places and its presets.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(MapPanelMsgs, Views, CORVANE_MSGS_MAP_PANEL)
CV_GROUP_OPS(MapPlaceListMsgs, Views, CORVANE_MSGS_MAP_PLACE_LIST)
CV_GROUP_OPS(MapPlaceEditMsgs, Views, CORVANE_MSGS_MAP_PLACE_EDIT)
CV_GROUP_OPS(MapPresetMsgs, MapPreset, CORVANE_MSGS_MAP_PRESETS)
