/*
 * Checks research notes in both directions. deserialize_research_frontmatter reads a block into a
 * record that keeps texts as written, and search_attempts_from_front_matter then turns its search
 * entries into typed attempts. render_research_note goes the other way from a ResearchNote and two
 * title tables, and its block is read back at the end. Keys the reader does not know are gathered
 * in custom_fields.
 */
#include <gtest/gtest.h>

#include "notes/research_frontmatter.hpp"

namespace research_frontmatter_test {

namespace {

using namespace corvane;

TEST(ResearchFrontmatter, ReadsTheRecord) {
  auto rec = deserialize_research_frontmatter(
      "type: research\n"
      "title: 1850\n"
      "aliases: [a]\n"
      "status: solved\n"
      "people:\n- '[[I3|Anna]]'\n"
      "log:\n- date: 2024-01-02\n  text: looked\n- text: more\n"
      "searches:\n-\n- portal: ' X '\n  kinds: [Birth, ' M ', x, d]\n  from: 1850\n  to: ~\n  found: '[[@S12@|label]]'\n"
      "conclusion: 'null'\n"
      "id: '@Q1@'\n"
      "Title: t\n");
  ASSERT_TRUE(rec) << rec.error().message;
  // An unquoted number is accepted for a text field and kept as its text; a year such as `from`
  // has to be an integer.
  EXPECT_EQ(rec->title, "1850");
  EXPECT_EQ(rec->status, "solved");
  EXPECT_EQ(rec->people, (std::vector<std::string>{"[[I3|Anna]]"}));
  ASSERT_EQ(rec->log.size(), 2u);
  EXPECT_EQ(rec->log[0].date, "2024-01-02");
  EXPECT_FALSE(rec->log[1].date);
  // The bare `-` still counts here as an entry with no fields; it is dropped only by the
  // conversion to attempts below.
  ASSERT_EQ(rec->searches.size(), 2u);
  EXPECT_EQ(rec->searches[1].from, 1850);
  EXPECT_FALSE(rec->searches[1].to);
  // The quotes make this the text "null" and not an absent value.
  EXPECT_EQ(rec->conclusion, "null");
  // `id` is accepted as a second name for gedcom_id, while `Title` does not match `title` and
  // lands in the custom fields.
  EXPECT_EQ(rec->gedcom_id, "@Q1@");
  EXPECT_TRUE(rec->custom_fields.contains("type"));
  EXPECT_TRUE(rec->custom_fields.contains("Title"));

  auto attempts = search_attempts_from_front_matter(rec->searches);
  ASSERT_EQ(attempts.size(), 1u);  // the empty entry holds nothing
  EXPECT_EQ(attempts[0].portal, "X");
  // Kinds are trimmed and matched without regard to case, as whole words or single letters. The
  // unknown "x" is skipped without an error, so four entries give three kinds.
  EXPECT_EQ(attempts[0].kinds, (std::vector<SearchKind>{SearchKind::Birth, SearchKind::Marriage, SearchKind::Death}));
  ASSERT_TRUE(std::holds_alternative<SearchAttemptFound>(attempts[0].outcome));
  EXPECT_EQ(std::get<SearchAttemptFound>(attempts[0].outcome).target, CitationTarget(SourceId{"S12"}));

  // No field is required here, so an empty block is a valid, empty record.
  auto empty = deserialize_research_frontmatter("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->title.empty() && empty->custom_fields.empty());
}

TEST(ResearchFrontmatter, RefusedShapes) {
  // Using both names of gedcom_id counts as giving it twice. An explicit `~` is refused both as a
  // list and as a search entry, although a bare `-` entry was accepted above.
  const std::pair<const char*, const char*> cases[] = {
      {"gedcom_id: a\nid: b\n", "duplicate field `gedcom_id`"},
      {"people: '[[x]]'\n", "expected a sequence"},
      {"people: ~\n", "expected a sequence"},
      {"searches: ~\n", "expected a sequence"},
      {"searches:\n  portal: x\n", "expected a sequence"},
      {"searches:\n- ~\n", "expected struct SearchFm"},
      {"searches:\n- from: '1850'\n", "expected i32"},
      {"searches:\n- from: 1850.5\n", "expected i32"},
      {"searches:\n- date: a\n  date: b\n", "duplicate field `date`"},
      {"log:\n- 5\n", "expected struct LogFm"},
      {"- a\n", "expected struct ResearchFrontmatter"},
      {"x: !tag 1\n", "untagged and internally tagged enums do not support enum input"},
  };
  for (const auto& [block, part] : cases) {
    auto rec = deserialize_research_frontmatter(block);
    ASSERT_FALSE(rec) << block;
    EXPECT_NE(rec.error().message.find(part), std::string::npos) << block << " -> " << rec.error().message;
  }
}

TEST(ResearchFrontmatter, FoundTargets) {
  struct Case {
    const char* found;
    std::optional<CitationTarget> target;  // nullopt: negative
  };
  // S followed by digits, or S_abc, is taken as a source id once brackets, label and @ signs are
  // gone. Other text keeps its brackets as written. If nothing is left after cutting heading and
  // label, as with [[#head]], the search counts as negative.
  const Case cases[] = {
      {"[[S12]]", SourceId{"S12"}},
      {"@S12@", SourceId{"S12"}},
      {"[[@S12@|label]]", SourceId{"S12"}},
      {"S_abc", SourceId{"S_abc"}},
      {"S12a", std::string("S12a")},
      {"[[Parish book]]", std::string("[[Parish book]]")},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"[[]]", std::nullopt},
      {"[[#head]]", std::nullopt},
      {"[[|label]]", std::nullopt},
  };
  for (const auto& c : cases) {
    SearchFm s;
    s.found = c.found;
    // Keeps the entry from being empty. With a blank `found` and nothing else set it would be
    // dropped, and the size check below would fail.
    s.note = "keep";
    auto a = search_attempts_from_front_matter({s});
    ASSERT_EQ(a.size(), 1u);
    if (c.target) {
      ASSERT_TRUE(std::holds_alternative<SearchAttemptFound>(a[0].outcome)) << c.found;
      EXPECT_EQ(std::get<SearchAttemptFound>(a[0].outcome).target, *c.target) << c.found;
    } else {
      EXPECT_TRUE(std::holds_alternative<SearchAttemptNegative>(a[0].outcome)) << c.found;
    }
  }
}

TEST(ResearchFrontmatter, WritesTheNote) {
  ResearchNote note;
  note.id = "@Q1@";
  note.title = " Who was Anna? ";
  note.question = "  Parents of Anna  ";
  note.status = ResearchStatus::Abandoned;
  // Three ways to a link: an id with a title, an id without one, and free text that becomes the
  // link target itself.
  note.people = {"@I3@", "@I9@", "Free text"};
  note.log = {LogEntry{std::string(" 2024 "), " looked ", {}}};
  SearchAttempt a;
  a.portal = " Geneteka ";
  a.kinds = {SearchKind::Birth};
  a.year_from = -5;
  a.outcome = SearchAttemptFound{SourceId{"S1"}};
  note.searches = {a};
  // Holds only spaces, so no `conclusion` line is written.
  note.conclusion = "   ";
  note.custom_fields["zz"] = YamlValue::string("x");
  auto text = render_research_note(note, {{"@I3@", "Anna Nowak"}}, {{"@S1@", "Parish book"}});
  ASSERT_TRUE(text.has_value());
  // Trimming differs by field: question, portal, log date and alias are trimmed, while title and
  // log text keep their spaces and need quotes for them. '2024' is quoted so that it reads back as
  // text, and '@Q1@' because YAML does not let a plain scalar begin with @.
  EXPECT_EQ(*text,
            "---\n"
            "type: research\n"
            "title: ' Who was Anna? '\n"
            "aliases:\n- Who was Anna?\n"
            "question: Parents of Anna\n"
            "status: abandoned\n"
            "people:\n- '[[I3|Anna Nowak]]'\n- '[[I9]]'\n- '[[Free text]]'\n"
            "log:\n- date: '2024'\n  text: ' looked '\n"
            "searches:\n- portal: Geneteka\n  kinds:\n  - birth\n  from: -5\n  found: '[[S1|Parish book]]'\n"
            "gedcom_id: '@Q1@'\n"
            "zz: x\n"
            "---\n\n"
            "#  Who was Anna? \n");
  auto block = *text;
  // The opening fence has no newline before it, so find hits the closing one. If that is at n, the
  // block runs from 4 up to and including n, which is n - 3 characters.
  block = block.substr(4, block.find("\n---\n") - 3);
  auto rec = deserialize_research_frontmatter(block);
  ASSERT_TRUE(rec) << rec.error().message;
  // Compared with its outer spaces, which survive the trip thanks to the quotes.
  EXPECT_EQ(rec->title, note.title);
  EXPECT_EQ(rec->searches[0].from, -5);
}

}  // namespace

}  // namespace research_frontmatter_test
