// One place of an online run against two search services on 127.0.0.1,
// the place texts a run starts from, the offline batch and the place note
// a text designates.
#include <gtest/gtest.h>

#include <atomic>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "places/offline_geocoding.hpp"
#include "places/query.hpp"
#include "places/settle.hpp"
#include "places/place_texts.hpp"
#include "places/web_geocode_search.hpp"
#include "places_test_support.hpp"

namespace corvane::online_geocode_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Starts far after any instant another test's clock recorded for a host, so
// a reused port's pace never makes a request of this test wait.
class OnlineStepClock final : public GeocodeClock {
 public:
  // The server's handler threads read this too, to stamp requests, while a look-up on the test
  // thread may be moving it.
  time_point now() override {
    std::lock_guard guard(lock);
    return at;
  }
  // Returns at once and moves the clock by exactly d, so a 1.1 s pause costs no real time and the
  // gap between two stamped requests equals the pause that was asked for, to the nanosecond.
  void sleep_for(std::chrono::nanoseconds d) override {
    std::lock_guard guard(lock);
    slept.push_back(d);
    at += d;
  }
  std::vector<std::chrono::nanoseconds> sleeps() {
    std::lock_guard guard(lock);
    return slept;
  }
  std::mutex lock;
  time_point at = std::chrono::steady_clock::now() + 24h * 3650;
  std::vector<std::chrono::nanoseconds> slept;
};

using OnlineAnswer = std::function<void(const httplib::Request&, httplib::Response&)>;

// One request as the server got it. The target keeps its query still encoded, so a test can
// compare the exact encoding, and the instant comes from the step clock, not from real time.
struct SeenRequest {
  std::string target;
  std::string agent;
  GeocodeClock::time_point at;
};

// One loopback server; /search and /api/ answer as told.
class OnlineServer {
 public:
  // The port is bound here, before the thread starts, so base() is valid as soon as the
  // constructor returns. Listening blocks and therefore needs a thread of its own; the spin at the
  // end holds the constructor until the server is up, so that no test sends its first request too
  // early.
  explicit OnlineServer(std::shared_ptr<OnlineStepClock> clock) : clock_(std::move(clock)) {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      // The answer is copied under the lock but called after it is released. A handler that
      // sleeps, as in the stalled-server test, would otherwise block seen(), forget() and answer()
      // for as long as it runs.
      OnlineAnswer answer;
      {
        std::lock_guard guard(lock_);
        seen_.push_back({req.target, req.get_header_value("User-Agent"), clock_->now()});
        // Paths outside /api all get the search answer and are recorded as well, so a followed
        // redirect to /elsewhere would show up as a second request on the search server.
        answer = req.path.starts_with("/api") ? photon_ : search_;
      }
      answer(req, res);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // stop() makes listen_after_bind return, which lets the join finish. The join has to come before
  // the members go: the thread uses server_, and destroying a std::thread that is still joinable
  // ends the program.
  ~OnlineServer() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return fmt::format("http://127.0.0.1:{}", port_); }
  // Needed before the first request: until then both functions are empty, and calling an empty
  // std::function throws. Both are replaced under one lock, so a request never sees a half-changed
  // pair.
  void answer(OnlineAnswer search, OnlineAnswer photon) {
    std::lock_guard guard(lock_);
    search_ = std::move(search);
    photon_ = std::move(photon);
  }
  // Hands out a copy, so a test can index the list while the handlers are free to append to the
  // original.
  std::vector<SeenRequest> seen() {
    std::lock_guard guard(lock_);
    return seen_;
  }
  // Drops only the record of requests; the answers stay set and the clock keeps its instant.
  void forget() {
    std::lock_guard guard(lock_);
    seen_.clear();
  }

 private:
  std::shared_ptr<OnlineStepClock> clock_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex lock_;
  OnlineAnswer search_, photon_;
  std::vector<SeenRequest> seen_;
};

// The text is owned by the returned function, so it outlives the argument and can be sent any
// number of times.
OnlineAnswer body(std::string text) {
  return [text = std::move(text)](const httplib::Request&, httplib::Response& res) {
    res.set_content(text, "application/json");
  };
}
OnlineAnswer status(int code) {
  return [code](const httplib::Request&, httplib::Response& res) { res.status = code; };
}

