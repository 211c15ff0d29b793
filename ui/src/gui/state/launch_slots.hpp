#pragma once
// Small process-wide slots that the launch fills from the settings and the
// product profile before the screens that read them exist. Each sits behind
// its own lock; readers copy the value out.
#include <cstdint>
#include <optional>
#include <string>

namespace corvane::ui {

// The Polish voivodeship that record capture searches first; none when
// unset. Setting trims the text and turns an empty text into none.
void set_geneteka_voivodeship(std::optional<std::string> region);
std::optional<std::string> geneteka_voivodeship();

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
