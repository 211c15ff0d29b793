// The operations of the shell frame messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(ShellFrameMsgs, Shell, CORVANE_MSGS_SHELL_FRAME)
