// Person notes read, built and written back, compared byte for byte with
// the expected files in fixtures/person_notes.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "notes/frontmatter_out.hpp"
#include "notes/person_build.hpp"
#include "notes/reader.hpp"
#include "wikilink.hpp"

namespace person_note_roundtrip_test {

namespace {

using corvane::testing::slurp;
using corvane::testing::spit;

using namespace corvane;
namespace fs = std::filesystem;

fs::path fixtures() { return corvane::testing::source_dir() / "core/tests/fixtures/person_notes"; }


// What render_person_note needs besides the title: the person, and the link texts and marriages
// that the test keeps apart from it.
struct Built {
  Person person;
  PersonRelationLists lists;
};

// What the vault's relation lists would give for a note whose links all
// resolve to themselves: every link written back as it was read.
Built build_from_note(const std::string& note) {
  auto block = split_front_matter(note);
  // EXPECT and not ASSERT, because ASSERT can only return from a void function. A note without a
  // block is recorded as a failure and read on as an empty string.
  EXPECT_TRUE(block.has_value());
  auto fm = read_person_front_matter(block.value_or(""));
  EXPECT_TRUE(fm.has_value()) << (fm ? "" : fm.error().message);
  // The failure is already recorded; returning an empty Built keeps the code below from
  // dereferencing a failed result.
  if (!fm) return {};
  // The link texts are copied out here because fm is moved into person_from_front_matter further
  // down and can't be relied on after that.
  std::vector<std::string> with_texts;
  for (const auto& e : fm->events)
    for (const auto& w : e.with) with_texts.push_back(w);
  std::vector<std::string> relation_texts;
  for (const auto& r : fm->relations)
    if (r.person) relation_texts.push_back(*r.person);

  auto [person, links] = person_from_front_matter(std::move(*fm), note_body_after_front_matter(note));
  Built b;
  b.person = std::move(person);
  // Each text is filed under its link's target, so '[[I2|Jan]]' goes under I2 with its label kept
  // for writing back.
  for (const auto* texts : {&with_texts, &relation_texts})
    for (const auto& t : *texts) b.lists.person_links.emplace(std::string(parse_wikilink(t).target), t);
  b.lists.parents = links.parents;
  b.lists.adoptive_parents = links.adoptive_parents;
  b.lists.step_parents = links.step_parents;
  b.lists.foster_parents = links.foster_parents;
  b.lists.parent_unions = links.parent_unions;
  for (auto& m : links.marriages) {
    MarriageFmOut out;
    out.spouse = m.spouse;
    out.union_kind = m.union_kind;
    out.union_id = m.union_id;
    // Events go through the model and back, so both conversions are tested. An entry that yields
    // no event is left out of the written marriage.
    for (auto& e : m.events)
      if (auto ev = event_from_front_matter(e)) out.events.push_back(event_to_front_matter(*ev, {}, {}));
    out.sources = citations_to_front_matter(citations_from_front_matter(m.sources), {});
    out.note = m.note;
    out.media = m.media;
    out.custom_fields = m.custom_fields;
    b.lists.marriages.push_back(std::move(out));
  }
  return b;
}

std::string title_of(const Person& p) { return p.aliases.empty() ? std::string() : p.aliases.front(); }

TEST(PersonNoteRoundTrip, FixturesReadBuildAndWriteByteForByte) {
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(fixtures())) {
    std::string name = entry.path().filename().string();
    // "03-everything.expected.md" also ends in ".md", so the expected files have to be turned away
    // by their longer ending or they would be read as inputs.
    if (name.ends_with(".expected.md") || !name.ends_with(".md")) continue;
    SCOPED_TRACE(name);
    std::string input = slurp(entry.path());
    fs::path expected_path = entry.path();
    // Only the last extension is replaced: "03-everything.md" becomes "03-everything.expected.md".
    expected_path.replace_extension(".expected.md");
    // A fixture without an expected file must come back exactly as it was read.
    std::string expected = fs::exists(expected_path) ? slurp(expected_path) : input;

    Built b = build_from_note(input);
    auto written = render_person_note(b.person, title_of(b.person), b.lists, {});
    ASSERT_TRUE(written.has_value());
    // Setting the variable to any value, even an empty one, turns this on. Notes that already
    // write back as themselves get no expected file.
    if (std::getenv("CORVANE_WRITE_EXPECTED") && *written != input) {
      // Regenerating golden files is a deliberate act; review the diff.
      std::ofstream(expected_path, std::ios::binary) << *written;
      // Without this the comparison below would still use the text from before the file was
      // rewritten.
      expected = *written;
    }
    EXPECT_EQ(*written, expected);

    // The written note writes itself again; a note already in written form
    // reads back to the very same person.
    Built again = build_from_note(*written);
    // Where the expected text differs from the input, writing changed the note's form, so the two
    // persons are not required to be equal.
    if (expected == input) {
      EXPECT_TRUE(again.person == b.person);
    }
    auto rewritten = render_person_note(again.person, title_of(again.person), again.lists, {});
    EXPECT_EQ(*rewritten, *written);
    ++checked;
  }
  // Keeps the test from passing without comparing anything, for example when the folder holds no
  // matching notes.
  EXPECT_GE(checked, 5);
}

TEST(PersonNoteRoundTrip, SecondWriteIsUnchanged) {
  fs::path dir = fs::temp_directory_path() / "corvane-person-note-write";
  // A note left by an interrupted run could make the first write report something other than
  // Written.
  fs::remove_all(dir);
  Built b = build_from_note(slurp(fixtures() / "03-everything.md"));
  auto first = write_person_note(b.person, title_of(b.person), b.lists, {}, dir, true, "Persons/I3.md");
  ASSERT_TRUE(first.has_value()) << first.error().display();
  EXPECT_EQ(first.value(), NoteWriteStatus::Written);
  auto second = write_person_note(b.person, title_of(b.person), b.lists, {}, dir, true, "Persons/I3.md");
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second.value(), NoteWriteStatus::Unchanged);
  fs::remove_all(dir);
}

