// The operations of the map editor messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(MapEditorMsgs, MapEditor, CORVANE_MSGS_MAP_EDITOR)
