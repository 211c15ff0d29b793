#pragma once
// Messages that carry or release another message; the dispatcher unwraps
// them before the handler chain.
#include "gui/app/box.hpp"
#include "gui/app/messages/owner.hpp"
#include "gui/app/messages/types.hpp"

namespace corvane::ui {

class Message;

#define CORVANE_MSGS_WRAPPERS(U, P, N)   \
  P(QueryInPane, Index, Box<Message>)   \
  P(ComboPick, Box<Message>)            \
  U(ConfirmAccept)

#define CV_GROUP_NAME WrapperMsgs
CV_DECLARE_MSGS(WrapperMsgs, CORVANE_MSGS_WRAPPERS)
#undef CV_GROUP_NAME

}  // namespace corvane::ui
