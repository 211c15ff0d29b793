/*
 * Draws the foldable gap rules section: a heading that toggles it, the existing rules as one-line
 * sentences, and the form for a new rule. The form's values live in QualityPanelState and are only
 * read here. Each edit goes out through gap_form_message as a message with the one field that
 * changed, and the add button then sends a message without any values. The label helpers are
 * shared by the form and the rule lines, so both use the same words.
 */
#include "gui/quality/gap_rules_section.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "gap_rules/evidence_scan.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/gazetteer.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The order of this array and the next is the order of the chips on screen.
constexpr std::array<GapScopeKind, 3> kGapScopeChips{GapScopeKind::Country, GapScopeKind::Region, GapScopeKind::Place};
constexpr std::array<GapEventKind, 5> kGapKindChips{GapEventKind::Birth, GapEventKind::Death, GapEventKind::Marriage,
                                                    GapEventKind::Migration, GapEventKind::Other};
// The pick list answers with a position in this array but is preselected with the numeric value of
// a SearchOutcome. Entries and enum values therefore have to line up when either is changed.
constexpr std::array<SearchOutcome, 3> kGapReasons{SearchOutcome::NotKept, SearchOutcome::Destroyed,
                                                   SearchOutcome::SearchedNothing};

// Country leaves the switch, so the return after it also serves a value outside the three cases.
std::string gap_scope_label(GapScopeKind scope) {
  switch (scope) {
    case GapScopeKind::Place: return lookup_text("gap_rules.kind_place");
    case GapScopeKind::Region: return lookup_text("gap_rules.kind_region");
    case GapScopeKind::Country: break;
  }
  return lookup_text("gap_rules.kind_country");
}

// The text key is put together at run time: a group word of birth looks up style.birth. A new
// group word therefore needs a matching style text.
std::string gap_kind_label(GapEventKind kind) { return lookup_text(fmt::format("style.{}", event_color_group_word(kind))); }

// The field sits behind a shared pointer to const, so copies of the message share one payload that
// none of them can alter.
Message gap_form_message(GapRuleField field) {
  return Message(m::GapRuleForm{std::make_shared<const GapRuleFormMsg>(GapRuleFormMsg{std::move(field)})});
}

// Both bounds are tested first, so each later test means that bound stands alone. 1850 and 1900
// give 1850–1900, one bound uses its own from or to wording, and no bounds mean all years.
std::string gap_years_text(const GapRule& rule) {
  if (rule.from && rule.to) return fmt::format("{}\xE2\x80\x93{}", *rule.from, *rule.to);
  if (rule.from) return lookup_text_with_args("gap_rules.years_from", {{"from", fmt::format("{}", *rule.from)}});
  if (rule.to) return lookup_text_with_args("gap_rules.years_to", {{"to", fmt::format("{}", *rule.to)}});
  return lookup_text("gap_rules.all_years");
}

// Lays out the form from the state alone. An input shows what the state holds, so a typed change
// stays visible only once its message has been taken into the state.
tk::Element gap_rule_form(const QualityPanelState& form) {
  tk::Column column = tk::column({}).spacing(8).width(tk::fill());
  std::vector<tk::Element> scopes;
  for (GapScopeKind scope : kGapScopeChips)
    scopes.push_back(tk::element(chip_button(gap_scope_label(scope), form.rule_scope == scope ? 1 : 0,
                                             gap_form_message(GapRuleScope{scope}))));
  column.push(tk::row(std::move(scopes)).spacing(4));
  column.push(label_above_input(lookup_text("gap_rules.name"),
                                padded_text_input(lookup_text("gap_rules.name_ph"), form.rule_name).on_input([](std::string t) {
                                  return msg(gap_form_message(GapRuleName{std::move(t)}));
                                }),
                                tk::fill()));
  // The years are passed on as typed text. A half-typed 18 is sent as it stands, and nothing in
  // the form checks it.
  column.push(tk::row({label_above_input(lookup_text("gap_rules.from"),
                                         padded_text_input("", form.rule_from).on_input([](std::string t) {
                                           return msg(gap_form_message(GapRuleFrom{std::move(t)}));
                                         }),
                                         tk::fill()),
                       label_above_input(lookup_text("gap_rules.to"),
                                         padded_text_input("", form.rule_to).on_input([](std::string t) {
                                           return msg(gap_form_message(GapRuleTo{std::move(t)}));
                                         }),
                                         tk::fill())})
                  .spacing(8)
                  .width(tk::fill()));
  std::vector<tk::Element> kinds;
  // Unlike the scope chips, of which one is lit at a time, kinds switch on and off independently.
  // With none lit the form shows no special hint; a rule with no kinds is later worded as covering
  // all of them.
  for (GapEventKind kind : kGapKindChips) {
    const bool on = std::find(form.rule_kinds.begin(), form.rule_kinds.end(), kind) != form.rule_kinds.end();
    kinds.push_back(tk::element(chip_button(gap_kind_label(kind), on ? 1 : 0, gap_form_message(GapRuleToggleKind{kind}))));
  }
  column.push(tk::column({tk::element(sized_text(lookup_text("gap_rules.kinds"), 13)),
                          tk::element(tk::wrapping_row(std::move(kinds)).spacing(4).line_spacing(4).width(tk::fill()))})
                  .spacing(2)
                  .width(tk::fill()));
  std::vector<std::string> reasons;
  for (SearchOutcome reason : kGapReasons) reasons.push_back(search_outcome_gap_label(reason));
  // Until a reason has been picked, the list shows NotKept.
  const auto shown = static_cast<std::size_t>(form.rule_reason.value_or(SearchOutcome::NotKept));
  column.push(tk::column({tk::element(sized_text(lookup_text("gap_rules.reason"), 13)),
                          tk::element(tk::pick_list(std::move(reasons), shown, [](std::size_t i) {
                                        // Clamps to the last entry, so an index of 5 would send
                                        // SearchedNothing. The explicit type is needed because
                                        // std::min cannot deduce one type from a size_t and an
                                        // int.
                                        return msg(gap_form_message(GapRuleReason{kGapReasons[std::min<std::size_t>(i, 2)]}));
                                      })
                                          .padding(tk::Padding(5, 10))
                                          .text_size(13))})
                  .spacing(2));
  column.push(padded_text_input(lookup_text("gap_rules.note_ph"), form.rule_note).on_input([](std::string t) {
    return msg(gap_form_message(GapRuleNote{std::move(t)}));
  }));
  // The state holds a text key, not a finished sentence, so the error is looked up each time the
  // form is drawn.
  if (form.rule_error) column.push(sized_text(lookup_text(*form.rule_error), 12).style(danger_text_style));
  column.push(small_text_button(lookup_text("gap_rules.add"), Message(m::GapRuleAdd{})));
  return tk::element(std::move(column));
}

}  // namespace

