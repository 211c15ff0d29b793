#include <gtest/gtest.h>

#include "tk/app.hpp"
#include "tk/widgets.hpp"

using namespace tk;
using namespace std::chrono_literals;

namespace {
enum class Msg { Start, Loaded, Tick };
struct State {
  std::vector<Msg> seen;
  int views = 0;
  int ticks = 0;
};
}  // namespace

TEST(Application, RunsBootUpdateViewAndClosesOnRequest) {
  State* observed = nullptr;
  auto app = application<State>(
      [] { return std::pair{State{}, Task::done(msg(Msg::Start))}; },
      [&](State& s, Message m) -> Task {
        observed = &s;
        Msg which = *as<Msg>(m);
        s.seen.push_back(which);
        switch (which) {
          case Msg::Start: return Task::perform([] { return msg(Msg::Loaded); }, [](std::string) { return msg(Msg::Tick); });
          case Msg::Loaded: return Task::close_window();
          case Msg::Tick:
            // A safety net: never hang the test run.
            if (++s.ticks > 200) return Task::close_window();
            return Task::none();
        }
        return Task::none();
      },
      [](const State& s) {
        const_cast<State&>(s).views++;
        return element(column({text("views"), button(text("Go")).on_press(msg(Msg::Start))}));
      });
  app.subscription([](const State&) { return Subscription::every(20ms, [](Instant) { return msg(Msg::Tick); }); })
      .title([](const State& s) { return "Views " + std::to_string(s.views); })
      .theme([](const State&) { return Theme::dark(); })
      .window(WindowSettings{{320, 240}, std::nullopt, std::nullopt, true, true, true,
                             WindowIcon{2, 2, std::vector<std::uint8_t>(16, 255)}});
  auto result = app.run();
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_NE(observed, nullptr);
  ASSERT_GE(observed->seen.size(), 2u);
  EXPECT_EQ(observed->seen[0], Msg::Start);
  EXPECT_NE(std::find(observed->seen.begin(), observed->seen.end(), Msg::Loaded), observed->seen.end());
  EXPECT_LT(observed->ticks, 200);
  EXPECT_GE(observed->views, 2);
}
