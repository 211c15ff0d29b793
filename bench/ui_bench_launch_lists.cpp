#include "ui_bench_launch.hpp"

#include <string>
#include <vector>

#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"

namespace corvane::bench {

namespace {

struct Lists {
  std::vector<ui::PersonListRow> rows;
  std::vector<std::string> labels;
  ui::VaultDashboard dashboard;
};

}  // namespace

std::shared_ptr<void> build_derived_lists(const FamilyTree& tree, std::string_view vault_root,
                                          const ui::ProductProfile& profile) {
  auto lists = std::make_shared<Lists>();
  lists->labels = ui::translated_label_list([&] { return profile.source_categories(); });
  lists->rows = ui::people_list_rows(tree.persons);
  lists->dashboard = ui::compute_vault_dashboard(tree, vault_root);
  return lists;
}

}  // namespace corvane::bench
