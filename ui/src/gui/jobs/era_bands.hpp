#pragma once
// The installed historical era packs as the timeline draws them: a band per
// pack, in the order the pack folder lists them.
#include <vector>

#include "gui/views/timeline/records.hpp"

namespace corvane::ui {

// One EraBand (name, first and last year) per installed border pack; read
// afresh at every call, empty when none is installed.
std::vector<EraBand> installed_era_pack_list();

}  // namespace corvane::ui
