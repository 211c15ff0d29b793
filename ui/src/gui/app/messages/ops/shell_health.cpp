// The operations of the shell health messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(ShellHealthMsgs, Shell, CORVANE_MSGS_SHELL_HEALTH)