// The search service gives lat and lon as strings. The table below has a case with lat as a JSON
// number, and that hit is not accepted.
const char* const kKowalewoHit =
    R"([{"lat":"53.1","lon":"18.9","display_name":"Kowalewo, Polska","address":{"state":"kujawsko-pomorskie","country":"Polska"}}])";
// Photon's pair is longitude first: [19,52] has to come out as latitude 52, longitude 19, which is
// why the expected dumps start with "52,19".
const char* const kPhoton1952 =
    R"({"features":[{"geometry":{"coordinates":[19,52]},"properties":{"name":"Kowalewo","country":"Polska"}}]})";

// Only the name and the country are filled, and the empty levels leave no stray commas in the
// query: it is sent as "Kowalewo, Polska", encoded as Kowalewo%2C+Polska.
PlaceQuery kowalewo() { return PlaceQuery{"Kowalewo", PlaceHierarchy{{}, {}, "Polska", {}}}; }

// Flattens a result to one line so that a table row can state it whole. An absent field prints as
// "-", while a present but empty display name prints as "[]"; the rows "only an empty name" and
// "no properties" differ in just that.
std::string dump(const std::optional<PlaceCoord>& c) {
  if (!c) return "none";
  return fmt::format("{},{} {} [{}] {}/{}", c->lat, c->lon, coord_source_word(c->source),
                     c->display_name ? *c->display_name : "-", c->region ? *c->region : "-",
                     c->country ? *c->country : "-");
}

