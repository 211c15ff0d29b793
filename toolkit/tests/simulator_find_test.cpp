// A test that reaches into a text or id the view does not show fails
// there, naming what it looked for, instead of reading an empty result.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace tk::simulator_find_test {
namespace {

TEST(SimulatorFind, ReachingIntoATextThatIsNotThereThrowsNamingIt) {
  testing::Simulator sim([] { return element(column({text("Shown"), text_input("Name", "").id("box").width(fixed(200))})); });
  auto shown = sim.find_text("Shown");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->text, "Shown");
  EXPECT_GT((*shown).bounds.width, 0.0f);
  EXPECT_TRUE(sim.find_id("box"));

  struct Case {
    const char* looked_for;
    bool by_id;
  };
  for (const Case& c : {Case{"Hidden", false}, Case{"no-such-id", true}}) {
    SCOPED_TRACE(c.looked_for);
    const auto missing = c.by_id ? sim.find_id(c.looked_for) : sim.find_text(c.looked_for);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.has_value());
    try {
      (void)missing->bounds;
      ADD_FAILURE() << "no throw";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.looked_for + "\""), std::string::npos) << e.what();
    }
    EXPECT_THROW((void)(*missing).bounds, std::logic_error);
  }
}

}  // namespace
}  // namespace tk::simulator_find_test
