/*
 * Checks how App::update takes a message from arrival to its end: wrappers come off, view changes
 * are recorded, the handler chain is offered the message, and post-steps run afterwards. Since
 * most handlers need an open vault, the tests often use the warning for an unhandled message as
 * proof of what reached the end of the chain. The post-steps handle the status stamp, the pin, the
 * update notice and the scrolling of the edit form, so a plain AnimationTick is enough to set them
 * off. The rebind capture flag and the locale are set through free functions and not through the
 * App.
 */
#include "gui/app/update.hpp"

#include <gtest/gtest.h>

#include "gui/app/status.hpp"
#include "i18n/locale.hpp"
#include "logging.hpp"
#include "task_probe.hpp"
#include "text.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;
using testing::probe;

// The clock is shared with the App so that stamps can be compared exactly, and the locale is set
// before any text is looked up.
struct Dispatch : ::testing::Test {
  App app;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  void SetUp() override {
    app.clock = clock;
    set_locale("en");
  }
  VaultWorkspace& open_vault() {
    VaultWorkspace ws;
    ws.vault_root = "/dispatch-test/vault";
    app.phase = Ready{std::move(ws)};
    // The reference is to the workspace stored in the App's phase, not to the moved-from local. It
    // holds only as long as the phase is not replaced.
    return *app.workspace();
  }
};

TEST(HandlerChain, FourteenEntriesInTableOrderEachReachedByItsOwner) {
  const HandlerTable& table = message_handlers();
  const std::vector<std::string_view> names = {
      "handle_update_check_message", "handle_vault_message",        "handle_views_message",
      "handle_map_preset_message",   "handle_query_message",        "handle_edit_form_message",
      "handle_shell_message",        "handle_window_message",       "handle_vocabulary_message",
      "handle_gap_rules_message",    "handle_calendar_edit_message", "handle_map_editor_message",
      "handle_place_review_message", "handle_settings_message"};
  ASSERT_EQ(table.size(), names.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].name, names[i]);
    // The owner must lead back to the same position as the table, so reordering the table without
    // chain_index breaks this even when the names are right.
    EXPECT_EQ(chain_index(table[i].owner), i) << names[i];
  }
  // These two owners stand outside the chain, so they have no index.
  EXPECT_FALSE(chain_index(Owner::Wrapper));
  EXPECT_FALSE(chain_index(Owner::Dispatcher));
}

TEST(HandlerChain, EveryStubHandsTheMessageBackUnchanged) {
  App app;
  const Message sent = m::OpenUrl{"https://example.org/a"};
  for (const HandlerEntry& entry : unbuilt_handler_chain()) {
    SCOPED_TRACE(entry.name);
    HandlerOutcome out = entry.handler(app, sent);
    ASSERT_FALSE(out.is_consumed());
    // A pass has to carry the message itself, because the next handler in the chain works on what
    // it is given back.
    EXPECT_EQ(std::get<HandlerOutcome::Pass>(out.value).message, sent);
  }
}

TEST(HandlerChain, BuiltHandlersPassWhatIsNotTheirs) {
  App app;
  const Message foreign = m::OpenUrl{"https://example.org/a"};
  // The App has no vault here, so each handler must also cope with that when it passes the message
  // on.
  for (const HandlerEntry& entry : message_handlers()) {
    SCOPED_TRACE(entry.name);
    HandlerOutcome out = entry.handler(app, foreign);
    ASSERT_FALSE(out.is_consumed());
    EXPECT_EQ(std::get<HandlerOutcome::Pass>(out.value).message, foreign);
  }
}

TEST_F(Dispatch, AMessageNoOneTakesIsLoggedOnceAndGivesNoTask) {
  log::Capture capture;
  // Without a map no handler takes a map's end line.
  tk::Task task = app.update(m::MapEndLine{"x"});
  EXPECT_TRUE(task.is_none());
  EXPECT_EQ(capture.count(log::Level::Warn, "unhandled message: MapEndLine"), 1u);
  auto records = capture.records();
  // Capture takes records of other levels too, so this also rules out a second message beside the
  // warning.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].target, "corvane_ui::gui::app");
}