// Each row sets what both services say and states the result, and whether the second service had
// to be asked at all. It is asked only when the first gives no usable hit.
TEST(GeocodePlaceOnline, ReadsTheFirstServiceThenTheSecond) {
  struct Case {
    const char* what;
    OnlineAnswer search, photon;
    const char* expected;
    bool photon_asked;
  };
  // Unusable first answers are an empty array, a lat that is no string, a latitude past 90, a
  // failed status and a redirect. In "first hit no object" the valid second element is not tried
  // either: only the first element counts. A Photon hit has its name and country joined into the
  // display name, while the region and country fields stay empty.
  const Case cases[] = {
      {"a search hit", body(kKowalewoHit), status(500), "53.1,18.9 online [Kowalewo, Polska] kujawsko-pomorskie/Polska",
       false},
      {"no display_name", body(R"([{"lat":"53.1","lon":"18.9","address":{"state":"S","country":"C"}}])"), status(500),
       "53.1,18.9 online [-] S/C", false},
      {"an empty array, whole Photon numbers", body("[]"), body(kPhoton1952), "52,19 online [Kowalewo, Polska] -/-", true},
      {"lat a number", body(R"([{"lat":53.1,"lon":"18.9"}])"), body(kPhoton1952), "52,19 online [Kowalewo, Polska] -/-",
       true},
      {"off the globe", body(R"([{"lat":"95","lon":"18.9"}])"), body(kPhoton1952), "52,19 online [Kowalewo, Polska] -/-",
       true},
      {"first hit no object", body(R"([7,{"lat":"1","lon":"2"}])"), status(503), "none", true},
      {"one coordinate", body("[]"), body(R"({"features":[{"geometry":{"coordinates":[19]}}]})"), "none", true},
      {"Photon off the globe", body("[]"), body(R"({"features":[{"geometry":{"coordinates":[19,-91]}}]})"), "none",
       true},
      {"only an empty name", body("[]"),
       body(R"({"features":[{"geometry":{"coordinates":[1.5,2]},"properties":{"name":""}}]})"), "2,1.5 online [] -/-",
       true},
      {"no properties", body("[]"), body(R"({"features":[{"geometry":{"coordinates":[1.5,2]}}]})"),
       "2,1.5 online [-] -/-", true},
      {"both down", status(503), status(502), "none", true},
      {"a redirect is not followed",
       [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/elsewhere", 302); },
       status(404), "none", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clock = std::make_shared<OnlineStepClock>();
    OnlineServer search(clock), photon(clock);
    // Each server answers 500 on the path that belongs to the other service, so a request sent to
    // the wrong host cannot pass for a hit.
    search.answer(c.search, status(500));
    photon.answer(status(500), c.photon);
    WebGeocodeOptions options;
    options.service = search.base();
    options.photon = photon.base();
    options.clock = clock;
    EXPECT_EQ(dump(geocode_place_online("en", kowalewo(), options)), c.expected);
    auto asked = search.seen();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target,
              "/search?q=Kowalewo%2C+Polska&format=json&limit=1&addressdetails=1&accept-language=en");
    auto second = photon.seen();
    // The count is checked for rows that expect no request too; the target and the pause below
    // only make sense where a second request was made.
    ASSERT_EQ(second.size(), c.photon_asked ? 1u : 0u);
    if (!c.photon_asked) continue;
    EXPECT_EQ(second[0].target, "/api/?q=Kowalewo%2C+Polska&limit=1");
    // Two hosts: the job itself keeps its two requests 1.1 s apart.
    EXPECT_EQ(second[0].at - asked[0].at, GeocodeThrottle::kInterval);
  }
}

// Stop pressed while the first service is being asked: the second one,
// which the look-up would ask 1.1 s later, is never asked.
TEST(GeocodePlaceOnline, AStoppedRunAsksNoFurtherService) {
  auto clock = std::make_shared<OnlineStepClock>();
  OnlineServer search(clock), photon(clock);
  std::atomic<bool> stop{false};
  search.answer(
      [&stop](const httplib::Request&, httplib::Response& res) {
        // Raised inside the handler, before the answer leaves, so the look-up cannot read the
        // answer without the flag being set. The answer is an empty array, which would normally
        // send it on to Photon, and Photon has a hit ready: an empty result can only come from the
        // stop.
        stop = true;
        res.set_content("[]", "application/json");
      },
      status(500));
  photon.answer(status(500), body(kPhoton1952));
  WebGeocodeOptions options;
  options.service = search.base();
  options.photon = photon.base();
  options.clock = clock;
  options.stop = &stop;
  EXPECT_FALSE(geocode_place_online("en", kowalewo(), options));
  EXPECT_EQ(search.seen().size(), 1u);
  EXPECT_TRUE(photon.seen().empty());
  // Stopped before it began: nothing at all is sent.
  search.forget();
  // The flag is still set from the first half, and the record was just cleared, so a single
  // request here would be seen.
  EXPECT_FALSE(geocode_place_online("en", kowalewo(), options));
  EXPECT_TRUE(search.seen().empty());
  EXPECT_TRUE(photon.seen().empty());
}

TEST(GeocodePlaceOnline, LanguageAndUserAgent) {
  auto clock = std::make_shared<OnlineStepClock>();
  OnlineServer server(clock);
  server.answer(body(kKowalewoHit), status(500));
  WebGeocodeOptions options;
  options.service = options.photon = server.base();
  options.clock = clock;
  // A blank language falls back to "pl". Any other text is sent as given: the spaces around "de"
  // are not trimmed but encoded as plus signs.
  for (auto [language, sent] : {std::pair{"", "pl"}, {"   ", "pl"}, {" de ", "+de+"}}) {
    server.forget();
    ASSERT_TRUE(geocode_place_online(language, PlaceQuery{"Kowalewo", {}}, options));
    EXPECT_EQ(server.seen().at(0).target, std::string("/search?q=Kowalewo&format=json&limit=1&addressdetails=1&accept-language=") + sent);
  }
  // forget() runs at the start of a round, so the request of the last round is still on record
  // here.
  EXPECT_EQ(server.seen().at(0).agent,
            fmt::format("{}/{} (desktop family-tree app)", app_identity().short_name, app_identity().version));
}

// Both services on one host: every request of consecutive places is 1.1 s
// after the one before, whichever service it went to.
TEST(GeocodePlaceOnline, OneHostPacesEveryRequest) {
  auto clock = std::make_shared<OnlineStepClock>();
  OnlineServer server(clock);
  server.answer(body("[]"), body(kPhoton1952));
  WebGeocodeOptions options;
  options.service = options.photon = server.base();
  options.clock = clock;
  // The empty array sends each look-up on to Photon, so three places make 3 × 2 = 6 requests. The
  // five gaps checked below include those between the last request of one place and the first of
  // the next.
  for (int step = 0; step < 3; ++step) ASSERT_TRUE(geocode_place_online("pl", kowalewo(), options));
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 6u);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i].at - seen[i - 1].at, GeocodeThrottle::kInterval) << i;
}

