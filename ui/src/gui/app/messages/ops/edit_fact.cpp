// The operations of the edit fact messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(EditFactMsgs, EditForm, CORVANE_MSGS_EDIT_FACTS)
