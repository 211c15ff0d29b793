#pragma once
// This product's answers to the application library's profile interface.
#include <memory>

#include "gui/app/profile.hpp"

namespace corvane::desktop {

// The one profile of the program; stateless, so one shared instance serves
// every caller.
std::shared_ptr<const ui::ProductProfile> product_profile();

}  // namespace corvane::desktop
