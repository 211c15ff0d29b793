// The shared record helpers the merges rely on, against their rules: union
// matching, moving a family's attachments, the next family id, a person's
// birth year and the order of source ids.
#include <gtest/gtest.h>

#include <algorithm>

#include "merge_builders.hpp"
#include "model/couple.hpp"
#include "model/ids.hpp"
#include "model/membership.hpp"

namespace corvane::record_helpers_test {
namespace {

using namespace merge_test;
using Strings = std::vector<std::string>;

TEST(RecordHelpers, UnionsMayBeSame) {
  struct Case {
    const char* what;
    std::vector<Event> a, b;
    bool expected;
  };
  // The answer is no only when the dates cannot both hold for one union. Exact 1850 against 1851
  // clashes, 1850 against ABT 1850 may overlap, and a missing or blank date leaves the matter
  // open. The first row needs no events of the same kind: an end in 1860 before a wedding in 1875
  // is a clash by itself.
  const Case cases[] = {
      {"one ended (divorce 1860) before the other began (marriage 1875)",
       {event(EventKind::Divorce, "1860")}, {event(EventKind::Marriage, "1875")}, false},
      {"marriages 1850 and about 1850 may overlap",
       {event(EventKind::Marriage, "1850")}, {event(EventKind::Marriage, "ABT 1850")}, true},
      {"exact marriages 1850 and 1851",
       {event(EventKind::Marriage, "1850")}, {event(EventKind::Marriage, "1851")}, false},
      {"no dated events", {event(EventKind::Marriage)}, {event(EventKind::Divorce, "1900")}, true},
      {"blank dates say nothing", {event(EventKind::Marriage, "  ")}, {event(EventKind::Marriage, "1851")}, true},
      {"annulments that cannot agree",
       {event(EventKind::Annulment, "1870")}, {event(EventKind::Annulment, "1880")}, false},
  };
  for (const auto& c : cases) {
    // Both families name the same couple, so the events alone decide. Each pair is asked in both
    // directions because the answer must not depend on which family comes first.
    Family a = family("@F1@", "@I1@", "@I2@"), b = family("@F2@", "@I1@", "@I2@");
    a.events = c.a;
    b.events = c.b;
    EXPECT_EQ(families_may_be_same_union(a, b), c.expected) << c.what;
    EXPECT_EQ(families_may_be_same_union(b, a), c.expected) << c.what << " (exchanged)";
  }
}

TEST(RecordHelpers, AbsorbAttachmentsNeverJoinsCitationLists) {
  Family kept = family("@F1@", std::nullopt, std::nullopt), other = kept;
  kept.sources = {cite("@S1@")};
  other.sources = {cite("@S2@"), cite("@S3@")};
  other.union_id = UnionId{2};
  // The kept family has a citation list of its own, so S2 and S3 are not added to it. The union
  // number is taken away from the other family, so the argument is changed by the call.
  kept.absorb_attachments(other);
  EXPECT_EQ(kept.sources, (std::vector<SourceCitation>{cite("@S1@")}));
  EXPECT_FALSE(other.union_id.has_value());

  Family bare = family("@F3@", std::nullopt, std::nullopt);
  // The list is set again so that the second half does not depend on what the first call left in
  // it. A family without citations then takes the whole list in its order.
  other.sources = {cite("@S2@"), cite("@S3@")};
  bare.absorb_attachments(other);
  EXPECT_EQ(bare.sources, (std::vector<SourceCitation>{cite("@S2@"), cite("@S3@")}));
}

TEST(RecordHelpers, NextFamilyXref) {
  struct Case {
    Strings keys;
    const char* expected;
  };
  // The result is one more than the highest number found, compared as numbers: of @F2@ and @F10@
  // the latter counts, giving 11. Keys without a usable number are passed over, and with none left
  // the count starts at 1.
  const Case cases[] = {
      {{}, "@F1@"},
      {{"@F2@", "@F10@", "@X@"}, "@F11@"},
      {{"@f7@", "@U3@"}, "@F8@"},            // any ASCII letter counts by its number
      {{"@F+4@", "@F@", "F99", "@Fx1@"}, "@F5@"},  // one plus sign; no digits or no at signs do not count
      {{"@ŁF9@"}, "@F1@"},                   // not a single-byte letter
  };
  for (const auto& c : cases) {
    FamilyMap families;
    for (const auto& k : c.keys) families.emplace(k, family(k, std::nullopt, std::nullopt));
    EXPECT_EQ(next_family_xref(families), c.expected);
  }
}

TEST(RecordHelpers, PersonBirthYear) {
  FamilyTree tree;
  add(tree, person("@I1@", "Jan", "Kowalski", "1850"));
  add(tree, person("@I2@", "Jan", "Kowalski"));
  Person undated = person("@I3@", "Jan", "Kowalski");
  // A birth without a date gives no year, just as a missing birth does. An approximate date does
  // give one: ABT 1851 counts as 1851.
  undated.birth = event(EventKind::Birth);
  add(tree, undated);
  add(tree, person("@I4@", "Jan", "Kowalski", "ABT 1851"));
  EXPECT_EQ(tree.person_birth_year("@I1@"), 1850);
  EXPECT_EQ(tree.person_birth_year("@I2@"), std::nullopt);
  EXPECT_EQ(tree.person_birth_year("@I3@"), std::nullopt);
  EXPECT_EQ(tree.person_birth_year("@I4@"), 1851);
  // An id the tree does not hold is an ordinary question with an empty answer, not an error.
  EXPECT_EQ(tree.person_birth_year("@I9@"), std::nullopt);
}

TEST(RecordHelpers, RemapMergedIdsInFamilies) {
  FamilyTree tree;
  add(tree, family("@F3@", "@I1@", "@I2@"));
  Family later = family("@F7@", "@I1@", "@I2@", {"@I5@"});
  add(tree, later);
  add(tree, family("@F9@", "@I3@", std::nullopt));
  Person husband = person("@I1@", "Jan", "Kowalski");
  husband.families_as_spouse = {"@F3@", "@F7@"};
  // This list has nothing to do with the fused couple, yet its repeat is removed by the same call.
  husband.families_as_child = {"@F9@", "@F9@"};
  add(tree, husband);
  // F7 (children) is the home; F3 was absorbed into it.
  EXPECT_EQ(remap_merged_ids_in_families(tree, IdCounterBump{}), 1u);
  EXPECT_EQ(tree.persons.at("@I1@").families_as_spouse, Strings{"@F7@"});
  EXPECT_EQ(tree.persons.at("@I1@").families_as_child, Strings{"@F9@"});

  // Nothing to merge: 0, and repeated ids still go.
  tree.persons.at("@I1@").families_as_spouse = {"@F7@", "@F9@", "@F7@"};
  EXPECT_EQ(remap_merged_ids_in_families(tree, IdCounterBump{}), 0u);
  EXPECT_EQ(tree.persons.at("@I1@").families_as_spouse, (Strings{"@F7@", "@F9@"}));
}

TEST(RecordHelpers, SourceIdOrder) {
  Strings ids{"@Smith@", "@S10@", "@S2@", "@Abc@", "S3"};
  // Ids made of S and a number come first, in numeric order with or without at signs: 2, 3, 10.
  // Sorting by text would put @S10@ before @S2@. The remaining ids follow by their text, Abc
  // before Smith.
  std::stable_sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
    return source_id_order_key(a) < source_id_order_key(b);
  });
  EXPECT_EQ(ids, (Strings{"@S2@", "S3", "@S10@", "@Abc@", "@Smith@"}));
}

}  // namespace
}  // namespace corvane::record_helpers_test
