// The shell's groups.
#include "gui/app/messages/group_ops.hpp"

// Builds the operations tables and Message conversions of three Shell groups.
CV_GROUP_OPS(ShellFrameMsgs, Shell, CORVANE_MSGS_SHELL_FRAME)
CV_GROUP_OPS(ShellPrefsMsgs, Shell, CORVANE_MSGS_SHELL_PREFS)
CV_GROUP_OPS(ShellHealthMsgs, Shell, CORVANE_MSGS_SHELL_HEALTH)
