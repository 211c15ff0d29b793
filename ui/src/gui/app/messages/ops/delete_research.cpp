// The operations of the delete research messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(DeleteResearchMsgs, Dispatcher, CORVANE_MSGS_DELETE_RESEARCH)
