/*
 * Checks how ids, file stems and display names are turned into one another for links between
 * notes. A name recorded in the tree takes precedence over the one derived from an id, which
 * serves as the fallback. The trees and name maps are built by hand, so nothing here touches the
 * disk.
 */
#include <gtest/gtest.h>

#include "notes/links.hpp"
#include "notes/note_paths.hpp"
#include "wikilink.hpp"

namespace note_links_test {

namespace {

using namespace corvane;

TEST(NoteStems, LookupsOverTheLoadedVault) {
  FamilyTree tree;
  tree.sources["@S2@"] = Source{};
  tree.sources["@S10@"] = Source{};
  // This source gets no recorded stem, so the lookup below can find it by "S3".
  tree.sources["@S3@"] = Source{};
  tree.source_stems["@S2@"] = "Parish book";
  tree.source_stems["@S10@"] = "Parish book";
  EXPECT_EQ(note_id_for_stem(tree, NoteKind::Source, "Parish book"), "@S10@");
  EXPECT_EQ(note_id_for_stem(tree, NoteKind::Source, "S3"), "@S3@");
  EXPECT_EQ(note_id_for_stem(tree, NoteKind::Source, "S2"), std::nullopt);  // has a recorded stem
  EXPECT_TRUE(note_names_differ_from_ids(tree));
  // A recorded path is returned as it is; "@I12@" has none and gets the default folder and its id.
  tree.note_paths["@I1@"] = "Elsewhere/Jan.md";
  EXPECT_EQ(person_note_rel_path(tree, "@I1@"), "Elsewhere/Jan.md");
  EXPECT_EQ(person_note_rel_path(tree, "@I12@"), "Persons/I12.md");
}

TEST(NoteLinks, PersonSourceAndPlaceLinks) {
  NoteTitles titles{{"@I1@", "Jan Kowalski"}};
  EXPECT_EQ(person_link_text("@I1@", titles), "[[I1|Jan Kowalski]]");
  EXPECT_EQ(person_link_text("@I2@", titles), "[[I2]]");
  // With nothing between the signs there is no id to strip, so the text stays whole.
  EXPECT_EQ(person_link_text("@@", titles), "[[@@]]");
  EXPECT_EQ(person_link_text("X", titles), "[[X]]");

  SourceLinkNames names{{"@S1@", "Parish book"}};
  SourceCitation free;
  free.target = std::string("Family bible");
  EXPECT_EQ(citation_source_link(free, names), "Family bible");
  SourceCitation known;
  known.target = SourceId{"S1"};
  EXPECT_EQ(citation_source_link(known, names), "[[S1|Parish book]]");
  SourceCitation unknown;
  unknown.target = SourceId{"S9"};
  EXPECT_EQ(citation_source_link(unknown, names), "[[S9]]");
  unknown.display = "Shown";
  EXPECT_EQ(citation_source_link(unknown, names), "[[S9|Shown]]");

  // A blank text gives no link, even though an id is set.
  EXPECT_EQ(format_place_link(PlaceRef{PlaceId{"L3"}, "  "}), std::nullopt);
  EXPECT_EQ(format_place_link(PlaceRef{PlaceId{"L3"}, " Kraków "}), "[[L3|Kraków]]");
  EXPECT_EQ(format_place_link(PlaceRef{std::nullopt, "St. Mary [old]|x#y"}), "[[St. Mary old x y]]");
}

TEST(NoteLinks, AliasesAndTrimming) {
  // The trimmed title comes first, then blanks and exact repeats are dropped; "parish book" stays
  // because case counts.
  EXPECT_EQ(collect_note_aliases(" Parish book ", {"Parish book", "", " parish book", "Book A", "Book A"}),
            (std::vector<std::string>{"Parish book", "parish book", "Book A"}));
  EXPECT_TRUE(collect_note_aliases("", {}).empty());
  EXPECT_EQ(trim_to_option(std::string(" \t ")), std::nullopt);
  EXPECT_EQ(trim_to_option(std::string(" a ")), "a");
}

}  // namespace

}  // namespace note_links_test
