#include "gui/state/derived_dashboard.hpp"

#include <filesystem>

#include "config/settings_file.hpp"
#include "model/labels.hpp"
#include "model/year_span.hpp"

namespace corvane::ui {

VaultDashboard compute_vault_dashboard(const FamilyTree& tree, std::string_view vault_root) {
  VaultDashboard dashboard;
  dashboard.shared_events = std::make_shared<const SharedEventIndex>(shared_event_index(tree));
  dashboard.relation_backrefs = relation_backref_index(tree);
  dashboard.cited_by = cited_by_index(tree);
  dashboard.anniversaries = anniversary_calendar_of(tree);

  for (const auto& [id, person] : tree.persons)
    if (!person.research) ++dashboard.person_count;
  dashboard.only_research_persons = dashboard.person_count == 0;
  dashboard.family_count = tree.families.size();
  dashboard.year_span = vault_year_span(tree);

  const AppConfig config = load_app_config();
  const std::optional<std::string> founder =
      vault_founder_person(config.archives, std::filesystem::path(vault_root),
                           [&](std::string_view id) { return tree.persons.contains(std::string(id)); });
  if (founder) {
    std::string name = format_person_name_global(tree.persons.at(*founder));
    dashboard.founder = DashboardFounder{*founder, name.empty() ? std::nullopt : std::optional(std::move(name))};
  }
  return dashboard;
}

}  // namespace corvane::ui
