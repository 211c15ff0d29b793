// The edit form's groups.
#include "gui/app/messages/group_ops.hpp"

// Builds the operations tables and Message conversions of three groups owned by EditForm.
CV_GROUP_OPS(EditPersonMsgs, EditForm, CORVANE_MSGS_EDIT_PERSON)
CV_GROUP_OPS(EditFamilyMsgs, EditForm, CORVANE_MSGS_EDIT_FAMILY)
CV_GROUP_OPS(EditFactMsgs, EditForm, CORVANE_MSGS_EDIT_FACTS)
