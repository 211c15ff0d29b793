/*
 * Gathers candidate families for a set of persons, from the persons' own family lists or by taking
 * every current family. The choice is a setting per thread, which a scope object replaces and puts
 * back when it ends.
 */
#include "edit/family_lookup.hpp"

#include <set>
#include <string_view>

#include "edit/planner.hpp"

namespace corvane {

namespace {

thread_local CoupleFamilyScan family_lookup_scan = CoupleFamilyScan::Members;

}  // namespace

CoupleFamilyScanScope::CoupleFamilyScanScope(CoupleFamilyScan scan) : previous_(family_lookup_scan) {
  family_lookup_scan = scan;
}

CoupleFamilyScanScope::~CoupleFamilyScanScope() { family_lookup_scan = previous_; }

std::vector<const Family*> families_naming(const ReconcileContext& context, const std::vector<std::string>& ids) {
  if (family_lookup_scan == CoupleFamilyScan::Walk) return current_families(context);
  std::vector<const Family*> out;
  // Holds views of keys owned by the context's maps, so nothing is copied. Working families enter
  // first, which makes a working copy hide the stored family of the same id.
  std::set<std::string_view> seen;
  for (const auto& [id, f] : context.working_families) {
    out.push_back(&f);
    seen.insert(id);
  }
  for (const std::string& id : ids) {
    const auto stored = context.tree.persons.find(id);
    // One id without a stored record drops what was gathered and answers with the full walk.
    if (stored == context.tree.persons.end()) return current_families(context);
    for (const auto* list : {&stored->second.families_as_spouse, &stored->second.families_as_child})
      for (const std::string& fid : *list) {
        if (seen.contains(fid)) continue;
        const auto family = context.tree.families.find(fid);
        if (family == context.tree.families.end()) continue;
        seen.insert(family->first);
        out.push_back(&family->second);
      }
  }
  return out;
}

}  // namespace corvane
