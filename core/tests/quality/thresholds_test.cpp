// The process-wide thresholds: set once, then read by the audit and by the
// edit form's age checks. Each case runs in a child process of its own, so
// the record this test sets never reaches another test.
#include <gtest/gtest.h>

#include "edit/draft_checks.hpp"
#include "family_fixture.hpp"
#include "model/place_uses.hpp"
#include "model/quality_thresholds.hpp"
#include "quality/audit.hpp"
#include "test_support.hpp"

namespace corvane::thresholds_test {
namespace {

TEST(QualityThresholds, SetOnceAndSharedByTheAuditAndTheEditChecks) {
  EXPECT_EQ(quality_thresholds(), QualityThresholds{});
  EXPECT_TRUE(testing::run_in_child_processes(1, [](int) {
    FamilyTree t;
    t.persons.emplace("@I1@", fixture::person("@I1@", "Jan", "Lis", Sex::Male, "1880", "1990"));
    t.persons.emplace("@I2@", fixture::person("@I2@", "Ola", "Lis", Sex::Female, "1900", std::nullopt));
    t.families.emplace("@F1@", fixture::family("@F1@", "@I1@", std::nullopt, {"@I2@"}));
    PersonDraft draft;
    draft.birth_date = "1900";
    draft.parent_couples = {ParentCoupleDraft{UnionUnset{}, {}, {"@I1@"}, "", ChildKind::Birth}};
    // Defaults: a parent of 20 and a life of 110 years are fine.
    if (!run_quality_audit(t, NoPlaceRecords{}).empty() || !age_warnings(draft, t).empty()) return 1;

    QualityThresholds strict;
    strict.min_parent_age = 21;
    strict.max_lifespan_years = 100;
    if (!set_quality_thresholds(strict)) return 2;
    QualityThresholds other;
    other.min_parent_age.reset();
    if (set_quality_thresholds(other) || !(quality_thresholds() == strict)) return 3;

    std::vector<std::string_view> codes;
    for (const Issue& i : run_quality_audit(t, NoPlaceRecords{})) codes.push_back(i.code);
    if (codes != std::vector<std::string_view>{"lifespan_too_long", "parent_too_young"}) return 4;
    auto warnings = age_warnings(draft, t);
    if (warnings != std::vector<AgeWarning>{{"@I1@", 20, AgeRelative::Parent, AgeProblem::TooYoung}}) return 5;
    return 0;
  }));
}

}  // namespace
}  // namespace corvane::thresholds_test
