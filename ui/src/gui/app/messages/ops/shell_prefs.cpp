// The operations of the shell prefs messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(ShellPrefsMsgs, Shell, CORVANE_MSGS_SHELL_PREFS)
