// The operations of the update check messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(UpdateCheckMsgs, UpdateCheck, CORVANE_MSGS_UPDATE_CHECK)
