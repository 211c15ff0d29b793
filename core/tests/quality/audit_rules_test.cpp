// The chronology and family checks of the audit at their limits, and the
// order and one-line form of findings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family_fixture.hpp"
#include "findings.hpp"
#include "i18n/locale.hpp"
#include "model/place_uses.hpp"
#include "quality/audit.hpp"

namespace corvane::audit_rules_test {
namespace {

using fixture::dated;
using fixture::family;
using fixture::person;
using testing_quality::Finding;

// The place store here holds no records, which keeps place findings out of these tests. A test
// that needs other limits passes its own thresholds.
std::vector<Finding> audit(const FamilyTree& t, const QualityThresholds& limits = QualityThresholds{}) {
  return testing_quality::audit(t, NoPlaceRecords{}, limits);
}

// The id is copied before the person is moved, so the map key does not depend on an object that
// has already been moved from.
void add(FamilyTree& t, Person p) {
  std::string id = p.id;
  t.persons.emplace(id, std::move(p));
}

Person born(std::string id, std::string given, Sex sex, std::optional<std::string> b,
            std::optional<std::string> d = std::nullopt) {
  return person(std::move(id), std::move(given), "Lis", sex, std::move(b), std::move(d));
}

TEST(QualityAudit, EmptyVaultGivesNothing) { EXPECT_TRUE(audit(FamilyTree{}).empty()); }

// The lifespan limit is inclusive: 120 years pass and 121 are reported. Of "BET 1921 AND 1930" the
// first year counts, giving 1921 - 1800 = 121. A date without a readable year turns off both
// comparisons, and birth and death in the same year are accepted.
TEST(QualityAudit, LifeChecks) {
  struct Case {
    const char* born;
    const char* died;
    std::vector<Finding> expected;
  };
  const std::vector<Case> cases = {
      {"1900", "1900", {}},
      {"1800", "1920", {}},
      {"1800", "1921",
       {{"lifespan_too_long", {"@I1@"}, "Ola Lis: lifespan of 121 years (1800–1921) is improbably long"}}},
      {"ABT 1800", "BET 1921 AND 1930",
       {{"lifespan_too_long", {"@I1@"}, "Ola Lis: lifespan of 121 years (1800–1921) is improbably long"}}},
      {"1900", "1899", {{"death_before_birth", {"@I1@"}, "Ola Lis: death year 1899 is before birth year 1900"}}},
      {"about then", "1921", {}},
  };
  for (const auto& c : cases) {
    FamilyTree t;
    add(t, born("@I1@", "Ola", Sex::Female, c.born, c.died));
    EXPECT_EQ(audit(t), c.expected) << c.born << " - " << c.died;
  }
  // Absent limit: no lifespan finding.
  FamilyTree t;
  // The span is 250 years, far above the default limit, so an empty result can only come from the
  // absent limit.
  add(t, born("@I1@", "Ola", Sex::Female, "1700", "1950"));
  QualityThresholds no_lifespan;
  no_lifespan.max_lifespan_years.reset();
  EXPECT_TRUE(audit(t, no_lifespan).empty());
  // A lifespan of one year takes the singular text.
  no_lifespan.max_lifespan_years = 0;
  // With a limit of 0 a span of 1701 - 1700 = 1 year is already too long. An absent limit and a
  // limit of zero are therefore different things: the first skips the check, the second makes it
  // strictest.
  t.persons["@I1@"].death = dated(EventKind::Death, "1701");
  EXPECT_EQ(audit(t, no_lifespan),
            (std::vector<Finding>{
                {"lifespan_too_long", {"@I1@"}, "Ola Lis: lifespan of 1 year (1700–1701) is improbably long"}}));
}

// Years are compared strictly, so an event in the year of death gives nothing. Burial, cremation
// and probate may follow the death without a finding, while exhumation and reburial must not
// precede it. A burial dated before the death is accepted.
TEST(QualityAudit, EventOrderChecks) {
  struct Case {
    EventKind kind;
    const char* date;
    std::vector<std::string> codes;
  };
  // Born 1850, died 1900.
  const std::vector<Case> cases = {
      {EventKind::Residence, "1849", {"event_before_birth"}},
      {EventKind::Residence, "1901", {"event_after_death"}},
      {EventKind::Residence, "1900", {}},
      {EventKind::Burial, "1901", {}},
      {EventKind::Cremation, "1905", {}},
      {EventKind::Probate, "1910", {}},
      {EventKind::Exhumation, "1899", {"event_before_death"}},
      {EventKind::Reburial, "1840", {"event_before_birth", "event_before_death"}},
      {EventKind::Burial, "1899", {}},
      {EventKind::Death, "1901", {"event_after_death"}},
      {EventKind::Other, "1901", {"event_after_death"}},
      {EventKind::Residence, "sometime", {}},
  };
  for (const auto& c : cases) {
    FamilyTree t;
    Person p = born("@I1@", "Ola", Sex::Female, "1850", "1900");
    // The event goes into the general list, apart from the birth and death fields. A death event
    // in that list is thus compared with the recorded death like other events.
    p.events.push_back(dated(c.kind, c.date));
    add(t, std::move(p));
    std::vector<std::string> codes;
    for (const auto& f : audit(t)) codes.push_back(f.code);
    EXPECT_EQ(codes, c.codes) << static_cast<int>(c.kind) << " " << c.date;
    // One switch governs all three event codes. The life from 1850 to 1900 gives no other finding,
    // so the whole result must be empty.
    QualityThresholds unchecked;
    unchecked.check_event_order = false;
    EXPECT_TRUE(audit(t, unchecked).empty());
  }
  // Death before birth: one event can be both before the birth and after the death.
  FamilyTree t;
  Person p = born("@I1@", "Ola", Sex::Female, "1900", "1850");
  // The year 1870 lies before the birth in 1900 and after the death in 1850, so one event gives
  // two findings. Its own type text, without the outer spaces, names it in the message.
  Event other = dated(EventKind::Other, "1870");
  other.event_type = " Voyage ";
  p.events.push_back(other);
  add(t, std::move(p));
  // The event_before_birth finding stands ahead of event_after_death although its code sorts
  // later, because severity is compared before the code.
  EXPECT_EQ(audit(t), (std::vector<Finding>{
                          {"death_before_birth", {"@I1@"}, "Ola Lis: death year 1850 is before birth year 1900"},
                          {"event_before_birth", {"@I1@"}, "Ola Lis: Voyage in 1870 predates their birth (1900)"},
                          {"event_after_death", {"@I1@"}, "Ola Lis: Voyage in 1870 postdates their death (1850)"},
                      }));
}

// A parent must be at least 13: 1900 - 1887 = 13 passes, 1900 - 1888 = 12 does not. At the upper
// end 99 passes and 100 is reported. A parent born after the child gives child_before_parent
// alone, without a too-young finding, and lists the child first.
TEST(QualityAudit, ParentChecks) {
  struct Case {
    const char* father_born;
    const char* father_died;
    const char* mother_born;
    const char* mother_died;
    std::vector<Finding> expected;
  };
  // The child is born 1900.
  const std::vector<Case> cases = {
      {"1887", nullptr, "1870", nullptr, {}},
      {"1888", nullptr, "1870", nullptr,
       {{"parent_too_young", {"@I1@", "@I3@"}, "Jan Lis was only 12 at the birth of Kasia Lis"}}},
      {"1800", nullptr, "1801", nullptr,
       {{"parent_too_old", {"@I1@", "@I3@"}, "Jan Lis was already 100 at the birth of Kasia Lis — an implausibly large gap"}}},
      {"1901", nullptr, "1870", nullptr,
       {{"child_before_parent", {"@I3@", "@I1@"}, "Kasia Lis (born 1900) is recorded as a child of Jan Lis (born 1901)"}}},
      // The father may have died the year before; the mother may not.
      {"1870", "1899", "1870", "1900", {}},
      {"1870", "1898", "1870", "1900",
       {{"child_after_parent_death", {"@I3@", "@I1@"}, "Kasia Lis (born 1900) was born after the death of Jan Lis (1898)"}}},
      {"1870", "1899", "1870", "1899",
       {{"child_after_parent_death", {"@I3@", "@I2@"}, "Kasia Lis (born 1900) was born after the death of Maria Lis (1899)"}}},
  };
  for (const auto& c : cases) {
    FamilyTree t;
    // A null pointer stands for a living parent. It has to be turned into an empty optional here,
    // because a string must not be built from a null pointer.
    add(t, born("@I1@", "Jan", Sex::Male, c.father_born, c.father_died ? std::optional<std::string>(c.father_died) : std::nullopt));
    add(t, born("@I2@", "Maria", Sex::Female, c.mother_born, c.mother_died ? std::optional<std::string>(c.mother_died) : std::nullopt));
    add(t, born("@I3@", "Kasia", Sex::Female, "1900"));
    // The mother is written first: the male-first order decides who is the second parent.
    t.families.emplace("@F1@", family("@F1@", "@I2@", "@I1@", {"@I3@"}));
    // The grace of one year applies to the father alone. In the last case both parents died in
    // 1899, and just the mother is reported.
    EXPECT_EQ(audit(t), c.expected) << c.father_born << " " << (c.father_died ? c.father_died : "");
  }
  // Absent limits switch the checks off.
  FamilyTree t;
  // Jan would be 5 at the birth in 1900 and dead for 50 years, which breaks both parent limits.
  // Once they are absent, only death_before_birth remains, as it depends on neither.
  add(t, born("@I1@", "Jan", Sex::Male, "1895", "1850"));
  add(t, born("@I3@", "Kasia", Sex::Female, "1900"));
  t.families.emplace("@F1@", family("@F1@", "@I1@", std::nullopt, {"@I3@"}));
  QualityThresholds off;
  off.min_parent_age.reset();
  off.parent_death_grace_years.reset();
  EXPECT_EQ(audit(t, off), (std::vector<Finding>{{"death_before_birth", {"@I1@"}, "Jan Lis: death year 1850 is before birth year 1895"}}));
}

// Three persons and four family records set off several couple checks at once, so a change to one
// date can add or remove findings of other codes. Jan and Ewa are 70 years apart, which stays
// below the age gap limit.
TEST(QualityAudit, CoupleChecks) {
  FamilyTree t;
  add(t, born("@I1@", "Jan", Sex::Male, "1800", "1895"));
  add(t, born("@I2@", "Maria", Sex::Female, "1902"));
  add(t, born("@I3@", "Ewa", Sex::Female, "1870"));
  // Born 102 years apart; married 1900 twice (counted once) and 1905.
  Family f1 = family("@F1@", "@I2@", "@I1@", {});
  // The repeated 1900 gives one marriage_after_death finding for Jan, not two. The same year is
  // before Maria's birth in 1902, while 1905 is not, so she gets a single marriage_before_birth
  // finding.
  f1.events = {dated(EventKind::Marriage, "1900"), dated(EventKind::Marriage, "1900"),
               dated(EventKind::Marriage, "1905")};
  t.families.emplace(f1.id, f1);
  // Weddings that may be one (1890, about 1890) and one that cannot.
  Family f2 = family("@F2@", "@I1@", "@I3@", {});
  // Different union numbers keep this record and the later one with U3 apart as two marriages of
  // the same couple. The two records of Jan and Maria have no number and count as duplicates,
  // although their partners are written in opposite order.
  f2.union_id = UnionId{2};
  // A conflict needs years that cannot be one wedding. 1890 and about 1890 agree, so the message
  // names 1890 and 1920.
  f2.events = {dated(EventKind::Marriage, "1890"), dated(EventKind::Marriage, "ABT 1890"),
               dated(EventKind::Marriage, "1920")};
  t.families.emplace(f2.id, f2);
  // One more record of the couple I1 + I2 without a union number, and one of I1 + I3 with U3.
  t.families.emplace("@F3@", family("@F3@", "@I1@", "@I2@", {}));
  Family f4 = family("@F4@", "@I3@", "@I1@", {});
  f4.union_id = UnionId{3};
  t.families.emplace(f4.id, f4);
  EXPECT_EQ(audit(t), (std::vector<Finding>{
      {"marriage_before_birth", {"@I2@"}, "Maria Lis: marriage year 1900 is before their birth year 1902"},
      {"conflicting_union_dates", {"@I1@", "@I3@"},
       "Jan Lis + Ewa Lis: one family record holds two weddings, 1890 and 1920 — one date is wrong, or it is a second union (split it in the spouse card)"},
      {"conflicting_union_dates", {"@I2@", "@I1@"},
       "Maria Lis + Jan Lis: one family record holds two weddings, 1900 and 1905 — one date is wrong, or it is a second union (split it in the spouse card)"},
      {"duplicate_couple_record", {"@I1@", "@I2@"},
       "Jan Lis + Maria Lis: 2 family records describe the same couple — they should be one"},
      {"marriage_after_death", {"@I1@"}, "Jan Lis: marriage year 1900 is after their death year 1895"},
      {"marriage_after_death", {"@I1@"}, "Jan Lis: marriage year 1905 is after their death year 1895"},
      {"marriage_after_death", {"@I1@"}, "Jan Lis: marriage year 1920 is after their death year 1895"},
      {"spouse_age_gap", {"@I1@", "@I2@"}, "Jan Lis and Maria Lis were born 102 years apart — implausible for spouses"},
      {"spouse_age_gap", {"@I2@", "@I1@"}, "Maria Lis and Jan Lis were born 102 years apart — implausible for spouses"},
  }));
}

// The gap limit is reached at 100 years: 1900 - 1800 is reported, 1899 - 1800 = 99 is not. The
// names follow the partner order of the family record, so Maria comes first.
TEST(QualityAudit, SpouseGapLimitAndMembersOfAVaultWithoutPersons) {
  FamilyTree t;
  add(t, born("@I1@", "Jan", Sex::Male, "1800"));
  add(t, born("@I2@", "Maria", Sex::Female, "1900"));
  add(t, born("@I3@", "Ewa", Sex::Female, "1899"));
  t.families.emplace("@F1@", family("@F1@", "@I2@", "@I1@", {}));
  t.families.emplace("@F2@", family("@F2@", "@I1@", "@I3@", {}));
  EXPECT_EQ(audit(t), (std::vector<Finding>{{"spouse_age_gap", {"@I2@", "@I1@"},
                                              "Maria Lis and Jan Lis were born 100 years apart — implausible for spouses"}}));

  FamilyTree none;
  // The child is listed twice on purpose: each mention of an unknown person gives its own finding.
  // The dated wedding adds nothing, since there is no birth or death to compare it with.
  Family f = family("@F1@", "@I1@", "@I2@", {"@I3@", "@I3@"});
  f.events = {dated(EventKind::Marriage, "1900")};
  none.families.emplace(f.id, f);
  EXPECT_EQ(audit(none), (std::vector<Finding>{
      {"dangling_member", {"@I1@"}, "Family references unknown person @I1@"},
      {"dangling_member", {"@I2@"}, "Family references unknown person @I2@"},
      {"dangling_member", {"@I3@"}, "Family references unknown person @I3@"},
      {"dangling_member", {"@I3@"}, "Family references unknown person @I3@"},
  }));
}

// The keys apply in this order: errors before warnings, then code, people and message. An empty
// people list comes first, and a list precedes a longer one that begins with it, so issue 4 stays
// last although its message "a" is smaller than "m".
TEST(IssueOrder, SortsBySeverityCodePeopleAndMessageStably) {
  auto issue = [](Severity s, std::string_view code, std::vector<std::string> people, std::string message) {
    return Issue{s, code, std::move(people), std::move(message)};
  };
  std::vector<Issue> issues = {
      issue(Severity::Warning, "a", {}, "x"),
      issue(Severity::Warning, "dangling_person_ref", {"@I2@"}, "m"),
      issue(Severity::Warning, "dangling_person_ref", {}, "z"),
      issue(Severity::Error, "dangling_member", {"@I1@"}, "b"),
      issue(Severity::Warning, "dangling_person_ref", {"@I2@", "@I1@"}, "a"),
      issue(Severity::Error, "ancestry_cycle", {"@I9@"}, "c"),
      issue(Severity::Warning, "dangling_person_ref", {"@I2@"}, "m"),
      issue(Severity::Error, "dangling_member", {"@I1@"}, "a"),
      issue(Severity::Error, "child_before_parent", {"@I1@"}, "a"),
  };
  // A copy is sorted, so the expected order can be written as positions in the untouched list.
  // Issues 1 and 6 are equal in every field, and both must remain: sorting removes no duplicates.
  std::vector<Issue> sorted = issues;
  sort_issues(sorted);
  std::vector<Issue> expected = {issues[5], issues[8], issues[7], issues[3], issues[0],
                                 issues[2], issues[1], issues[6], issues[4]};
  EXPECT_EQ(sorted, expected);
  // A list with one element must come back unchanged.
  std::vector<Issue> one = {issues[0]};
  sort_issues(one);
  EXPECT_EQ(one.front(), issues[0]);
}

TEST(IssueOrder, PlaceCodesAndLines) {
  for (std::string_view code : {"possible_same_place", "indistinguishable_place_notes", "ambiguous_place_reference",
                                "guessed_place_coordinate"})
    EXPECT_TRUE(is_place_issue_code(code)) << code;
  // The code has to match exactly. A prefix, a capital letter, a trailing space or empty text is
  // rejected, and so is the similar code for sources, which does not concern places.
  for (std::string_view code : {"quality.possible_same_place", "Possible_same_place", "", "possible_same_place ",
                                "ambiguous_source_reference"})
    EXPECT_FALSE(is_place_issue_code(code)) << code;
  // The two severity words are padded to the same width, "ERROR" with one space and "warn" with
  // two, so the bracketed codes line up. Without people the line still ends in empty parentheses.
  EXPECT_EQ(format_issue_line(Issue{Severity::Error, "ancestry_cycle", {"@I1@", "@I2@"}, "loops"}),
            "ERROR [ancestry_cycle] loops (@I1@, @I2@)");
  EXPECT_EQ(format_issue_line(Issue{Severity::Warning, "guessed_place_coordinate", {}, "“X”: guessed"}),
            "warn  [guessed_place_coordinate] “X”: guessed ()");
  // The total line uses fixed plural words, so a count of one reads "1 errors", and an empty list
  // still gives a full line with zeros.
  EXPECT_EQ(format_issue_total_line({}), "0 issues (0 errors, 0 warnings)");
  EXPECT_EQ(format_issue_total_line({Issue{Severity::Warning, "a", {}, ""}, Issue{Severity::Error, "b", {}, ""}}),
            "2 issues (1 errors, 1 warnings)");
}

}  // namespace
}  // namespace corvane::audit_rules_test
