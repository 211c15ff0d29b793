// install-maps against a server on 127.0.0.1 that serves the 25 eras.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/resource.h>
#include <zlib.h>

#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "cli_run.hpp"

namespace corvane::testing {
namespace {

// Runs the install-maps command in a home of the test's own whose map address points at a local
// HTTP server, then compares the exit code, both output streams, the files on disk and the
// requests the server saw. A test first sets its own answers for chosen years, then runs the
// command, then takes the request log; taking it empties it, so the next run is counted from zero.
// The server's threads and the test share the answers and the log under one lock. The expected
// progress lines are built from the ordered list of years, so they follow the order in which the
// eras are fetched.
constexpr std::size_t kCap = 10'485'760;
// Must stay in ascending order: progress() stops at the first year past its limit, and the
// manifests checked below end the year before the next entry (1200 runs to 1278 because 1279
// follows). A year added or dropped also changes the literal counts in the tests, such as 25, 24
// and 19.
const std::vector<int> kYears = {1000, 1100, 1200, 1279, 1300, 1400, 1492, 1500, 1530, 1600, 1650, 1700, 1715,
                                 1783, 1800, 1815, 1880, 1900, 1914, 1920, 1930, 1938, 1945, 1960, 1994};

// The year in the realm's name makes each body distinct, so a test can tell that a pack holds its
// own era's borders. Doubled braces are fmt's escape for a single one.
std::string era_body(int year) {
  return fmt::format(
      "{{\"type\":\"FeatureCollection\",\"features\":[{{\"type\":\"Feature\",\"properties\":{{\"NAME\":\"Realm {}\"}},"
      "\"geometry\":{{\"type\":\"Polygon\",\"coordinates\":[[[0,0],[1,0],[1,1],[0,0]]]}}}}]}}\n",
      year);
}

// Valid JSON of exactly `size` bytes.
std::string json_of_size(std::size_t size) {
  const std::string head = "{\"type\":\"FeatureCollection\",\"features\":[],\"pad\":\"";
  const std::string tail = "\"}";
  // Head and tail take 51 bytes, so a body of kCap bytes gets 10,485,709 letters of padding. A
  // size below 51 would wrap around in the unsigned subtraction.
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// Feeds the same data `repeat` times into one gzip stream, so a huge inflated size needs only one
// copy of the data in memory: 1 MiB given 100 times stands for 100 MiB. `repeat` must be at least
// 1, since the stream is finished in the last round.
std::string gzip(std::string_view data, std::size_t repeat = 1) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // format.
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out;
  char buffer[1 << 16];
  for (std::size_t n = 0; n < repeat; ++n) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    // Finishing earlier than the last round would end the stream after one copy of the data.
    const int flush = n + 1 == repeat ? Z_FINISH : Z_NO_FLUSH;
    int rc = Z_OK;
    // A full buffer means deflate may hold more output, so it is called again. In the last round
    // it also goes on until the end of the stream is reported, or the gzip trailer could be
    // missing.
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buffer);
      zs.avail_out = sizeof buffer;
      rc = deflate(&zs, flush);
      out.append(buffer, sizeof buffer - zs.avail_out);
    } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  }
  deflateEnd(&zs);
  return out;
}

using Answer = std::function<void(httplib::Response&)>;

// The closure owns the body and copies it into each response, so one answer can serve several
// requests.
Answer plain(std::string body) {
  return [body = std::move(body)](httplib::Response& res) { res.set_content(body, "application/geo+json"); };
}
// Takes bytes that are already compressed; the header alone tells the client to inflate them.
Answer gzipped(std::string compressed) {
  return [compressed = std::move(compressed)](httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(compressed, "application/octet-stream");
  };
}

