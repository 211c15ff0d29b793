#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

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
                             WindowIcon{2, 2, std::vector<std::uint8_t>(16, 255)}, std::nullopt});
  auto result = app.run();
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_NE(observed, nullptr);
  ASSERT_GE(observed->seen.size(), 2u);
  EXPECT_EQ(observed->seen[0], Msg::Start);
  EXPECT_NE(std::find(observed->seen.begin(), observed->seen.end(), Msg::Loaded), observed->seen.end());
  EXPECT_LT(observed->ticks, 200);
  EXPECT_GE(observed->views, 2);
}

namespace {
enum class IdleMsg { Tick };
struct IdleState {
  int ticks = 0;
  std::string status = "ready";
  std::vector<std::uint64_t> paints;  // the window's paint count at each tick
  Rect last_after_change;
};
}  // namespace

// A tick that changes nothing paints nothing; one that changes a line of
// text paints about that line, not the window.
TEST(Application, IdleTicksPaintNothingAndAChangedLineOnlyItsArea) {
  IdleState* observed = nullptr;
  auto app = application<IdleState>(
      [] { return std::pair{IdleState{}, Task::none()}; },
      [&](IdleState& s, Message) -> Task {
        observed = &s;
        s.paints.push_back(window_paints().count);
        ++s.ticks;
        if (s.ticks == 8) s.status = "saved";
        if (s.ticks == 12) s.last_after_change = window_paints().last;
        if (s.ticks >= 16) return Task::close_window();
        return Task::none();
      },
      [](const IdleState& s) {
        std::vector<Element> rows;
        for (int i = 0; i < 20; ++i) rows.push_back(element(text("Row " + std::to_string(i))));
        rows.push_back(element(text(s.status)));
        return element(column(std::move(rows)));
      });
  app.subscription([](const IdleState&) { return Subscription::every(40ms, [](Instant) { return msg(IdleMsg::Tick); }); })
      .window(WindowSettings{{320, 560}, std::nullopt, std::nullopt, true, true, true, std::nullopt, std::nullopt});
  auto result = app.run();
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_NE(observed, nullptr);
  const std::vector<std::uint64_t>& p = observed->paints;
  ASSERT_EQ(p.size(), 16u);
  ASSERT_GT(p[3], 0u) << "the window never painted";
  // Ticks 4 to 8 change nothing: no paint between them.
  EXPECT_EQ(p[7], p[3]);
  // The status line changed at tick 8: painted once, about its own row.
  EXPECT_GT(p[11], p[7]);
  const Rect last = observed->last_after_change;
  EXPECT_GT(last.width * last.height, 0.f);
  EXPECT_LT(last.height, 80.f);
  EXPECT_GT(last.y, 300.f);
  // And nothing after it.
  EXPECT_EQ(p[15], p[11]);
}

namespace {
struct TypedMsg {
  std::string text;
};
struct TypingTick {};
struct TypingState {
  std::string value;
  bool keys_sent = false;
  int ticks = 0;
};

void post_key(QWindow* window, Qt::Key key, const QString& text) {
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}
}  // namespace

// Keys that reach the window one right after the other, before the update
// of the first has run (a busy machine, a fast typist), each land on the
// text the one before made: none is lost and the field does not throw.
TEST(Application, KeysQueuedBeforeAnUpdateEachSeeTheTextTheOneBeforeMade) {
  TypingState* observed = nullptr;
  auto app = application<TypingState>(
      [] { return std::pair{TypingState{}, Task::focus("field")}; },
      [&](TypingState& s, Message m) -> Task {
        observed = &s;
        if (const TypedMsg* typed = as<TypedMsg>(m)) {
          s.value = typed->text;
          return Task::none();
        }
        if (!s.keys_sent) {
          s.keys_sent = true;
          // All four go into the window's queue at once, so they are
          // delivered before the update their first one asks for.
          QWindow* window = QGuiApplication::topLevelWindows().value(0);
          if (!window) return Task::close_window();
          post_key(window, Qt::Key_W, "W");
          post_key(window, Qt::Key_O, "o");
          post_key(window, Qt::Key_J, "j");
          post_key(window, Qt::Key_T, "t");
          return Task::none();
        }
        if (s.value.size() >= 4 || ++s.ticks > 100) return Task::close_window();
        return Task::none();
      },
      [](const TypingState& s) {
        return element(text_input("Name", s.value).id("field").on_input([](std::string t) { return msg(TypedMsg{std::move(t)}); }));
      });
  app.subscription([](const TypingState&) { return Subscription::every(20ms, [](Instant) { return msg(TypingTick{}); }); })
      .window(WindowSettings{{320, 120}, std::nullopt, std::nullopt, true, true, true, std::nullopt, std::nullopt});
  auto result = app.run();
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_NE(observed, nullptr);
  EXPECT_EQ(observed->value, "Wojt");
}

