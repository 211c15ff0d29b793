// The operations of the query messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(QueryMsgs, Query, CORVANE_MSGS_QUERY)
