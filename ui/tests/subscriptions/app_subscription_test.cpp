// App::subscription by phase and condition, and the key listeners as the
// running window hears them: the App's set goes into the toolkit's runtime
// and window events are broadcast to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/place_review.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/app/update.hpp"
#include "gui/handlers/settings.hpp"
#include "gui/subscriptions/watcher_sub.hpp"
#include "tk/runtime.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;

// One line per source: ticks and frames by period and message, streams and
// listeners by purpose.
std::vector<std::string> describe(const tk::Subscription& set) {
  // Strings come out in the order of set.recipes(), and the cases below compare whole vectors, so
  // the order in which the App adds its sources is part of what is checked.
  std::vector<std::string> out;
  for (const auto& r : set.recipes()) {
    // Drops the identity up to and including its first '/'. With no '/' in it, find gives npos,
    // npos + 1 wraps to 0 and the whole identity is kept.
    const std::string purpose = r.identity.substr(r.identity.find('/') + 1);
    switch (r.kind) {
      case tk::Subscription::Kind::Timer:
        // The message is learned by calling on_tick with a default time, so no timer has to run.
        // The result of message_of is dereferenced unchecked: a tick that carries something other
        // than an App message must not reach this function.
        out.push_back(fmt::format("tick {}ms {}", std::chrono::duration_cast<std::chrono::milliseconds>(r.period).count(),
                                  variant_name(*message_of(r.on_tick({})))));
        break;
      case tk::Subscription::Kind::Frames:
        out.push_back(fmt::format("frames {}", variant_name(*message_of(r.on_tick({})))));
        break;
      case tk::Subscription::Kind::Channel:
        // Whatever follows '#' is cut off, so an expected string like "stream vault_watcher" need
        // not know that part. Without a '#' the purpose stays whole.
        out.push_back("stream " + purpose.substr(0, purpose.find('#')));
        break;
      case tk::Subscription::Kind::Events:
        out.push_back("listen " + purpose);
        break;
    }
  }
  return out;
}

// Builds an App in the wanted state. The test holds the same clock as the App, so an age such as
// 1400 ms is set exactly and does not depend on how fast the test runs.
struct Fixture {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  App app;
  Fixture() { app.clock = clock; }
  VaultWorkspace& ready() {
    // Replaces the phase only when there is no workspace yet. Setters can therefore call ready()
    // repeatedly, and ready() inside map() or graph() keeps an overlay or status set earlier.
    if (!app.workspace()) app.phase = Ready{VaultWorkspace{}};
    return *app.workspace();
  }
  // Puts a fresh MapScreen in the main tab on every call, so a second call loses the flags set
  // through the first. A case needing several flags keeps the returned reference, which is valid
  // until the main tab or the phase is replaced.
  MapScreen& map() {
    ready().main_tab = ViewTab{MapScreen{}};
    return *app.workspace()->main_tab.as<MapScreen>();
  }
  // alpha is narrowed to float before it is stored, so the boundary cases 0.0016 and 0.0015 are
  // judged by their float values.
  void graph(double alpha) {
    GraphScreen graph;
    graph.sim.alpha = static_cast<float>(alpha);
    ready().main_tab = ViewTab{graph};
  }
};

// Always there while a vault is open.
const std::vector<std::string> kReadyBase = {"listen window_resize", "listen shortcut_keys"};

// Places the case's own entries before the two base listeners, matching the order the App gives
// them in. It does not suit a case where a base listener changes its name, as with an open combo
// box; those write out the full list.
std::vector<std::string> ready_with(std::vector<std::string> entries) {
  std::vector<std::string> out = std::move(entries);
  out.insert(out.end(), kReadyBase.begin(), kReadyBase.end());
  return out;
}

