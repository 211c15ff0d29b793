#pragma once
// Handing a job's answer to the slot that waits for it.
#include <algorithm>
#include <chrono>

#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/ui_msg.hpp"

namespace corvane::ui {

// Every open screen of kind S: the main tab's first, then the extra tabs'
// in order. A result is offered to each; slot keys let one take it at most.
template <class S, class F>
void for_each_screen_of_kind(VaultWorkspace& ws, F&& f) {
  if (S* s = ws.main_tab.as<S>()) f(*s);
  for (ViewTab& tab : ws.extra_tabs)
    if (S* s = tab.as<S>()) f(*s);
}

// The wake-up of a slot that failed and waits out its retry delay: one
// message when the delay is over, so the pass runs then even in a still
// window (the animation tick, which changes nothing by itself). None when
// the slot is not waiting.
template <class Result>
tk::Task retry_wake(const JobSlot<Result>& slot, Instant now) {
  if (!slot.retry_at) return {};
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*slot.retry_at - now);
  return tk::Task::delay(std::max(left, std::chrono::milliseconds{0}), msg(Message(m::AnimationTick{})));
}

// A success for slot `slot`; true when its result was stored.
template <class Result, class Value>
bool deliver_result(App& app, JobSlot<Result>& slot, const JobToken& token, Value&& value) {
  return slot.accept(token, Result(std::forward<Value>(value)), app.workspace()->data_revision);
}

// A failure for slot `slot`; the retry wake-up when it took it.
template <class Result>
tk::Task deliver_failure(App& app, JobSlot<Result>& slot, const JobToken& token) {
  const Instant now = app.clock->now();
  if (!slot.fail(token, now)) return {};
  return retry_wake(slot, now);
}

}  // namespace corvane::ui
