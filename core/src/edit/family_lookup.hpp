#pragma once
// Where a save looks for the families naming a person: through the stored
// persons' family lists (and the save's working families), or by walking
// every family. The walk is the plain form the lists must agree with; a
// person without a stored record may still be named by a family, which only
// the walk finds, so such a person is looked up by the walk.
#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

struct Family;
struct ReconcileContext;

enum class CoupleFamilyScan : std::uint8_t { Members, Walk };

// The scan the planner's look-ups use on this thread while the scope lives
// (the lists outside any): the tests and the reference plans choose the walk
// for one save without a parameter through every planner step.
class CoupleFamilyScanScope {
 public:
  explicit CoupleFamilyScanScope(CoupleFamilyScan scan);
  ~CoupleFamilyScanScope();
  CoupleFamilyScanScope(const CoupleFamilyScanScope&) = delete;
  CoupleFamilyScanScope& operator=(const CoupleFamilyScanScope&) = delete;

 private:
  CoupleFamilyScan previous_;
};

// The families, as they stand in `context`, that can hold any of `ids` as
// partner or child: every working family, then the stored families the
// persons list. Others may come along; callers still test each family.
std::vector<const Family*> families_naming(const ReconcileContext& context, const std::vector<std::string>& ids);

}  // namespace corvane