TEST(AppSubscription, EntriesByPhaseAndCondition) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> set_up;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"no vault", [](Fixture&) {}, {}},
      {"failed opening", [](Fixture& f) { f.app.phase = Failed{"broken"}; }, {}},
      {"loading", [](Fixture& f) { f.app.phase = Loading{"..."}; }, {"tick 80ms AnimationTick"}},
      {"loading keeps no status tick",
       [](Fixture& f) {
         // The status line is set while loading, yet the 1000 ms StatusTick that the same status
         // brings in a ready vault is not expected here.
         f.app.phase = Loading{"..."};
         f.app.set_status(StatusLine::ordinary("saved"));
       },
       {"tick 80ms AnimationTick"}},
      {"ready and idle", [](Fixture& f) { f.ready(); }, ready_with({})},
      {"ready with a watcher",
       [](Fixture& f) {
         // The null handle means no directory is really watched, and tx is gone when this function
         // returns. That does not matter because describe reads the recipe's identity and does not
         // start the stream.
         auto [tx, rx] = make_watch_channel();
         f.ready().watcher = share_watcher(VaultWatch{VaultWatchHandle(nullptr), std::move(rx)});
       },
       ready_with({"stream vault_watcher"})},
      {"ordinary status",
       [](Fixture& f) {
         f.ready();
         f.app.set_status(StatusLine::ordinary("saved"));
       },
       ready_with({"tick 1000ms StatusTick"})},
      {"error status",
       [](Fixture& f) {
         // An error line gets no StatusTick, in contrast to the ordinary line above, so no
         // periodic message is there to take it away.
         f.ready();
         f.app.set_status(status_line_error("failed"));
       },
       ready_with({})},
      {"home shown 1.4 s ago",
       [](Fixture& f) {
         // Forms a pair with the next case around the 1.5 s limit: 1400 ms still ticks and 1500 ms
         // does not, so the limit itself already counts as finished.
         f.ready();
         f.app.home_shown_at = f.clock->now() - 1400ms;
       },
       ready_with({"tick 16ms AnimationTick"})},
      {"home shown 1.5 s ago",
       [](Fixture& f) {
         f.ready();
         f.app.home_shown_at = f.clock->now() - 1500ms;
       },
       ready_with({})},
      {"home shown in the future",
       [](Fixture& f) {
         // The elapsed time is negative here, minus 10 s. It must count as not yet finished, so
         // the tick stays on.
         f.ready();
         f.app.home_shown_at = f.clock->now() + 10s;
       },
       ready_with({"tick 16ms AnimationTick"})},
      {"inspector opened 0.5 s ago",
       [](Fixture& f) {
         // The inspector has its own, shorter span: 500 ms still ticks, while exactly 600 ms in
         // the next case is over.
         f.ready();
         f.app.inspector_changed_at = f.clock->now() - 500ms;
       },
       ready_with({"tick 16ms AnimationTick"})},
      {"inspector opened 0.6 s ago",
       [](Fixture& f) {
         f.ready();
         f.app.inspector_changed_at = f.clock->now() - 600ms;
       },
       ready_with({})},
      {"a side panel still moving",
       [](Fixture& f) {
         f.ready();
         tk::Animation a;
         // A 200 ms move started 100 ms ago is halfway through, so frames are still needed.
         a.duration(200ms).go(1, f.clock->now() - 100ms);
         f.app.panel_transitions.emplace(PanelId::People, a);
       },
       ready_with({"tick 16ms AnimationTick"})},
      {"a side panel at rest",
       [](Fixture& f) {
         f.ready();
         tk::Animation a;
         // Started 300 ms ago, the 200 ms move ended 100 ms ago. Its entry is still in
         // panel_transitions, which shows that the animation's progress decides and not the mere
         // presence of an entry.
         a.duration(200ms).go(1, f.clock->now() - 300ms);
         f.app.panel_transitions.emplace(PanelId::People, a);
       },
       ready_with({})},
      {"open combo box",
       [](Fixture& f) {
         f.ready();
         f.app.open_combo = ComboId{};
       },
       // The Escape that closes the list is kept from the shortcuts.
       {"listen combo_blur", "listen window_resize", "listen shortcut_keys past an open list"}},
      {"open combo box in a dialog",
       [](Fixture& f) {
         // Both Escape listeners change to their "past an open list" form, since one Escape would
         // otherwise close the list and the dialog together.
         f.ready().overlay = ConfirmOverlay{"t", "b", Message{m::ClearStatus{}}};
         f.app.open_combo = ComboId{};
       },
       {"listen combo_blur", "listen modal_escape past an open list", "listen window_resize",
        "listen shortcut_keys past an open list"}},
      {"confirmation open",
       [](Fixture& f) { f.ready().overlay = ConfirmOverlay{"t", "b", Message{m::ClearStatus{}}}; },
       ready_with({"listen modal_escape"})},
      {"settings page", [](Fixture& f) { f.ready().overlay = SettingsOverlay{}; }, ready_with({"listen modal_escape"})},
      {"settings page asking",
       [](Fixture& f) { f.ready().overlay = SettingsOverlay{SettingsSection::Archive, LeaveArchiveOverlay{}}; },
       ready_with({"listen settings_escape"})},
      {"place review",
       [](Fixture& f) { f.ready().overlay = PlaceReviewOverlay{std::make_shared<PlaceReviewState>()}; },
       ready_with({"listen place_review_keys", "listen modal_escape"})},
      {"place review searching",
       [](Fixture& f) {
         // A search under way swaps modal_escape for place_review_escape, so that Escape ends the
         // search and leaves the review open. The two questions in the next cases do the same.
         auto state = std::make_shared<PlaceReviewState>();
         state->same_as_filter = "";
         f.ready().overlay = PlaceReviewOverlay{state};
       },
       ready_with({"listen place_review_keys", "listen place_review_escape"})},
      {"place review asking to restore",
       [](Fixture& f) {
         auto state = std::make_shared<PlaceReviewState>();
         state->restore_asking = true;
         f.ready().overlay = PlaceReviewOverlay{state};
       },
       ready_with({"listen place_review_keys", "listen place_review_escape"})},
      {"place review asking to merge",
       [](Fixture& f) {
         auto state = std::make_shared<PlaceReviewState>();
         state->merge_all_asking = true;
         f.ready().overlay = PlaceReviewOverlay{state};
       },
       ready_with({"listen place_review_keys", "listen place_review_escape"})},
      {"map playing", [](Fixture& f) { f.map().playback_running = true; }, ready_with({"tick 120ms MapTick"})},
      {"map at rest", [](Fixture& f) { f.map(); }, ready_with({})},
      {"life story playing",
       [](Fixture& f) {
         // Playing a life story needs two sources at once: the 120 ms tick of ordinary playback
         // and the per-frame message.
         MapScreen& map = f.map();
         map.life_story = true;
         map.playback_running = true;
       },
       ready_with({"tick 120ms MapTick", "frames MapAnimFrame"})},
      {"story plan waiting for its clock",
       [](Fixture& f) {
         // The waiting flag is what asks for frames. The next case sets story_plan alone and
         // expects no source beyond the base.
         MapScreen& map = f.map();
         map.story_plan = true;
         map.story_plan_waiting = true;
       },
       ready_with({"frames MapAnimFrame"})},
      {"story plan running", [](Fixture& f) { f.map().story_plan = true; }, ready_with({})},
      {"map view transition", [](Fixture& f) { f.map().view_transition = true; }, ready_with({"frames MapAnimFrame"})},
      {"camera flying", [](Fixture& f) { f.map().camera_flying = true; }, ready_with({"frames MapAnimFrame"})},
      {"playing map in the background",
       [](Fixture& f) {
         // Both flags would bring a source if this map were the main tab. In extra_tabs they bring
         // none, so a hidden map costs no wake-ups.
         MapScreen map;
         map.playback_running = true;
         map.camera_flying = true;
         f.ready().extra_tabs.push_back(ViewTab{map});
       },
       ready_with({})},
      {"snapshot settling",
       [](Fixture& f) {
         // The settle time is already reached, but the tick must go on until its handler has run,
         // or the snapshot would stay unsettled.
         SnapshotScreen settling;
         settling.settle_at = f.clock->now();
         f.ready().main_tab = ViewTab{std::move(settling)};
       },
       ready_with({"tick 50ms SnapshotSettleTick"})},
      {"snapshot released, waiting for its tick",
       [](Fixture& f) {
         // No settle_at is set here; pending alone has to keep the tick running.
         SnapshotScreen released;
         released.pending = true;
         f.ready().main_tab = ViewTab{std::move(released)};
       },
       ready_with({"tick 50ms SnapshotSettleTick"})},
      {"snapshot settled", [](Fixture& f) { f.ready().main_tab = ViewTab{SnapshotScreen{}}; }, ready_with({})},
      {"graph still moving", [](Fixture& f) { f.graph(0.0016); }, ready_with({"tick 16ms GraphTick"})},
      {"graph at rest", [](Fixture& f) { f.graph(0.0015); }, ready_with({})},
      {"graph in the background",
       [](Fixture& f) {
         GraphScreen graph;
         graph.sim.alpha = 1.0f;
         f.ready().extra_tabs.push_back(ViewTab{graph});
       },
       ready_with({})},
      {"home tick only on the home screen",
       [](Fixture& f) {
         // An alpha of 0.001 is below the resting limit, so the graph adds no tick of its own. An
         // empty extra list then proves that home_shown_at is ignored while another screen is in
         // the main tab.
         f.graph(0.001);
         f.app.home_shown_at = f.clock->now();
       },
       ready_with({})},
      {"error details open", [](Fixture& f) { f.ready().overlay = ErrorDetailsOverlay{"x"}; },
       ready_with({"listen modal_escape"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Fixture per case keeps overlays, statuses and tabs from leaking into the next one.
    Fixture f;
    c.set_up(f);
    EXPECT_EQ(describe(f.app.subscription()), c.expected);
  }
}

// Three 16 ms AnimationTick sources for three purposes stay three in the
// runtime, and a new graph generation restarts the graph tick.
TEST(AppSubscription, EachSourceKeepsItsOwnIdentity) {
  Fixture f;
  f.ready();
  f.app.home_shown_at = f.clock->now();
  f.app.inspector_changed_at = f.clock->now();
  tk::Animation a;
  a.duration(200ms).go(1, f.clock->now());
  f.app.panel_transitions.emplace(PanelId::People, a);
  const tk::Subscription set = f.app.subscription();
  tk::Runtime runtime(1);
  runtime.track(set);
  // Sources with equal identities would be merged by the runtime and the count would fall short.
  // Here three animation ticks and the two base listeners make five.
  EXPECT_EQ(runtime.running_subscriptions(), set.recipes().size());
  // Asked for again unchanged: nothing restarts.
  const std::uint64_t starts = runtime.subscription_starts();
  // The clock has not moved, so the App describes the same set again and the start counter must
  // not rise.
  runtime.track(f.app.subscription());
  EXPECT_EQ(runtime.subscription_starts(), starts);
}

// The keyed streams restart, alone, when their generation is raised.
TEST(AppSubscription, ARaisedGenerationRestartsItsTickOnly) {
  // set_up brings the keyed tick into being, and raise then increments the generation that is part
  // of its identity.
  struct Case {
    const char* name;
    std::function<void(Fixture&)> set_up;
    std::function<void(App&)> raise;
  };
  const std::vector<Case> cases = {
      {"graph", [](Fixture& f) { f.graph(1.0); }, [](App& app) { ++app.graph_sim_generation; }},
      {"map", [](Fixture& f) { f.map().playback_running = true; }, [](App& app) { ++app.map_playback_generation; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.set_up(f);
    // Adds a StatusTick as a bystander: if raising the generation restarted more than the one
    // tick, this source would push the counter past starts + 1.
    f.app.set_status(StatusLine::ordinary("saved"));
    tk::Runtime runtime(1);
    runtime.track(f.app.subscription());
    // Read after the first track, so the initial starts are left out of the comparison.
    const std::uint64_t starts = runtime.subscription_starts();
    c.raise(f.app);
    runtime.track(f.app.subscription());
    EXPECT_EQ(runtime.subscription_starts(), starts + 1);
    // Checks that the old tick was stopped as well. For the graph case the set holds four sources:
    // GraphTick, StatusTick and two listeners; a leftover tick would make five running.
    EXPECT_EQ(runtime.running_subscriptions(), f.app.subscription().recipes().size());
  }
}

// --- The listeners, through the runtime ----------------------------------------

class Keys : public ::testing::Test {
 protected:
  // The capture flag is set through a free function and outlives the App of a test. Resetting it
  // here, which also happens after a failed assertion, keeps Escape from being taken as a chord in
  // later tests.
  void TearDown() override { set_rebind_capture_active(false); }

  // Every message the App's current sources send for `event`.
  std::vector<std::string> hear(const App& app, const tk::Event& event,
                                tk::EventStatus status = tk::EventStatus::Ignored) {
    // A new runtime per call tracks the App's sources as they are now, so a change of state
    // between two calls shows at once and no message is left over from an earlier key.
    tk::Runtime runtime(1);
    runtime.track(app.subscription());
    runtime.broadcast(event, status);
    std::vector<std::string> out;
    for (const tk::Message& m : runtime.drain()) {
      const Message* mine = message_of(m);
      if (!mine) continue;
      std::string text(variant_name(*mine));
      if (const auto* review = mine->get_if<m::PlaceReview>()) {
        std::visit(
            [&](const auto& action) {
              using A = std::decay_t<decltype(action)>;
              // Key is spelled out with its two numbers; any other action reads as Cancel, so a
              // test that must tell further actions apart needs a branch of its own here.
              if constexpr (std::is_same_v<A, place_review::Key>)
                text = fmt::format("PlaceReview(Key({}, {}))", action.v0, action.v1);
              else text = "PlaceReview(Cancel)";
            },
            review->v0->action);
      }
      // Settings messages other than Cancel are shown as "Settings(..)", so they cannot be
      // mistaken for the answer to the page's question.
      if (const auto* settings = mine->get_if<m::Settings>())
        text = std::holds_alternative<SettingsMsg::Cancel>(settings->v0->value) ? "Settings(Cancel)" : "Settings(..)";
      out.push_back(std::move(text));
    }
    return out;
  }
  static tk::Event press(tk::Key key, std::uint32_t mods = 0, bool repeat = false) {
    return tk::event::KeyPressed{std::move(key), tk::Modifiers{mods}, {}, repeat};
  }
  static tk::Event escape(std::uint32_t mods = 0, bool repeat = false) {
    return press(tk::Key::of(tk::NamedKey::Escape), mods, repeat);
  }
};

TEST_F(Keys, WithoutAVaultKeysSayNothing) {
  Fixture f;
  EXPECT_TRUE(hear(f.app, escape()).empty());
  EXPECT_TRUE(hear(f.app, press(tk::Key::of("t"), tk::Modifiers::kControl)).empty());
  // While loading, the set holds just the animation tick, so there is no listener for the key to
  // reach.
  f.app.phase = Loading{"..."};
  EXPECT_TRUE(hear(f.app, escape()).empty());
}

TEST_F(Keys, EscapeClosesAConfirmation) {
  Fixture f;
  f.ready().overlay = ConfirmOverlay{"t", "b", Message{m::ClearStatus{}}};
  const auto heard = hear(f.app, escape());
  // Searches for the message instead of comparing the whole list, because the shortcut listener
  // hears the same Escape and may add its own.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "CloseModal"), heard.end());
  // Captured means a widget has already used the key, so the dialog must stay open.
  EXPECT_TRUE(hear(f.app, escape(), tk::EventStatus::Captured).empty());
}

TEST_F(Keys, EscapeInTheSettingsPageClosesItsQuestionFirst) {
  Fixture f;
  f.ready().overlay = SettingsOverlay{SettingsSection::Archive, LeaveArchiveOverlay{}};
  auto heard = hear(f.app, escape());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "Settings(Cancel)"), heard.end());
  // The absence matters as much as the Cancel above: with both messages, one key press would drop
  // the question and close the page.
  EXPECT_EQ(std::find(heard.begin(), heard.end(), "CloseModal"), heard.end());
  // Sent through the App, the question goes and the page stays.
  f.app.update(settings_message(SettingsMsg::Cancel{}));
  const auto* page = std::get_if<SettingsOverlay>(&*f.app.workspace()->overlay);
  // Stops the test before the pointer is used if the update closed the page or put another overlay
  // in its place.
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->nested);
  heard = hear(f.app, escape());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "CloseModal"), heard.end());
}