// Words one rule as a single line, for example "Country Norway · 1850–1900 · Birth, Death — Not
// kept (fire)", with the labels coming from the language texts.
std::string gap_rule_line(const GapRule& rule, const Gazetteer* places) {
  std::string name = rule.scope.name;
  // For a place the rule's name is a gazetteer key, and the spelling first seen reads better. The
  // key itself stays when there is no gazetteer, no such entry or an empty spelling. Countries and
  // regions show their name directly.
  if (rule.scope.kind == GapScopeKind::Place && places) {
    auto at = places->entries.find(rule.scope.name);
    if (at != places->entries.end() && !at->second.raw_first_seen.empty()) name = at->second.raw_first_seen;
  }
  std::string kinds;
  // An empty list means the rule is not limited by kind. The loop below then adds nothing, so this
  // text never gets a comma.
  if (rule.kinds.empty()) kinds = lookup_text("gap_rules.all_kinds");
  for (GapEventKind kind : rule.kinds) {
    if (!kinds.empty()) kinds += ", ";
    kinds += gap_kind_label(kind);
  }
  std::string reason = search_outcome_gap_label(rule.explanation.reason);
  if (rule.explanation.note) reason = fmt::format("{} ({})", reason, *rule.explanation.note);
  return fmt::format("{} {} \xC2\xB7 {} \xC2\xB7 {} \xE2\x80\x94 {}", gap_scope_label(rule.scope.kind), name,
                     gap_years_text(rule), kinds, reason);
}

tk::Element gap_rules_section_view(std::span<const GapRule> rules, const Gazetteer* places,
                                   const QualityPanelState& form) {
  tk::Column column = tk::column({}).spacing(8).width(tk::fill());
  // The heading shows the number of rules even when the section is folded.
  const std::string heading = fmt::format("{} {} ({})", form.rules_open ? "\xE2\x96\xBE" : "\xE2\x96\xB8",
                                          lookup_text("gap_rules.title"), rules.size());
  column.push(tk::button(sized_text(heading, 13)
                             .line_height(tk::LineHeight::factor(1.3f))
                             .font(tk::Font::named("Inter", tk::Weight::Bold)))
                  .padding(tk::Padding(3, 8))
                  .style(soft_tinted_style)
                  .on_press(msg(Message(m::QualityToggleRules{}))));
  // Folded, the section ends at its heading, and no rule line or form is built.
  if (!form.rules_open) return tk::element(std::move(column));
  column.push(sized_text(lookup_text("gap_rules.hint"), 12)
                  .line_height(tk::LineHeight::factor(1.3f))
                  .style(muted_text_style)
                  .width(tk::fill()));
  if (rules.empty()) column.push(sized_text(lookup_text("gap_rules.none"), 12));
  // The remove button carries the rule's position in `rules`, so whoever handles it must count in
  // the same order. Sorting or filtering the rows here would make it point at another rule.
  for (std::size_t i = 0; i < rules.size(); ++i)
    column.push(tk::row({tk::element(sized_text(gap_rule_line(rules[i], places), 12).width(tk::fill())),
                         tk::element(close_x_button(Message(m::GapRuleRemove{i})))})
                    .spacing(4)
                    .align_y(tk::Alignment::Center)
                    .width(tk::fill()));
  column.push(thin_divider());
  // The form follows the list even when there are no rules yet, so the first one can be added.
  column.push(gap_rule_form(form));
  return tk::element(std::move(column));
}

}  // namespace corvane::ui
