// The operations of the calendar edit messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(CalendarEditMsgs, CalendarEdit, CORVANE_MSGS_CALENDAR_EDIT)
