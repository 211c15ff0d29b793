// The operations of the research messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(ResearchMsgs, Dispatcher, CORVANE_MSGS_RESEARCH)
