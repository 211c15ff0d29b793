/*
 * Checks how persons' names are displayed, turned into note titles and made fit for file names,
 * how wikilinks are parted and written back, and how a whole name is recovered from a note's
 * title. Most tests run a table of inputs against exact outputs. The link parser is also compared
 * with a plain reference parser on many random texts, where both must return views of the same
 * bytes.
 */
#include <gtest/gtest.h>

#include <random>

#include "model/names.hpp"
#include "note_stem.hpp"
#include "text.hpp"
#include "wikilink.hpp"

namespace corvane::names_test {
namespace {

using Strings = std::vector<std::string>;
using O = std::optional<std::string>;

Person named(O full, O given, O surname, O maiden) {
  Person p = Person::create("@I1@");
  p.name.full = full;
  p.name.given = given;
  p.name.surname = surname;
  p.name.maiden = maiden;
  return p;
}

// Maiden display puts the maiden name in place of the surname at the end of the full name,
// matching "nowak" to "Nowak" without regard to case. If the surname does not match, the last word
// gives way, but a name of one word equal to the maiden name stays. A blank maiden name counts as
// missing. Without a full name, Surname display joins the given name and surname, with the maiden
// name standing in for a missing surname.
TEST(MarkdownNames, FormatPersonName) {
  struct Case {
    Person p;
    NameDisplay display;
    const char* out;
  };
  const Case cases[] = {
      {named("Anna Nowak", "Anna", "Nowak", "Kowalska"), NameDisplay::Surname, "Anna Nowak"},
      {named("Anna Nowak", "Anna", "Nowak", "Kowalska"), NameDisplay::Maiden, "Anna Kowalska"},
      {named("Anna Maria Nowak", {}, "nowak", "Kowalska"), NameDisplay::Maiden, "Anna Maria Kowalska"},
      {named("Anna Nowak", {}, "Zielińska", "Kowalska"), NameDisplay::Maiden, "Anna Kowalska"},
      {named("Anna Kowalska", {}, {}, "Kowalska"), NameDisplay::Maiden, "Anna Kowalska"},
      {named("Kowalska", {}, {}, "Kowalska"), NameDisplay::Maiden, "Kowalska"},
      {named({}, {}, {}, "Kowalska"), NameDisplay::Maiden, "Kowalska"},
      {named("  Anna  Nowak ", {}, "Nowak", "  "), NameDisplay::Maiden, "Anna  Nowak"},
      {named({}, "Jan", {}, "Kowalska"), NameDisplay::Surname, "Jan Kowalska"},
      {named({}, " Jan ", {}, {}), NameDisplay::Surname, "Jan"},
      {named({}, {}, "Nowak", {}), NameDisplay::Surname, "Nowak"},
      {named(" ", {}, {}, {}), NameDisplay::Surname, ""},
      {named({}, {}, {}, {}), NameDisplay::Maiden, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(format_person_name(c.p, c.display), c.out) << c.out;
}

Event dated(EventKind k, O date, O place = {}) {
  Event e;
  e.kind = k;
  e.date = date;
  if (place) e.place = PlaceRef{std::nullopt, *place};
  return e;
}

TEST(MarkdownNames, TitleCandidates) {
  Person jan = named({}, "Jan", "Kowalski", {});
  jan.birth = dated(EventKind::Birth, "1850", "Kraków?");
  jan.death = dated(EventKind::Death, "1910");
  // Candidates run from the plain name to longer ones: birth year, both years, then birth year
  // with place. The place passes through the file name rules, so "Kraków?" loses its question
  // mark.
  EXPECT_EQ(person_note_title_candidates(jan),
            (Strings{"Jan Kowalski", "Jan Kowalski (1850)", "Jan Kowalski (1850\u20131910)",
                     "Jan Kowalski (1850, Kraków)"}));

  Person nobody = Person::create("@I2@");
  EXPECT_EQ(person_note_base_title(nobody), "Unknown");
  nobody.birth = dated(EventKind::Birth, "1900");
  EXPECT_EQ(person_note_title_candidates(nobody), (Strings{"Unknown", "Unknown (1900)"}));

  Person placed = named({}, "N", {}, {});
  // A date with no year in it leaves the place as the only addition.
  placed.birth = dated(EventKind::Birth, "sometime", "Lwów");
  EXPECT_EQ(person_note_title_candidates(placed), (Strings{"N", "N (Lwów)"}));
  // The place is cleaned to nothing here, so no candidate with empty brackets may appear.
  placed.birth->place->text = "??";
  EXPECT_EQ(person_note_title_candidates(placed), Strings{"N"});

  Person died = named({}, "N", {}, {});
  // A death year alone adds no candidate; the year range needs a birth year as well.
  died.death = dated(EventKind::Death, "1910");
  EXPECT_EQ(person_note_title_candidates(died), Strings{"N"});

  Person odd = named("A/B", {}, {}, {});
  odd.birth = dated(EventKind::Birth, "-5");
  EXPECT_EQ(person_note_title_candidates(odd), (Strings{"A B", "A B (-5)"}));
}

TEST(MarkdownNoteStems, Sanitize) {
  struct Case {
    std::string in, out;
  };
  // Forbidden characters act as spaces, runs of white space shrink to one, and dots and spaces at
  // the end go. Device names are judged by the part before the first dot, in any case, so
  // "Nul.old" gets an underscore but "COM10" and "CON x" do not. One literal is written in two
  // pieces because the hex escape would otherwise take the following b as a further digit.
  const Case cases[] = {
      {"a/b:c", "a b c"},
      {"Who? Me!", "Who Me!"},
      {"[[Link]]", "Link"},
      {"  Jan\t\tKowalski \n", "Jan Kowalski"},
      {"Dr. J. ...", "Dr. J"},
      {"...", ""},
      {"?", ""},
      {"Smith . .", "Smith"},
      {"con", "con_"},
      {"Nul.old", "Nul.old_"},
      {"lpt1", "lpt1_"},
      {"Lpt1.md.bak", "Lpt1.md.bak_"},
      {"LPT0", "LPT0"},
      {"COM10", "COM10"},
      {"CONSOLE", "CONSOLE"},
      {"CON x", "CON x"},
      {std::string(150, 'a'), std::string(120, 'a')},
      // Unicode white space: no-break space, ideographic space, line separator.
      {"Jan\u00A0Kowalski", "Jan Kowalski"},
      {"\u3000a\u2028b ", "a b"},
      {"x\u200By", "x\u200By"},  // zero width space is not white space
      // Bytes that are not UTF-8 each become U+FFFD; valid neighbours stay.
      {"a\xFF" "b", "a\uFFFDb"},
      {"\xC3", "\uFFFD"},
      {"Jan \xE2\x82", "Jan \uFFFD\uFFFD"},
      {"\xED\xA0\x80 x", "\uFFFD\uFFFD\uFFFD x"},
      {"\xC3\xA9\x80 \uFFFD", "\u00E9\uFFFD \uFFFD"},
      {"\xF0\x9F\x98\x80 ok.", "\U0001F600 ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_note_stem(c.in), c.out) << c.in;

  // Besides the limit of 120 characters there is one of 200 bytes. The letter takes two bytes, so
  // 100 of them just fit and the 101st is dropped.
  std::string two = "";
  for (int i = 0; i < 100; ++i) two += "ż";
  EXPECT_EQ(sanitize_note_stem(two), two);
  EXPECT_EQ(sanitize_note_stem(two + "ż"), two);
  std::string three;
  for (int i = 0; i < 70; ++i) three += "€";
  // Seventy signs of three bytes make 210. Only whole characters are kept, so 66 of them remain,
  // 198 bytes, as a 67th would reach 201.
  EXPECT_EQ(sanitize_note_stem(three).size(), 198u);
  // The cut to 120 characters leaves the dot at the end, so trailing dots must be stripped after
  // cutting, not only before; 119 letters remain.
  std::string cut_at_dot(121, 'a');
  cut_at_dot[119] = '.';
  EXPECT_EQ(sanitize_note_stem(cut_at_dot), std::string(119, 'a'));
}

TEST(MarkdownNoteStems, FromId) {
  EXPECT_EQ(note_stem_from_id("@I12@"), "I12");
  EXPECT_EQ(note_stem_from_id("@S3@"), "S3");
  EXPECT_EQ(note_stem_from_id("U7"), "U7");
  // Nothing is left between the marks, and a stem must not be empty, so a fixed word steps in.
  EXPECT_EQ(note_stem_from_id("@@"), "Unknown");
  EXPECT_EQ(note_stem_from_id("@I/1@"), "I 1");
  // Ids with and without the marks share a stem, so a stem alone does not tell the two apart.
  EXPECT_EQ(note_stem_from_id("I1"), note_stem_from_id("@I1@"));
}

TEST(MarkdownWikilink, Parse) {
  struct Case {
    const char* in;
    const char* target;
    O heading, alias;
  };
  // The first bar splits off the alias and the first hash before it the heading, so later marks
  // stay inside their part. A text without both pairs of brackets becomes the target whole,
  // trimmed but with its brackets kept. A heading or alias that is present but empty differs from
  // one that is missing.
  const Case cases[] = {
      {"[[@I12@]]", "@I12@", {}, {}},
      {"  [[ Jan Kowalski | grandfather ]]  ", "Jan Kowalski", {}, "grandfather"},
      {"[[Parish book#Baptisms|book]]", "Parish book", "Baptisms", "book"},
      {"[[a|b#c]]", "a", {}, "b#c"},
      {"[[a#b#c]]", "a", "b#c", {}},
      {"[[a#b|c|d]]", "a", "b", "c|d"},
      {"[[a#]]", "a", "", {}},
      {"[[a|]]", "a", {}, ""},
      {"[[]]", "", {}, {}},
      {"[[ ]]", "", {}, {}},
      {"[[a]", "[[a]", {}, {}},
      {"[[", "[[", {}, {}},
      {"[[]", "[[]", {}, {}},
      {"x [[a]]", "x [[a]]", {}, {}},
      {"[[[a]]]", "[a]", {}, {}},
      {"[[a [[b]] c]]", "a [[b]] c", {}, {}},
      {"@I12@", "@I12@", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    Wikilink w = parse_wikilink_owned(c.in);
    EXPECT_EQ(w.target, c.target);
    EXPECT_EQ(w.heading, c.heading);
    EXPECT_EQ(w.alias, c.alias);
  }
  // The empty heading has to survive parsing, or the hash would be lost on writing back.
  EXPECT_EQ(format_wikilink(parse_wikilink_owned("[[a#]]")), "[[a#]]");
  EXPECT_EQ(format_wikilink(Wikilink{"a", "x|y", {}}), "[[a#x|y]]");
  // The list may mix bracketed links and bare ids; targets are compared with case.
  EXPECT_TRUE(links_name_target({"[[@I1@|Jan]]", "@I2@"}, "@I2@"));
  EXPECT_FALSE(links_name_target({"[[@I1@|Jan]]", "@I2@"}, "@i2@"));
}

// The link's parts by the definition: trimmed, inside "[[" and "]]", the
// alias after the first '|', the heading after the first '#' before it.
WikilinkView wikilink_by_definition(std::string_view text) {
  std::string_view t = text::trim(text);
  WikilinkView link;
  if (t.size() >= 4 && t.starts_with("[[") && t.ends_with("]]")) {
    std::string_view rest = t.substr(2, t.size() - 4);
    // The alias has to be cut off before the hash is sought: in "a|b#c" the hash belongs to the
    // alias, and the other order would make a heading of it.
    if (auto bar = rest.find('|'); bar != std::string_view::npos) {
      link.alias = text::trim(rest.substr(bar + 1));
      rest = rest.substr(0, bar);
    }
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
      link.heading = text::trim(rest.substr(hash + 1));
      rest = rest.substr(0, hash);
    }
    link.target = text::trim(rest);
  } else {
    link.target = t;
  }
  return link;
}

TEST(MarkdownWikilink, RandomLinksPartAsTheDefinitionParts) {
  // Marks and white space (ASCII and not) anywhere in links of every length
  // around the sixteen bytes looked at once; the parts are the same views.
  const std::string_view pieces[] = {"[[", "]]", "[", "]", "|", "#", " ", "\t", "a", "Zb", "\xC5\x84",
                                     "\xC2\xA0", "\xE3\x80\x80", "0123456789", "x"};
  // The fixed seed makes a failing round come back on the next run with the same standard library.
  std::mt19937 rng(70);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 40000; ++round) {
    std::string text;
    // Three texts in four get opening marks, and three in four closing ones, so whole links, half
    // links and plain texts all turn up.
    if (pick(4) != 0) text += pick(2) ? "[[" : " [[";
    for (std::size_t i = 0, n = pick(24); i < n; ++i) text += pieces[pick(std::size(pieces))];
    if (pick(4) != 0) text += pick(2) ? "]]" : "]] ";
    const WikilinkView got = parse_wikilink(text), want = wikilink_by_definition(text);
    // Compares addresses, not just characters: each part must be a view of the same place in the
    // text, even when it is empty.
    auto same = [](std::string_view a, std::string_view b) { return a.data() == b.data() && a.size() == b.size(); };
    ASSERT_TRUE(same(got.target, want.target)) << text;
    ASSERT_EQ(got.heading.has_value(), want.heading.has_value()) << text;
    if (got.heading) {
      ASSERT_TRUE(same(*got.heading, *want.heading)) << text;
    }
    ASSERT_EQ(got.alias.has_value(), want.alias.has_value()) << text;
    if (got.alias) {
      ASSERT_TRUE(same(*got.alias, *want.alias)) << text;
    }
  }
}

// A loaded person (its full name the parts joined) takes the whole name its
// note's title was made of, when the title holds every word of the parts;
// any other first alias leaves it as it was.
TEST(MarkdownNames, TheWholeNameComesBackFromTheNotesTitle) {
  struct Case {
    const char* what;
    O given, surname, maiden;
    Strings aliases;
    O birth;
    const char* full;
  };
  // A trailing number and a bracketed birth year are taken off before the words are compared. "Jan
  // Maria Lis (1850) 2" thus yields the name, but with 1851 in the brackets and a birth in 1850
  // the alias is refused. Word order does not matter.
  const Case cases[] = {
      {"a middle name the parts leave out", "Joseph", "Torture", {}, {"Joseph Tag Torture"}, {}, "Joseph Tag Torture"},
      {"the same, with its birth year and a number", "Jan", "Lis", {}, {"Jan Maria Lis (1850) 2"}, "1850",
       "Jan Maria Lis"},
      {"numbered only", "Jan", "Lis", {}, {"Jan Maria Lis 3", "JM"}, {}, "Jan Maria Lis"},
      {"surname first", "鼐", "史", {}, {"史 鼐"}, {}, "史 鼐"},
      {"a maiden name without a surname", "Anna", {}, "Nowak", {"Anna Maria Nowak"}, {}, "Anna Maria Nowak"},
      {"the title the parts give", "Jan", "Lis", {}, {"Jan Lis (1850)"}, "1850", "Jan Lis"},
      {"a nickname as the first alias", "John", "Smith", {}, {"Jack"}, {}, "John Smith"},
      {"a title without the surname", "Joseph", "Torture", {}, {"Joseph Tag"}, {}, "Joseph Torture"},
      {"a title of another birth year", "Jan", "Lis", {}, {"Jan Maria Lis (1851)"}, "1850", "Jan Lis"},
      {"no aliases", "Jan", "Lis", {}, {}, {}, "Jan Lis"},
      {"no name", {}, {}, {}, {"Unknown 4"}, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Builds the full name as loading does, with the maiden name standing in for a missing
    // surname.
    Person p = named(join_name_parts(c.given, c.surname ? c.surname : c.maiden), c.given, c.surname, c.maiden);
    p.aliases = c.aliases;
    if (c.birth) {
      Event birth;
      birth.kind = EventKind::Birth;
      birth.date = c.birth;
      p.birth = birth;
    }
    take_whole_name_from_title(p);
    EXPECT_EQ(p.name.full, c.full ? O(c.full) : O());
  }
}

}  // namespace
}  // namespace corvane::names_test
