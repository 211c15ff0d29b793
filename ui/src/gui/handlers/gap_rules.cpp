#include "gui/handlers/gap_rules.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "gap_rules/gap_rules.hpp"
#include "gui/app/gap_rule_form.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/handlers/settings_files.hpp"
#include "gui/jobs/deliver.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// The set is shared read-only with the jobs that started on it: a change
// installs a changed copy, and a running job keeps the version it has.
template <class Change>
void change_gap_rules(VaultWorkspace& ws, Change&& change) {
  GapRules rules = ws.gap_rules ? *ws.gap_rules : GapRules{};
  change(rules.rules);
  ws.gap_rules = std::make_shared<const GapRules>(std::move(rules));
}

void reset_rule_form(QualityPanelState& form) {
  const bool open = form.rules_open;
  form = QualityPanelState{};
  form.rules_open = open;
}

void apply_field(QualityPanelState& form, const GapRuleField& field) {
  std::visit(
      [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, GapRuleScope>) form.rule_scope = f.scope;
        else if constexpr (std::is_same_v<F, GapRuleName>) form.rule_name = f.text;
        else if constexpr (std::is_same_v<F, GapRuleFrom>) form.rule_from = f.text;
        else if constexpr (std::is_same_v<F, GapRuleTo>) form.rule_to = f.text;
        else if constexpr (std::is_same_v<F, GapRuleReason>) form.rule_reason = f.reason;
        else if constexpr (std::is_same_v<F, GapRuleNote>) form.rule_note = f.text;
        else if constexpr (std::is_same_v<F, GapRuleToggleKind>) {
          auto at = std::find(form.rule_kinds.begin(), form.rule_kinds.end(), f.kind);
          if (at != form.rule_kinds.end()) form.rule_kinds.erase(at);
          else form.rule_kinds.push_back(f.kind);
        }
      },
      field);
  form.rule_error.reset();
}

// The rule the form describes, or the key of the first check it fails.
std::expected<GapRule, std::string> rule_of_form(const VaultWorkspace& ws, const QualityPanelState& form) {
  const std::string name(text::trim(form.rule_name));
  if (name.empty()) return std::unexpected(std::string("gap_rules.err_name"));
  auto from = parse_rule_year(form.rule_from);
  if (!from) return std::unexpected(from.error().message);
  auto to = parse_rule_year(form.rule_to);
  if (!to) return std::unexpected(to.error().message);
  if (*from && *to && **from > **to) return std::unexpected(std::string("gap_rules.err_year"));
  GapRule rule;
  rule.scope.kind = form.rule_scope;
  if (form.rule_scope == GapScopeKind::Place) {
    auto place = resolve_fact_place(*ws.place_index, PlaceRef{std::nullopt, name});
    if (!place) return std::unexpected(std::string("gap_rules.err_place"));
    rule.scope.name = std::move(place->first);
  } else {
    rule.scope.name = name;
  }
  rule.kinds = form.rule_kinds;
  std::sort(rule.kinds.begin(), rule.kinds.end());
  rule.kinds.erase(std::unique(rule.kinds.begin(), rule.kinds.end()), rule.kinds.end());
  rule.explanation.reason = form.rule_reason.value_or(SearchOutcome::NotKept);
  const std::string note(text::trim(form.rule_note));
  if (!note.empty()) rule.explanation.note = note;
  rule.from = *from;
  rule.to = *to;
  return rule;
}

void add_rule(App& app) {
  VaultWorkspace& ws = *app.workspace();
  QualityPanelState& form = ws.quality_panel;
  auto rule = rule_of_form(ws, form);
  if (!rule) {
    form.rule_error = std::move(rule.error());
    return;
  }
  if (reread_gap_rules_if_changed(app)) return;
  change_gap_rules(ws, [&](std::vector<GapRule>& rules) { rules.push_back(std::move(*rule)); });
  reset_rule_form(form);
  save_gap_rules_toml(app);
}

void remove_rule(App& app, std::size_t index) {
  VaultWorkspace& ws = *app.workspace();
  if (!ws.gap_rules || index >= ws.gap_rules->rules.size()) return;
  if (reread_gap_rules_if_changed(app)) return;
  change_gap_rules(ws, [&](std::vector<GapRule>& rules) { rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(index)); });
  save_gap_rules_toml(app);
}

}  // namespace

void refresh_after_gap_rules_change(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  // Every open research-health screen, not only the main tab's, reports
  // with the rules it was computed from.
  for_each_screen_of_kind<ResearchHealthScreen>(*ws, [](ResearchHealthScreen& s) { s.rebuild(); });
  app.refresh_quality_audit();
  app.recompute_query_panes();
}

bool reread_gap_rules_if_changed(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return false;
  if (!settings_file_changed(ws->vault_root / kGapRulesFileName, ws->gap_rules_bytes)) return false;
  LoadedGapRules loaded = load_gap_rules_with_bytes(ws->vault_root);
  ws->gap_rules = std::make_shared<const GapRules>(std::move(loaded.rules));
  ws->gap_rules_bytes = std::move(loaded.bytes);
  refresh_after_gap_rules_change(app);
  report_settings_file_changed(app, kGapRulesFileName);
  return true;
}

void save_gap_rules_toml(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const std::string text = gap_rules_toml_text(ws->gap_rules ? *ws->gap_rules : GapRules{});
  if (auto error = write_vault_settings_file(app, ws->vault_root / kGapRulesFileName, text, ws->gap_rules_bytes,
                                             gap_rules_canonical_text))
    app.set_status(status_line_error(lookup_text_with_args("gap_rules.write_failed", {{"err", *error}})));
  refresh_after_gap_rules_change(app);
}

HandlerOutcome handle_gap_rule_message(App& app, Message message) {
  VaultWorkspace* ws = app.workspace();
  if (message.get_if<m::QualityToggleRules>()) {
    if (ws) {
      ws->quality_panel.rules_open = !ws->quality_panel.rules_open;
      if (ws->quality_panel.rules_open) reread_gap_rules_if_changed(app);
    }
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::GapRuleForm>()) {
    if (ws && m->v0) apply_field(ws->quality_panel, m->v0->field);
    return HandlerOutcome::consumed();
  }
  if (message.get_if<m::GapRuleAdd>()) {
    if (ws) add_rule(app);
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::GapRuleRemove>()) {
    return HandlerOutcome::consumed(app.open_confirm_overlay(lookup_text("gap_rules.remove_title"),
                                                             lookup_text("gap_rules.remove_body"),
                                                             Message(m::GapRuleRemoveConfirmed{m->v0})));
  }
  if (auto* m = message.get_if<m::GapRuleRemoveConfirmed>()) {
    if (ws) remove_rule(app, m->v0);
    return HandlerOutcome::consumed();
  }
  return HandlerOutcome::pass(std::move(message));
}

}  // namespace corvane::ui
