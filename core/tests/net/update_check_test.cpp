// The update check against a version service on 127.0.0.1, and the order
// of version texts.
#include "net/update_check.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "platform/build_info.hpp"
#include "test_support.hpp"

namespace corvane::update_check_test {
namespace {

using testing::ScopedEnv;

// Every pair is asked in both directions, because "not newer" alone cannot tell an older version
// from an equal or unreadable one.
TEST(VersionIsNewer, TableOfPairsBothWays) {
  struct Case {
    const char* a;
    const char* b;
    bool a_newer;
    bool b_newer;
  };
  // Numbers compare part by part and reach the largest unsigned 64-bit value without overflow. A
  // pre-release ranks below its plain version, and its text compares byte by byte, so rc2 beats
  // rc10 because '2' is greater than '1'. A text without exactly three parts, or with a leading v,
  // is neither newer nor older than anything it is paired with here.
  const Case cases[] = {
      {"0.21.1", "0.21.0", true, false},
      {"0.22.0", "0.21.9", true, false},
      {"2.0.0", "1.99.99", true, false},
      {"10.0.0", "9.0.0", true, false},  // numbers, not texts
      {"18446744073709551615.0.0", "18446744073709551614.9.9", true, false},
      {"1.0.0", "1.0.0-beta", true, false},
      {"1.0.0-rc2", "1.0.0-rc10", true, false},  // byte order
      {"1.0.0-rc1", "1.0.0-rc", true, false},    // the longer text with the other as its start
      {"1.0.0-beta", "1.0.0-alpha", true, false},
      {"1.0.1-alpha", "1.0.0", true, false},
      {"1.0.0", "1.0.0-", true, false},  // an empty pre-release is still one
      {"1.0.0", "1.0.0", false, false},
      {" 1.0.0\n", "+1.0.0", false, false},
      {"1.0.0-rc1", "1.0.0-rc1", false, false},
      {"1.0", "1.0.0", false, false},
      {"1.0.0.0", "1.0.0", false, false},
      {"1.0.0.0", "0.9.0", false, false},
      {"v2.0.0", "1.0.0", false, false},
      {"", "1.0.0", false, false},
      {"2.0.0", "garbage", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(version_is_newer(c.a, c.b), c.a_newer) << c.a << " over " << c.b;
    EXPECT_EQ(version_is_newer(c.b, c.a), c.b_newer) << c.b << " over " << c.a;
  }
}

TEST(UpdateServiceBase, TheVariableOrAPlaceholderThatResolvesNowhere) {
  ScopedEnv env("CORVANE_UPDATE_URL", nullptr);
  EXPECT_EQ(update_service_base(), "https://updates.corvane.invalid");
  // An empty variable counts as no setting and gives the same address as before, not an empty
  // base.
  env.set("");
  EXPECT_EQ(update_service_base(), "https://updates.corvane.invalid");
  env.set("http://127.0.0.1:9/svc");
  // The value is used as it stands, path included.
  EXPECT_EQ(update_service_base(), "http://127.0.0.1:9/svc");
}

struct Seen {
  std::string target;  // path and query as sent
  std::string user_agent;
};

using Answer = std::function<void(httplib::Response&)>;

// The body is moved into the closure, so the answer can outlive the call that made it and be sent
// more than once.
Answer json(std::string body) {
  return [body = std::move(body)](httplib::Response& res) { res.set_content(body, "application/json"); };
}
Answer status(int code) {
  return [code](httplib::Response& res) { res.status = code; };
}

// Answers every GET with the test's answer and logs what it was asked;
// a proxied request lands here too, with its full address as the target.
class VersionServer {
 public:
  // The thread starts in the constructor's body, when the lock, the answer and the log declared
  // below it already exist for the handler to use.
  VersionServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on the server's side while the test swaps answers and reads the log, so
      // one lock covers both. It is held until the answer is written, so an answer cannot be
      // replaced halfway.
      std::lock_guard guard(lock_);
      seen_.push_back({req.target, req.get_header_value("User-Agent")});
      answer_(res);
    });
    // Binding comes before the thread so that the port is known as soon as the constructor
    // returns. The system picks a free one, which keeps tests that run side by side from clashing.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() that comes before the loop runs is lost and the join hangs.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~VersionServer() {
    // The thread sits in the listen loop until it is told to stop, so joining first would wait
    // forever.
    server_.stop();
    thread_.join();
  }

