#pragma once
// The ticket of a view's background job: which job slot started it, that
// slot's generation at the start, and the data revision it computed from. A
// result whose token no longer matches its slot is stale.
#include "gui/app/messages/define.hpp"
#include "gui/app/messages/types.hpp"
#include "gui/app/revision.hpp"

namespace corvane::ui {

CV_REC_N(JobToken, (Index, slot), (Index, generation), (Revision, tree))

}  // namespace corvane::ui
