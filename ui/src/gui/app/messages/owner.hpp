#pragma once
// Who takes a message: one of the chained handlers, the dispatcher's
// unwrapping of the wrappers, or the dispatcher's own cases.
#include <cstdint>
#include <string_view>

#include "gui/app/messages/define.hpp"

namespace corvane::ui {

// The chained handlers in chain order, then the two places of the dispatcher.
CV_ENUM(Owner, UpdateCheck, Vault, Views, MapPreset, Query, EditForm, Shell, Window, Vocabulary, GapRules,
        CalendarEdit, MapEditor, PlaceReview, Settings, Wrapper, Dispatcher)

}  // namespace corvane::ui
