/*
 * Builds small family trees in memory, runs the line builders for the family sheet, ahnentafel,
 * descendant register and person summary over them, and compares the output as flat text rows.
 * rows_of turns each ReportLine into one string, so a wrong size, indent, bold flag or anchor
 * fails the same comparison as a wrong word. The tree functions return a new tree on each call,
 * which lets a test overwrite persons, events and citations without touching another test.
 * Expected rows depend on the order in which families, events and children are stored, so a change
 * to a shared tree shifts rows in several tests. The last two tests also switch the thread's
 * locale, and there the order of calls matters.
 */
#include "reports/text_reports.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "dates/display.hpp"
#include "i18n/locale.hpp"
#include "model/kind_labels.hpp"
#include "reports/english_names.hpp"
#include "reports/pdf_tools.hpp"

namespace corvane::text_reports_test {
namespace {

using testing::add_family;
using testing::add_person;
using testing::event_of;
using testing::person_of;

// Text, size, indent, bold and anchor of each line, one per row.
std::vector<std::string> rows_of(const std::vector<ReportLine>& lines) {
  std::vector<std::string> out;
  // A line without an anchor gives four fields and no trailing bar; one with an anchor gives five,
  // as in "1 Adam Wolny|10|0|b|@I6@".
  for (const auto& l : lines)
    out.push_back(fmt::format("{}|{}|{}|{}{}", l.text, l.size, l.indent, l.bold ? "b" : "-",
                              l.index_anchor ? "|" + *l.index_anchor : ""));
  return out;
}

// The target is either a SourceId, which points at a stored source, or a std::string, which is
// free text. Ids are written here without the at signs of the map key: SourceId{"S1"} finds the
// source stored under "@S1@".
SourceCitation cite(CitationTarget target, std::optional<std::string> page = std::nullopt) {
  SourceCitation c;
  c.target = std::move(target);
  c.page = std::move(page);
  return c;
}

// Jan (1850 Warsaw–1920) and Anna (1855) married twice (1875 Krakow, 1901);
// children Piotr (1876) and Maria; Piotr × Ewa 1900 with no union number;
// Maria in a family of her own with no partner and in one with no marriage.
FamilyTree two_unions() {
  FamilyTree t;
  Person jan = person_of("@I1@", "Jan", "Kowalski", Sex::Male, "1850", "1920");
  // Writing through the arrow needs a birth to exist; the "1850" passed to person_of provides it.
  jan.birth->place = PlaceRef{std::nullopt, "Warsaw"};
  add_person(t, jan);
  add_person(t, person_of("@I2@", "Anna", "Nowak", Sex::Female, "1855"));
  add_person(t, person_of("@I3@", "Piotr", "Kowalski", Sex::Male, "1876"));
  add_person(t, person_of("@I4@", "Maria", "Kowalska", Sex::Female));
  add_person(t, person_of("@I5@", "Ewa", "Lis", Sex::Female));
  add_person(t, person_of("@I6@", "Adam", "Wolny", Sex::Male));
  add_family(t, "@F1@", "@I1@", "@I2@", {"@I3@", "@I4@"}, {event_of(EventKind::Marriage, "1875", "Krakow")});
  // The spouses are stored the other way round from @F1@, so a report that printed them as stored
  // would put Anna first in one union and Jan first in the other.
  add_family(t, "@F2@", "@I2@", "@I1@", {}, {event_of(EventKind::Marriage, "1901")});
  t.families.at("@F1@").union_id = UnionId{1};
  t.families.at("@F2@").union_id = UnionId{2};
  // The order of these events matters: the engagement comes before the first marriage and a second
  // marriage follows, so taking the first event, or the last marriage, would show 1899 or 1950 in
  // place of 1900.
  add_family(t, "@F3@", "@I3@", "@I5@", {},
             {event_of(EventKind::Engagement, "1899"), event_of(EventKind::Marriage, "1900"),
              event_of(EventKind::Marriage, "1950")});
  add_family(t, "@F4@", "@I4@", std::nullopt, {});
  // A marriage event with no details is not the same as no event: this family gets a bare "m." row
  // on the sheet, while @F4@ gets none.
  add_family(t, "@F5@", "@I6@", "@I4@", {}, {event_of(EventKind::Marriage)});
  return t;
}

// The sheet prints one block per family the person is a spouse in. The small empty row of size 6
// stands between blocks, so none follows the last one, and the union number comes with the year of
// the marriage.
TEST(FamilySheet, UnionsWithPartnersMarriageAndChildren) {
  FamilyTree t = two_unions();
  EXPECT_EQ(rows_of(family_sheet_lines(t, "@I1@")), (std::vector<std::string>{
                                                        "Family Group Sheet|18|0|b",
                                                        "Union 1 (1875)|10|0|-",
                                                        "Jan Kowalski (b. 1850 Warsaw – d. 1920)|12|0|b",
                                                        "Anna Nowak (b. 1855)|12|0|b",
                                                        "m. 1875 Krakow|10|4|-",
                                                        "Children:|10|4|b",
                                                        "1. Piotr Kowalski (b. 1876)|10|8|-",
                                                        "2. Maria Kowalska|10|8|-",
                                                        "|6|0|-",
                                                        // Stored wife first: the husband first.
                                                        "Union 2 (1901)|10|0|-",
                                                        "Jan Kowalski (b. 1850 Warsaw – d. 1920)|12|0|b",
                                                        "Anna Nowak (b. 1855)|12|0|b",
                                                        "m. 1901|10|4|-",
                                                    }));
  // One union record: no number; a marriage with neither date nor place is "m.".
  EXPECT_EQ(rows_of(family_sheet_lines(t, "@I4@")), (std::vector<std::string>{
                                                        "Family Group Sheet|18|0|b",
                                                        "Maria Kowalska|12|0|b",
                                                        "|6|0|-",
                                                        "Adam Wolny|12|0|b",
                                                        "Maria Kowalska|12|0|b",
                                                        "m.|10|4|-",
                                                    }));
  // Without unions: the person's own title; unknown ids: the bare id.
  EXPECT_EQ(rows_of(family_sheet_lines(t, "@I6@")).size(), 4u);
  EXPECT_EQ(rows_of(family_sheet_lines(t, "@I9@")),
            (std::vector<std::string>{"Family Group Sheet|18|0|b", "I9|12|0|b"}));
}

// Children stored in id order: Drugi (@I12@, 1890), Pierwszy (@I13@,
// 1885), Trzeci (@I14@, no date) and Czwarty (@I15@, 1885, after Pierwszy
// by id); the parents stored wife first.
FamilyTree children_out_of_birth_order() {
  FamilyTree t;
  add_person(t, person_of("@I10@", "Ojciec", "Lis", Sex::Male, "1860"));
  add_person(t, person_of("@I11@", "Matka", "Lis", Sex::Female, "1862"));
  add_person(t, person_of("@I12@", "Drugi", "Lis", Sex::Male, "1890"));
  add_person(t, person_of("@I13@", "Pierwszy", "Lis", Sex::Male, "1885"));
  add_person(t, person_of("@I14@", "Trzeci", "Lis", Sex::Female));
  add_person(t, person_of("@I15@", "Czwarty", "Lis", Sex::Female, "1885"));
  add_family(t, "@F1@", "@I11@", "@I10@", {"@I12@", "@I13@", "@I14@", "@I15@"});
  return t;
}

TEST(FamilySheet, ChildrenInBirthOrderAndTheHusbandFirst) {
  FamilyTree t = children_out_of_birth_order();
  // This family has no union number and no marriage event, so the children heading directly
  // follows the couple. Children sort by birth, undated ones last: 1885, 1885, 1890, none. Stored
  // order and id order agree in this tree, so the 1885 pair shows only that a tie is not reversed.
  EXPECT_EQ(rows_of(family_sheet_lines(t, "@I11@")), (std::vector<std::string>{
                                                         "Family Group Sheet|18|0|b",
                                                         "Ojciec Lis (b. 1860)|12|0|b",
                                                         "Matka Lis (b. 1862)|12|0|b",
                                                         "Children:|10|4|b",
                                                         "1. Pierwszy Lis (b. 1885)|10|8|-",
                                                         "2. Czwarty Lis (b. 1885)|10|8|-",
                                                         "3. Drugi Lis (b. 1890)|10|8|-",
                                                         "4. Trzeci Lis|10|8|-",
                                                     }));
  // The couple's order where the sexes say it, else as stored.
  struct Case {
    // Sexes of the spouses in stored order: first goes to @I11@, second to @I10@. A swapped case
    // expects the second stored spouse to be printed first.
    Sex first, second;
    bool swapped;
  };
  // One known sex is enough to decide: a man in the second place moves up past an unknown, and a
  // woman in the first place moves down behind one. Two unknowns or two equal sexes give no reason
  // to move anyone.
  for (const Case c : {Case{Sex::Female, Sex::Male, true}, Case{Sex::Male, Sex::Female, false},
                       Case{Sex::Unknown, Sex::Male, true}, Case{Sex::Female, Sex::Unknown, true},
                       Case{Sex::Unknown, Sex::Unknown, false}, Case{Sex::Male, Sex::Male, false},
                       Case{Sex::Female, Sex::Female, false}}) {
    // The tree is reused, but both sexes are overwritten in each round, so no case depends on the
    // one before.
    t.persons.at("@I11@").sex = c.first;
    t.persons.at("@I10@").sex = c.second;
    // Asked for @I10@ here and for @I11@ above: the order of the couple does not depend on whose
    // sheet it is.
    auto rows = rows_of(family_sheet_lines(t, "@I10@"));
    // Stops the test before the indexing below could read past the end of a short result.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1].starts_with("Ojciec"), c.swapped) << static_cast<int>(c.first) << static_cast<int>(c.second);
    EXPECT_EQ(rows[2].starts_with("Matka"), c.swapped);
  }
}

TEST(FamilySheet, MissingFamiliesAndAPlaceOnlyMarriage) {
  FamilyTree t = two_unions();
  Person& jan = t.persons.at("@I1@");
  // The sheet follows the person's own list of family ids and does not check that he is one of the
  // couple.
  jan.families_as_spouse = {"@F404@", "@F3@"};  // @F3@ is not his: still printed as stored
  t.families.at("@F3@").events = {event_of(EventKind::Marriage, std::nullopt, "Lwów")};
  auto rows = rows_of(family_sheet_lines(t, "@I1@"));
  // Row 0 is the title, 1 the separator, 2 and 3 are Piotr and Ewa, and 4 is the marriage. @F3@
  // has no union number, so no heading row shifts these positions.
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[1], "|6|0|-");  // the first id named no family: a separator first
  EXPECT_EQ(rows[4], "m. Lwów|10|4|-");
  FamilyTree lone;
  add_person(lone, person_of("@I1@", "Solo", "S", Sex::Male));
  lone.persons.at("@I1@").families_as_spouse = {"@F1@"};
  // The list of families is not empty, so the person's name is not printed as it is for someone
  // without families; the only id names no family, which leaves the title alone.
  EXPECT_EQ(rows_of(family_sheet_lines(lone, "@I1@")), (std::vector<std::string>{"Family Group Sheet|18|0|b"}));
}

TEST(AncestorAndDescendantLines, AhnentafelGroupsByGeneration) {
  FamilyTree t = two_unions();
  add_person(t, person_of("@I7@", "Karol", "Kowalski", Sex::Male));
  // Karol is the father of Jan, who is number 2, so he becomes 2 × 2 = 4. There is no mother for
  // Jan, and number 5 gets no row.
  add_family(t, "@F6@", "@I7@", std::nullopt, {"@I1@"});
  // A father has twice his child's number and a mother twice plus one: Piotr 1, Jan 2, Anna 3.
  // Anna's parents would be 6 and 7; being unknown, they leave neither rows nor gaps.
  EXPECT_EQ(rows_of(ahnentafel_lines(t, "@I3@")), (std::vector<std::string>{
                                                      "Ahnentafel — Piotr Kowalski (b. 1876)|16|0|b",
                                                      "|10|0|-",
                                                      "Subject|12|0|b",
                                                      "1. Piotr Kowalski (b. 1876)|10|4|-",
                                                      "Parents|12|0|b",
                                                      "2. Jan Kowalski (b. 1850 Warsaw – d. 1920)|10|4|-",
                                                      "3. Anna Nowak (b. 1855)|10|4|-",
                                                      "Grandparents|12|0|b",
                                                      "4. Karol Kowalski|10|4|-",
                                                  }));
  // An unknown id still gives a title and the spacer, but no "Subject" heading, since there is
  // nobody to list under it.
  EXPECT_EQ(rows_of(ahnentafel_lines(t, "@I99@")),
            (std::vector<std::string>{"Ahnentafel — I99|16|0|b", "|10|0|-"}));
}

TEST(AncestorAndDescendantLines, GenerationHeadingsBeyondGreatGrandparents) {
  FamilyTree t;
  // Eight men in one line of descent, each the father of the one before, so @I0@ is number 1, @I1@
  // is 2, @I2@ is 4 and @Ik@ is 2 to the power k.
  for (int i = 0; i < 8; ++i) add_person(t, person_of(fmt::format("@I{}@", i), "G", fmt::format("{}", i), Sex::Male));
  for (int i = 0; i < 7; ++i)
    add_family(t, fmt::format("@F{}@", i), fmt::format("@I{}@", i + 1), std::nullopt, {fmt::format("@I{}@", i)});
  std::vector<std::string> headings;
  // Size 12 picks out the generation headings: the title is 16, and the person and spacer rows are
  // 10.
  for (const auto& l : ahnentafel_lines(t, "@I0@"))
    if (l.size == 12) headings.push_back(l.text);
  EXPECT_EQ(headings, (std::vector<std::string>{"Subject", "Parents", "Grandparents", "Great-grandparents",
                                                "Generation 5", "Generation 6", "Generation 7"}));
  EXPECT_EQ(ahnentafel_lines(t, "@I0@").back().text, "64. G 6");  // @I7@ (128) is beyond the limit
}

TEST(AncestorAndDescendantLines, RegisterWithSpouseLines) {
  FamilyTree t = two_unions();
  // Each generation moves 5 to the right, and a spouse line sits 4 further in than its person.
  // Only person rows carry an index anchor. With a union number the year goes into the trailing
  // label; without one it stands before the name, as in "× 1900 Ewa Lis". Both spouse lines come
  // before the first child.
  EXPECT_EQ(rows_of(descendant_register_lines(t, "@I1@")),
            (std::vector<std::string>{
                "Descendants — Jan Kowalski (b. 1850 Warsaw – d. 1920)|16|0|b",
                "|10|0|-",
                "1 Jan Kowalski (b. 1850 Warsaw – d. 1920)|10|0|b|@I1@",
                "× Anna Nowak (b. 1855) · Union 1 (1875)|9.5|4|-",
                "× Anna Nowak (b. 1855) · Union 2 (1901)|9.5|4|-",
                "1.1 Piotr Kowalski (b. 1876)|10|5|-|@I3@",
                "× 1900 Ewa Lis|9.5|9|-",  // the first marriage event, not the engagement or the later one
                "1.2 Maria Kowalska|10|5|-|@I4@",
                "× Adam Wolny|9.5|9|-",  // from @F5@; @F4@ has no other partner: no line
            }));
  EXPECT_EQ(rows_of(descendant_register_lines(t, "@I6@")),
            (std::vector<std::string>{"Descendants — Adam Wolny|16|0|b", "|10|0|-", "1 Adam Wolny|10|0|b|@I6@",
                                      "× Maria Kowalska|9.5|4|-"}));
}

TEST(IndividualSummary, EveryFactInItsSection) {
  FamilyTree t = two_unions();
  Source titled;
  titled.id = "@S1@";
  titled.title = "Parish book";
  t.sources.emplace("@S1@", titled);
  Source blank;
  blank.id = "@S3@";
  // Spaces only: the title must count as missing, so a citation falls back to the id and does not
  // print an empty name.
  blank.title = "  ";
  t.sources.emplace("@S3@", blank);

  Person& jan = t.persons.at("@I1@");
  jan.name.nickname = "Janek";
  // The maiden name gets a row because a surname is present too; without a surname it would take
  // the surname's place in the title.
  jan.name.maiden = "Nowy";
  // A blank prefix must leave no "Prefix" row, unlike the suffix set next.
  jan.name.prefix = " ";
  jan.name.suffix = "Jr.";
  jan.birth = event_of(EventKind::Birth, "1850-03-01", "Warsaw");
  jan.birth->texts_mut().cause = "fever";
  jan.birth->texts_mut().note = "see register";
  jan.birth->sources = {cite(SourceId{"S1"}, "p. 4")};
  // Replaces the 1920 death with one that has neither date nor place. The row then reads "Died
  // (date unknown)", and the title loses its death part.
  jan.death = event_of(EventKind::Death);
  Event christening = event_of(EventKind::Other, "1850");
  // The typed name becomes the label in the Events section, but the Sources section keeps the
  // kind, so this event's citation is listed under "Other".
  christening.event_type = "Christening";
  christening.sources = {cite(SourceId{"S3"})};
  Event other = event_of(EventKind::Other);
  other.value = "x";
  SourceCitation shown = cite(SourceId{"S3"});
  // A display text on the citation wins over the target, so the blank source @S3@ is not what gets
  // printed here.
  shown.display = "Shown text";
  other.sources = {shown};
  jan.events = {christening, other, event_of(EventKind::MarriageLicense, std::nullopt, "Kraków")};
  Attribute job;
  job.kind = AttributeKind::Occupation;
  job.value = "Miller";
  job.date = "1880";
  job.place = PlaceRef{std::nullopt, "Krakow"};
  Attribute origin;
  // No value, date or place: the row is the bare label, with no colon.
  origin.kind = AttributeKind::NationalOrigin;
  Attribute typed;
  typed.kind = AttributeKind::Fact;
  // For a Fact the typed name is the label; its citation is still listed under "Attribute".
  typed.attribute_type = "Height";
  typed.value = "180";
  SourceCitation free = cite(std::string("Family letter"));
  free.data_date = "1901";
  typed.sources = {free};
  jan.attributes = {job, origin, typed};
  // No source has this id, so the row shows the id itself, followed by the page.
  jan.sources = {cite(SourceId{"S9"}, "12")};
  // Windows line ends must not leave a carriage return in a row. The empty line in the middle
  // keeps its row, while the final line end adds none, which gives "a", "" and "b".
  jan.notes = "a\r\n\r\nb\r\n";
  t.families.at("@F1@").events.front().sources = {cite(SourceId{"S1"})};
  // A citation on the family itself does not reach the summary; the one on its marriage event, set
  // just above, does.
  t.families.at("@F1@").sources = {cite(SourceId{"S1"}, "never shown")};

  EXPECT_EQ(rows_of(person_summary_lines(t, "@I1@")),
            (std::vector<std::string>{
                "Jan Kowalski (b. 1850 Warsaw)|16|0|b",
                "|9|0|-",
                "Nickname: Janek|10|0|-",
                "Maiden name: Nowy|10|0|-",
                "Suffix: Jr.|10|0|-",
                "Born: 1850-03-01, Warsaw · cause: fever — see register|10|0|-",
                "Died (date unknown)|10|0|-",
                "|9|0|-",
                "Events|12|0|b",
                "Christening: 1850|10|4|-",
                "Other: value: x|10|4|-",
                "Marriage License: Kraków|10|4|-",
                "|9|0|-",
                "Attributes|12|0|b",
                "Occupation: Miller · 1880, Krakow|10|4|-",
                "National origin|10|4|-",
                "Height: 180|10|4|-",
                "|9|0|-",
                "Family|12|0|b",
                "Spouse: Anna Nowak (b. 1855) · Union 1 (1875)|10|4|-",
                "Marriage: 1875, Krakow|9.5|8|-",
                "Child: Piotr Kowalski (b. 1876)|9.5|8|-",
                "Child: Maria Kowalska|9.5|8|-",
                "Spouse: Anna Nowak (b. 1855) · Union 2 (1901)|10|4|-",
                "Marriage: 1901|9.5|8|-",
                "|9|0|-",
                "Sources|12|0|b",
                "General: S9, 12|8.5|8|-",
                "Birth: Parish book, p. 4|8.5|8|-",
                "Other: S3|8.5|8|-",  // a blank source title: no display text, the stored id
                "Other: Shown text|8.5|8|-",
                "Attribute: Family letter · 1901|8.5|8|-",
                "Marriage: Parish book|8.5|8|-",
                "|9|0|-",
                "Notes|12|0|b",
                "a|9.5|4|-",
                "|9.5|4|-",
                "b|9.5|4|-",
            }));
  // The id must match the stored key exactly, so "I1" without its at signs names nobody. The sheet
  // and the ahnentafel print a title for an unknown id; the summary returns no lines.
  EXPECT_TRUE(person_summary_lines(t, "I1").empty());
}

TEST(IndividualSummary, ChildrenInBirthOrder) {
  FamilyTree t = children_out_of_birth_order();
  std::vector<std::string> children;
  // @I10@ is the second stored spouse, so the children are found from that side as well. The
  // filter drops the other sections, leaving only their order to compare.
  for (const auto& row : rows_of(person_summary_lines(t, "@I10@")))
    if (row.starts_with("Child: ")) children.push_back(row);
  EXPECT_EQ(children, (std::vector<std::string>{
                          "Child: Pierwszy Lis (b. 1885)|9.5|8|-",
                          "Child: Czwarty Lis (b. 1885)|9.5|8|-",
                          "Child: Drugi Lis (b. 1890)|9.5|8|-",
                          "Child: Trzeci Lis|9.5|8|-",
                      }));
}

TEST(IndividualSummary, BareBirthAndNoSections) {
  FamilyTree t;
  Person p = person_of("@I1@", "Ola", "", Sex::Female);
  p.name.maiden = "Maj";  // no surname: no maiden row
  // A birth without date or place still gets its row, which ends after "Born: " with a space, and
  // the title shows no birth.
  p.birth = event_of(EventKind::Birth);
  // Notes made of white space only must not open a Notes section.
  p.notes = " \n ";
  add_person(t, p);
  EXPECT_EQ(rows_of(person_summary_lines(t, "@I1@")),
            (std::vector<std::string>{"Ola Maj|16|0|b", "|9|0|-", "Born: |10|0|-"}));
}

// The summary names an attribute as the English site does, not by its
// stored word.
TEST(IndividualSummary, AttributeLabelsAreTheSitesEnglishLabels) {
  // attribute_kind_label is read under the English table here, so the fixed English names are
  // compared with the words that table gives. The override lasts to the end of the test.
  ThreadLocaleOverride english(build_locale_table("en"));
  // The cast relies on the kinds being numbered from 0 to kAttributeKindCount - 1 without gaps, so
  // a newly added kind is covered without a change here.
  for (std::size_t i = 0; i < kAttributeKindCount; ++i) {
    const auto kind = static_cast<AttributeKind>(i);
    SCOPED_TRACE(attribute_kind_word(kind));
    Attribute a;
    a.kind = kind;
    EXPECT_EQ(attribute_kind_english_name(kind), attribute_kind_label(a));
  }
  FamilyTree t = two_unions();
  Attribute ssn;
  ssn.kind = AttributeKind::SocialSecurityNumber;
  ssn.value = "123-45-6789";
  t.persons.at("@I1@").attributes = {ssn};
  // Laid over the English one before the summary is built: the label must stay English even when
  // the interface is Polish.
  ThreadLocaleOverride polish(build_locale_table("pl"));
  auto rows = rows_of(person_summary_lines(t, "@I1@"));
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Social security number: 123-45-6789|10|4|-"), rows.end())
      << fmt::format("{}", fmt::join(rows, "\n"));
}

TEST(IndividualSummary, EnglishWordsWithAPolishInterface) {
  FamilyTree t = two_unions();
  t.persons.at("@I1@").birth->sources = {cite(std::string("Księga"))};
  t.families.at("@F2@").events.front().date = "ABT 1901";
  // Has to be read before the Polish override below; taken later it would equal the Polish text,
  // and the check that the two differ would fail.
  const std::string english_date = display_imprecise_date("ABT 1901");
  ThreadLocaleOverride polish(build_locale_table("pl"));
  auto rows = rows_of(person_summary_lines(t, "@I1@"));
  auto has = [&rows](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
  EXPECT_TRUE(has("Birth: Księga|8.5|8|-")) << fmt::format("{}", fmt::join(rows, "\n"));
  // life_born_text also runs under the Polish table here, so the birth text follows the interface,
  // while "Spouse" and "Union" stay English. The union label uses the plain year of "ABT 1901".
  EXPECT_TRUE(has("Spouse: Anna Nowak (" + life_born_text("1855") + ") · Union 2 (1901)|10|4|-"));
  // The date qualifier follows the interface.
  EXPECT_TRUE(has("Marriage: " + display_imprecise_date("ABT 1901") + "|9.5|8|-"));
  // Shows that the two languages differ for this date; otherwise the row check above could not
  // tell which one was used.
  EXPECT_NE(display_imprecise_date("ABT 1901"), english_date);
  EXPECT_EQ(event_kind_english_name(EventKind::MarriageLicense), "Marriage License");
  EXPECT_EQ(event_kind_english_name(EventKind::Naturalization), "Naturalization");
  // The printed name differs from the enumerator's spelling, so it cannot be derived from the
  // code's own identifier.
  EXPECT_EQ(event_kind_english_name(EventKind::BasMitzvah), "Bat Mitzvah");
}

}  // namespace
}  // namespace corvane::text_reports_test