TEST(GeocodePlaceOnline, AStalledServerEndsAsNotFound) {
  auto clock = std::make_shared<OnlineStepClock>();
  OnlineServer server(clock);
  // This sleep is real time, as the socket timeout does not follow the step clock: 2.5 s against a
  // timeout of 1 s. The late body is a valid hit, so a result of none shows that the look-up gave
  // up waiting.
  auto stall = [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(2500ms);
    res.set_content(kKowalewoHit, "application/json");
  };
  server.answer(stall, stall);
  WebGeocodeOptions options;
  options.service = options.photon = server.base();
  options.clock = clock;
  options.timeout = 1s;
  EXPECT_EQ(geocode_place_online("pl", kowalewo(), options), std::nullopt);
}

TEST(GeocodePlaceOnline, PhotonAddressFromTheEnvironment) {
  testing::ScopedEnv env("CORVANE_PHOTON_URL", nullptr);
  EXPECT_EQ(photon_service_address(), "https://photon.komoot.io");
  env.set(" ");
  EXPECT_EQ(photon_service_address(), "https://photon.komoot.io");
  env.set(" http://127.0.0.1:9/ph ");
  EXPECT_EQ(photon_service_address(), "http://127.0.0.1:9/ph");
  // The base address may have a path of its own and may end in a slash: "/ph/" gives "/ph/api/"
  // with no doubled slash.
  EXPECT_EQ(photon_search_address("http://127.0.0.1:9/ph/", "a b"), "http://127.0.0.1:9/ph/api/?q=a+b&limit=1");
}

// --- The texts a run starts from --------------------------------------------

void write_text(const fs::path& path, std::string_view text) {
  // ASSERT_TRUE leaves the function with a plain return, so this helper has to return void. A
  // failed write ends only the helper; the calling test goes on and fails on what it then reads.
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(write_file_atomically(path, text, false).has_value());
}

// Five texts go in. " kowalewo " has the key of "Kowalewo", so four distinct ones remain, each in
// its first spelling. Kraków is resolved by L1. Lipno is the name of two notes in different
// regions, and it is not listed as needing a search either, which leaves Kowalewo and Zawada.
TEST(PlacesNeedingGeocoding, KeepsOneTextPerKeyOfWhatNothingResolves) {
  fs::path vault = testing::fresh_test_dir("needing") / "vault";
  write_text(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Kraków\n---\n");
  write_text(vault / "Places/L2.md", "---\ntype: place\nid: L2\nname: Lipno\nregion: A\n---\n");
  write_text(vault / "Places/L3.md", "---\ntype: place\nid: L3\nname: Lipno\nregion: B\n---\n");
  FamilyTree tree;
  Person p = Person::create("@I1@");
  for (const char* text : {"Kowalewo", "Kraków", " kowalewo ", "Lipno", "Zawada"}) {
    Attribute a;
    a.place = PlaceRef{std::nullopt, text};
    p.attributes.push_back(a);
  }
  tree.persons.emplace(p.id, p);
  Gazetteer index = load_place_index(vault);
  EXPECT_EQ(distinct_place_texts(tree), (std::vector<std::string>{"Kowalewo", "Kraków", "Lipno", "Zawada"}));
  EXPECT_EQ(places_needing_geocoding(tree, index), (std::vector<std::string>{"Kowalewo", "Zawada"}));
}

// --- The offline batch and the note of a text -------------------------------

TEST(GeocodeTargetsOffline, OneResultPerTargetInOrder) {
  EXPECT_TRUE(geocode_targets_offline({}).empty());
  std::vector<GeocodeTarget> targets = {
      {"L4", split_place_text_levels("Paris, France")},
      {"Xqzzyq Wqrld", split_place_text_levels("Xqzzyq Wqrld")},
      {"Tarnów, Małopolskie, Polska", split_place_text_levels("Tarnów, Małopolskie, Polska")},
  };
  auto results = geocode_targets_offline(targets);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].key, "L4");
  ASSERT_TRUE(results[0].coord);
  EXPECT_EQ(results[0].coord->source, CoordSource::GeoNames);
  EXPECT_EQ(results[1], (GeocodeResult{"Xqzzyq Wqrld", std::nullopt}));
  EXPECT_EQ(results[2].key, "Tarnów, Małopolskie, Polska");
  EXPECT_TRUE(results[2].coord);
}

