// The operations of the settings messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(SettingsMsgs, Settings, CORVANE_MSGS_SETTINGS)
