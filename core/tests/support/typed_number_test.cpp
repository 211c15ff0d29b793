/*
 * Runs a table of typed texts through parse_typed_int32 and compares each result, with nullopt
 * standing for refused text.
 */
#include "typed_number.hpp"

#include <gtest/gtest.h>

namespace corvane::typed_number_test {
namespace {

TEST(TypedNumber, SignAndDigitsWithin32Bits) {
  struct Case {
    const char* typed;
    std::optional<std::int32_t> value;
  };
  // Both ends of the range are accepted, but 2147483648 is one too large and gives nullopt instead
  // of wrapping.
  const Case cases[] = {
      {"1850", 1850},
      {"  1850\u00a0", 1850},  // white space of any kind around
      {"+12", 12},
      {"-44", -44},
      {"0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"1 2", std::nullopt},
      {"12a", std::nullopt},
      {"--1", std::nullopt},
      {"１２", std::nullopt},  // full-width digits are not ASCII digits
  };
  for (const Case& c : cases) EXPECT_EQ(parse_typed_int32(c.typed), c.value) << c.typed;
}

}  // namespace
}  // namespace corvane::typed_number_test
