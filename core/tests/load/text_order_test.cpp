#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "load/text_order.hpp"

namespace {

using corvane::text_order;

// What the load sorted its ids with before: a stable sort on the texts.
std::vector<std::uint32_t> stable_text_order(const std::vector<std::string>& texts) {
  std::vector<std::uint32_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
  return order;
}

std::vector<std::uint32_t> keyed_order(const std::vector<std::string>& texts) {
  std::vector<const std::string*> refs;
  for (const auto& t : texts) refs.push_back(&t);
  return text_order(refs);
}

// Rounds of texts built to end or differ around the sixteen bytes the keys
// hold: ids, their long and repeated forms, shared starts of 14-18 bytes,
// zero bytes (as padding and inside), bytes above 0x7F, the empty text.
TEST(TextOrder, GivesTheStableSortsOrder) {
  std::mt19937 rng(70);
  const std::string alphabet = std::string("@I0159az_\x7f\x80\xff", 13) + std::string(1, '\0');
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> starts;
    for (int s = 0; s < 6; ++s) {
      std::string start;
      const int length = std::uniform_int_distribution<int>(0, 18)(rng);
      for (int i = 0; i < length; ++i) start += alphabet[rng() % alphabet.size()];
      starts.push_back(start);
    }
    std::vector<std::string> texts = {"", std::string(1, '\0'), std::string(16, '\0'), std::string(17, '\0')};
    const int count = std::uniform_int_distribution<int>(50, 3000)(rng);
    for (int k = 0; k < count; ++k) {
      std::string t;
      switch (rng() % 4) {
        case 0: t = "@I" + std::to_string(rng() % 500) + "@"; break;
        case 1: t = starts[rng() % starts.size()]; break;
        default: {
          t = starts[rng() % starts.size()];
          const int tail = std::uniform_int_distribution<int>(0, 6)(rng);
          for (int i = 0; i < tail; ++i) t += alphabet[rng() % alphabet.size()];
        }
      }
      texts.push_back(t);
    }
    std::shuffle(texts.begin(), texts.end(), rng);
    ASSERT_EQ(keyed_order(texts), stable_text_order(texts)) << "round " << round;
    // And which texts of the order repeat the one before.
    std::vector<const std::string*> refs;
    for (const auto& t : texts) refs.push_back(&t);
    std::vector<char> repeats;
    const std::vector<std::uint32_t> order = text_order(refs, repeats);
    ASSERT_EQ(repeats.size(), order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
      ASSERT_EQ(repeats[k] != 0, k > 0 && texts[order[k]] == texts[order[k - 1]]) << "round " << round << " at " << k;
  }
  EXPECT_TRUE(keyed_order({}).empty());
}

// A record sort by number keeps each number's records in the order they
// had, as a stable sort does: over keys spread over every bit, keys
// differing only in their high or low bits, few distinct keys, one key for
// all, and sizes about the digit's.
TEST(KeySort, RecordsSortedByNumberAreThoseOfAStableSort) {
  std::mt19937_64 random(3);
  struct Record {
    std::uint64_t key;
    std::uint32_t at;
  };
  for (int round = 0; round < 60; ++round) {
    const std::size_t count = round < 10 ? round : 1 + random() % 5000;
    const int kind = round % 5;
    std::vector<Record> records(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint64_t key = random();
      if (kind == 1) key = (key & 0xfff) << 40;           // high bits only
      if (kind == 2) key = 0x7f0000000000ULL | (key & 0x3ff0);  // as heap addresses
      if (kind == 3) key %= 3;
      if (kind == 4) key = 42;
      records[i] = {key, i};
    }
    std::vector<Record> expected = records;
    std::stable_sort(expected.begin(), expected.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
    corvane::stable_sort_by_key(records, [](const Record& r) { return r.key; });
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(records[i].key, expected[i].key) << "round " << round << " at " << i;
      ASSERT_EQ(records[i].at, expected[i].at) << "round " << round << " at " << i;
    }
  }
}

}  // namespace
