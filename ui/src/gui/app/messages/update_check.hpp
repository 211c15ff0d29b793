/*
 * Lists the two messages of the update check, its switch and its answer, and declares them as one
 * group.
 */
#pragma once
#include "gui/app/messages/owner.hpp"
#include "gui/app/messages/types.hpp"
#include "net/update_check.hpp"

namespace corvane::ui {

#define CORVANE_MSGS_UPDATE_CHECK(U, P, N) \
  P(ToggleUpdateCheck, bool)               \
  N(UpdateAnswered, (UpdateAsk, ask), (Res<OptText>, result))

#define CV_GROUP_NAME UpdateCheckMsgs
CV_DECLARE_MSGS(UpdateCheckMsgs, CORVANE_MSGS_UPDATE_CHECK)
#undef CV_GROUP_NAME

}  // namespace corvane::ui