  std::string base() const { return fmt::format("http://127.0.0.1:{}", port_); }
  void answer(Answer a) {
    std::lock_guard guard(lock_);
    answer_ = std::move(a);
  }
  // Hands over the log and leaves it empty, so each call reports just the requests since the one
  // before.
  std::vector<Seen> take_seen() {
    std::lock_guard guard(lock_);
    return std::exchange(seen_, {});
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex lock_;
  Answer answer_ = json(R"({"version":"0.0.0"})");
  std::vector<Seen> seen_;
};

struct UpdateCheck : ::testing::Test {
  VersionServer server;
  // Must stay below server: members are built in order of declaration, and this one asks the
  // server for its port.
  ScopedEnv base{"CORVANE_UPDATE_URL", server.base().c_str()};
  // No identity is installed in this process: the defaults ask.
  std::string address() const {
    // The full address of a plain check, which the errors about size and status code put before
    // their reason.
    return fmt::format("{}/api/version?v=0.0.0&os={}", server.base(), platform::build_os_name());
  }
};

using Fetched = std::expected<std::optional<std::string>, std::string>;
Fetched version(std::string v) { return std::optional<std::string>(std::move(v)); }
// A success that holds no version, as opposed to an error: the outer value is set and the inner
// optional is empty.
Fetched no_version() { return std::optional<std::string>(); }
Fetched error(std::string text) { return std::unexpected(std::move(text)); }

// Exactly `size` bytes of a valid answer.
std::string answer_of_size(std::size_t size, std::string_view v) {
  const std::string head = fmt::format(R"({{"version":"{}","pad":")", v);
  // Two bytes are kept back for the closing quote and brace. For 65536 bytes and "0.31.0" the head
  // takes 27, so 65507 x's fill the rest. The size must be at least head plus two, or the unsigned
  // subtraction wraps.
  return head + std::string(size - head.size() - 2, 'x') + "\"}";
}

TEST_F(UpdateCheck, AnswersAndErrorsTable) {
  const std::string long_page = "<html>" + std::string(300, 'x');
  // 300 two-byte characters: the error keeps 200 characters, 400 bytes.
  std::string polish;
  for (int i = 0; i < 300; ++i) polish += "\u017C";
  // Kept under the 64 KiB limit so that the text reaches the JSON parser and its depth, not its
  // length, is what gets tested.
  const std::string deep = std::string(60'000, '[');
  struct Case {
    const char* name;
    Answer answer;
    Fetched expected;
  };
  // A JSON object with a text as its version succeeds, trimmed, even if that text is no version
  // number. Another body comes back as the error, cut to 200 characters. The body with the bad
  // byte gets the parser's words instead: twelve bytes up to the opening quote and three of "0.3"
  // put it at index 15. The limit is inclusive, so 65536 bytes pass and one more fails.
  const std::vector<Case> cases = {
      {"newer", json(R"({"version":"0.30.0"})"), version("0.30.0")},
      {"same", json(R"({"version":"0.0.0","notes":[1,2]})"), version("0.0.0")},
      {"trimmed", json("{\"version\":\" \\t0.30.0\\n\\u3000\"}"), version("0.30.0")},
      {"unparsable version kept as text", json(R"({"version":"next"})"), version("next")},
      {"empty version", json(R"({"version":""})"), no_version()},
      {"blank version", json(R"({"version":"  \n"})"), no_version()},
      {"not JSON", json(long_page), error(long_page.substr(0, 200))},
      {"characters, not bytes", json(polish), error(polish.substr(0, 400))},
      {"array", json(R"(["0.30.0"])"), error(R"(["0.30.0"])")},
      {"version a number", json(R"({"version":30})"), error(R"({"version":30})")},
      {"version null", json(R"({"version":null})"), error(R"({"version":null})")},
      {"no version member", json(R"({"latest":"0.30.0"})"), error(R"({"latest":"0.30.0"})")},
      {"text after the object", json(R"({"version":"0.30.0"} x)"), error(R"({"version":"0.30.0"} x)")},
      {"empty body", json(""), error("")},
      {"nested without end", json(deep), error(deep.substr(0, 200))},
      {"not UTF-8", json("{\"version\":\"0.3\xff\"}"), error("invalid utf-8 sequence of 1 bytes from index 15")},
      {"64 KiB exactly", json(answer_of_size(65'536, "0.31.0")), version("0.31.0")},
      {"one byte over 64 KiB", json(answer_of_size(65'537, "0.31.0")),
       error(fmt::format("{}: response larger than 65536 bytes", address()))},
      {"server error", status(500), error(address() + ": status code 500")},
      {"not found", status(404), error(address() + ": status code 404")},
      {"redirect not followed",
       [](httplib::Response& res) { res.set_redirect("/elsewhere/api/version", 302); },
       error(address() + ": status code 302")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.answer(c.answer);
    EXPECT_EQ(fetch_latest_version(UpdateAsk::Check), c.expected);
    // Exactly one request per check: no second try after an error, and none for the redirect,
    // which would have landed on this same server and been logged. Taking the log also clears it
    // for the next case.
    EXPECT_EQ(server.take_seen().size(), 1u);
  }
}

TEST_F(UpdateCheck, TheQueryNamesTheAskAndTheRequestTheProgram) {
  const std::pair<UpdateAsk, std::string_view> asks[] = {
      {UpdateAsk::Check, ""},
      {UpdateAsk::FirstCheck, "&event=first"},
      {UpdateAsk::TurnedOff, "&event=off"},
      {UpdateAsk::TurnedOn, "&event=on"},
  };
  // Without an installed identity the version sent is 0.0.0; the suffix of each ask is appended
  // after the system's name.
  const std::string query = fmt::format("/api/version?v=0.0.0&os={}", platform::build_os_name());
  // A plain check adds nothing to the query, while the other asks add an event of their own.
  for (const auto& [ask, suffix] : asks) {
    EXPECT_EQ(update_ask_query_suffix(ask), suffix);
    EXPECT_EQ(fetch_latest_version(ask), version("0.0.0"));
    const auto seen = server.take_seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, query + std::string(suffix));
    EXPECT_EQ(seen[0].user_agent, "corvane/0.0.0");
  }

  // The installed identity names itself; a base with a path keeps it. An
  // identity stays for the process, so a child installs it.
  base.set((server.base() + "/svc").c_str());
  // The child asks the server that runs in this process, so its request shows up in this log. The
  // child compares only the fetched version, and the address and program name it sent are checked
  // here afterwards.
  EXPECT_TRUE(testing::run_in_child_processes(1, [](int) {
    install_app_identity({"corvane-family", "Corvane Family", "0.21.0", {}, {}, {}, {}});
    // The server still gives its default answer, 0.0.0. The installed 0.21.0 is what the program
    // says of itself, not what it gets back.
    return fetch_latest_version(UpdateAsk::FirstCheck) == version("0.0.0") ? 0 : 1;
  }));
  const auto seen = server.take_seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, fmt::format("/svc/api/version?v=0.21.0&os={}&event=first", platform::build_os_name()));
  EXPECT_EQ(seen[0].user_agent, "corvane-family/0.21.0");
}

// Plain http to another host is refused before anything is sent: a proxy
// on this computer would have carried the request, and hears nothing.
TEST_F(UpdateCheck, PlainHttpToAnotherHostIsNeverSent) {
  ScopedEnv proxy("http_proxy", server.base().c_str());
  // An exception list in the environment could steer the requests past the proxy, and the empty
  // log at the end would then prove nothing.
  ScopedEnv no_proxy("no_proxy", nullptr);
  for (const char* other : {"http://updates.example.invalid", "http://128.0.0.1", "http://[::2]", "ftp://127.0.0.1"}) {
    SCOPED_TRACE(other);
    base.set(other);
    EXPECT_EQ(fetch_latest_version(UpdateAsk::Check),
              error(fmt::format("{}/api/version?v=0.0.0&os={}: only https addresses are allowed (http only to "
                                "this computer)",
                                other, platform::build_os_name())));
  }
  // Checked once after the loop, so it covers all four addresses.
  EXPECT_TRUE(server.take_seen().empty());
}

// A certificate nobody vouches for ends the check before the request.
TEST(UpdateCheckTls, AnUntrustedCertificateIsRefused) {
  const auto fixtures = testing::source_dir() / "core/tests/fixtures/net";
  httplib::SSLServer server((fixtures / "self_signed_cert.pem").c_str(), (fixtures / "self_signed_key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  // Written by the server's handler and read only after the join below, so a plain int is enough.
  int asked = 0;
  server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++asked;
    res.set_content(R"({"version":"9.9.9"})", "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  // The address can only be set now, since the port is not known before the bind.
  ScopedEnv base("CORVANE_UPDATE_URL", fmt::format("https://127.0.0.1:{}", port).c_str());
  const auto fetched = fetch_latest_version(UpdateAsk::Check);
  // Stop and join come before the first ASSERT: a failing one returns from the test at once, and
  // destroying a thread that is still joinable ends the whole process.
  server.stop();
  thread.join();
  ASSERT_FALSE(fetched.has_value());
  // The error has to mention the certificate, so that a check that failed for another reason, such
  // as a refused connection, does not pass for this one.
  EXPECT_NE(fetched.error().find("certificate"), std::string::npos) << fetched.error();
  // The handler did not run, so the connection ended at the handshake and no query was sent.
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace corvane::update_check_test
