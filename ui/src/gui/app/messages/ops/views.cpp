// The groups of view navigation, the graph, the timeline and the tree.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(ViewNavMsgs, Views, CORVANE_MSGS_VIEW_NAV)
CV_GROUP_OPS(GraphMsgs, Views, CORVANE_MSGS_GRAPH)
CV_GROUP_OPS(TimelineSnapshotMsgs, Views, CORVANE_MSGS_TIMELINE_SNAPSHOT)
CV_GROUP_OPS(TreeMsgs, Views, CORVANE_MSGS_TREE)
