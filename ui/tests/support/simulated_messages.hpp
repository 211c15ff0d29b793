#pragma once
// What a simulated view published, as application messages; anything else
// fails the test.
#include <vector>

#include "gui/app/message.hpp"
#include "tk/testing.hpp"

namespace corvane::ui::testing {

std::vector<Message> app_messages(tk::testing::Simulator& sim);

}  // namespace corvane::ui::testing
