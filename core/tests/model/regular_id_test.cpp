#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/regular_id.hpp"

namespace corvane::regular_id_test {
namespace {

TEST(RegularIdNumber, SpellingsAndTheirNumbers) {
  struct Case {
    const char* id;
    char letter;
    std::uint32_t number;
  };
  const Case cases[] = {
      {"@I1@", 'I', 1},
      {"@I9@", 'I', 9},
      {"@I10@", 'I', 10},
      {"@I999@", 'I', 999},
      {"@I1000@", 'I', 1000},
      {"@I1234@", 'I', 1234},
      {"@I98765@", 'I', 98765},
      {"@F123456@", 'F', 123456},
      {"@I1000007@", 'I', 1000007},
      {"@I99999999@", 'I', 99999999},
      {"@I10000000@", 'I', 10000000},
      // Odd spellings, at every length the word read covers and around it.
      {"@I@", 'I', kOddIdNumber},
      {"@I0@", 'I', kOddIdNumber},
      {"@I0123@", 'I', kOddIdNumber},
      {"@I01234567@", 'I', kOddIdNumber},
      {"@I123456789@", 'I', kOddIdNumber},  // nine digits
      {"@F1234@", 'I', kOddIdNumber},
      {"@I1234@", 'F', kOddIdNumber},
      {"#I1234@", 'I', kOddIdNumber},
      {"@I1234#", 'I', kOddIdNumber},
      {"@I12a4@", 'I', kOddIdNumber},
      {"@I123:@", 'I', kOddIdNumber},  // ':' just past '9'
      {"@I/234@", 'I', kOddIdNumber},  // '/' just before '0'
      {"@I1234567\xff@", 'I', kOddIdNumber},
      {"@I12\xfa" "4@", 'I', kOddIdNumber},
      {"@I1@3@", 'I', kOddIdNumber},
      {"@I+123@", 'I', kOddIdNumber},
      {"@I 123@", 'I', kOddIdNumber},
      {"", 'I', kOddIdNumber},
      {"@", 'I', kOddIdNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(regular_id_number(c.id, c.letter), c.number);
    EXPECT_EQ(regular_id_number_by_digits(c.id, c.letter), c.number);
  }
}

// The word read against the digit loop on random texts near the regular
// spelling: every length up to past the longest, bytes drawn mostly from
// digits with the bytes beside '0' and '9', the frame's bytes and high ones.
TEST(RegularIdNumber, WordReadAgreesWithTheDigitLoop) {
  std::mt19937 random(18);
  const std::string alphabet = std::string("0123456789012345678901234567890123456789/:@IF \x7f\x80\xf9\xfa\xff");
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 13);
  std::uniform_int_distribution<int> percent(0, 99);
  int regular = 0;
  for (int round = 0; round < 200000; ++round) {
    const int n = length(random);
    std::string id;
    for (int i = 0; i < n; ++i) id += alphabet[pick(random)];
    // Mostly framed as an id, so that the digits' own checks are reached.
    if (n >= 2 && percent(random) < 90) {
      id.front() = '@';
      id.back() = '@';
      if (n >= 3) id[1] = percent(random) < 90 ? 'I' : 'F';
    }
    const std::uint32_t expected = regular_id_number_by_digits(id, 'I');
    if (expected != kOddIdNumber) ++regular;
    ASSERT_EQ(regular_id_number(id, 'I'), expected) << '"' << id << '"';
  }
  EXPECT_GT(regular, 10000);  // the regular spelling was met often enough to count
}

}  // namespace
}  // namespace corvane::regular_id_test