namespace {
struct TabMsg {};
struct TabTick {};
struct TabState {
  int ticks = 0;
  bool tab_sent = false;
  std::uint64_t paints_before_tab = 0;
};
}  // namespace

// Tab moves the focus through a widget operation of the update it asks
// for, and nothing else changes: the window paints the move by itself,
// with no further event (a pointer move, a tick) to set off a frame.
TEST(Application, AFocusMoveAloneIsPaintedAtOnce) {
  TabState* observed = nullptr;
  std::uint64_t paints_after_tab = 0;
  Rect last_after_tab;
  auto app = application<TabState>(
      [] { return std::pair{TabState{}, Task::focus("first")}; },
      [&](TabState& s, Message m) -> Task {
        observed = &s;
        if (as<TabMsg>(m)) return Task::focus_next();
        // A few ticks let the first frames settle; then the Tab goes in and
        // the ticks stop, so that only the application asks for frames.
        if (++s.ticks < 12 || s.tab_sent) return Task::none();
        QWindow* window = QGuiApplication::topLevelWindows().value(0);
        if (!window) return Task::close_window();
        s.tab_sent = true;
        s.paints_before_tab = window_paints().count;
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier));
        QTimer::singleShot(600, [&] {
          paints_after_tab = window_paints().count;
          last_after_tab = window_paints().last;
          QCoreApplication::quit();
        });
        return Task::none();
      },
      [](const TabState&) {
        std::vector<Element> rows;
        for (int i = 0; i < 6; ++i) rows.push_back(element(text("Row " + std::to_string(i))));
        rows.push_back(element(text_input("First", "").id("first").on_input([](std::string) { return msg(TabTick{}); })));
        rows.push_back(element(text_input("Second", "").id("second").on_input([](std::string) { return msg(TabTick{}); })));
        return element(column(std::move(rows)));
      });
  app.subscription([](const TabState& s) {
       std::vector<Subscription> subs;
       subs.push_back(Subscription::key_presses([](const Key& k, Modifiers) -> std::optional<Message> {
         if (k.is(NamedKey::Tab)) return msg(TabMsg{});
         return std::nullopt;
       }));
       if (!s.tab_sent) subs.push_back(Subscription::every(40ms, [](Instant) { return msg(TabTick{}); }));
       return Subscription::batch(std::move(subs));
     })
      .window(WindowSettings{{320, 400}, std::nullopt, std::nullopt, true, true, true, std::nullopt, std::nullopt});
  auto result = app.run();
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_NE(observed, nullptr);
  ASSERT_TRUE(observed->tab_sent);
  ASSERT_GT(observed->paints_before_tab, 0u) << "the window never painted";
  EXPECT_GT(paints_after_tab, observed->paints_before_tab) << "the focus moved but the window was not repainted";
}

// A window on a screen the system scales lays out in the least room it is
// given, giving up only as much of the scale as it must, and never more
// than down to one screen pixel per logical pixel.
TEST(Application, AScaledWindowTooSmallForTheLeastLayoutGivesUpScale) {
  const Size least{960, 540};
  struct Case {
    const char* what;
    Size window;  // the system's logical pixels
    float ratio;
    float factor;
  };
  const Case cases[] = {
      {"1024 x 768 screen at 1.25: laid out at 960 wide", {819.2f, 614.4f}, 1.25f, 819.2f / 960},
      {"1024 x 768 screen at 1.5: laid out at 960 wide", {682.67f, 512}, 1.5f, 682.67f / 960},
      {"room enough at 1.5", {1280, 720}, 1.5f, 1},
      {"unscaled: a small window scrolls", {800, 500}, 1, 1},
      {"too small for one screen pixel each", {200, 200}, 1.25f, 0.8f},
      {"only too low", {1200, 480}, 1.5f, 480.0f / 540},
      {"a ratio below 1", {500, 300}, 0.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float f = fitted_window_scale(c.window, c.ratio, least);
    EXPECT_NEAR(f, c.factor, 1e-4f);
    if (c.factor < 1 && c.factor > 1 / c.ratio) {
      EXPECT_GE(c.window.width / f, least.width - 0.01f);
      EXPECT_GE(c.window.height / f, least.height - 0.01f);
    }
  }
}
