// The operations of the place review messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(PlaceReviewMsgs, PlaceReview, CORVANE_MSGS_PLACE_REVIEW)