TEST_F(Keys, DuringAShortcutCaptureEscapeIsOnlyTheCapturedChord) {
  Fixture f;
  f.ready().overlay = SettingsOverlay{SettingsSection::Shortcuts, std::nullopt};
  // The capture is set up in two places, the App's pending action and the flag that the listeners
  // consult.
  f.app.pending_rebind = ShortcutAction::QuickFind;
  set_rebind_capture_active(true);
  // Compares the full list on purpose: neither the page's CloseModal nor a shortcut message may
  // come along with the captured chord.
  EXPECT_EQ(hear(f.app, escape()), (std::vector<std::string>{"KeybindCaptured"}));
}

TEST_F(Keys, ThePlaceReviewHearsItsAnswerKeys) {
  Fixture f;
  f.ready().overlay = PlaceReviewOverlay{std::make_shared<PlaceReviewState>()};
  // Keeps the review's messages alone, since the shortcut listener is running too and can answer
  // the same key.
  auto review_messages = [&](const tk::Event& e) {
    std::vector<std::string> out;
    for (std::string& m : hear(f.app, e))
      if (m.starts_with("PlaceReview")) out.push_back(std::move(m));
    return out;
  };
  // A digit arrives as kind 1 with its value, so "3" gives Key(1, 3), while Enter below gives
  // Key(0, 0). With Control held the digit is no answer.
  EXPECT_EQ(review_messages(press(tk::Key::of("3"))), (std::vector<std::string>{"PlaceReview(Key(1, 3))"}));
  EXPECT_TRUE(review_messages(press(tk::Key::of("3"), tk::Modifiers::kControl)).empty());
  EXPECT_EQ(review_messages(press(tk::Key::of(tk::NamedKey::Enter))), (std::vector<std::string>{"PlaceReview(Key(0, 0))"}));
  // The last argument marks a repeat from a held key. It is ignored, so keeping Enter down does
  // not answer one place after another.
  EXPECT_TRUE(review_messages(press(tk::Key::of(tk::NamedKey::Enter), 0, true)).empty());
  // Escape closes the review while nothing inside it is open...
  auto heard = hear(f.app, escape());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "CloseModal"), heard.end());
  // ...and only the search input while it is.
  std::get<PlaceReviewOverlay>(*f.app.workspace()->overlay).state->same_as_filter = "Lon";
  heard = hear(f.app, escape());
  EXPECT_EQ(std::find(heard.begin(), heard.end(), "CloseModal"), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "PlaceReview(Cancel)"), heard.end());
}

}  // namespace
}  // namespace corvane::ui
