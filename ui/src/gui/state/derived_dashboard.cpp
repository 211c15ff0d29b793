/*
 * Builds the home screen's figures and indexes for one vault by running separate builders side by
 * side and joining them before it returns. The parallel tasks write different fields of the
 * dashboard, so no lock is taken. The full build sorts the ids itself and adds the cited-by index;
 * the other two take an order whose pointers must belong to the same, unchanged tree. The patching
 * one moves unaffected parts out of the earlier dashboard and rebuilds the rest.
 */
#include "gui/state/derived_dashboard.hpp"

#include <filesystem>

#include <oneapi/tbb/parallel_invoke.h>

#include "config/settings_file.hpp"
#include "gui/state/derived_order.hpp"
#include "gui/state/graph_changes.hpp"
#include "model/labels.hpp"
#include "model/year_span.hpp"

namespace corvane::ui {

namespace {

// The walks go through the records in id order: made in that order, they
// lie in memory in it, where the map's own order jumps about.
void count_persons(const FamilyTree& tree, const TreeIdOrder& order, VaultDashboard& dashboard) {
  for (const auto* entry : order.persons)
    if (!entry->second.research) ++dashboard.person_count;
  // Also true for a tree with no persons at all: three research persons and an empty tree both
  // count 0, while one ordinary person among them gives 1 and false.
  dashboard.only_research_persons = dashboard.person_count == 0;
  dashboard.family_count = tree.families.size();
}

void count_persons_and_families(const FamilyTree& tree, const TreeIdOrder& order, VaultDashboard& dashboard) {
  count_persons(tree, order, dashboard);
  // Kept apart from the counts, since a patch can recount the persons and keep the span, or the
  // other way round.
  dashboard.year_span = vault_year_span(order.persons, order.families);
}

void find_founder(const FamilyTree& tree, std::string_view vault_root, VaultDashboard& dashboard) {
  const AppConfig config = load_app_config();
  const std::optional<std::string> founder =
      vault_founder_person(config.archives, std::filesystem::path(vault_root),
                           [&](std::string_view id) { return tree.persons.contains(std::string(id)); });
  if (founder) {
    std::string name = format_person_name_global(tree.persons.at(*founder));
    // A founder whose name formats to nothing is still reported: the id stays and the name is
    // nullopt, not an empty string.
    dashboard.founder = DashboardFounder{*founder, name.empty() ? std::nullopt : std::optional(std::move(name))};
  }
}

}  // namespace

VaultDashboard compute_vault_dashboard(const FamilyTree& tree, std::string_view vault_root) {
  // The parts read the same tree and write parts of their own, so they run
  // side by side on the pool; the caller still gets the whole dashboard
  // back before it goes on. The walks in id order share one sort.
  const TreeIdOrder order = tree_id_order(tree);
  VaultDashboard dashboard;
  // The first task assigns the whole dashboard, which would race with an index written straight
  // into it, so the index waits in a local until both tasks have ended.
  CitedByIndex cited_by;
  oneapi::tbb::parallel_invoke([&] { dashboard = compute_vault_dashboard_without_cited_by(tree, vault_root, order); },
                               [&] { cited_by = cited_by_index(order); });
  dashboard.cited_by = std::move(cited_by);
  return dashboard;
}

VaultDashboard compute_vault_dashboard_without_cited_by(const FamilyTree& tree, std::string_view vault_root,
                                                        const TreeIdOrder& order,
                                                        std::shared_ptr<AnniversaryDateMemo>* dates) {
  VaultDashboard dashboard;
  oneapi::tbb::parallel_invoke(
      [&] { dashboard.shared_events = std::make_shared<const SharedEventIndex>(shared_event_index(order)); },
      [&] { dashboard.relation_backrefs = relation_backref_index(order); },
      [&] {
        dashboard.anniversaries =
            dates ? anniversary_calendar_of(tree, order, *dates) : anniversary_calendar_of(tree, order);
      },
      [&] {
        count_persons_and_families(tree, order, dashboard);
        find_founder(tree, vault_root, dashboard);
      });
  return dashboard;
}

VaultDashboard patch_vault_dashboard_without_cited_by(const FamilyTree& tree, std::string_view vault_root,
                                                      const TreeIdOrder& order,
                                                      std::shared_ptr<AnniversaryDateMemo>& dates,
                                                      VaultDashboard& previous, const DerivedTablesTouched& touched) {
  // The cited_by index is not taken over from `previous` and stays empty for the caller to fill.
  // `previous` loses the parts moved out of it, so it is no longer a complete dashboard
  // afterwards.
  VaultDashboard dashboard;
  oneapi::tbb::parallel_invoke(
      [&] {
        dashboard.shared_events = touched.shared_events
                                      ? std::make_shared<const SharedEventIndex>(shared_event_index(order))
                                      : std::move(previous.shared_events);
      },
      [&] {
        dashboard.relation_backrefs =
            touched.relation_backrefs ? relation_backref_index(order) : std::move(previous.relation_backrefs);
      },
      [&] {
        dashboard.anniversaries =
            touched.anniversaries ? anniversary_calendar_of(tree, order, dates) : std::move(previous.anniversaries);
      },
      [&] {
        if (touched.counts) {
          count_persons(tree, order, dashboard);
        } else {
          // The three values share one flag because count_persons sets them together.
          dashboard.person_count = previous.person_count;
          dashboard.only_research_persons = previous.only_research_persons;
          dashboard.family_count = previous.family_count;
        }
        dashboard.year_span =
            touched.year_span ? vault_year_span(order.persons, order.families) : previous.year_span;
        // The settings file may name another founder since: read as always.
        find_founder(tree, vault_root, dashboard);
      });
  return dashboard;
}

}  // namespace corvane::ui
