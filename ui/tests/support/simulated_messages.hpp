#pragma once
// What a simulated view published, as application messages (anything else
// fails the test), and what it lays out.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/message.hpp"
#include "tk/testing.hpp"

namespace corvane::ui::testing {

std::vector<Message> app_messages(tk::testing::Simulator& sim);

// Every text the view lays out, in drawing order.
std::vector<std::string> texts_of(tk::testing::Simulator& sim);

// Whether `text` is one of `texts`, whole.
bool has(const std::vector<std::string>& texts, std::string_view text);

// How many of the messages are a TreeReloaded.
std::size_t count_reloaded(const std::vector<Message>& messages);

}  // namespace corvane::ui::testing
