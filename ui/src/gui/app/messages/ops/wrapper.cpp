// The operations of the wrapper messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(WrapperMsgs, Wrapper, CORVANE_MSGS_WRAPPERS)
