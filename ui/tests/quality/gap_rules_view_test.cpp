// The gap-rule section as drawn in the health panel, driven by clicks and
// typing through the Simulator; the handler takes what the controls send.
#include "gui/quality/gap_rules_section.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/jobs/starters.hpp"
#include "gui/state/panels.hpp"
#include "i18n/locale.hpp"
#include "query/registry_vault.hpp"
#include "quality/issue.hpp"
#include "gap_rules/evidence_scan.hpp"
#include "support/driver.hpp"

namespace corvane::ui {
namespace {

// Draws the section in a window of the real app. State changed by a click is visible in ws() at
// once, but the tests call rebuild() before they look for new text.
struct GapRulesViewFixture : ::testing::Test {
  testing::Driver d{testing::registry_vault(2)};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.app().job_starters = std::make_shared<JobStarters>();
    // The message toggles, so it is sent just when the panel is hidden; otherwise it would close
    // an open one.
    if (!panel_visible(ws().panel_layout, PanelId::Health)) {
      d.send(m::TogglePanel{PanelId::Health});
      d.advance(std::chrono::milliseconds(250));  // the panel's opening slide
    }
    d.send(m::HealthTab{HealthSection::Quality});
    // An empty result is enough to get past the scanning text, which the panel shows while no
    // result is stored.
    ws().quality_scan.store_now(QualityScanResult{std::make_shared<const std::vector<Issue>>(),
                                                  std::make_shared<const std::vector<Finding>>()});
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // Puts the list in memory directly, with no unread entries. It goes past the handler, so no file
  // is written and no check of the form applies.
  void rules(std::vector<GapRule> list) { ws().gap_rules = std::make_shared<const GapRules>(GapRules{std::move(list), {}}); }
  // Clicks the input whose placeholder or label is `text` and types into it.
  void type_into(tk::testing::Simulator& view, std::string_view text, std::string_view typed) {
    // The click gives the input the focus, and type() then goes to whatever has it. A failed
    // ASSERT here leaves this helper, not the test that called it.
    auto found = view.find_text(text);
    ASSERT_TRUE(found) << text;
    view.click_at(found->bounds.center());
    view.type(typed);
  }
};

// With the defaults a rule has no kinds, which the line shows as "all facts", and the reason shown
// as "records not kept or lost".
GapRule country_rule(std::string name, std::optional<std::int32_t> from, std::optional<std::int32_t> to,
                     std::vector<GapEventKind> kinds = {}, NoEvidence why = {}) {
  GapRule r;
  r.scope = {GapScopeKind::Country, std::move(name)};
  r.from = from;
  r.to = to;
  r.kinds = std::move(kinds);
  r.explanation = std::move(why);
  return r;
}

TEST(GapRuleLine, ShowsScopeYearsKindsAndReason) {
  struct Row {
    GapRule rule;
    std::string line;
  };
  GapRule place;
  place.scope = {GapScopeKind::Place, "L12"};
  // In the first row the literal is split before "1855" because a hex escape takes in all hex
  // digits after it: "\x93" followed directly by 1855 would be read as one escape. The rows also
  // cover a range open at either end, a negative year, and a kind stored twice, which is printed
  // twice.
  const std::vector<Row> rows{
      {country_rule("Scotland", 1800, 1855, {GapEventKind::Birth, GapEventKind::Death},
                    NoEvidence{"registers burnt", SearchOutcome::Destroyed}),
       "country Scotland \xC2\xB7 1800\xE2\x80\x93" "1855 \xC2\xB7 Births, Deaths \xE2\x80\x94 records destroyed (registers burnt)"},
      {place, "place L12 \xC2\xB7 all years \xC2\xB7 all facts \xE2\x80\x94 records not kept or lost"},
      {country_rule("Erin", 1800, std::nullopt), "country Erin \xC2\xB7 from 1800 \xC2\xB7 all facts \xE2\x80\x94 records not kept or lost"},
      {country_rule("Erin", std::nullopt, 1850), "country Erin \xC2\xB7 until 1850 \xC2\xB7 all facts \xE2\x80\x94 records not kept or lost"},
      {country_rule("Rome", -44, std::nullopt, {GapEventKind::Death, GapEventKind::Death}),
       "country Rome \xC2\xB7 from -44 \xC2\xB7 Deaths, Deaths \xE2\x80\x94 records not kept or lost"},
  };
  // With a null second argument there is nothing to look the place up in, so L12 is shown by its
  // id.
  for (const Row& row : rows) EXPECT_EQ(gap_rule_line(row.rule, nullptr), row.line);
}

TEST_F(GapRulesViewFixture, TheHeadingOpensTheSectionAndCountsOnlyReadableRules) {
  // No readable rules and one unread entry: the heading has to say 0, not 1.
  ws().gap_rules = std::make_shared<const GapRules>(GapRules{{}, {TomlValue(std::string("unread"))}});
  auto& view = d.view({1280, 3000});
  // The triangle is part of the heading's text: it points right while the section is closed and
  // down once it is open.
  ASSERT_TRUE(view.find_text("\xE2\x96\xB8 Rules: no records (0)"));
  EXPECT_FALSE(view.find_text(lookup_text("gap_rules.none")));
  ASSERT_TRUE(view.click("\xE2\x96\xB8 Rules: no records (0)"));
  EXPECT_TRUE(ws().quality_panel.rules_open);
  view.rebuild();
  EXPECT_TRUE(view.find_text("\xE2\x96\xBE Rules: no records (0)"));
  EXPECT_TRUE(view.find_text(lookup_text("gap_rules.none")));
  EXPECT_TRUE(view.find_text(lookup_text("gap_rules.hint")));
  EXPECT_TRUE(view.find_text("records not kept or lost"));  // no reason picked yet
}

TEST_F(GapRulesViewFixture, ARuleBuiltByClicksAndTypingIsListedAndItsCrossAsksToRemoveIt) {
  // Set directly, because opening by the heading has its own test.
  ws().quality_panel.rules_open = true;
  auto& view = d.view({1280, 3000});
  ASSERT_TRUE(view.click(lookup_text("gap_rules.kind_region")));
  EXPECT_EQ(ws().quality_panel.rule_scope, GapScopeKind::Region);
  ASSERT_TRUE(view.click("Deaths"));
  ASSERT_TRUE(view.click("Births"));
  // The form keeps the kinds in the order clicked, Deaths before Births. The finished rule further
  // down lists Births first.
  EXPECT_EQ(ws().quality_panel.rule_kinds, (std::vector<GapEventKind>{GapEventKind::Death, GapEventKind::Birth}));
  type_into(view, "e.g. Scotland", "Mazovia");
  // The first text is what the control shows before a choice is made, the second is the option to
  // pick.
  ASSERT_TRUE(view.select("records not kept or lost", "records destroyed"));
  EXPECT_EQ(ws().quality_panel.rule_reason, std::optional(SearchOutcome::Destroyed));
  // A refused add shows its message above the button until the next edit.
  // The year inputs have no placeholder: the click goes just under the label.
  const auto from_label = view.find_text(lookup_text("gap_rules.from"));
  ASSERT_TRUE(from_label);
  // The point lies 10 right of the label's left edge and 14 below its bottom, inside the input. A
  // change to the row's spacing or the input's height can make it miss.
  view.click_at({from_label->bounds.x + 10, from_label->bounds.y + from_label->bounds.height + 14});
  view.type("x");
  // The input takes any text; the year is judged when the rule is added.
  EXPECT_EQ(ws().quality_panel.rule_from, "x");
  ASSERT_TRUE(view.click("Add rule"));
  view.rebuild();
  auto error = view.find_text(lookup_text("gap_rules.err_year"));
  ASSERT_TRUE(error);
  // y grows downwards, so the order on screen is note, message, button.
  EXPECT_LT(view.find_text("note (optional)")->bounds.y, error->bounds.y);
  EXPECT_LT(error->bounds.y, view.find_text("Add rule")->bounds.y);
  // Back into the year input, under its label again (the message above may
  // have moved it): a typed value is not a text the view reports.
  const auto from_again = view.find_text(lookup_text("gap_rules.from"));
  ASSERT_TRUE(from_again);
  view.click_at({from_again->bounds.x + 10, from_again->bounds.y + from_again->bounds.height + 14});
  // The click may leave the caret before the "x", where Backspace would delete nothing; End puts
  // it behind the text first.
  view.tap_key(tk::NamedKey::End);
  view.tap_key(tk::NamedKey::Backspace);
  EXPECT_TRUE(ws().quality_panel.rule_from.empty());
  view.rebuild();
  EXPECT_FALSE(view.find_text(lookup_text("gap_rules.err_year")));
  ASSERT_TRUE(view.click("Add rule"));
  view.rebuild();
  ASSERT_EQ(ws().gap_rules->rules.size(), 1u);
  // The year was emptied again, so the rule is added with "all years" in place of a refusal.
  EXPECT_TRUE(view.find_text("region Mazovia \xC2\xB7 all years \xC2\xB7 Births, Deaths \xE2\x80\x94 records destroyed"));
  EXPECT_TRUE(view.find_text("\xE2\x96\xBE Rules: no records (1)"));
  EXPECT_FALSE(view.find_text(lookup_text("gap_rules.none")));

  // Three rules, so that a cross which sent a fixed or wrong index would be noticed.
  rules({country_rule("A", {}, {}), country_rule("B", {}, {}), country_rule("C", {}, {})});
  view.rebuild();
  std::vector<tk::testing::Found> crosses;
  for (const auto& f : view.all_texts())
    if (f.text == "\xC3\x97") crosses.push_back(f);
  // Other parts of the window may draw the same sign, so at least three are expected, not exactly
  // three.
  ASSERT_GE(crosses.size(), 3u);
  auto third = view.find_text("country C \xC2\xB7 all years \xC2\xB7 all facts \xE2\x80\x94 records not kept or lost");
  ASSERT_TRUE(third);
  // Picks the cross whose centre is less than 4 from the height of the third rule's line. The
  // crosses were copied out beforehand, so the click does not disturb the loop.
  for (const auto& x : crosses)
    if (std::abs(x.bounds.center().y - third->bounds.center().y) < 4) view.click_at(x.bounds.center());
  ASSERT_TRUE(ws().overlay && std::holds_alternative<ConfirmOverlay>(*ws().overlay));
  // Looks at the message the dialog would send on acceptance without sending it.
  const auto* remove = std::get<ConfirmOverlay>(*ws().overlay).on_confirm->get_if<m::GapRuleRemoveConfirmed>();
  ASSERT_TRUE(remove);
  // Indexes start at 0, so the third rule is 2.
  EXPECT_EQ(remove->v0, 2u);
}

}  // namespace
}  // namespace corvane::ui
