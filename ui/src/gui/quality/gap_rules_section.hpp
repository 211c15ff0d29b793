#pragma once
// The gap-rule section of the health panel's Quality tab: a heading that
// counts the vault's rules and, opened, the rules (each with its ×) and the
// form that adds one. A pure view; every control sends one gap-rule message.
#include <span>
#include <string>

#include "gap_rules/gap_rules.hpp"
#include "gui/app/gap_rule_form.hpp"
#include "tk/element.hpp"

namespace corvane {
class Gazetteer;
}

namespace corvane::ui {

// The line of one rule: "{scope} {name} · {years} · {kinds} — {reason}".
// A Place rule shows its place's name from `places` (the id when missing).
std::string gap_rule_line(const GapRule& rule, const Gazetteer* places);

tk::Element gap_rules_section_view(std::span<const GapRule> rules, const Gazetteer* places,
                                   const QualityPanelState& form);

}  // namespace corvane::ui
