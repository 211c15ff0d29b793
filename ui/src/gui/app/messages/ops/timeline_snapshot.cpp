// The operations of the timeline snapshot messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(TimelineSnapshotMsgs, Views, CORVANE_MSGS_TIMELINE_SNAPSHOT)
