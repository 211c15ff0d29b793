// A note written over one that another editor shaped keeps that editor's
// key order and comments; only what the record changes, changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "notes/changed_note.hpp"
#include "notes/kept_layout.hpp"
#include "notes/person_frontmatter.hpp"
#include "notes/source_frontmatter.hpp"
#include "test_support.hpp"

namespace kept_layout_test {
namespace {

namespace fs = std::filesystem;
using corvane::note_over_disk_layout;

// One merge of two texts. The result is compared byte for byte, so the spaces before a comment,
// the line ends and a missing last line end all count.
struct LayoutCase {
  const char* what;
  // Gives the layout: key order, comments, spelling of unchanged values, line ends, byte-order
  // mark and closing line. Without front matter that reads, there is no layout to keep and the
  // rendered note is expected as it stands.
  std::string on_disk;
  // Gives the values, in the writer's own order. In the first case it puts shelf after repository,
  // yet the result leaves shelf above author, where the file has it. A new key is placed by its
  // neighbour here: nickname follows given, ahead of the comment line that stood below given.
  std::string rendered;
  // A plain value that is rewritten loses the comment at the end of its line: "# from the
  // register" goes when the date becomes 1863-01-01, while the comments on the spouse and place
  // lines stay. A comment on the header line of a literal block stays even when the block's text
  // changes.
  std::string written;
};

// Values are compared as they read, not as they are spelt. 1.50 equals 1.5 and "~" equals null, so
// those lines stay, but '8' is text and 8 a number, so that line is rewritten. The two 24-digit
// numbers differ in their last digit, which a comparison through a double would miss.
TEST(KeptLayout, TheFilesOrderAndCommentsStayAndOnlyTheChangeIsWritten) {
  // Block texts need care with YAML's own rules. A folded "old" replaced by "new" without a final
  // line end needs ">-", or a line end would be added. For " lead" the block needs "|2": otherwise
  // its three spaces would all be taken as indent and the leading space lost. An alias must be
  // written out once its anchor is gone, as "*b" would then name nothing.
  const LayoutCase cases[] = {
      {"a comment line and a custom key in the middle, another key changed",
       "---\ntype: source\ntitle: T\n# checked at the archive\nshelf: AB-12  # the old mark\nauthor: A\n"
       "repository: R\n---\n\nBody.\n",
       "---\ntype: source\ntitle: T\nauthor: B\nrepository: R\nshelf: AB-12\n---\n\nBody.\n",
       "---\ntype: source\ntitle: T\n# checked at the archive\nshelf: AB-12  # the old mark\nauthor: B\n"
       "repository: R\n---\n\nBody.\n"},
      {"a new key goes after the key it follows in the writer's order",
       "---\ntype: person\ngiven: Jan\n# hand-made\nlot: 7\nsex: male\n---\n\n",
       "---\ntype: person\ngiven: Jan\nnickname: Janek\nsex: male\nlot: 7\n---\n\n",
       "---\ntype: person\ngiven: Jan\nnickname: Janek\n# hand-made\nlot: 7\nsex: male\n---\n\n"},
      {"a key the writer drops goes with its trailing comment, a comment line above it stays",
       "---\ntype: source\n# short form\nabbreviation: PR  # from the card\ntitle: T\n---\n\n",
       "---\ntype: source\ntitle: T\n---\n\n",
       "---\ntype: source\n# short form\ntitle: T\n---\n\n"},
      {"inside a changed list only the changed line changes",
       "---\ntype: person\nmarriages:\n- spouse: '[[I2|K]]'  # first wife\n  # in the parish church\n  events:\n"
       "  - kind: marriage\n    date: 1862-10-12  # from the register\n    place: '[[L1|P]]'  # the village\n"
       "---\n\n",
       "---\ntype: person\nmarriages:\n- spouse: '[[I2|K]]'\n  events:\n  - kind: marriage\n    date: 1863-01-01\n"
       "    place: '[[L1|P]]'\n---\n\n",
       "---\ntype: person\nmarriages:\n- spouse: '[[I2|K]]'  # first wife\n  # in the parish church\n  events:\n"
       "  - kind: marriage\n    date: 1863-01-01\n    place: '[[L1|P]]'  # the village\n---\n\n"},
      {"a value spelt otherwise that reads the same keeps its spelling",
       "---\ntype: person\nborn: \"1840-04-23\"   # baptism\ngiven: Jan\n---\n\nOld body.\n",
       "---\ntype: person\nborn: 1840-04-23\ngiven: Jana\n---\n\nNew body.\n",
       "---\ntype: person\nborn: \"1840-04-23\"   # baptism\ngiven: Jana\n---\n\nNew body.\n"},
      {"a quoted number and a plain one read differently: the writer's is written",
       "---\ntype: source\ncount: '8'  # pages\n---\n\n", "---\ntype: source\ncount: 8\n---\n\n",
       "---\ntype: source\ncount: 8\n---\n\n"},
      {"a hash inside a quoted text is no comment",
       "---\ntype: source\ntitle: 'Book #2'\nurl: x\n---\n\n", "---\ntype: source\ntitle: 'Book #3'\nurl: x\n---\n\n",
       "---\ntype: source\ntitle: 'Book #3'\nurl: x\n---\n\n"},
      {"comments before the first key and after the last stay",
       "---\n# kept by hand\ntype: source\ntitle: T\n# the end\n---\n\n", "---\ntype: source\ntitle: U\n---\n\n",
       "---\n# kept by hand\ntype: source\ntitle: U\n# the end\n---\n\n"},
      // In the writer's literal block the comment line would become text:
      // that key is written as the writer has it, the rest keeps its layout.
      {"a comment that would turn into text is left out",
       "---\ntype: research\nlog:\n  - one\n  # aside\n  - two\nstatus: open  # for now\n---\n\n",
       "---\ntype: research\nlog: |-\n  - one\n  - two\nstatus: open\n---\n\n",
       "---\ntype: research\nlog: |-\n  - one\n  - two\nstatus: open  # for now\n---\n\n"},
      {"CR line ends stay, with the comments and the body's bytes",
       "---\r\ntype: source\r\n# c\r\ntitle: T\r\n---\r\n\r\n  Body\r\n\r\n",
       "---\ntype: source\ntitle: U\n---\n\n  Body\n",
       "---\r\ntype: source\r\n# c\r\ntitle: U\r\n---\r\n\r\n  Body\r\n\r\n"},
      {"a changed body of a CR note gets CR line ends",
       "---\r\ntype: source\r\ntitle: T\r\n---\r\n\r\nOld\r\n", "---\ntype: source\ntitle: T\n---\n\nNew\nline\n",
       "---\r\ntype: source\r\ntitle: T\r\n---\r\n\r\nNew\r\nline\r\n"},
      {"a byte-order mark stays",
       "\xEF\xBB\xBF---\ntype: source\ntitle: T  # c\nurl: x\n---\n\nBody\n",
       "---\ntype: source\ntitle: T\nurl: y\n---\n\nBody\n",
       "\xEF\xBB\xBF---\ntype: source\ntitle: T  # c\nurl: y\n---\n\nBody\n"},
      {"front matter closed by the end-of-document line keeps it",
       "---\ntype: source\ntitle: T\n...\nBody\n", "---\ntype: source\ntitle: U\n---\n\nBody\n",
       "---\ntype: source\ntitle: U\n...\nBody\n"},
      {"a body that reads the same keeps its first indent, blank lines and missing last line end",
       "---\ntype: source\ntitle: T\n---\n    code\nmore\n\n\n\ntail", "---\ntype: source\ntitle: U\n---\n\ncode\nmore\n\n\n\ntail\n",
       "---\ntype: source\ntitle: U\n---\n    code\nmore\n\n\n\ntail"},
      {"values spelt otherwise that read the same keep their spelling",
       "---\ntype: person\nheight: 1.50\nnothing: ~\ncode: !!str 123\nbase: &b Kraków\nagain: *b\ngiven: Jan\n---\n\n",
       "---\ntype: person\nheight: 1.5\nnothing: null\ncode: '123'\nbase: Kraków\nagain: Kraków\ngiven: Jana\n---\n\n",
       "---\ntype: person\nheight: 1.50\nnothing: ~\ncode: !!str 123\nbase: &b Kraków\nagain: *b\ngiven: Jana\n---\n\n"},
      {"an alias whose anchor is rewritten is written out",
       "---\ntype: person\nbase: &b Kraków\nagain: *b\n---\n\n", "---\ntype: person\nbase: Lwów\nagain: Kraków\n---\n\n",
       "---\ntype: person\nbase: Lwów\nagain: Kraków\n---\n\n"},
      {"a number that differs past 64 bits is changed",
       "---\ntype: person\nbig: 123456789012345678901234\n---\n\n", "---\ntype: person\nbig: 123456789012345678901235\n---\n\n",
       "---\ntype: person\nbig: 123456789012345678901235\n---\n\n"},
      {"a changed text of a literal block stays one, with the file's indent and the chomping it needs",
       "---\ntype: person\nstory: |  # by hand\n    one\n    two\nkeep: |+\n  a\n\nstrip: |-\n  x\n---\n\n",
       "---\ntype: person\nstory: |\n  one\n  three\nkeep: |+\n  b\n\n\nstrip: new\n---\n\n",
       "---\ntype: person\nstory: |  # by hand\n    one\n    three\nkeep: |+\n  b\n\n\nstrip: |-\n  new\n---\n\n"},
      {"a changed text of a folded block: one line stays folded, more lines become literal",
       "---\ntype: person\na: >\n  old\nb: >-\n  old\n---\n\n", "---\ntype: person\na: new\nb: |-\n  x\n  y\n---\n\n",
       "---\ntype: person\na: >-\n  new\nb: |-\n  x\n  y\n---\n\n"},
      {"a changed text that starts with spaces gets an indentation indicator",
       "---\ntype: person\nind: |2\n    four\n  two\nother: |\n  x\n---\n\n",
       "---\ntype: person\nind: |2\n    five\n  two\nother: |2\n   lead\n---\n\n",
       "---\ntype: person\nind: |2\n    five\n  two\nother: |2\n   lead\n---\n\n"},
      {"no front matter: the writer's note", "Just text.\n", "---\ntype: source\ntitle: U\n---\n\n",
       "---\ntype: source\ntitle: U\n---\n\n"},
      {"front matter that does not read: the writer's note", "---\ntype: [source\n# c\n---\n\n",
       "---\ntype: source\n---\n\n", "---\ntype: source\n---\n\n"},
  };
  // Bodies are compared loosely but kept exactly: "    code" on disk against a rendered "code"
  // counts as unchanged, so the indent stays. Once a body does change, its new text takes the line
  // ends of the file, as in the CR case where "New" and "line" both end in CR LF.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(note_over_disk_layout(c.on_disk, c.rendered), c.written);
  }
}

// The source writer over a note another editor shaped: an unchanged
// record writes nothing; a changed author changes that line only.
TEST(KeptLayout, TheSourceWriterKeepsAnEditorsCommentsAndKeyOrder) {
  const fs::path vault = corvane::testing::fresh_test_dir("kept-layout");
  const fs::path file = vault / "Sources" / "S1.md";
  // The custom key shelf stands between aliases and author, with one comment line above it and one
  // comment beside it. The comment beside author is there to be lost when the author changes.
  const std::string shaped =
      "---\ntype: source\ntitle: Parish register\naliases:\n- Parish register\n# checked at the archive in May\nshelf: AB-12  # the old mark\n"
      "author: Parish priest  # as signed\nrepository: Diocesan archive\ngedcom_id: '@S1@'\n---\n\nA register.\n";
  corvane::testing::spit(file, shaped);
  auto read = corvane::read_changed_note(file);
  // Both checks are needed: a successful read may still hold a null pointer, which the next line
  // would dereference.
  ASSERT_TRUE(read && *read);
  // This is a copy, so the edit below leaves the read result alone. A record of another kind would
  // make std::get throw.
  corvane::Source source = std::get<corvane::Source>((*read)->record);

  const corvane::NoteWriteTarget target{vault, true};
  // The relative path must name the file written above, or the writer would have no layout on disk
  // to compare with.
  auto same = corvane::write_source_note(target, source, "Sources/S1.md");
  ASSERT_TRUE(same) << same.error().display();
  EXPECT_EQ(*same, corvane::NoteWriteStatus::Unchanged);
  // The status alone would not prove that the bytes were left alone, so the file is read again.
  EXPECT_EQ(corvane::testing::slurp(file), shaped);

  source.author = "Fr. Jan Kowalski";
  auto changed = corvane::write_source_note(target, source, "Sources/S1.md");
  ASSERT_TRUE(changed) << changed.error().display();
  EXPECT_EQ(*changed, corvane::NoteWriteStatus::Written);
  // The expected text is the shaped note with one line exchanged, so a change to any other byte
  // fails the test.
  EXPECT_EQ(corvane::testing::slurp(file),
            corvane::testing::replaced_all(shaped, "author: Parish priest  # as signed\n",
                                           "author: Fr. Jan Kowalski\n"));
}

// A person note shaped by hand: words its reader reads through a block
// scalar or does not know, and texts it trims, at the top and inside lists.
constexpr std::string_view kShapedPerson =
    "---\ntype: person\naliases:\n- Jan Kowal\ngiven: Jan\nmarried_name: Kowal\nsex: >\n  male\n"
    "events:\n- kind: baptism\n  date: 1850-01-02\n  note: '  padded note  '\n  ward: '  B  '\n  sources:\n"
    "  - source: Parish register\n    page: ' 12 '\n    certainty: probably\n"
    "- kind: Military service\n  date: '1870'\n"
    "sources:\n- source: Parish register\n  page: '  3  '\n  certainty: \"primary\\t\"\n"
    "gedcom_id: |\n  @I1@\n---\n\nBody.\n";

// One edit of the record read from the shaped note, with the text changes it should cause on disk.
struct PersonWriteCase {
  const char* what;
  std::function<void(corvane::Person&)> change;
  // Pairs of old and new text. An empty list also means that the writer must report Unchanged.
  std::vector<std::pair<std::string, std::string>> replaced;  // in the shaped note: what the write changes
};

// The person writer over that note: what the reader reads as the record
// keeps its bytes, also inside a list another field of which changed; only
// the changed field's lines change.
TEST(KeptLayout, APersonNoteKeepsEveryLineItsReaderReadsAsTheRecord) {
  // The new date and page stay in quotes, as plain 1871 or 4 would read as numbers. The new note
  // text needs none. The nickname lands right after married_name, although the file has sex next.
  const PersonWriteCase cases[] = {
      {"nothing changed", [](corvane::Person&) {}, {}},
      {"a nickname added", [](corvane::Person& p) { p.name.nickname = "Janek"; },
       {{"married_name: Kowal\n", "married_name: Kowal\nnickname: Janek\n"}}},
      {"the other event's date changed",
       [](corvane::Person& p) { p.events.at(1).date = "1871"; }, {{"  date: '1870'\n", "  date: '1871'\n"}}},
      {"the padded event note changed",
       [](corvane::Person& p) { p.events.at(0).texts_mut().note = "new note"; },
       {{"  note: '  padded note  '\n", "  note: new note\n"}}},
      {"the person's citation page changed",
       [](corvane::Person& p) { p.sources.at(0).page = "4"; }, {{"  page: '  3  '\n", "  page: '4'\n"}}},
  };
  for (const PersonWriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh folder and a fresh copy of the note, so no case starts from what an
    // earlier one wrote.
    const fs::path vault = corvane::testing::fresh_test_dir("kept-person");
    const fs::path file = vault / "Persons" / "I1.md";
    corvane::testing::spit(file, kShapedPerson);
    auto read = corvane::read_changed_note(file);
    ASSERT_TRUE(read && *read);
    corvane::Person person = std::get<corvane::Person>((*read)->record);
    // These checks prove that the odd spellings were understood. Without them a value lost in
    // reading could pass unnoticed, and the edits below index into the events with at().
    ASSERT_EQ(person.id, "@I1@");
    ASSERT_EQ(person.sex, corvane::Sex::Male);
    ASSERT_EQ(person.events.size(), 2u);
    c.change(person);
    auto written = corvane::write_person_note(person, "Jan Kowal", {}, {}, vault, true, "Persons/I1.md");
    ASSERT_TRUE(written) << written.error().message;
    std::string expected(kShapedPerson);
    // The helper replaces all occurrences, so each old text must occur once in the note. The
    // leading spaces and the line end in the pairs help to keep them unambiguous.
    for (const auto& [from, to] : c.replaced) expected = corvane::testing::replaced_all(expected, from, to);
    EXPECT_EQ(corvane::testing::slurp(file), expected);
    // The expected status follows from the case itself: no replacements means Unchanged, one or
    // more means Written.
    EXPECT_EQ(*written, c.replaced.empty() ? corvane::NoteWriteStatus::Unchanged : corvane::NoteWriteStatus::Written);
  }
}

}  // namespace
}  // namespace kept_layout_test
