// The web place search against a search service on 127.0.0.1: the query
// it sends, the hits it reads, and the offline finds it falls back on.
#include "places/web_geocode_search.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "test_support.hpp"

namespace corvane::web_geocode_search_test {
namespace {

using namespace std::chrono_literals;

// A clock that moves only when someone sleeps on it, so pacing can be measured without real
// waiting. The mutex is there because two searching threads may share one clock.
class SearchPaceClock final : public GeocodeClock {
 public:
  time_point now() override {
    std::lock_guard guard(lock);
    return at;
  }
  // Records the pause and jumps ahead by it, so the next now() reads as if the time had passed.
  void sleep_for(std::chrono::nanoseconds d) override {
    std::lock_guard guard(lock);
    slept.push_back(d);
    at += d;
  }
  // Public so that a test can hold it while reading slept.
  std::mutex lock;
  time_point at{};
  std::vector<std::chrono::nanoseconds> slept;
};

using SearchAnswer = std::function<void(httplib::Response&)>;

// A local HTTP server on its own thread that records each GET request and replies with whatever
// answer is currently set. The answer can be swapped between searches without restarting it.
class SearchServer {
 public:
  SearchServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      // The answer is copied under the lock but called after its release, so a slow answer does
      // not block answer(), targets() or agents().
      SearchAnswer answer;
      {
        std::lock_guard guard(lock_);
        // The target is the raw path with its query string, still percent-encoded, which lets
        // tests compare the exact encoding.
        targets_.push_back(req.target);
        agents_.push_back(req.get_header_value("User-Agent"));
        answer = answer_;
      }
      answer(res);
    });
    // Binding comes before the thread starts, so the port is known and base() is valid once the
    // constructor returns. The wait for is_running also keeps the destructor from calling stop()
    // before the server listens.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~SearchServer() {
    // Stopping makes listen_after_bind return; without it the join would wait forever.
    server_.stop();
    thread_.join();
  }
  std::string base() const { return fmt::format("http://127.0.0.1:{}", port_); }
  void answer(SearchAnswer a) {
    std::lock_guard guard(lock_);
    answer_ = std::move(a);
  }
  std::vector<std::string> targets() {
    std::lock_guard guard(lock_);
    // Returns a copy, so the caller can read it while the server thread goes on recording.
    return targets_;
  }
  std::vector<std::string> agents() {
    std::lock_guard guard(lock_);
    return agents_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex lock_;
  SearchAnswer answer_ = [](httplib::Response& res) { res.set_content("[]", "application/json"); };
  std::vector<std::string> targets_;
  std::vector<std::string> agents_;
};

SearchAnswer json_answer(std::string body) {
  // The closure owns the body, because the answer outlives this call and may be sent many times.
  return [body = std::move(body)](httplib::Response& res) { res.set_content(body, "application/json"); };
}

const char* const kKrakowHit =
    R"({"lat":"50.06","lon":"19.94","display_name":"Kraków, Polska","address":{"state":"małopolskie","country":"Polska"}})";

WebGeocodeOptions options_for(const SearchServer& server) {
  WebGeocodeOptions options;
  options.service = server.base();
  // Each call makes a new clock standing at its zero point. A test that needs two searches on one
  // timeline has to put in its own.
  options.clock = std::make_shared<SearchPaceClock>();
  // This source does give offline finds, as the fallback test shows, unlike a default-built
  // PlaceSource.
  options.offline = std::make_shared<const PlaceSource>(PlaceSource::for_pack(nullptr));
  return options;
}

TEST(WebGeocodeSearch, SendsTheQueryTable) {
  struct Case {
    const char* name;
    const char* state;
    const char* country;
    const char* language;
    const char* query;  // after "/search?format=json&limit=10&addressdetails=1"
  };
  // With state and country blank the name goes out as free text in q; otherwise it becomes city
  // beside the parts that are filled. A state of " " counts as blank. An empty language turns into
  // pl, while " fr" is sent untrimmed as "+fr". Letters are encoded by their UTF-8 bytes, so "ó"
  // becomes %C3%B3.
  const Case cases[] = {
      {"  Kraków ", "", "", "en", "&accept-language=en&q=Krak%C3%B3w"},
      {"Kraków", "", "Polska", "en", "&accept-language=en&city=Krak%C3%B3w&country=Polska"},
      {"Kraków", "małopolskie", "", "de", "&accept-language=de&city=Krak%C3%B3w&state=ma%C5%82opolskie"},
      {"Nowa Wieś", " ", "", "", "&accept-language=pl&q=Nowa+Wie%C5%9B"},
      {"", "", "", " fr", "&accept-language=+fr&q="},
  };
  SearchServer server;
  server.answer(json_answer(fmt::format("[{}]", kKrakowHit)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    auto hits = web_geocode_search(c.name, c.state, c.country, c.language, options_for(server));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].label, "Kraków, Polska");
    EXPECT_EQ(hits[0].region, std::optional<std::string>("małopolskie"));
    // The server outlives the loop and its list grows, so the latest request is the last entry.
    EXPECT_EQ(server.targets().back(), std::string("/search?format=json&limit=10&addressdetails=1") + c.query);
  }
  // The first parenthesis in the default agent text opens this phrase, and it closes without the
  // "; +address" part that the call below adds.
  EXPECT_EQ(server.agents().back().find(" (desktop family-tree app)"), server.agents().back().find(" ("));
  EXPECT_EQ(web_geocode_user_agent("https://maker.example"), fmt::format("{}/{} (desktop family-tree app; +https://maker.example)",
                                                                         app_identity().short_name, app_identity().version));
}

