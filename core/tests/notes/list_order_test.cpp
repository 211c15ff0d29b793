// A person note's relation lists put in the order the note on disk gives
// them, and a place decision's links keeping the note's own texts.
#include "notes/list_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// The lists go between other keys, so a non-empty text must end in a line end; otherwise gedcom_id
// would run into its last line.
std::string note_with(const std::string& lists) {
  return "---\ntype: person\ngiven: Adam\nsex: male\n" + lists + "gedcom_id: '@I1@'\n---\n";
}

MarriageFmOut union_with(std::string spouse, std::string number) {
  MarriageFmOut m;
  m.spouse = std::move(spouse);
  m.union_id = std::move(number);
  return m;
}

// Reduces unions to their spouse links, so a failed comparison shows order and texts at a glance.
std::vector<std::string> spouses(const std::vector<MarriageFmOut>& unions) {
  std::vector<std::string> out;
  for (const auto& m : unions) out.push_back(m.spouse);
  return out;
}

TEST(KeepNoteListOrder, TheNotesOrderStandsForWhatItListsAndWhatItDoesNotFollows) {
  struct Case {
    const char* what;
    std::string on_disk;
    LinkGroups parents;
    LinkGroups expected;
  };
  // Entries are matched by the link's target, not by its display text. In the second case the note
  // lists I8 before I31, so the rendered pair I31, I8 is swapped, yet I8 keeps its new text
  // "Janek". What the note does not list comes last.
  const Case cases[] = {
      {"father first, as written",
       note_with("parents:\n- '[[I37|Jan]]'\n- '[[I30|Anna]]'\n"),
       {{"[[I30|Anna]]", "[[I37|Jan]]"}},
       {{"[[I37|Jan]]", "[[I30|Anna]]"}}},
      {"a retitled parent keeps its place and its new text",
       note_with("parents:\n- '[[I8|Jan]]'\n- '[[I31|Anna]]'\n"),
       {{"[[I31|Anna]]", "[[I8|Janek]]"}},
       {{"[[I8|Janek]]", "[[I31|Anna]]"}}},
      {"a parent the note does not list follows",
       note_with("parents:\n- '[[I37|Jan]]'\n"),
       {{"[[I30|Anna]]", "[[I37|Jan]]"}},
       {{"[[I37|Jan]]", "[[I30|Anna]]"}}},
      {"no front matter: as rendered", "just text\n", {{"[[I30|Anna]]", "[[I37|Jan]]"}}, {{"[[I30|Anna]]", "[[I37|Jan]]"}}},
  };
  for (const Case& c : cases) {
    // The function reorders the lists in place, so each case starts with new ones.
    PersonRelationLists lists;
    lists.parents = c.parents;
    keep_note_list_order(lists, c.on_disk);
    EXPECT_EQ(lists.parents, c.expected) << c.what;
  }
}

TEST(KeepNoteListOrder, UnionsAndParentUnionsKeepTheNotesOrder) {
  PersonRelationLists lists;
  // Rendered as U5, U4, U7 against a note that lists U4, U5: those two swap and U7 follows. The
  // parent unions are plain ids, not links, and obey the same order.
  lists.marriages = {union_with("[[I10|Antoni]]", "U5"), union_with("[[I9|Franciszek]]", "U4"),
                     union_with("[[I12|Jozef]]", "U7")};
  lists.parent_unions = {"U1", "U2"};
  keep_note_list_order(lists, note_with("marriages:\n- spouse: '[[I9|Franciszek]]'\n  union_id: U4\n"
                                        "- spouse: '[[I10|Antoni]]'\n  union_id: U5\nparent_unions:\n- U2\n- U1\n"));
  EXPECT_EQ(spouses(lists.marriages),
            (std::vector<std::string>{"[[I9|Franciszek]]", "[[I10|Antoni]]", "[[I12|Jozef]]"}));
  EXPECT_EQ(lists.parent_unions, (std::vector<std::string>{"U2", "U1"}));
}

TEST(KeepNoteLinkTexts, LinksToTheSamePersonsKeepTheNotesTextsOthersTheirOwn) {
  PersonRelationLists lists;
  lists.parents = {{"[[I2|Anna Smith]]", "[[I24|Gustaf Smith]]"}};
  lists.marriages = {union_with("[[I5|Eva Berg]]", "U1"), union_with("[[I6|Ida Lund]]", "U2")};
  // Here the note supplies texts as well as order. I24 comes first with "Gustaf Smith Sr" and I2
  // becomes "Anna"; I6 is not in the note, so "Ida Lund" stays.
  keep_note_link_texts(lists, note_with("parents:\n- '[[I24|Gustaf Smith Sr]]'\n- '[[I2|Anna]]'\nmarriages:\n"
                                        "- spouse: '[[I5|Eva Berg-Smith]]'\n  union_id: U1\n"));
  EXPECT_EQ(lists.parents, (LinkGroups{{"[[I24|Gustaf Smith Sr]]", "[[I2|Anna]]"}}));
  EXPECT_EQ(spouses(lists.marriages), (std::vector<std::string>{"[[I5|Eva Berg-Smith]]", "[[I6|Ida Lund]]"}));
}

}  // namespace
}  // namespace corvane