TEST_F(Dispatch, TheLoggedFormIsCutAtOneKibibyteOnACharacterBoundary) {
  struct Case {
    const char* name;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"short", "https://example.org/"},
      {"long ascii", std::string(5000, 'x')},
      {"long two-byte", [] {
         // 3000 two-byte characters make 6000 bytes, well over the limit. A cut at a fixed byte
         // could fall between the two bytes of one character, which the UTF-8 check below would
         // catch.
         std::string s;
         for (int i = 0; i < 3000; ++i) s += "\xC3\xA9";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log::Capture capture;
    app.update(m::MapEndLine{c.url});  // a text message no handler takes without a map
    auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    const std::string& line = records[0].message;
    const std::string prefix = "unhandled message: ";
    ASSERT_EQ(line.rfind(prefix, 0), 0u);
    // The limit applies to the message's own text; the fixed prefix comes on top of it.
    EXPECT_LE(line.size() - prefix.size(), kUnhandledLogLimit);
    EXPECT_TRUE(text::is_valid_utf8(line));
    // The short text must come through whole, so cutting is limited to what is too long.
    if (c.url.size() < 100) {
      EXPECT_NE(line.find(c.url), std::string::npos);
    }
  }
}

TEST_F(Dispatch, APendingRebindWaitsOnlyThroughTicksAndMeasuring) {
  struct Case {
    const char* name;
    Message message;
    bool keeps;
  };
  // Ticks and the window's own replies arrive without the user doing anything, so they must not
  // end the wait for a key. Applying or typing a window size does end it, and so does a message
  // that no handler takes.
  const std::vector<Case> cases = {
      {"StatusTick", m::StatusTick{}, true},
      {"AnimationTick", m::AnimationTick{}, true},
      {"WindowResized", m::WindowResized{tk::Size{800, 600}}, true},
      {"RemeasureWindow", m::RemeasureWindow{}, true},
      {"WindowMaximizedIs", m::WindowMaximizedIs{false, tk::Size{800, 600}}, true},
      {"WindowPendingTimeout", m::WindowPendingTimeout{}, true},
      {"WindowScale", m::WindowScale{2.0f}, true},
      {"WindowApply", m::WindowApply{}, false},
      {"WindowCustomW", m::WindowCustomW{"900"}, false},
      {"ClearStatus", m::ClearStatus{}, false},
      {"an unhandled message", m::GoHome{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Armed again for each case, because a case that does not keep the rebind clears both the
    // field and the flag. Which action is pending does not matter to the checks.
    app.pending_rebind = static_cast<ShortcutAction>(4);
    set_rebind_capture_active(true);
    app.update(c.message);
    EXPECT_EQ(app.pending_rebind.has_value(), c.keeps);
    EXPECT_EQ(rebind_capture_active(), c.keeps);
  }
  // The flag is not part of the App and would outlast this test if a check above had failed.
  set_rebind_capture_active(false);
}

TEST_F(Dispatch, ConfirmAcceptDispatchesTheStoredMessageAsIfItHadArrived) {
  VaultWorkspace& ws = open_vault();
  // The question carries the message to send on acceptance. ShowStats is handy because recording
  // it leaves a trace in the histories.
  ws.overlay = ConfirmOverlay{"Delete?", "Really?", Message{m::ShowStats{}}};
  app.update(m::ConfirmAccept{});
  // The overlay is closed by accepting, before or while the stored message is handled.
  EXPECT_FALSE(app.workspace()->overlay);
  ASSERT_EQ(app.nav_histories.size(), 1u) << "the stored message was recorded like any other";
  EXPECT_EQ(app.nav_histories[0].first, NavView::Stats);
}

TEST_F(Dispatch, ConfirmAcceptWithoutAQuestionDoesNothingButThePostSteps) {
  log::Capture capture;
  // No vault.
  app.update(m::ConfirmAccept{});
  // The settings page stays open.
  VaultWorkspace& ws = open_vault();
  // An overlay that is not a question must survive: accepting may close a ConfirmOverlay and
  // nothing else.
  ws.overlay = SettingsOverlay{};
  app.status_pinned = true;
  app.update(m::ConfirmAccept{});
  ASSERT_TRUE(app.workspace()->overlay);
  EXPECT_TRUE(std::holds_alternative<SettingsOverlay>(*app.workspace()->overlay));
  EXPECT_FALSE(app.status_pinned) << "post-steps still ran";
  // No overlay at all.
  app.workspace()->overlay.reset();
  app.update(m::ConfirmAccept{});
  // The count covers all three updates above: no vault, another overlay, and no overlay.
  EXPECT_EQ(capture.count(log::Level::Warn), 0u) << "nothing reaches the chain or the warning";
}

TEST_F(Dispatch, WrappersAreUnwrappedOnceInTheirOrder) {
  log::Capture capture;
  app.open_combo = ComboId::TreeTag;
  // A combo pick inside a query pane is unwrapped too.
  app.update(m::QueryInPane{3, Box<Message>(Message{m::ComboPick{Box<Message>(Message{m::ShowMap{}})}})});
  // The pane wrapper comes off first and the combo pick second. Taking off the pick closes the
  // open combo, and the ShowMap inside is recorded and then warned about under its own name.
  EXPECT_FALSE(app.open_combo);
  ASSERT_EQ(app.nav_histories.size(), 1u);
  EXPECT_EQ(capture.count(log::Level::Warn, "unhandled message: ShowMap"), 1u);

  // A query pane inside a combo pick is not unwrapped a second time.
  app.update(m::ComboPick{Box<Message>(Message{m::QueryInPane{0, Box<Message>(Message{m::ShowTimeline{}})}})});
  // In the reverse nesting the step for panes has already passed when the pick comes off. The pane
  // is therefore what reaches the chain, and the ShowTimeline inside it leaves no history entry.
  EXPECT_EQ(capture.count(log::Level::Warn, "unhandled message: QueryInPane"), 1u);
  EXPECT_EQ(app.nav_histories.size(), 1u);
}

TEST_F(Dispatch, ViewOpeningMessagesAreRecordedUnlessReplaying) {
  struct Case {
    Message message;
    std::optional<NavEntry> entry;
  };
  // Several messages open the same view on the same person and share one entry, such as ShowTree
  // and GoToTree for I1. GoHome and the tick leave none.
  const std::vector<Case> cases = {
      {m::ShowTree{"I1"}, NavEntry{NavView::Tree, "I1"}},
      {m::GoToTree{"I1"}, NavEntry{NavView::Tree, "I1"}},
      {m::ShowPersonGraph{"I2"}, NavEntry{NavView::Graph, "I2"}},
      {m::GoToPersonGraph{"I2"}, NavEntry{NavView::Graph, "I2"}},
      {m::ShowNetwork{}, NavEntry{NavView::Graph, std::nullopt}},
      {m::ShowMap{}, NavEntry{NavView::Map, std::nullopt}},
      {m::ShowPersonMap{"I3"}, NavEntry{NavView::Map, "I3"}},
      {m::ShowLifeStory{"I3"}, NavEntry{NavView::LifeStory, "I3"}},
      {m::ShowStats{}, NavEntry{NavView::Stats, std::nullopt}},
      {m::ShowTimeline{}, NavEntry{NavView::Timeline, std::nullopt}},
      {m::GoToTimeline{"I4"}, NavEntry{NavView::Timeline, "I4"}},
      {m::GoHome{}, std::nullopt},
      {m::StatusTick{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(debug_text(c.message));
    EXPECT_EQ(nav_entry_of(c.message), c.entry);
    if (c.entry) {
      // The replayed message may differ from the recorded one but must give the same entry.
      // ShowTree for I1 records Tree with I1, which replays as GoToTree for I1, and that again
      // maps to Tree with I1.
      EXPECT_EQ(nav_entry_of(replay_message(*c.entry)), c.entry) << "replays as what it records";
    }
  }
  app.update(m::ShowStats{});
  app.update(m::ShowStats{});
  ASSERT_EQ(app.nav_histories.size(), 1u);
  // The second ShowStats equals the current entry, so the list does not grow.
  EXPECT_EQ(app.nav_histories[0].second.entries.size(), 1u);

  // Set by hand to stand for a step through the history. Without the flag, ShowTree would add a
  // second view's history here.
  app.replaying_history = true;
  app.update(m::ShowTree{"I1"});
  EXPECT_EQ(app.nav_histories.size(), 1u);
}

TEST_F(Dispatch, ReplayDispatchesTheEntryWithoutRecordingIt) {
  // A tree entry without a person replays as GoHome, which itself records nothing, so this pair
  // does not round-trip like the others.
  const std::vector<std::pair<NavEntry, Message>> cases = {
      {{NavView::Tree, "I1"}, m::GoToTree{"I1"}},
      {{NavView::Tree, std::nullopt}, m::GoHome{}},
      {{NavView::Graph, std::nullopt}, m::ShowNetwork{}},
      {{NavView::Map, std::nullopt}, m::ShowMap{}},
      {{NavView::Map, "I2"}, m::ShowPersonMap{"I2"}},
  };
  for (const auto& [entry, expected] : cases) {
    SCOPED_TRACE(debug_text(expected));
    EXPECT_EQ(replay_message(entry), expected);
    log::Capture capture;
    replay_nav_entry(app, entry);
    // The flag must be down again after the replay, or later navigation would go unrecorded.
    EXPECT_FALSE(app.replaying_history);
    EXPECT_TRUE(app.nav_histories.empty());
    // The proof of dispatch depends on the message: GoHome sets a stamp, two are taken by a
    // handler and so leave no warning, and the map messages end in one warning because no vault is
    // open.
    if (expected.get_if<m::GoHome>()) {
      EXPECT_TRUE(app.home_shown_at) << "it was dispatched";
    } else if (expected.get_if<m::GoToTree>() || expected.get_if<m::ShowNetwork>()) {
      EXPECT_EQ(capture.count(log::Level::Warn, "unhandled"), 0u) << "the screen's arm took it";
    } else {
      EXPECT_EQ(capture.count(log::Level::Warn, variant_name(expected)), 1u) << "it was dispatched";
    }
  }
}

TEST_F(Dispatch, TheStatusStampFollowsDirectWritesAndThePinLastsOneMessage) {
  app.status = StatusLine::ordinary("shown");
  app.status_shown_at = clock->now();
  app.status_pinned = true;
  // Moves time on so that a stamp renewed by mistake would differ from the old one.
  clock->advance(1s);
  app.update(m::AnimationTick{});
  EXPECT_EQ(app.status_shown_at, clock->now() - 1s) << "an unchanged line keeps its stamp";
  EXPECT_FALSE(app.status_pinned);

  // ClearStatus writes the line directly; the stamp follows.
  app.update(m::ClearStatus{});
  // With no line left there is nothing to time, so the stamp goes as well.
  EXPECT_FALSE(app.status_shown_at);
}

TEST_F(Dispatch, TheUpdateNoticeWaitsForAFreeStatusLineAndAnOpenVault) {
  app.update_notice = "9.9.9";
  // The notice is kept, not dropped, while it cannot be shown; each later update gets another
  // chance.
  app.update(m::AnimationTick{});
  EXPECT_TRUE(app.update_notice) << "no vault open";

  open_vault();
  app.set_status(StatusLine::ordinary("busy"));
  app.update(m::AnimationTick{});
  EXPECT_TRUE(app.update_notice);
  EXPECT_EQ(app.status->text, "busy");

  // One message does both: it clears the line, and the post-step of the same update finds the bar
  // free and shows the notice. Showing it empties update_notice, so it is not shown again.
  app.update(m::ClearStatus{});
  EXPECT_FALSE(app.update_notice);
  ASSERT_TRUE(app.status);
  EXPECT_NE(app.status->text.find("9.9.9"), std::string::npos) << app.status->text;
  EXPECT_NE(app.status->text.find(app.title()), std::string::npos) << app.status->text;
}

TEST_F(Dispatch, SelectingAPersonScrollsItsEditFormOnce) {
  VaultWorkspace& ws = open_vault();
  ws.panel_layout = default_panel_layout();
  // Leaves the inspector as the one open panel. The slot stores its kind as a plain byte, hence
  // the cast.
  for (PanelSlot& slot : ws.panel_layout) slot.open = slot.kind == static_cast<std::uint8_t>(PanelId::Inspector);

  EXPECT_TRUE(probe(app.update(m::AnimationTick{})).widget_ops.empty()) << "no person selected";

  // The selection is written straight into the workspace, so it is the post-step comparing
  // persons, and not a handler, that notices the change.
  app.workspace()->selected_person = "I7";
  auto first = probe(app.update(m::AnimationTick{}));
  ASSERT_EQ(first.widget_ops.size(), 1u);
  EXPECT_EQ(first.widget_ops[0].op, tk::task::Widget::Op::SnapTo);
  // The scroll area's id contains the person, so the operation reaches the form of that person;
  // value 0 puts it at the start.
  EXPECT_EQ(first.widget_ops[0].id, "edit-scroll-I7");
  EXPECT_EQ(first.widget_ops[0].value, 0.0f);
  EXPECT_EQ(app.inspector_changed_at, clock->now());

  EXPECT_TRUE(probe(app.update(m::AnimationTick{})).widget_ops.empty()) << "the same person again";

  app.workspace()->selected_person.reset();
  app.update(m::AnimationTick{});
  // Deselecting also forgets which person was last scrolled to, on the next update.
  EXPECT_FALSE(app.scrolled_edit_person);
}

TEST_F(Dispatch, ClosingATabDropsItsHistoryOnlyWithAVault) {
  // Recording works without a vault, which gives the first drop something it must leave alone.
  app.record_navigation({NavView::Map, "I1"});
  app.drop_navigation_history(view::Map{});
  EXPECT_EQ(app.nav_histories.size(), 1u) << "no vault open";
  open_vault();
  // The tree has no history here, and closing its tab must not touch the map's.
  app.drop_navigation_history(view::Tree{});
  EXPECT_EQ(app.nav_histories.size(), 1u);
  app.drop_navigation_history(view::Map{});
  EXPECT_TRUE(app.nav_histories.empty());
}

TEST(CutUtf8, NeverSplitsACharacter) {
  const std::string two = "\xC3\xA9\xC3\xA9";  // two two-byte characters
  struct Case {
    std::string text;
    std::size_t limit;
    // A view, so it must point at text that outlives the table: a literal or the string declared
    // above it.
    std::string_view expected;
  };
  // Limits count bytes. Cutting the four-byte text at 3 would split the second character, so the
  // result falls back to 2 bytes; at 1 not even the first fits and nothing is left.
  const std::vector<Case> cases = {
      {"abc", 10, "abc"}, {"abc", 2, "ab"}, {two, 4, two}, {two, 3, "\xC3\xA9"}, {two, 1, ""}, {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_utf8(c.text, c.limit), c.expected);
}

}  // namespace
}  // namespace corvane::ui
