/*
 * Checks how note text becomes records, how ids become numbers, and where a note's file is
 * expected. A parser first demands front matter with its own type, then cleans the fields; a note
 * that fails gives an empty result. Keys a parser does not know are kept as custom fields. Paths
 * are recorded in the tree only under certain conditions, and the path tests follow one map
 * through a series of calls, so their order matters.
 */
#include <gtest/gtest.h>

#include "load/id_numbers.hpp"
#include "notes/note_parsers.hpp"
#include "notes/note_paths.hpp"

namespace note_parsers_test {

namespace {

using namespace corvane;

TEST(NoteParsers, KindGate) {
  const std::string source = "---\ntype: source\ntitle: Parish book\n---\n";
  EXPECT_TRUE(parse_source_note(source));
  // Blank space before the opening line and around the type is tolerated, but a capital letter,
  // earlier text or a repeated key is not.
  EXPECT_TRUE(parse_source_note("\n  ---\ntype: ' source '\ntitle: T\n---\n"));
  EXPECT_FALSE(parse_source_note("---\ntype: Source\ntitle: T\n---\n"));
  EXPECT_FALSE(parse_source_note("---\ntype: source\n---\n"));  // no title
  EXPECT_FALSE(parse_source_note("x\n---\ntype: source\ntitle: T\n---\n"));
  EXPECT_FALSE(parse_research_note(source));
  EXPECT_FALSE(parse_person_note(source));
  EXPECT_FALSE(parse_source_note("---\ntype: source\ntype: source\ntitle: T\n---\n"));
  // For a person this parser yields the id alone, and without an id it yields nothing.
  EXPECT_EQ(parse_person_note("---\ntype: person\ngedcom_id: '@I7@'\n---\n"), "@I7@");
  EXPECT_FALSE(parse_person_note("---\ntype: person\nsex: male\n---\n"));
}

TEST(NoteParsers, Sources) {
  auto s = parse_source_note(
      "---\ntype: source\ntitle: Parish book\naliases: [Parish book, PB, ' ', 1897]\ngedcom_id: S5\nwithin: x\n---\n\nText\n");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->id, "@S5@");
  // The alias equal to the title and the blank one are dropped, and the number 1897 is taken as
  // text.
  EXPECT_EQ(s->aliases, (std::vector<std::string>{"PB", "1897"}));
  EXPECT_EQ(s->notes, "Text");
  EXPECT_EQ(s->custom_fields.size(), 1u);
  EXPECT_TRUE(s->custom_fields.contains("within"));
  auto bare = parse_source_note("---\ntype: source\ntitle: T\naliases: PB\n---\n\n# T\n");
  ASSERT_TRUE(bare);
  // A missing id does not reject the note; it is left empty.
  EXPECT_EQ(bare->id, "");
  EXPECT_EQ(bare->aliases, std::vector<std::string>{"PB"});
  // The heading the writer puts into a note without text is no text.
  EXPECT_EQ(bare->notes, std::nullopt);
}

TEST(NoteParsers, ResearchNotes) {
  auto r = parse_research_note(
      "---\ntype: research\ntitle: Q\nstatus: ' Solved '\npeople:\n- '[[@I1@]]'\n- '[[@I1@|Jan]]'\n- '[[ ]]'\n- '@I4@'\n"
      "log:\n- date: '2020'\n- text: found\n  date: '  '\nconclusion: '  '\n---\n");
  ASSERT_TRUE(r);
  // The status is trimmed but case counts: " Solved " falls back to Open, while "solved " below is
  // recognised.
  EXPECT_EQ(r->status, ResearchStatus::Open);
  // Repeats are kept and an empty link is dropped; a bare id counts like a linked one.
  EXPECT_EQ(r->people, (std::vector<std::string>{"@I1@", "@I1@", "@I4@"}));
  // An entry with a date but no text is dropped.
  ASSERT_EQ(r->log.size(), 1u);
  EXPECT_EQ(r->log[0].text, "found");
  EXPECT_EQ(r->log[0].date, std::nullopt);
  EXPECT_EQ(r->conclusion, std::nullopt);
  auto solved = parse_research_note("---\ntype: research\nstatus: 'solved '\n---\n");
  ASSERT_TRUE(solved);
  EXPECT_EQ(solved->status, ResearchStatus::Solved);
  EXPECT_EQ(solved->id, "");
}

TEST(NoteParsers, Places) {
  auto p = parse_place_note(
      "---\ntype: place\nname: ' Kraków '\naliases: ['Kraków', 'Cracow ']\nsource: GeoNames\non_map: true\n---\n");
  ASSERT_TRUE(p);
  // The name is trimmed before it is compared, so "Kraków" is dropped as an alias, while "Cracow "
  // keeps its trailing space.
  EXPECT_EQ(p->aliases, std::vector<std::string>{"Cracow "});
  // An unrecognised spelling of the source falls back to Manual; the lower-case one below is
  // accepted.
  EXPECT_EQ(p->source, CoordSource::Manual);
  EXPECT_TRUE(p->custom_fields.contains("on_map"));
  EXPECT_FALSE(p->custom_fields.contains("type"));
  auto g = parse_place_note("---\ntype: place\nname: X\nsource: geonames\n---\n");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->source, CoordSource::GeoNames);
}

