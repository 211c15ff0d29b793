/*
 * Tests the custom field container against std::map as the model. Random operations are applied in
 * step to a pair of containers and a pair of maps, and after each step a helper compares both
 * pairs through size, iteration order, lookups and exceptions. Using two containers lets copies,
 * moves and assignments between them show whether a change to one leaks into the other. A second
 * test covers the empty state, which must compare equal however it was reached.
 */
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "yaml/yaml_value.hpp"

namespace corvane {
namespace {

using Plain = std::map<std::string, YamlValue>;

// Everything the records read of their custom fields, compared with the
// plain map it stands for.
void expect_same(const CustomFields& got, const Plain& want, const std::vector<std::string>& keys) {
  // A fatal check, since the walk below steps through both containers together; a differing size
  // ends the helper before it starts.
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(got.empty(), want.empty());
  EXPECT_EQ(std::distance(got.begin(), got.end()), static_cast<std::ptrdiff_t>(want.size()));
  auto w = want.begin();
  for (const auto& [key, value] : got) {
    ASSERT_NE(w, want.end());
    EXPECT_EQ(key, w->first);
    EXPECT_EQ(value, w->second);
    ++w;
  }
  // Looks up the whole key pool, so absent keys are tested too: find must give end and at must
  // throw.
  for (const std::string& key : keys) {
    EXPECT_EQ(got.contains(key), want.contains(key)) << key;
    EXPECT_EQ(got.count(key), want.count(key)) << key;
    const auto found = got.find(key);
    ASSERT_EQ(found == got.end(), !want.contains(key)) << key;
    if (found != got.end()) {
      EXPECT_EQ(found->second, want.at(key));
    }
    if (want.contains(key)) {
      EXPECT_EQ(got.at(key), want.at(key));
    } else {
      EXPECT_THROW((void)got.at(key), std::out_of_range);
    }
  }
}

// Random sequences of every operation the records use, on two field sets
// that are also copied, assigned and moved into each other, each checked
// after every step against two plain maps given the same operations.
TEST(CustomFields, EveryOperationDoesWhatThePlainMapDoes) {
  // A small pool makes operations often hit a key that is already present. It includes the empty
  // key and one of 40 characters.
  const std::vector<std::string> keys = {"", "a", "b", "type", "x y", "_gedcom_EVEN", std::string(40, 'k')};
  // The fixed seed gives the same operations on each run, so a failure can be repeated from the
  // sequence and step in its trace.
  std::mt19937 rng(70);
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto some_value = [&] {
    switch (below(3)) {
      case 0: return YamlValue::integer(below(5));
      case 1: return YamlValue::string(std::string(static_cast<std::size_t>(below(30)), 'v'));
      default: return YamlValue::null();
    }
  };
  for (int sequence = 0; sequence < 300; ++sequence) {
    std::array<CustomFields, 2> got;
    std::array<Plain, 2> want;
    for (int step = 0; step < 60; ++step) {
      const int i = below(2), j = 1 - i;
      const std::string& key = keys[static_cast<std::size_t>(below(static_cast<int>(keys.size())))];
      // Yields 0 to 16; 16 falls to the default case, and erasing by key takes two numbers, which
      // makes it twice as likely as the others.
      const int op = below(17);
      SCOPED_TRACE(::testing::Message() << "sequence " << sequence << " step " << step << " op " << op << " on "
                                      << i << " key '" << key << "'");
      switch (op) {
        case 0: {
          const YamlValue v = some_value();
          got[i][key] = v;
          want[i][key] = v;
          break;
        }
        case 1: {
          const YamlValue v = some_value();
          const auto g = got[i].emplace(key, v);
          const auto w = want[i].emplace(key, v);
          // False when the key was already there, in which case the old value must stay; the
          // comparison after the step checks that.
          EXPECT_EQ(g.second, w.second);
          EXPECT_EQ(g.first->first, w.first->first);
          break;
        }
        case 2: {
          const YamlValue v = some_value();
          EXPECT_EQ(got[i].try_emplace(key, v).second, want[i].try_emplace(key, v).second);
          break;
        }
        case 3: {
          const YamlValue v = some_value();
          EXPECT_EQ(got[i].insert_or_assign(key, v).second, want[i].insert_or_assign(key, v).second);
          break;
        }
        case 4: {
          const YamlValue v = some_value();
          EXPECT_EQ(got[i].insert({key, v}).second, want[i].insert({key, v}).second);
          break;
        }
        case 5:
        case 6: EXPECT_EQ(got[i].erase(key), want[i].erase(key)); break;
        case 7: {
          const auto g = got[i].find(key);
          const auto w = want[i].find(key);
          ASSERT_EQ(g == got[i].end(), w == want[i].end());
          // Erasing the end iterator is not allowed, so an absent key ends the step here.
          if (g == got[i].end()) break;
          const auto g_next = got[i].erase(g);
          const auto w_next = want[i].erase(w);
          ASSERT_EQ(g_next == got[i].end(), w_next == want[i].end());
          if (g_next != got[i].end()) {
            EXPECT_EQ(g_next->first, w_next->first);
          }
          break;
        }
        case 8: {
          // Erasing while walking, as the readers drop the keys they know.
          const bool odd = below(2) == 1;
          // With odd true this drops keys of odd length, such as "a" and "x y"; otherwise it drops
          // those of even length, the empty key included.
          auto drop = [&](const std::string& k) { return (k.size() % 2 == 1) == odd; };
          // The walk goes on from the iterator that erase returns, because the erased one is no
          // longer valid.
          for (auto it = got[i].begin(); it != got[i].end();) it = drop(it->first) ? got[i].erase(it) : std::next(it);
          for (auto it = want[i].begin(); it != want[i].end();)
            it = drop(it->first) ? want[i].erase(it) : std::next(it);
          break;
        }
        case 9:
          got[i].clear();
          want[i].clear();
          break;
        case 10:
          got[i] = got[j];
          want[i] = want[j];
          break;
        case 11: {
          CustomFields copy(got[j]);
          got[i] = std::move(copy);
          want[i] = want[j];
          break;
        }
        case 12: {
          CustomFields moved(std::move(got[j]));
          // What a moved-from set holds is not assumed: it is given a fresh empty value, which the
          // model matches by clearing its map after copying it.
          got[j] = CustomFields{};
          got[i] = moved;
          want[i] = want[j];
          want[j].clear();
          break;
        }
        case 13: {
          // Assigns the set to itself through a reference. The model has no matching step, because
          // nothing may change.
          const CustomFields& same = got[i];
          got[i] = same;
          break;
        }
        case 14:
          got[i] = CustomFields(want[j]);
          want[i] = want[j];
          break;
        case 15:
          // Values changed in place through a walk.
          for (auto& [k, v] : got[i]) v = YamlValue::string(k);
          for (auto& [k, v] : want[i]) v = YamlValue::string(k);
          break;
        default:
          // Guarded because at throws for an absent key; the step then does nothing on either
          // side.
          if (got[i].contains(key)) got[i].at(key) = YamlValue::boolean(true);
          if (want[i].contains(key)) want[i].at(key) = YamlValue::boolean(true);
          break;
      }
      // Both sets are compared, though most steps change one, so storage wrongly shared after a
      // copy would show up in the other.
      for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        expect_same(got[k], want[k], keys);
        // A fatal check in the helper leaves only the helper, so the test has to stop itself
        // before later steps bury the first failure.
        if (::testing::Test::HasFailure()) return;
      }
      EXPECT_EQ(got[0] == got[1], want[0] == want[1]);
      EXPECT_EQ(got[0] != got[1], want[0] != want[1]);
    }
  }
}

// A set made and emptied again equals one never made, and the records that
// hold them compare the same way.
TEST(CustomFields, EmptiedEqualsNeverMade) {
  CustomFields made;
  made["a"] = YamlValue::integer(1);
  made.erase("a");
  const CustomFields none;
  EXPECT_EQ(made, none);
  EXPECT_EQ(none, made);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(made.begin(), made.end());
  // Listed with b first, yet the walk must begin at a: order comes from the keys, not from
  // insertion.
  CustomFields listed{{"b", YamlValue::integer(2)}, {"a", YamlValue::integer(1)}};
  EXPECT_EQ(listed.begin()->first, "a");
  listed = {};
  EXPECT_EQ(listed, none);
}

}  // namespace
}  // namespace corvane
