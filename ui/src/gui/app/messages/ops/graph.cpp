// The operations of the graph messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(GraphMsgs, Views, CORVANE_MSGS_GRAPH)
