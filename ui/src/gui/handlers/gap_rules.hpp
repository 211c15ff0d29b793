#pragma once
// The health panel's gap-rule section: opening it, the rule form, adding a
// rule and removing one after a question. Every change rewrites
// "evidence_gaps.toml" at once and makes what depends on the rules compute
// again.
#include "gui/app/handler.hpp"

namespace corvane::ui {

// Takes the five gap-rule messages (always consumed; without an open vault
// they change nothing) and hands every other message back.
HandlerOutcome handle_gap_rule_message(App& app, Message message);

// Writes the open vault's rules to "evidence_gaps.toml" (a failure shows on
// the status line; the rules in memory keep the change), then marks the
// research-health screens stale, drops or rescans the quality findings and
// brings the query panes up to date.
void save_gap_rules_toml(App& app);

// What depends on the rules computes again (the part of save_gap_rules_toml
// after the write).
void refresh_after_gap_rules_change(App& app);

// Opening the section or changing the rules: when "evidence_gaps.toml" is
// not what was last read or written, the rules are read again and
// installed, the status says so and true comes back (the change is then
// not applied).
bool reread_gap_rules_if_changed(App& app);

}  // namespace corvane::ui
