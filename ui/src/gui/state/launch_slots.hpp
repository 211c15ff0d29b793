#pragma once
// Small process-wide slots that the launch fills from the settings and the
// product profile before the screens that read them exist. Each sits behind
// its own lock; readers copy the value out.
#include <cstdint>
#include <optional>
#include <string>

// The Geneteka region is the core's setting (set_geneteka_voivodeship).
#include "capture/geneteka_region.hpp"

namespace corvane::ui {

// How the map repeats the world sideways. Set once: the first call wins and
// answers true. An unset slot reads as 1.
bool set_map_wrap_mode(std::uint8_t mode);
std::uint8_t map_wrap_mode();

// The presence settings of year snapshots, from the settings' span and the
// code of its mode (All 0 .. BothRequired 3; the settings and the model each
// declare the enumeration, so it crosses here as its code). Gives the span
// now in effect.
std::int32_t install_presence_settings(std::int32_t span, std::uint8_t mode_code);
// The span of year snapshots now in effect.
std::int32_t presence_span_in_effect();

}  // namespace corvane::ui
