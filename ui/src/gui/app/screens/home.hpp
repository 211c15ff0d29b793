#pragma once
// The home screen. It has no view key: it is never parked and never listed
// among the extra tabs.
namespace corvane::ui {

struct HomeScreen {};

}  // namespace corvane::ui