// Everything that is no usable web answer ends in the offline finds.
TEST(WebGeocodeSearch, FallsBackOnTheOfflineFinds) {
  struct Case {
    const char* what;
    SearchAnswer answer;
  };
  // The cases fail at different stages: the status, an answer without hits, a hit whose latitude
  // is not a string, the JSON itself, and a redirect that counts as a failure.
  const Case cases[] = {
      {"503", [](httplib::Response& res) { res.status = 503; }},
      {"an empty array", json_answer("[]")},
      {"lat a number", json_answer(R"([{"lat":50.06,"lon":"19.94","display_name":"x"}])")},
      {"not JSON", json_answer("<html>busy</html>")},
      {"a redirect, not followed",
       [](httplib::Response& res) { res.set_redirect("http://127.0.0.1:9/search", 302); }},
  };
  SearchServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.answer(c.answer);
    auto hits = web_geocode_search("Kraków", "", "", "pl", options_for(server));
    ASSERT_FALSE(hits.empty());
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(hits[0].label.rfind("Kraków — PL", 0), 0u) << hits[0].label;
    EXPECT_TRUE(hits[0].label.ends_with("(offline)")) << hits[0].label;
    EXPECT_FALSE(hits[0].region.has_value());
    EXPECT_LE(hits.size(), 10u);
    // Compares each pair once. Two hits count as the same place only when both coordinates lie
    // within 0.01 degrees, so 50.06/19.94 and 50.06/20.10 may both stay.
    for (std::size_t i = 0; i < hits.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_FALSE(std::abs(hits[i].lat - hits[j].lat) < 0.01 && std::abs(hits[i].lon - hits[j].lon) < 0.01);
  }
}

TEST(WebGeocodeSearch, AServerThatNeverAnswersEndsInTheOfflineFinds) {
  SearchServer server;
  server.answer([](httplib::Response& res) {
    // Must outlast the 1 s timeout set below, so that the search gives up before the answer comes.
    std::this_thread::sleep_for(2500ms);
    res.set_content("[]", "application/json");
  });
  WebGeocodeOptions options = options_for(server);
  options.timeout = 1s;
  options.offline = std::make_shared<const PlaceSource>();  // no names at all
  EXPECT_TRUE(web_geocode_search("Kraków", "", "", "pl", options).empty());
}

TEST(WebGeocodeSearch, TwoSearchesTogetherGoOneByOne) {
  SearchServer server;
  server.answer(json_answer(fmt::format("[{}]", kKrakowHit)));
  // Both threads need this one clock; with a clock each, their pauses would not appear on one
  // timeline.
  auto clock = std::make_shared<SearchPaceClock>();
  WebGeocodeOptions options = options_for(server);
  options.clock = clock;
  std::thread first([&] { (void)web_geocode_search("Kraków", "", "", "pl", options); });
  std::thread second([&] { (void)web_geocode_search("Tarnów", "", "", "pl", options); });
  first.join();
  second.join();
  std::lock_guard guard(clock->lock);
  // Whichever thread comes first goes at once and the other sleeps, so the order of the two does
  // not matter.
  ASSERT_EQ(clock->slept.size(), 1u);
  // The full interval is expected because this clock stands still during the first request: no
  // time has been credited when the second asks for its turn.
  EXPECT_EQ(clock->slept[0], GeocodeThrottle::kInterval);
  EXPECT_EQ(server.targets().size(), 2u);
}

TEST(WebGeocodeSearch, ServiceAddressFromTheEnvironment) {
  testing::ScopedEnv env("CORVANE_NOMINATIM_URL", nullptr);
  EXPECT_EQ(web_geocode_service_address(), "https://nominatim.openstreetmap.org");
  // A value of blanks counts as not set, so the public service stays the default.
  env.set("  ");
  EXPECT_EQ(web_geocode_service_address(), "https://nominatim.openstreetmap.org");
  env.set("http://127.0.0.1:9/nom");
  EXPECT_EQ(web_geocode_service_address(), "http://127.0.0.1:9/nom");
  // The host keeps its port but loses the scheme and the path.
  EXPECT_EQ(web_geocode_host("http://127.0.0.1:9/nom"), "127.0.0.1:9");
  // The base's trailing slash is not doubled when "/search" is joined to it.
  EXPECT_EQ(web_geocode_request_address("https://x.test/", "a", "", "", "en"),
            "https://x.test/search?format=json&limit=10&addressdetails=1&accept-language=en&q=a");
}

}  // namespace
}  // namespace corvane::web_geocode_search_test
