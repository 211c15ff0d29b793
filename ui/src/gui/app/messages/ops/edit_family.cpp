// The operations of the edit family messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(EditFamilyMsgs, EditForm, CORVANE_MSGS_EDIT_FAMILY)
