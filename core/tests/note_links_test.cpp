/*
 * Checks the text rules that tie notes together: how a link is parsed and written, how a title or
 * id becomes a file name stem, and how a stem leads back to an id. The ids carry an enclosing "@"
 * pair in the tree's maps and lose it in links and file names. The lookup test fills a tree by
 * hand, so no vault is read from disk. Expected values are compared exactly, spaces included.
 */
#include <gtest/gtest.h>

#include "markdown/links.hpp"
#include "markdown/stems.hpp"
#include "markdown/wikilink.hpp"

namespace {

using namespace corvane;

TEST(Wikilink, ParsesTheLinkSyntax) {
  struct Case {
    std::string text;
    Wikilink expected;
  };
  // The first "|" starts the display text and a "#" counts only before it, so "[[a|b#c]]" has no
  // anchor while "[[a#b|c|d]]" gives a, b and "c|d". Text without both bracket pairs at its ends
  // becomes the target whole; "[[]" is too short to hold both.
  const Case cases[] = {
      {"[[@I12@]]", {"@I12@", {}, {}}},
      {"  [[ Jan Kowalski | grandfather ]]  ", {"Jan Kowalski", {}, "grandfather"}},
      {"[[Parish book#Baptisms|book]]", {"Parish book", "Baptisms", "book"}},
      {"[[a|b#c]]", {"a", {}, "b#c"}},
      {"[[a#b#c]]", {"a", "b#c", {}}},
      {"[[a#b|c|d]]", {"a", "b", "c|d"}},
      {"[[a#]]", {"a", "", {}}},
      {"[[a|]]", {"a", {}, ""}},
      {"[[ ]]", {"", {}, {}}},
      {"[[a]", {"[[a]", {}, {}}},
      {"[[]", {"[[]", {}, {}}},
      {"x [[a]]", {"x [[a]]", {}, {}}},
      {"[[[a]]]", {"[a]", {}, {}}},
      {"[[a [[b]] c]]", {"a [[b]] c", {}, {}}},
      {"@I12@", {"@I12@", {}, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_wikilink_owned(c.text), c.expected) << c.text;
  // A present but empty anchor differs from an absent one; if the two were merged, the "#" would
  // be lost here.
  EXPECT_EQ(format_wikilink(parse_wikilink_owned("[[a#]]")), "[[a#]]");
  // Nothing is escaped, so this result parses back differently: anchor "x" and display "y".
  EXPECT_EQ(format_wikilink({"a", "x|y", {}}), "[[a#x|y]]");
  EXPECT_TRUE(links_name_target({"[[@I1@|Jan]]", "@I2@"}, "@I2@"));
  EXPECT_FALSE(links_name_target({"[[@I1@|Jan]]", "@I2@"}, "@i2@"));
}

TEST(NoteStems, SanitizeRules) {
  struct Case {
    std::string in;
    std::string out;
  };
  // A reserved device name is matched without regard to case and by the part before the first dot,
  // hence "Lpt1.md.bak_". LPT0, COM10 and "CON x" are not such names. Trailing dots and spaces go
  // together, so "Smith . ." ends as "Smith".
  const Case cases[] = {
      {"a/b:c", "a b c"},
      {"Who? Me!", "Who Me!"},
      {"[[Link]]", "Link"},
      {"  Jan\t\tKowalski \n", "Jan Kowalski"},
      {"Dr. J. ...", "Dr. J"},
      {"...", ""},
      {"?", ""},
      {"Smith . .", "Smith"},
      {"lpt1", "lpt1_"},
      {"Lpt1.md.bak", "Lpt1.md.bak_"},
      {"con", "con_"},
      {"LPT0", "LPT0"},
      {"COM10", "COM10"},
      {"CON x", "CON x"},
      {std::string(150, 'a'), std::string(120, 'a')},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_note_stem(c.in), c.out) << c.in;

  // Besides the limit of 120 characters there is one of 200 bytes, and no character is split: 70
  // three-byte signs are 210 bytes, and 66 of them, 198 bytes, fit.
  std::string two_byte_100, two_byte_101, three_byte_70;
  for (int i = 0; i < 100; ++i) two_byte_100 += "ł";
  two_byte_101 = two_byte_100 + "ł";
  for (int i = 0; i < 70; ++i) three_byte_70 += "€";
  EXPECT_EQ(sanitize_note_stem(two_byte_100), two_byte_100);
  EXPECT_EQ(sanitize_note_stem(two_byte_101), two_byte_100);
  EXPECT_EQ(sanitize_note_stem(three_byte_70).size(), 198u);
  // A cut that ends in a dot loses it too.
  std::string cut_at_dot(119, 'a');
  cut_at_dot.append(".b");
  EXPECT_EQ(sanitize_note_stem(cut_at_dot), std::string(119, 'a'));

  EXPECT_EQ(note_stem_from_id("@I12@"), "I12");
  EXPECT_EQ(note_stem_from_id("@@"), "Unknown");
  EXPECT_EQ(note_stem_from_id("@I/1@"), "I 1");
}

TEST(NoteStems, LookupsOverTheLoadedVault) {
  FamilyTree tree;
  tree.sources["@S2@"] = Source{};
  tree.sources["@S10@"] = Source{};
  tree.sources["@S3@"] = Source{};
  tree.source_stems["@S2@"] = "Parish book";
  tree.source_stems["@S10@"] = "Parish book";
  // Two sources share this stem. As text "@S10@" sorts before "@S2@", although its number is
  // greater.
  EXPECT_EQ(note_id_for_stem(tree, NoteKind::Source, "Parish book"), "@S10@");
  EXPECT_EQ(note_id_for_stem(tree, NoteKind::Source, "S3"), "@S3@");
  EXPECT_EQ(note_id_for_stem(tree, NoteKind::Source, "S2"), std::nullopt);  // has a recorded stem
  EXPECT_TRUE(note_names_differ_from_ids(tree));
  tree.note_paths["@I1@"] = "Elsewhere/Jan.md";
  EXPECT_EQ(person_note_rel_path(tree, "@I1@"), "Elsewhere/Jan.md");
  EXPECT_EQ(person_note_rel_path(tree, "@I12@"), "Persons/I12.md");
}

TEST(NoteLinks, PersonSourceAndPlaceLinks) {
  NoteTitles titles{{"@I1@", "Jan Kowalski"}};
  EXPECT_EQ(person_link_text("@I1@", titles), "[[I1|Jan Kowalski]]");
  EXPECT_EQ(person_link_text("@I2@", titles), "[[I2]]");
  EXPECT_EQ(person_link_text("@@", titles), "[[@@]]");
  EXPECT_EQ(person_link_text("X", titles), "[[X]]");

  SourceLinkNames names{{"@S1@", "Parish book"}};
  SourceCitation free;
  free.target = std::string("Family bible");
  EXPECT_EQ(citation_source_link(free, names), "Family bible");
  SourceCitation known;
  // The citation holds the id without "@", while the names are keyed with it.
  known.target = SourceId{"S1"};
  EXPECT_EQ(citation_source_link(known, names), "[[S1|Parish book]]");
  SourceCitation unknown;
  unknown.target = SourceId{"S9"};
  EXPECT_EQ(citation_source_link(unknown, names), "[[S9]]");
  unknown.display = "Shown";
  EXPECT_EQ(citation_source_link(unknown, names), "[[S9|Shown]]");

  EXPECT_EQ(format_place_link(PlaceRef{PlaceId{"L3"}, "  "}), std::nullopt);
  EXPECT_EQ(format_place_link(PlaceRef{PlaceId{"L3"}, " Kraków "}), "[[L3|Kraków]]");
  EXPECT_EQ(format_place_link(PlaceRef{std::nullopt, "St. Mary [old]|x#y"}), "[[St. Mary old x y]]");
}

TEST(NoteLinks, AliasesAndTrimming) {
  EXPECT_EQ(collect_note_aliases(" Parish book ", {"Parish book", "", " parish book", "Book A", "Book A"}),
            (std::vector<std::string>{"Parish book", "parish book", "Book A"}));
  EXPECT_TRUE(collect_note_aliases("", {}).empty());
  EXPECT_EQ(trim_to_option(std::string(" \t ")), std::nullopt);
  EXPECT_EQ(trim_to_option(std::string(" a ")), "a");
}

}  // namespace
