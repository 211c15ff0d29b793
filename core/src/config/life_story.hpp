#pragma once
// Normalising the life-story playback settings before use.
#include "config/app_config.hpp"

namespace corvane {

// The two older switches: `follow_clear` true turns a `centre` target into
// `clear`; `cards` false turns off the opening, end and legacy cards. Both
// are unset afterwards.
void settle_older_life_story_switches(LifeStoryConfig& config);

// The older switches settled, then generations capped at 3, the tempi
// clamped (50..600 and 50..250) and rounded to tens, the text scale clamped
// to 100..300 and rounded to fifties, and the two card lines cut to 60
// characters. Never fails.
LifeStoryConfig sanitize_life_story_config(LifeStoryConfig config);

}  // namespace corvane
