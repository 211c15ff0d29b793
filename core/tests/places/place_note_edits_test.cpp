/*
 * Edits place notes as text and compares the whole result, so a lost comment, blank line or line
 * ending fails as surely as a wrong value. The edit functions take a note and return a new text or
 * an error. The first test pins down the exact output, the second the notes that must be refused.
 * The last two cover the reading side: the within text of a note, and what counts as a place id.
 */
#include <gtest/gtest.h>

#include "places/place_note_edits.hpp"

namespace corvane::place_note_edits_test {
namespace {

// Holds what a parse and rewrite of the front matter would lose: a comment after a value with
// three spaces before it, a list item without indent, a blank line and a comment line. It starts
// with on_map true, so a case that asks for off-map shows the value changing and one that does not
// shows the line going.
constexpr std::string_view kNote =
    "---\n"
    "type: place\n"
    "id: L7\n"
    "name: Bochnia   # the salt town\n"
    "within: Kraków\n"
    "aliases:\n"
    "- Salzberg\n"
    "\n"
    "# kept as written\n"
    "on_map: true\n"
    "---\n"
    "\n"
    "Body text.\n";

TEST(PlaceNoteEdits, ChangeOnlyTheLinesOfTheirKeys) {
  struct Case {
    std::string_view what;
    // The edits run while the array is built, before any check. A refused edit is kept here as an
    // error and only shows up in the loop below.
    Result<std::string> edited;
    std::string_view expected;
  };
  // New keys go to the end of the block, while present ones are replaced where they stand: lat 1
  // and lon 2 become -3.5 and 50.0 between name and z, with the CRLF endings kept. The text 12 is
  // quoted because YAML would read it back as a number. Setting coordinates also drops within and
  // on_map, unless the GeoNames form brings a within text of its own.
  const Case cases[] = {
      {"within replaced in place, trimmed",
       place_note::set_within(kNote, "  Wieliczka "),
       "---\ntype: place\nid: L7\nname: Bochnia   # the salt town\nwithin: Wieliczka\naliases:\n- Salzberg\n\n"
       "# kept as written\non_map: true\n---\n\nBody text.\n"},
      {"within removed with a blank text",
       place_note::set_within(kNote, "   "),
       "---\ntype: place\nid: L7\nname: Bochnia   # the salt town\naliases:\n- Salzberg\n\n"
       "# kept as written\non_map: true\n---\n\nBody text.\n"},
      {"within removed without a text",
       place_note::set_within(kNote, std::nullopt),
       "---\ntype: place\nid: L7\nname: Bochnia   # the salt town\naliases:\n- Salzberg\n\n"
       "# kept as written\non_map: true\n---\n\nBody text.\n"},
      {"on_map true becomes false",
       place_note::set_off_map(kNote, true),
       "---\ntype: place\nid: L7\nname: Bochnia   # the salt town\nwithin: Kraków\naliases:\n- Salzberg\n\n"
       "# kept as written\non_map: false\n---\n\nBody text.\n"},
      {"on_map removed whatever it held",
       place_note::set_off_map(kNote, false),
       "---\ntype: place\nid: L7\nname: Bochnia   # the salt town\nwithin: Kraków\naliases:\n- Salzberg\n\n"
       "# kept as written\n---\n\nBody text.\n"},
      {"coordinates added, within and on_map gone",
       place_note::set_coordinates(kNote, 49.96905, 20.43028, CoordSource::Manual),
       "---\ntype: place\nid: L7\nname: Bochnia   # the salt town\naliases:\n- Salzberg\n\n"
       "# kept as written\nlat: 49.96905\nlon: 20.43028\nsource: manual\n---\n\nBody text.\n"},
      {"geonames coordinates with a within text",
       place_note::set_geonames_coordinates(kNote, " Galicja ", 49.96905, 20.43028),
       "---\ntype: place\nid: L7\nname: Bochnia   # the salt town\nwithin: Galicja\naliases:\n- Salzberg\n\n"
       "# kept as written\nlat: 49.96905\nlon: 20.43028\nsource: geonames\n---\n\nBody text.\n"},
      {"a within text that YAML would read otherwise is quoted",
       place_note::set_within("---\nname: A\n---\n", "12"),
       "---\nname: A\nwithin: '12'\n---\n"},
      {"coordinates replaced where they stand, other keys untouched",
       place_note::set_coordinates("---\r\nname: A\r\nlat: 1\r\nlon: 2\r\nsource: guessed\r\nz: 1\r\n---\r\n", -3.5,
                                   50, CoordSource::GeoNames),
       "---\r\nname: A\r\nlat: -3.5\r\nlon: 50.0\r\nsource: geonames\r\nz: 1\r\n---\r\n"},
      {"a multi-line within value goes whole",
       place_note::set_within("---\nwithin: >\n  a long\n  name\nname: A\n---\n", "B"),
       "---\nwithin: B\nname: A\n---\n"},
      {"a key written twice is set once, where it first stood",
       place_note::set_within("---\nwithin: A\nname: X\nwithin: B\n---\n", "C"),
       "---\nwithin: C\nname: X\n---\n"},
      {"the last entry goes without the comments after it",
       place_note::set_off_map("---\nname: A\non_map: |\n  x\n\n# end\n---\n", false),
       "---\nname: A\n\n# end\n---\n"},
      {"an empty block gets its first key",
       place_note::set_off_map("---\n\n---\nbody\n", true),
       "---\non_map: false\n---\nbody\n"},
      {"nothing to remove leaves every byte",
       place_note::set_off_map("---\nname: A   \n\n# c\n---\nbody", false),
       "---\nname: A   \n\n# c\n---\nbody"},
  };
  for (const Case& c : cases) {
    // Must come before the dereference below, as a refused edit holds no text. A failure here
    // leaves the test, so later cases go unchecked.
    ASSERT_TRUE(c.edited) << c.what << ": " << c.edited.error().message;
    EXPECT_EQ(*c.edited, c.expected) << c.what;
  }
}

// A line edit needs each key on a line of its own. Front matter that is missing, does not parse,
// is a list, or puts name and within on one line in braces has to give an error, not a guess.
TEST(PlaceNoteEdits, RefuseNotesTheyCannotEditLineByLine) {
  const std::string_view notes[] = {
      "no front matter",
      "---\nname: [unclosed\n---\n",
      "---\n- a list\n---\n",
      "---\n{name: A, within: B}\n---\n",
      // line breaks the reader counts but a line split would not
      "---\nname: A\rwithin: B\n---\n",
      "---\nname: \"A\xE2\x80\xA8\"\nwithin: B\n---\n",
  };
  for (std::string_view note : notes) EXPECT_FALSE(place_note::set_within(note, "X")) << note;
}

// Only a YAML string counts: a bare 12 is a number and gives nothing, while a quoted text under a
// custom tag is still read and trimmed. Blank text, a list, a missing key and missing front matter
// all give no value, never an empty string.
TEST(PlaceNoteWithin, TrimmedTextsOnly) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"---\nwithin: Kraków\n---\n", "Kraków"},
      {"---\nwithin: 12\n---\n", std::nullopt},
      {"---\nwithin: !place '  Kraków  '\n---\n", "Kraków"},
      {"---\nwithin: '   '\n---\n", std::nullopt},
      {"---\nwithin: [Kraków]\n---\n", std::nullopt},
      {"---\nname: A\n---\n", std::nullopt},
      {"no front matter", std::nullopt},
  };
  for (const auto& [note, expected] : cases) EXPECT_EQ(place_note::within(note), expected) << note;
}

// At least one digit must follow the capital L, and signs or spaces are refused. Leading zeros are
// kept, so L0012 comes back as L0012 and not as L12.
TEST(ParsePlaceId, LetterLAndDigitsOnly) {
  const std::pair<std::string_view, bool> cases[] = {
      {"L12", true}, {"L0", true},   {"L0012", true}, {"L", false},   {"l12", false},
      {"L12a", false}, {" L12", false}, {"L-3", false}, {"L+3", false}, {"", false},
  };
  for (const auto& [text, is_id] : cases) {
    auto id = parse_place_id(text);
    EXPECT_EQ(id.has_value(), is_id) << text;
    // The check above does not stop the loop, so an id wrongly refused must not be dereferenced.
    if (id) {
      EXPECT_EQ(*id, text);
    }
  }
}

}  // namespace
}  // namespace corvane::place_note_edits_test
