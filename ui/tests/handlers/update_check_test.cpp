// The update check's handler: what it stores in the settings, when it
// announces a release, and that failures only reach the log.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>

#include <chrono>
#include <string>

#include "config/settings_file.hpp"
#include "gui/app/messages/update_check.hpp"
#include "gui/app/messages/window.hpp"
#include "gui/app/ui_msg.hpp"
#include "platform/build_info.hpp"
#include "support/inline_tasks.hpp"
#include "gui/handlers/update_check.hpp"
#include "logging.hpp"
#include "product_profile.hpp"
#include "support/scratch_home.hpp"

namespace corvane::ui {
namespace {

using Seconds = std::chrono::seconds;

// An UpdateResult has three outcomes: a named version, a successful answer that names none, and an
// error text. These three helpers build one each, so a test can spell an answer in a single call.
UpdateResult version(std::string v) { return std::optional<std::string>(std::move(v)); }
UpdateResult no_version() { return std::optional<std::string>(); }
UpdateResult failure(std::string e) { return std::unexpected(std::move(e)); }

class UpdateCheckHandler : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so the App shares the FakeClock that the
  // tests advance.
  UpdateCheckHandler() { app.clock = clock; }
  std::uint64_t today() const { return update_day(app); }

  // Declared first, so it is constructed before the App and destroyed after it.
  testing::ScratchHome home{*desktop::product_profile()};
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  App app;
};

TEST_F(UpdateCheckHandler, AnswersAreStoredAndANewerReleaseAnnouncedOnce) {
  // The installed identity is 0.21.0.
  struct Step {
    std::string name;
    UpdateAsk ask;
    UpdateResult answer;
    std::optional<std::string> notice;       // after the step
    std::optional<std::string> latest;       // stored after the step
    bool day_stored;                         // update_checked_day is today
  };
  // The steps run in order on one home, so each answer meets the release stored by the step
  // before. 0.22.0 is announced over 0.21.0, and the same answer a day later stays silent. The
  // older 0.20.9 replaces the stored release without a notice, an answer without a version clears
  // it, and 1.0 is stored as it came but announces nothing.
  const std::vector<Step> steps = {
      {"same version", UpdateAsk::FirstCheck, version("0.21.0"), std::nullopt, "0.21.0", true},
      {"a newer one", UpdateAsk::Check, version("0.22.0"), "0.22.0", "0.22.0", true},
      {"the same newer one the next day", UpdateAsk::Check, version("0.22.0"), std::nullopt, "0.22.0", true},
      {"an older one", UpdateAsk::Check, version("0.20.9"), std::nullopt, "0.20.9", true},
      {"no version named", UpdateAsk::Check, no_version(), std::nullopt, std::nullopt, true},
      {"an unreadable version", UpdateAsk::Check, version("1.0"), std::nullopt, "1.0", true},
      {"switched on: newer, but no day", UpdateAsk::TurnedOn, version("0.23.0"), "0.23.0", "0.23.0", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    app.update_notice.reset();  // shown on the status line and cleared
    // Cleared before each step, so a day found afterwards can only come from this answer. After
    // TurnedOn it has to stay empty.
    update_app_config([](AppConfig& c) { c.update_checked_day.reset(); });
    clock->advance(std::chrono::hours(24));
    apply_update_answer(app, s.ask, s.answer);
    EXPECT_EQ(app.update_notice, s.notice);
    const AppConfig config = load_app_config();
    EXPECT_EQ(config.update_latest, s.latest);
    EXPECT_EQ(config.update_checked_day, s.day_stored ? std::optional<std::uint64_t>(today()) : std::nullopt);
  }
}

TEST_F(UpdateCheckHandler, FailuresOnlyReachTheLog) {
  // Stored beforehand to show that a failure leaves the release alone, unlike an answer that names
  // no version, which clears it.
  update_app_config([](AppConfig& c) { c.update_latest = "0.22.0"; });
  log::Capture capture;
  apply_update_answer(app, UpdateAsk::Check, failure("http://127.0.0.1:9/api/version: status 500"));
  EXPECT_EQ(capture.count(log::Level::Info, "update check did not complete: http://127.0.0.1:9/api/version: status 500"),
            1u);
  EXPECT_FALSE(app.update_notice);
  const AppConfig config = load_app_config();
  EXPECT_EQ(config.update_latest, "0.22.0");
  EXPECT_FALSE(config.update_checked_day) << "the next start must check again";
}

// Switching off has two stages. The toggle itself drops the notice and saves the setting, but the
// stored release stays until the answer to the TurnedOff request is applied.
TEST_F(UpdateCheckHandler, SwitchingOffClearsTheUnshownNoticeAndTheStoredRelease) {
  app.update_notice = "0.22.0";
  update_app_config([](AppConfig& c) { c.update_latest = "0.22.0"; });
  EXPECT_EQ(toggle_update_check(app, false), UpdateAsk::TurnedOff);
  EXPECT_FALSE(app.update_notice);
  EXPECT_EQ(load_app_config().update_check, false);
  EXPECT_EQ(load_app_config().update_latest, "0.22.0");
  apply_update_answer(app, UpdateAsk::TurnedOff, version("0.22.0"));
  EXPECT_FALSE(load_app_config().update_latest);
  EXPECT_FALSE(app.update_notice);

  // An ordinary answer that arrives while the check is off is not kept either.
  update_app_config([](AppConfig& c) { c.update_latest = "0.22.0"; });
  // 0.24.0 is newer than both the installed and the stored release, so only the setting keeps it
  // from being announced.
  apply_update_answer(app, UpdateAsk::Check, version("0.24.0"));
  EXPECT_FALSE(load_app_config().update_latest);
  EXPECT_FALSE(app.update_notice);
  EXPECT_FALSE(load_app_config().update_checked_day);

  EXPECT_EQ(toggle_update_check(app, true), UpdateAsk::TurnedOn);
  EXPECT_EQ(load_app_config().update_check, true);
}

// A version service on this computer: answers every GET with `body` and
// notes what it was asked.
class LocalVersionService {
 public:
  // The port is bound before the thread starts, so base() is valid as soon as the constructor
  // returns. The loop then waits for the server to run, because a stop() that came earlier would
  // have no effect and the join in the destructor would hang.
  explicit LocalVersionService(std::string body) : body_(std::move(body)) {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      // Requests are handled on a server thread while the test calls asked(), so both sides take
      // the lock.
      std::lock_guard guard(lock_);
      // One string per request, the path with its query, a space and the User-Agent, so a single
      // comparison covers both.
      asked_.push_back(req.target + " " + req.get_header_value("User-Agent"));
      res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LocalVersionService() {
    // stop() makes listen_after_bind() return, which lets the join finish. The thread must be
    // joined before its destructor runs, or the program would terminate.
    server_.stop();
    thread_.join();
  }
  std::string base() const { return fmt::format("http://127.0.0.1:{}", port_); }
  std::vector<std::string> asked() {
    std::lock_guard guard(lock_);
    return asked_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex lock_;
  std::string body_;
  std::vector<std::string> asked_;
};

// The handler's messages through its own tasks, against the service.
TEST_F(UpdateCheckHandler, SwitchingOnAsksTheServiceAndAnnouncesItsNewerRelease) {
  // The version is padded with blanks on purpose: it must be stored and announced as plain 0.30.0.
  LocalVersionService service(R"({"version":" 0.30.0 "})");
  corvane::testing::ScopedEnv url("CORVANE_UPDATE_URL", service.base().c_str());
  update_app_config([](AppConfig& c) { c.update_check = false; });
  testing::InlineTasks tasks;

  // An engaged result means the message was handled, even if its task is none. An empty one leaves
  // the message to the caller.
  auto task = handle_update_check_message(app, m::ToggleUpdateCheck{true});
  ASSERT_TRUE(task);
  // Running the task only collects the answer. Nothing is stored or announced until the test
  // passes that answer back to the handler.
  auto answers = tasks.run(std::move(*task));
  ASSERT_EQ(answers.size(), 1u);
  const Message* answer = message_of(answers[0]);
  ASSERT_NE(answer, nullptr);
  ASSERT_NE(answer->get_if<m::UpdateAnswered>(), nullptr);
  EXPECT_EQ(answer->get_if<m::UpdateAnswered>()->ask, UpdateAsk::TurnedOn);
  EXPECT_EQ(service.asked(),
            (std::vector<std::string>{fmt::format("/api/version?v=0.21.0&os={}&event=on corvane-family/0.21.0",
                                                  platform::build_os_name())}));

  auto after = handle_update_check_message(app, *answer);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->is_none());
  EXPECT_EQ(app.update_notice, "0.30.0");
  EXPECT_EQ(load_app_config().update_latest, "0.30.0");
  EXPECT_FALSE(load_app_config().update_checked_day) << "switching on is not the daily check";

  // Switching off tells the service, and its answer forgets the release.
  auto off = handle_update_check_message(app, m::ToggleUpdateCheck{false});
  ASSERT_TRUE(off);
  EXPECT_FALSE(app.update_notice);
  auto off_answers = tasks.run(std::move(*off));
  ASSERT_EQ(off_answers.size(), 1u);
  handle_update_check_message(app, *message_of(off_answers[0]));
  EXPECT_FALSE(load_app_config().update_latest);
  // The recorded query is followed by a space and the User-Agent, so the trailing blank in the
  // search pins the end of the event value.
  EXPECT_TRUE(service.asked().back().find("&event=off ") != std::string::npos) << service.asked().back();

  // Other messages stay with the caller.
  EXPECT_FALSE(handle_update_check_message(app, m::RemeasureWindow{}));
}

}  // namespace
}  // namespace corvane::ui