// Serves every era under /geojson, an answer of the test's own for some of
// them, and logs each path asked for.
class EraServer {
 public:
  EraServer() {
    // The second folder, /elsewhere, is there for the redirect test: a client that followed the
    // redirect would get a good body and leave a second path in the log.
    server_.Get(R"(/(geojson|elsewhere)/world_(\d+)\.geojson)",
                [this](const httplib::Request& req, httplib::Response& res) {
                  // Held while the answer is built too, so a test cannot replace or erase an
                  // answer that is being used.
                  std::lock_guard guard(lock_);
                  // Logged before the answer is chosen, so requests that end in an error status
                  // are counted as well.
                  requests_.push_back(req.path);
                  const int year = std::stoi(req.matches[2]);
                  // An answer set by a test applies under /geojson only; the same year under
                  // /elsewhere gets the ordinary body.
                  if (auto it = answers_.find(year); it != answers_.end() && req.matches[1] == "geojson")
                    it->second(res);
                  else
                    res.set_content(era_body(year), "application/geo+json");
                });
    // Binding comes before the thread starts, so the port is known to base() and the system picks
    // a free one.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() that comes before the loop runs is lost and the join hangs.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~EraServer() {
    // The listening loop must end before the join can return, and a thread still joinable when
    // destroyed would terminate the program.
    server_.stop();
    thread_.join();
  }