// The batch, whose towns are indexed only under the names it searches,
// answers each query as the whole built-in index does: among the texts are
// some that settling decides by looking their levels' texts up by name.
TEST(GeocodeOfflineAll, AnswersEachQueryAsTheWholeTownIndex) {
  const std::vector<std::string> texts = {
      "Kraków", "Kraków, Małopolskie, Polska", "Tarnów, Małopolskie, Polska", "Paris, France",
      "Lipno, Toruń, Polska", "Lipno, Warszawa, Polska", "Podgórze, Kraków, Polska", "Nowy Targ, Kraków",
      "St. Gallen, Schweiz", "Ste Foy, Lyon, France", "Springfield, Sangamon, Illinois, USA",
      "Springfield, Boston, Massachusetts", "Dębica, Tarnów, Małopolskie", "Xqzzyq Wqrld", "Lyon, Paris",
      "Biała, Bielsko, Śląskie, Polska", "Zawada, Kraków, Polska", "Zawada, Gdańsk, Polska", ""};
  std::vector<PlaceQuery> queries;
  for (const std::string& text : texts) queries.push_back(split_place_text_levels(text));
  const std::vector<std::optional<PlaceCoord>> batch = geocode_offline_all(queries);
  ASSERT_EQ(batch.size(), queries.size());
  // The slow reference: the complete built-in index, against which every answer of the batch is
  // compared.
  const PlaceSource whole = PlaceSource::installed();
  std::size_t decided_by_levels = 0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    EXPECT_EQ(batch[i], geocode_offline(whole, queries[i])) << texts[i];
    // Without its levels' names the source would answer otherwise.
    if (geocode_offline(PlaceSource::installed_for({queries[i].name}), queries[i]) != batch[i]) ++decided_by_levels;
  }
  // Guards the test itself: if no text in the list depended on its levels, the comparison above
  // would hold even for a batch that had left the levels' names out of its index.
  EXPECT_GT(decided_by_levels, 0u);
}

// Fills only the id and the name and leaves the other fields at their defaults.
PlaceNote note_of(std::string id, std::string name) {
  PlaceNote note;
  note.id = std::move(id);
  note.name = std::move(name);
  return note;
}

TEST(FindPlaceNoteForText, ChoosesTheNoteTheTextDesignates) {
  Gazetteer index;
  // The index files "kazimierz" under L12 and "podgórze" under L12x. The note L12 bears another
  // name, so only the index can lead from "Kazimierz" to it.
  for (const char* id : {"L12", "L12x"}) {
    index.entries[id].raw_first_seen = id == std::string("L12") ? "Kazimierz" : "Podgórze";
    index.file_name(id == std::string("L12") ? "kazimierz" : "podgórze", id);
  }
  // The order is deliberately unhelpful: L7 stands before L10, and a Zawada without an id before
  // L9, so taking the first match would fail both rows.
  const std::vector<PlaceNote> notes = {note_of("L12", "Other name"), note_of("L7", "Lipno"),
                                        note_of("L10", "lipno "),     note_of("", "Zawada"),
                                        note_of("L9", "Zawada"),      note_of("L5", "Podgórze"),
                                        note_of("", "Wola")};
  struct Case {
    const char* text;
    bool with_index;
    const char* id;  // nullptr: none
  };
  const Case cases[] = {
      {"Kazimierz", true, "L12"},   // by the id the index gives
      {"Kazimierz", false, nullptr},  // no vault: only the name key
      {"Podgórze", true, "L5"},     // L12x is no place-note id: the name decides
      {"Lipno", true, "L10"},       // byte order: "L10" < "L7"
      {"Zawada", true, "L9"},       // an id before none
      {" wola", true, ""},
      {"Nowhere", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto found = find_place_note_for_text(c.text, notes, c.with_index ? &index : nullptr);
    // A null id expects no note, while an empty one expects a note that has no id, as for " wola".
    if (!c.id) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, c.id);
  }
}

}  // namespace
}  // namespace corvane::online_geocode_test
