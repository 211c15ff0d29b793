#pragma once
// The rule form of the health panel's gap-rule section and the edits its
// controls send (the payload of GapRuleForm).
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config/style.hpp"
#include "gap_rules/gap_rules.hpp"
#include "model/records.hpp"

namespace corvane::ui {

// One edit of the rule form; variants in the order of the form.
struct GapRuleScope {
  GapScopeKind scope = GapScopeKind::Country;
};
struct GapRuleName {
  std::string text;
};
struct GapRuleFrom {
  std::string text;
};
struct GapRuleTo {
  std::string text;
};
struct GapRuleToggleKind {
  GapEventKind kind = GapEventKind::Birth;
};
struct GapRuleReason {
  SearchOutcome reason = SearchOutcome::NotKept;
};
struct GapRuleNote {
  std::string text;
};
using GapRuleField =
    std::variant<GapRuleScope, GapRuleName, GapRuleFrom, GapRuleTo, GapRuleToggleKind, GapRuleReason, GapRuleNote>;

struct GapRuleFormMsg {
  GapRuleField field;
};

// The quality tab's state: the gap-rule form as typed, reset when a vault
// opens and after a rule is added.
struct QualityPanelState {
  std::string rule_name;
  std::string rule_from;
  std::string rule_to;
  std::vector<GapEventKind> rule_kinds;  // in the order switched on
  GapScopeKind rule_scope = GapScopeKind::Country;
  std::optional<SearchOutcome> rule_reason;
  std::string rule_note;
  std::optional<std::string> rule_error;  // a text key
  bool rules_open = false;
};

}  // namespace corvane::ui
