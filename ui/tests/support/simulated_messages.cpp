#include "simulated_messages.hpp"

#include <gtest/gtest.h>

#include "gui/app/ui_msg.hpp"

namespace corvane::ui::testing {

std::vector<Message> app_messages(tk::testing::Simulator& sim) {
  std::vector<Message> out;
  for (const tk::Message& sent : sim.take_messages()) {
    const Message* m = message_of(sent);
    EXPECT_TRUE(m) << "a control sent something that is not an application message";
    if (m) out.push_back(*m);
  }
  return out;
}

}  // namespace corvane::ui::testing
