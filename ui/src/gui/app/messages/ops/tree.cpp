// The operations of the tree messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(TreeMsgs, Views, CORVANE_MSGS_TREE)
