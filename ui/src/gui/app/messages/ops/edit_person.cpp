// The operations of the edit person messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(EditPersonMsgs, EditForm, CORVANE_MSGS_EDIT_PERSON)
