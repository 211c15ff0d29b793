#pragma once
// The graph's family numbers (edit/family_numbers.hpp), kept beside the
// graph for the saves: patched for the families the graph changes log
// names, built whole (one walk) only after a change it did not see.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "edit/family_numbers.hpp"
#include "gui/app/revision.hpp"

namespace corvane::ui {

struct App;
class PeopleRowsMemo;

struct KeptFamilyNumbers {
  std::optional<FamilyNumberIndex> index;
  Revision revision = 0;  // the data revision `index` is current at
  Revision log_base = 0;  // the base of the change log `counted` belongs to
  // Whether each family of that log is counted in `index`; a logged family
  // missing here counts as the log's first copy of it has it.
  std::unordered_map<std::string, bool> counted;
};

// The numbers kept beside the people rows' memo (created with it when null).
KeptFamilyNumbers& kept_family_numbers(std::shared_ptr<PeopleRowsMemo>& memo);

// Brings a kept index up to the graph of now through the change log, or
// drops it when the log does not cover the changes since; builds nothing.
// The lists' rebuild calls it before it clears the log.
void patch_kept_family_numbers(App& app);
// The index of the open vault's graph as it is now: kept and patched, or
// built whole. Call it with a vault open.
const FamilyNumberIndex& current_family_numbers(App& app);

}  // namespace corvane::ui