TEST(IdNumbers, Parse) {
  struct Case {
    char letter;
    const char* text;
    std::optional<std::uint64_t> number;
  };
  // A plus sign and leading zeros are allowed, so "L+7" and "L007" both give 7. Half an "@" pair
  // is refused. 18446744073709551615 is the largest unsigned 64-bit value; one more must give
  // nothing instead of wrapping to 0.
  const Case cases[] = {
      {'L', "L7", 7},   {'L', "@L7@", 7},   {'L', "L007", 7},      {'L', "L+7", 7},  {'L', "L0", 0},
      {'L', "L", {}},   {'L', "L-7", {}},   {'L', "L 7", {}},      {'L', "L7a", {}}, {'L', "@L7", {}},
      {'L', "l7", {}},  {'L', "I7", {}},    {'L', "@@", {}},       {'L', "L+", {}},  {'L', "L+0", 0},
      {'I', "@I12@", 12}, {'I', "@I18446744073709551615@", 18446744073709551615ull},
      {'I', "@I184467440737095516150@", {}}, {'I', "", {}},
      // The forms the other id readers see: one enclosing "@" pair or none,
      // exactly the letter, then the number.
      {'I', "I12", 12},        {'I', "@I+5@", 5},        {'I', "@I007@", 7},     {'I', "@I@", {}},
      {'I', "@I1a@", {}},      {'I', "@I-5@", {}},       {'I', "@Iż9@", {}},     {'I', "@I4294967296@", 4294967296ull},
      {'I', "@I18446744073709551616@", {}},              {'I', "@", {}},         {'I', "@I12", {}},
      {'I', "I12@", {}},       {'I', "@@I12@@", {}},     {'I', "@I++5@", {}},    {'I', "@I 5@", {}},
      {'I', "@i12@", {}},      {'I', "@X12@", {}},       {'I', "@12@", {}},      {'I', "@I+@", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_id_number(c.letter, c.text), c.number) << c.text;
}

TEST(IdNumbers, PlaceNoteIdentity) {
  PlaceNote identified;
  identified.id = "L3";
  identified.name = "  Kraków ";
  PlaceNote idless = identified;
  idless.id = "";
  // A heading that merely repeats the name does not count as text, so this note adds nothing to
  // the identified one.
  idless.notes = "# Kraków";
  EXPECT_FALSE(place_note_is_distinct({identified}, idless));
  PlaceNote renamed = identified;
  // Names are compared with their spaces, so trimming one side is enough to make the notes
  // distinct.
  renamed.name = "Kraków";
  EXPECT_TRUE(place_note_is_distinct({renamed}, idless));
  PlaceNote moved = idless;
  moved.lat = 50.0;
  EXPECT_TRUE(place_note_is_distinct({identified}, moved));
  PlaceNote text = idless;
  text.notes = "Old town";
  EXPECT_TRUE(place_note_is_distinct({identified}, text));
  // A note with an id of its own is distinct even from an equal one.
  EXPECT_TRUE(place_note_is_distinct({identified}, identified));
}

TEST(NotePaths, RecordingRule) {
  NotePathMap paths;
  // The subfolder differs from the default place, so the path is stored.
  record_person_note_path(paths, "@I12@", "I12", "Persons/Smith/I12.md");
  EXPECT_EQ(paths.at("@I12@"), "Persons/Smith/I12.md");
  EXPECT_FALSE(note_path_record_changes(paths, NoteKind::Person, "@I12@", "I12", "Persons/Smith/I12.md"));
  EXPECT_TRUE(note_path_record_changes(paths, NoteKind::Person, "@I12@", "I12", "Persons/I12.md"));
  EXPECT_FALSE(note_path_record_changes(paths, NoteKind::Place, "@I12@", "I12", "Persons/I12.md"));
  // Back at the default path the entry is erased, not overwritten.
  record_person_note_path(paths, "@I12@", "I12", "Persons/I12.md");
  EXPECT_FALSE(paths.contains("@I12@"));
  // A person note renamed outside is found by its id and written where it lies.
  record_person_note_path(paths, "@I12@", "John Smith", "Persons/John Smith.md");
  EXPECT_EQ(paths.at("@I12@"), "Persons/John Smith.md");
  // Removing an entry counts as a change too.
  EXPECT_TRUE(note_path_record_changes(paths, NoteKind::Person, "@I12@", "I12", "Persons/I12.md"));
  record_person_note_path(paths, "@I12@", "I12", "Persons/I12.md");
  EXPECT_FALSE(paths.contains("@I12@"));
  for (const char* hidden : {"Persons/.trash/John Smith.md", "queries/John Smith.md"})
    EXPECT_FALSE(is_recorded_person_note_path("@I12@", hidden)) << hidden;
  for (const char* hidden : {"Persons/.trash/I12.md", "queries/I12.md", "a/graph/I12.md"})
    EXPECT_FALSE(is_recorded_note_path("Persons/I12.md", "@I12@", "I12", hidden)) << hidden;
  // Case counts here: a lower-case folder is not the default path, so it is recorded.
  EXPECT_TRUE(is_recorded_note_path("Persons/I12.md", "@I12@", "I12", "persons/I12.md"));

  FamilyTree tree;
  record_note_location(tree, NoteKind::Source, "@S3@", "S3", "Sources/S3.md");
  // Unlike a default person path, a source stem is stored even when it equals the id.
  EXPECT_EQ(tree.source_stems.at("@S3@"), "S3");
  EXPECT_EQ(source_note_rel_path(tree, "@S3@"), "Sources/S3.md");
  EXPECT_EQ(research_note_rel_path(tree, "Q4"), "Research/Q4.md");
}

TEST(NotePaths, PlaceFileNames) {
  PlaceNote p;
  p.id = "L7";
  // The id comes first, then the cleaned name, and "Place" when cleaning leaves nothing.
  EXPECT_EQ(place_note_file_name(p), "L7.md");
  p.id = "";
  p.name = "Kraków: Old Town";
  EXPECT_EQ(place_note_file_name(p), "Kraków Old Town.md");
  p.name = "??";
  EXPECT_EQ(place_note_file_name(p), "Place.md");
}

}  // namespace

}  // namespace note_parsers_test
