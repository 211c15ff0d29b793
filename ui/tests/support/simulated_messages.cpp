/*
 * Turns what a simulator collected into plain values that a test can compare: the messages sent
 * and the texts laid out.
 */
#include "simulated_messages.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "gui/app/ui_msg.hpp"

namespace corvane::ui::testing {

std::vector<Message> app_messages(tk::testing::Simulator& sim) {
  std::vector<Message> out;
  for (const tk::Message& sent : sim.take_messages()) {
    const Message* m = message_of(sent);
    EXPECT_TRUE(m) << "a control sent something that is not an application message";
    // The expectation above does not end the test, so a foreign message is skipped here, not
    // dereferenced.
    if (m) out.push_back(*m);
  }
  return out;
}

std::vector<std::string> texts_of(tk::testing::Simulator& sim) {
  std::vector<std::string> out;
  for (const tk::testing::Found& f : sim.all_texts()) out.push_back(f.text);
  return out;
}

bool has(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::size_t count_reloaded(const std::vector<Message>& messages) {
  std::size_t n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const Message& m : messages) n += m.get_if<m::TreeReloaded>() != nullptr;
  return n;
}

}  // namespace corvane::ui::testing