  std::string base() const { return fmt::format("http://127.0.0.1:{}/geojson", port_); }
  // Replaces an earlier answer for the same year, which lets a loop over cases reuse one era.
  void answer(int year, Answer a) {
    std::lock_guard guard(lock_);
    answers_[year] = std::move(a);
  }
  // The era goes back to its ordinary body; a year without an answer of its own is left as it is.
  void forget(int year) {
    std::lock_guard guard(lock_);
    answers_.erase(year);
  }
  // Hands over the log and leaves it empty, so two runs in one test are counted apart.
  std::vector<std::string> take_requests() {
    std::lock_guard guard(lock_);
    return std::exchange(requests_, {});
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex lock_;
  std::map<int, Answer> answers_;
  std::vector<std::string> requests_;
};

// Every test gets a fresh server and home, so packs, answers and logged requests do not carry over
// from one test to the next.
struct InstallMaps : ::testing::Test {
  EraServer server;
  CliHome home;
  InstallMaps() { home.maps_base = server.base(); }
  fs::path maps() const { return home.data_folder() / "maps"; }
  fs::path pack(int year) const { return maps() / fmt::format("world-{}", year); }
  // `n` counts the packs this run installed, not those present: it is 0 when all were there before
  // and 19 when a run resumes after six.
  std::string installed_line(int n) const {
    return fmt::format("installed {} historical map pack(s) into {}\n", n, maps().string());
  }
  std::string error_text(const std::string& message) const { return "error: " + message + "\n" + kUsage; }
  std::string manifest(int year) const { return slurp(pack(year) / "manifest.toml"); }
  // The line of each era as the run goes, "installed" unless `outcomes`
  // says otherwise ("" leaves the era out), for the eras up to `last`.
  static std::string progress(std::map<int, std::string> outcomes = {}, int last = 1994,
                              std::string_view others = "installed") {
    // With {{1492, "failed"}} and last = 1492 this gives seven lines: six eras installed, from
    // 1000 to 1400, then the failed one.
    std::string out;
    for (int year : kYears) {
      if (year > last) break;
      auto it = outcomes.find(year);
      const std::string outcome = it != outcomes.end() ? it->second : std::string(others);
      if (!outcome.empty()) out += fmt::format("world-{} … {}\n", year, outcome);
    }
    return out;
  }
  int packs_with_manifest() const {
    int n = 0;
    // Looks through links, so a pack that is a link to a folder with a manifest counts too. Packs
    // outside the list of years do not.
    for (int year : kYears) n += fs::exists(pack(year) / "manifest.toml");
    return n;
  }
};

TEST_F(InstallMaps, InstallsEveryEraOnceAndLaterRunsFetchNothing) {
  // Exactly the cap is still accepted; one byte more is refused in
  // BadAnswersEndTheRunWithTheirText.
  const std::string exact = json_of_size(kCap);
  server.answer(1000, plain(exact));
  server.answer(1100, plain("{\"features\":[{\"properties\":{\"NAME\":\"K\xff\xfe\"}}]}"));
  server.answer(1200, plain("[]"));
  server.answer(1300, gzipped(gzip(era_body(1300))));
  // 128 levels of brackets is the deepest nesting accepted; the bad answers try 129.
  const std::string deepest = std::string(128, '[') + std::string(128, ']');
  server.answer(1400, plain(deepest));
  // A pack the window added and an era fetched before without its manifest.
  spit(maps() / "my-pack/manifest.toml", "from = 1\nto = 2\n");
  // Borders without a manifest do not count as installed, so this era is fetched again and the
  // stale text replaced.
  spit(pack(1500) / "admin0.geojson", "stale");

  // Further words after install-maps are ignored; no vault is needed.
  CliRun run = home.run({"install-maps", "no", "vault"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, progress() + installed_line(25));
  EXPECT_EQ(server.take_requests().size(), 25u);

  EXPECT_EQ(manifest(1000), "name = \"World 1000 (historical-basemaps)\"\nfrom = 1000\nto = 1099\n");
  EXPECT_EQ(manifest(1200), "name = \"World 1200 (historical-basemaps)\"\nfrom = 1200\nto = 1278\n");
  EXPECT_EQ(manifest(1279), "name = \"World 1279 (historical-basemaps)\"\nfrom = 1279\nto = 1299\n");
  EXPECT_EQ(manifest(1492), "name = \"World 1492 (historical-basemaps)\"\nfrom = 1492\nto = 1499\n");
  // The last era has no successor to end it, so its range closes at 1999.
  EXPECT_EQ(manifest(1994), "name = \"World 1994 (historical-basemaps)\"\nfrom = 1994\nto = 1999\n");
  EXPECT_EQ(slurp(pack(1000) / "admin0.geojson"), exact);
  // Two bytes that are not valid UTF-8 become two replacement characters, one for each.
  EXPECT_EQ(slurp(pack(1100) / "admin0.geojson"), "{\"features\":[{\"properties\":{\"NAME\":\"K\uFFFD\uFFFD\"}}]}");
  EXPECT_EQ(slurp(pack(1200) / "admin0.geojson"), "[]");
  // Stored inflated, not as the gzip bytes that were sent.
  EXPECT_EQ(slurp(pack(1300) / "admin0.geojson"), era_body(1300));
  EXPECT_EQ(slurp(pack(1400) / "admin0.geojson"), deepest);
  EXPECT_EQ(slurp(pack(1500) / "admin0.geojson"), era_body(1500));
  EXPECT_EQ(slurp(maps() / "my-pack/manifest.toml"), "from = 1\nto = 2\n");
  // The 25 eras and my-pack; a temporary file or folder left behind would make it more.
  EXPECT_EQ(std::distance(fs::directory_iterator(maps()), fs::directory_iterator()), 26);

  // Installed means a manifest: a pack without its borders is not repaired.
  fs::remove(pack(1600) / "admin0.geojson");
  run = home.run({"install-maps"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, progress({}, 1994, "already installed") + installed_line(0));
  EXPECT_TRUE(server.take_requests().empty());
  EXPECT_FALSE(fs::exists(pack(1600) / "admin0.geojson"));
}

TEST_F(InstallMaps, AMissingEraEndsTheRunAndTheNextRunResumesThere) {
  server.answer(1492, [](httplib::Response& res) { res.status = 404; });
  CliRun run = home.run({"install-maps"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, progress({{1492, "failed"}}, 1492));
  EXPECT_EQ(run.err, error_text(fmt::format("world_1492: {}/world_1492.geojson: status code 404", server.base())));
  // 1492 is the seventh era: six packs are complete before it, and the seventh request is the one
  // that fails.
  EXPECT_EQ(packs_with_manifest(), 6);
  EXPECT_FALSE(fs::exists(pack(1492)));
  EXPECT_FALSE(fs::exists(pack(1500)));
  EXPECT_EQ(server.take_requests().size(), 7u);

  server.forget(1492);
  run = home.run({"install-maps"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, progress({{1000, "already installed"}, {1100, "already installed"}, {1200, "already installed"},
                               {1279, "already installed"}, {1300, "already installed"}, {1400, "already installed"}}) +
                         installed_line(19));
  const auto requests = server.take_requests();
  ASSERT_EQ(requests.size(), 19u);
  // The six finished eras cost no request, so the resumed run begins with the one that failed.
  EXPECT_EQ(requests.front(), "/geojson/world_1492.geojson");
  EXPECT_EQ(packs_with_manifest(), 25);
}

// The first era's answer ends the run with "world_1000: {message}" and
// leaves nothing of that era behind.
TEST_F(InstallMaps, BadAnswersEndTheRunWithTheirText) {
  struct Case {
    const char* name;
    Answer answer;
    std::string message;
  };
  const std::string url = server.base() + "/world_1000.geojson";
  // The positions in the messages count from 1: in the text-after-value body the x is the third
  // character of the second line, and the 129th bracket is the first one too deep. The gzip case
  // is small as sent, so it is refused only if the cap applies to the inflated size.
  const std::vector<Case> cases = {
      {"one byte over the cap", plain(json_of_size(kCap + 1)), "response too big for into_string"},
      // About 100 KB that would inflate to 100 MiB.
      {"gzip bomb", gzipped(gzip(std::string(1 << 20, '\0'), 100)), "response too big for into_string"},
      {"text after the value", plain("{\"features\":[]}\n  x\n"),
       "syntax error while parsing value - invalid literal; expected end of input at line 2 column 3"},
      {"not JSON", plain("<html>"), "syntax error while parsing value - invalid literal at line 1 column 1"},
      {"nested too deep", plain(std::string(129, '[') + std::string(129, ']')), "nesting deeper than 128 levels at line 1 column 129"},
      {"redirect",
       [](httplib::Response& res) { res.set_redirect("/elsewhere/world_1000.geojson", 302); },
       url + ": status code 302"},
      {"server error", [](httplib::Response& res) { res.status = 500; }, url + ": status code 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what an earlier case left, so each case starts without packs.
    fs::remove_all(home.config);
    server.answer(1000, c.answer);
    const CliRun run = home.run({"install-maps"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "world-1000 … failed\n");
    EXPECT_EQ(run.err, error_text("world_1000: " + c.message));
    EXPECT_FALSE(fs::exists(pack(1000)));
    // Only the first era was asked for, and a redirect was not followed.
    EXPECT_EQ(server.take_requests(), std::vector<std::string>{"/geojson/world_1000.geojson"});
  }
  // No child ever held the inflated bomb: the largest stayed below its 100 MiB.
  // The address sanitizer's shadow memory alone is larger than that.
#if !defined(__SANITIZE_ADDRESS__)
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  // Linux gives this peak in KiB, so the limit is 100 MiB. It is the largest of all children
  // waited for so far in this process, not just those of the gzip case.
  EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "KiB";
#endif
}

// Such a pack is never written through; it is reported and the run goes on.
TEST_F(InstallMaps, ALinkOrAFileInAPacksPlaceIsReportedAndSkipped) {
  // Stays empty to the end of the test, which shows that nothing was written through the link.
  fs::create_directories(home.dir / "elsewhere");
  spit(home.dir / "elsewhere-with-manifest/manifest.toml", "from = 1500\nto = 1529\n");
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string outcome;
  };
  // The second case links to a folder that has a manifest, yet expects the link to be reported
  // rather than "already installed": the kind of the entry counts before its contents.
  const std::vector<Case> cases = {
      {"link to a folder", [&] { fs::create_directory_symlink(home.dir / "elsewhere", pack(1500)); },
       "skipped: it is a link, not a folder"},
      {"link to a pack", [&] { fs::create_directory_symlink(home.dir / "elsewhere-with-manifest", pack(1500)); },
       "skipped: it is a link, not a folder"},
      {"plain file", [&] { spit(pack(1500), "a file"); }, "skipped: it is a file, not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes a link itself and not the folder it leads to, so both targets outlive the cases.
    // Without this the other 24 eras would be reported as already installed from the second case
    // on.
    fs::remove_all(home.config);
    fs::create_directories(maps());
    // Runs after the maps folder is made, because a link cannot be created in a folder that does
    // not exist.
    c.make();
    const CliRun run = home.run({"install-maps"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, progress({{1500, c.outcome}}) + installed_line(24));
    // The linked pack's manifest is seen through the link, which makes 25 in that case and 24 in
    // the others.
    EXPECT_EQ(packs_with_manifest(), 24 + (std::string_view(c.name) == "link to a pack"));
    // No request is spent on the era that is skipped.
    EXPECT_EQ(server.take_requests().size(), 24u);
  }
  EXPECT_TRUE(fs::is_empty(home.dir / "elsewhere"));
  EXPECT_EQ(slurp(home.dir / "elsewhere-with-manifest/manifest.toml"), "from = 1500\nto = 1529\n");
}

TEST_F(InstallMaps, ABodysByteOrderMarkIsDropped) {
  // The three bytes are the UTF-8 byte order mark; the stored file must begin with the brace after
  // them.
  server.answer(1000, plain("\xEF\xBB\xBF" + era_body(1000)));
  const CliRun run = home.run({"install-maps"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(slurp(pack(1000) / "admin0.geojson"), era_body(1000));
}

TEST_F(InstallMaps, AManifestLinkToNothingIsNotAnInstalledPack) {
  fs::create_directories(pack(1100));
  fs::create_symlink(home.dir / "nowhere.toml", pack(1100) / "manifest.toml");
  // A manifest alone is enough for an era to count as installed, while the link in 1100 leads to
  // nothing and does not.
  spit(pack(1000) / "manifest.toml", "from = 1000\nto = 1099\n");
  const CliRun run = home.run({"install-maps"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, progress({{1000, "already installed"}}) + installed_line(24));
  EXPECT_EQ(manifest(1100), "name = \"World 1100 (historical-basemaps)\"\nfrom = 1100\nto = 1199\n");
  EXPECT_EQ(slurp(pack(1100) / "admin0.geojson"), era_body(1100));
}

TEST_F(InstallMaps, ABaseAddressWithATrailingSlashIsNotDoubled) {
  home.maps_base = server.base() + "/";
  const CliRun run = home.run({"install-maps"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const auto requests = server.take_requests();
  // A doubled slash would not match the server's pattern and so would not be logged; 25 entries
  // mean that every address was joined with a single one.
  ASSERT_EQ(requests.size(), 25u);
  EXPECT_EQ(requests.front(), "/geojson/world_1000.geojson");
}

TEST_F(InstallMaps, OnlyHttpsOrThisComputerIsAsked) {
  // One address for each way to be refused: plain http to another host, another scheme to this
  // computer, and a local file. Names under .invalid are reserved and do not resolve.
  for (std::string base : {"http://example.invalid/geojson", "ftp://127.0.0.1/geojson", "file:///tmp/geojson"}) {
    SCOPED_TRACE(base);
    home.maps_base = base;
    const CliRun run = home.run({"install-maps"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "world-1000 … failed\n");
    EXPECT_EQ(run.err, error_text(fmt::format("world_1000: {}/world_1000.geojson: only https addresses are allowed "
                                              "(http only to this computer)",
                                              base)));
  }
  EXPECT_TRUE(server.take_requests().empty());
}

TEST_F(InstallMaps, AMapsFolderThatCannotBeMadeFailsBeforeAnyRequest) {
  // With a plain file in the data folder's place, no maps folder can be made below it.
  spit(home.data_folder(), "a file where the data folder goes");
  const CliRun run = home.run({"install-maps"});
  EXPECT_EQ(run.exit_code, 1);
  // The system's text names the folder it is about.
  EXPECT_EQ(run.err, error_text(maps().string() + ": Not a directory"));
  EXPECT_TRUE(server.take_requests().empty());
}

}  // namespace
}  // namespace corvane::testing
