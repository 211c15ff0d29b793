// The operations of the gap rule messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(GapRuleMsgs, GapRules, CORVANE_MSGS_GAP_RULES)
