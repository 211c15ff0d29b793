/*
 * Checks how the links of a person note become relations by id. relation_snapshot_from_links looks
 * link targets up in a title table and sets aside what it cannot find, and normalise brings equal
 * relations into one order so that snapshots can be compared. The last two tests cover finding a
 * stem among unresolved links and choosing the note title for an id.
 */
#include <gtest/gtest.h>

#include "notes/note_paths.hpp"
#include "notes/relation_snapshot.hpp"

namespace corvane::relation_snapshot_test {
namespace {

// Maps note title to person id; "Jan Lis" is a title that could not be worked out from its id.
const PersonTitleTable kTitles{{"I1", "@I1@"}, {"I2", "@I2@"}, {"Jan Lis", "@I3@"}};

MarriageFm marriage(std::string spouse, std::string union_id) {
  MarriageFm m;
  m.spouse = std::move(spouse);
  m.union_id = std::move(union_id);
  return m;
}

TEST(RelationSnapshot, LinksResolveByNoteTitleAndTheRestStaysUnresolved) {
  PersonNoteLinks entries;
  // A couple can be split: [[I2|Ewa]] resolves by its target, not its label, while [[Nobody]]
  // waits in unresolved.parents.
  entries.parents = {{"[[I2|Ewa]]", "[[Nobody]]"}};
  entries.adoptive_parents = {{"Jan Lis"}};
  entries.marriages = {marriage("[[I1]]", "U4"), marriage("[[Ghost]]", "U5")};
  entries.parent_unions = {" U2 "};
  RelationSnapshot s = relation_snapshot_from_links(std::move(entries), kTitles);
  EXPECT_EQ(s.parents, (std::vector<IdGroup>{{"@I2@"}}));
  EXPECT_EQ(s.adoptive_parents, (std::vector<IdGroup>{{"@I3@"}}));
  ASSERT_EQ(s.unresolved.parents.size(), 1u);
  EXPECT_EQ(s.unresolved.parents[0].links, std::vector<std::string>{"[[Nobody]]"});
  ASSERT_EQ(s.marriages.size(), 1u);
  EXPECT_EQ(s.marriages[0].spouse, "@I1@");
  EXPECT_EQ(s.marriages[0].union_id, UnionId{4});
  ASSERT_EQ(s.unresolved.marriages.size(), 1u);
  // An unresolved spouse keeps the link text as written, brackets included.
  EXPECT_EQ(s.unresolved.marriages[0].spouse, "[[Ghost]]");
  // Spaces around the union id are trimmed.
  EXPECT_EQ(s.parent_unions, std::vector<std::string>{"U2"});
}

TEST(RelationSnapshot, NormaliseGivesOneOrderForTheSameRelations) {
  RelationSnapshot a, b;
  // Both the order of the groups and the order inside a group differ between a and b.
  a.parents = {{"@I2@", "@I1@"}, {"@I5@"}};
  b.parents = {{"@I5@"}, {"@I1@", "@I2@"}};
  ResolvedUnion x, y;
  x.spouse = "@I7@";
  y.spouse = "@I3@";
  SourceCitation cited;
  cited.target = SourceId{"S1"};
  cited.display = "Register";
  y.sources = {cited};
  a.marriages = {x, y};
  // b's copy of the citation has no display text, a's says "Register". They must still compare
  // equal once normalised, as the target is already an id.
  cited.display.reset();
  y.sources = {cited};
  b.marriages = {y, x};
  a.parent_unions = {"U3", "U1"};
  a.unresolved.parent_unions = {"U1", "U2"};
  b.parent_unions = {"U2", "U3", "U1"};
  // Shows that the two really differ beforehand, so the equality below is the work of normalise.
  EXPECT_NE(a, b);
  a.normalise();
  b.normalise();
  EXPECT_EQ(a, b);
  // Resolved {U3, U1} and unresolved {U1, U2} merge into one sorted list without the repeated U1.
  EXPECT_EQ(a.parent_unions, (std::vector<std::string>{"U1", "U2", "U3"}));
  EXPECT_TRUE(a.unresolved.parent_unions.empty());
  EXPECT_EQ(a.marriages[0].spouse, "@I3@");
}

TEST(RelationSnapshot, LinksTargetStem) {
  // Only the link texts are searched, after trimming and without their labels: the id @I1@ and the
  // label Maria do not count, and case must match.
  const std::vector<UnresolvedCouple> entries{{{"@I1@"}, {"[[Missing mother|Maria]]"}}, {{}, {" Old Jan "}}};
  struct Case {
    const char* stem;
    bool named;
  };
  for (const Case c : {Case{"Missing mother", true}, Case{"Old Jan", true}, Case{"Maria", false},
                       Case{"missing mother", false}, Case{"@I1@", false}})
    EXPECT_EQ(links_target_stem(c.stem, entries), c.named) << c.stem;
}

TEST(NoteTitleOfId, TheRecordedStemElseTheIdsOwn) {
  FamilyTree tree;
  tree.source_stems["@S1@"] = "Parish register";
  tree.research_stems["@Q1@"] = "Open question";
  EXPECT_EQ(note_title_of_id(tree, NoteKind::Source, "@S1@"), "Parish register");
  // Without a recorded stem the id loses its @ signs. The kind picks the stem table, so @S1@ asked
  // for as Research gives "S1" although a source stem exists.
  EXPECT_EQ(note_title_of_id(tree, NoteKind::Source, "@S2@"), "S2");
  EXPECT_EQ(note_title_of_id(tree, NoteKind::Research, "@Q1@"), "Open question");
  EXPECT_EQ(note_title_of_id(tree, NoteKind::Research, "@S1@"), "S1");
}

}  // namespace
}  // namespace corvane::relation_snapshot_test
