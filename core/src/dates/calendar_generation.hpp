#pragma once
// Changes with every installed (or removed) custom calendar: a date text
// read before may read otherwise now.
#include <cstdint>

namespace corvane {

std::uint64_t custom_calendar_generation();

}  // namespace corvane