// The attributes of a person come back from its note in their order; a
// list that begins with simple values in key order keeps its simple keys.
TEST(PersonNoteRoundTrip, AttributesKeepTheirOrder) {
  auto simple = [](AttributeKind kind, std::string value) {
    Attribute a;
    a.kind = kind;
    a.value = std::move(value);
    return a;
  };
  Attribute dated = simple(AttributeKind::Occupation, "miller");
  dated.date = "1880";
  Attribute residence;
  residence.kind = AttributeKind::Residence;
  residence.date = "1875";
  struct Case {
    const char* name;
    std::vector<Attribute> attributes;
    // Only the unbroken run at the start of the list counts. With religion before occupation,
    // religion gets its key, but occupation belongs earlier in key order, so the count is 1. With
    // smith, residence, Catholic, the residence ends the run after occupation, again giving 1.
    std::size_t simple_keys;  // of occupation, religion, education, nationality
  };
  const Case cases[] = {
      {"simple in key order", {simple(AttributeKind::Occupation, "smith"), simple(AttributeKind::Religion, "Catholic")}, 2},
      {"simple against key order", {simple(AttributeKind::Religion, "Catholic"), simple(AttributeKind::Occupation, "smith")}, 1},
      {"a residence first", {residence, simple(AttributeKind::Occupation, "farmer")}, 0},
      {"a dated one first", {dated, simple(AttributeKind::Education, "trade school")}, 0},
      {"simple, fact, simple", {simple(AttributeKind::Occupation, "smith"), residence, simple(AttributeKind::Religion, "Catholic")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Person person = Person::create("@I1@");
    person.attributes = c.attributes;
    auto written = render_person_note(person, "", {}, {});
    ASSERT_TRUE(written.has_value());
    std::size_t keys = 0;
    // The leading newline ties a match to the start of a line, so indented keys don't count. Each
    // key adds 0 or 1, however often it occurs.
    for (const char* key : {"\noccupation: ", "\nreligion: ", "\neducation: ", "\nnationality: "})
      keys += written->find(key) != std::string::npos;
    EXPECT_EQ(keys, c.simple_keys) << *written;
    Built back = build_from_note(*written);
    // Vector equality also compares positions, so attributes that come back complete but reordered
    // fail here.
    EXPECT_TRUE(back.person.attributes == c.attributes) << *written;
  }
}

}  // namespace

}  // namespace person_note_roundtrip_test
