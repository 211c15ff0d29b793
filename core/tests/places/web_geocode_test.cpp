/*
 * Checks the parts of a web place search without a network: the query text and its form encoding,
 * the pacing of requests, and the reading of JSON answers. Pacing runs on a fake clock whose time
 * the test moves by hand, so its steps build on each other and their order matters. The reading
 * tests feed JSON text in and compare the resulting candidates, with malformed hits giving none.
 */
#include "places/web_geocode.hpp"

#include <gtest/gtest.h>

namespace corvane::web_geocode_test {
namespace {

using namespace std::chrono_literals;

TEST(WebGeocode, SearchTextAndForm) {
  // Of the hierarchy, only the second and third fields enter the text; "County" and "Parish" are
  // left out, and the missing second field leaves no stray comma.
  PlaceQuery q{" Nowa Wieś ", PlaceHierarchy{"County", std::nullopt, "Polska", "Parish"}};
  EXPECT_EQ(build_geocode_query(q), "Nowa Wieś, Polska");
  EXPECT_EQ(build_geocode_query(PlaceQuery{" A ", PlaceHierarchy{{}, "  ", {}, {}}}), "A");
  // An empty name still keeps its place, hence the leading comma, whereas blank hierarchy fields
  // are dropped.
  EXPECT_EQ(build_geocode_query(PlaceQuery{"", PlaceHierarchy{{}, " R ", "C", {}}}), ", R, C");
  EXPECT_EQ(build_geocode_form(q, "pl"), "q=Nowa+Wie%C5%9B%2C+Polska&accept-language=pl");
  // Form encoding differs from plain URL encoding: "*" stays as it is, "~" becomes %7E, and a
  // space becomes "+", so a real plus has to be written %2B.
  EXPECT_EQ(form_encode("a-b_c.d*e~f+g&h=i/j"), "a-b_c.d*e%7Ef%2Bg%26h%3Di%2Fj");
}

// Needs no lock, since the test uses it from one thread. Tests may also move at directly to let
// time pass between requests.
class FakeClock final : public GeocodeClock {
 public:
  time_point now() override { return at; }
  void sleep_for(std::chrono::nanoseconds d) override {
    slept.push_back(d);
    at += d;
  }
  time_point at{};
  std::vector<std::chrono::nanoseconds> slept;
};

TEST(WebGeocode, ThrottlePacesEachHostForTheWholeProcess) {
  auto clock = std::make_shared<FakeClock>();
  GeocodeThrottle first("  ", "search.test", clock);
  // A blank language falls back to pl, but a filled one is kept untrimmed.
  EXPECT_EQ(first.accept_language(), "pl");
  EXPECT_EQ(GeocodeThrottle(" de", "x", clock).accept_language(), " de");

  first.wait_turn();
  EXPECT_TRUE(clock->slept.empty());
  clock->at += 300ms;
  first.wait_turn();
  ASSERT_EQ(clock->slept.size(), 1u);
  // The interval is 1100 ms: 300 ms have already passed since the first request, so 800 ms remain.
  EXPECT_EQ(clock->slept[0], 800ms);

  // Another task on the same host waits for the first one's request...
  GeocodeThrottle second("en", "search.test", clock);
  // The last request on this host went out at 1100 ms. One second later it is 2100 ms, and the
  // next turn comes at 2200 ms, so the second object waits 100 ms.
  clock->at += 1s;
  second.wait_turn();
  ASSERT_EQ(clock->slept.size(), 2u);
  EXPECT_EQ(clock->slept[1], 100ms);
  // ...while another host is free.
  GeocodeThrottle other("en", "features.test", clock);
  other.wait_turn();
  EXPECT_EQ(clock->slept.size(), 2u);
  // Five seconds exceed the interval, so no pause is due and the list of sleeps stays at two.
  clock->at += 5s;
  second.wait_turn();
  EXPECT_EQ(clock->slept.size(), 2u);
}

TEST(WebGeocode, ReadsHits) {
  struct Case {
    std::string hit;
    std::optional<PlaceCandidate> candidate;
  };
  // Coordinates must be strings that are numbers from end to end and in range. "1e2" fails as 100
  // degrees, not for its exponent, since "-1e1" is read as -10. A missing display name becomes
  // "?", an empty one stays empty, and a state of the wrong type is dropped without losing the
  // country.
  const std::vector<Case> cases = {
      {R"({"lat": "50.06", "lon": "19.94", "display_name": "Kraków, Polska",
           "address": {"state": "małopolskie", "country": "Polska"}})",
       PlaceCandidate{"Kraków, Polska", 50.06, 19.94, "małopolskie", "Polska"}},
      {R"({"lat": 48.4, "lon": "10"})", std::nullopt},
      {R"({"lat": " 48.4", "lon": "10"})", std::nullopt},
      {R"({"lat": "48.4x", "lon": "10"})", std::nullopt},
      {R"({"lat": "91", "lon": "10"})", std::nullopt},
      {R"({"lat": "nan", "lon": "10"})", std::nullopt},
      {R"({"lat": "1e2", "lon": "10"})", std::nullopt},
      {R"({"lat": "-1e1", "lon": "+10"})", PlaceCandidate{"?", -10, 10, {}, {}}},
      {R"({"lat": "1", "lon": "2", "display_name": ""})", PlaceCandidate{"", 1, 2, {}, {}}},
      {R"({"lat": "1", "lon": "2", "address": "Somewhere"})", PlaceCandidate{"?", 1, 2, {}, {}}},
      {R"({"lat": "1", "lon": "2", "address": {"state": 7, "country": "PL"}})", PlaceCandidate{"?", 1, 2, {}, "PL"}},
      {R"([1, 2])", std::nullopt},
      {R"(not json)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_web_geocode_hit(c.hit), c.candidate) << c.hit;

  // An element that is no object is skipped, and the hits around it keep their order.
  auto answer = parse_web_geocode_answer(R"([{"lat": "1", "lon": "2"}, 5, {"lat": "3", "lon": "4", "display_name": "B"}])");
  EXPECT_EQ(answer, (std::vector<PlaceCandidate>{{"?", 1, 2, {}, {}}, {"B", 3, 4, {}, {}}}));
  EXPECT_EQ(geocode_result_region_country(R"({"address": {"state": "S"}})"),
            (std::pair<std::optional<std::string>, std::optional<std::string>>{"S", std::nullopt}));
  const std::vector<std::string_view> names = {"name", "state", "country"};
  // A value that is not a string is left out with no gap, so positions in the result do not match
  // positions in names.
  EXPECT_EQ(json_string_values(names, R"({"name": "Wola", "state": 7, "country": "Polska"})"),
            (std::vector<std::string>{"Wola", "Polska"}));
  EXPECT_TRUE(json_string_values(names, std::nullopt).empty());
  EXPECT_TRUE(json_string_values(names, R"(["name"])").empty());
}

}  // namespace
}  // namespace corvane::web_geocode_test
