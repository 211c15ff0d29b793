// Reading a message as a type it does not hold.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tk/typed.hpp"

using namespace tk;

namespace {
struct Person { std::string name; };
struct Family { int size = 0; };
}  // namespace

TEST(MessageType, GetReturnsTheValueAndAsStaysAProbe) {
  Message m = msg(Person{"Ada"});
  EXPECT_EQ(get<Person>(m).name, "Ada");
  get<Person>(m).name = "Grace";
  EXPECT_EQ(get<Person>(std::as_const(m)).name, "Grace");
  // as<M> answers "is it an M?" for code that handles several types.
  EXPECT_NE(as<Person>(m), nullptr);
  EXPECT_EQ(as<Family>(m), nullptr);
}

TEST(MessageTypeDeathTest, GetOfAnotherTypeStopsTheProgramNamingBothTypes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Message text = msg(std::string("Ada"));
  EXPECT_DEATH(get<int>(text), "tk::get: wrong message type: expected int, got std::.*string");
  EXPECT_DEATH(get<Family>(std::as_const(text)), "expected .*Family, got std::.*string");
  EXPECT_DEATH(get<Person>(Message{}), "expected .*Person, got nothing");
}
