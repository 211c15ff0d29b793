// The operations of the vocabulary messages: their group's table and conversions.
#include "gui/app/messages/group_ops.hpp"

CV_GROUP_OPS(VocabularyMsgs, Vocabulary, CORVANE_MSGS_VOCABULARY)
