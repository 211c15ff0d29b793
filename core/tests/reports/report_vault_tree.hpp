/*
 * Builds one fixed family tree in memory: twenty persons, ten families and two sources. Small
 * local functions make the events and citations and put persons and families into the tree,
 * returning references through which a few records get further details. Families name their
 * members by id, and the last step derives the persons' own membership lists from them. The notes
 * on disk are compared byte for byte with what this tree produces, so a change here needs the
 * fixture rewritten and possibly the expected report texts too.
 */
#pragma once
// The family of core/tests/fixtures/report_vault, as the note writer
// writes it (ReportVault.FixtureIsWhatTheNoteWriterWrites keeps the two
// equal; CORVANE_WRITE_REPORT_VAULT=1 rewrites the folder from here).
//
//   @I1@ Wojciech Łukasiewicz (1820–1890) × @I2@ Æsa Straße (1825–1895), m. 1845
//     @I3@ Jan (1846–1910) × @I5@ Maria Nowak (1850–1920), child of @I18@ × @I19@
//       @I7@ Piotr (1872–1940) ─┐ cousins, two union records (1895, 1896)
//     @I4@ Anna (1848–1915) × @I6@ Karl Groß (1845–1905)
//       @I8@ Zofia Groß (1871–1951) ─┘
//         @I9@ Stanisław (1897–1970): Christening, attributes, citations, CRLF notes,
//              two partners: @I10@ "Helena <Hela> Kowalska & Nowak",
//              @I11@ "Róża Wiśniewska·Lis" (about 1900–about 1979)
//           @I12@ Tomasz (1921–2001) × @I14@ Ewa (1925–2010)
//             @I15@ Adam (1950) × @I16@ Beata (1955), m. 1978: living
//               @I17@ Celina (1980): living
//           @I13@ Marek (1937–2000), flagged research
//     @I20@ Ludwik (1852–1853)
#include <optional>
#include <string>
#include <vector>

#include "model/records.hpp"

namespace corvane::testing {

inline FamilyTree report_vault_tree() {
  FamilyTree t;
  // Dates are passed on as text, which lets "ABT 1930" stand beside "1897-05-01". A place is given
  // by its name alone, and without one the event's place stays unset.
  auto event = [](EventKind kind, std::optional<std::string> date, std::optional<std::string> place = std::nullopt) {
    Event e;
    e.kind = kind;
    e.date = std::move(date);
    if (place) e.place = PlaceRef{std::nullopt, *place};
    return e;
  };
  // The target is either the id of a source record or free text such as "Family Bible", which
  // refers to no record.
  auto cite = [](CitationTarget target, std::optional<std::string> page = std::nullopt) {
    SourceCitation c;
    c.target = std::move(target);
    c.page = std::move(page);
    return c;
  };
  // The place goes to the birth only, and is dropped if there is no birth date. Without a date of
  // death no death event is made at all, which is how the living persons are entered. Each id may
  // be used once, because emplace keeps an entry that already exists. The returned references are
  // used up below before the next person is added.
  auto person = [&](std::string id, std::string given, std::string surname, Sex sex, std::optional<std::string> born,
                    std::optional<std::string> died, std::optional<std::string> place = std::nullopt) -> Person& {
    Person p = Person::create(id);
    p.name.given = std::move(given);
    p.name.surname = std::move(surname);
    p.sex = sex;
    if (born) p.birth = event(EventKind::Birth, born, place);
    if (died) p.death = event(EventKind::Death, died);
    return t.persons.emplace(id, std::move(p)).first->second;
  };
  int families = 0;
  auto family = [&](std::string p1, std::string p2, std::vector<std::string> children,
                    std::optional<std::string> married, std::optional<std::string> place = std::nullopt) -> Family& {
    Family f;
    // Ids follow the order of the calls: the first family is @F1@ with union id 1. A family
    // inserted between the others renumbers those after it and so changes their notes; a new one
    // is best added at the end.
    f.id = "@F" + std::to_string(++families) + "@";
    f.partner1 = std::move(p1);
    f.partner2 = std::move(p2);
    f.children = std::move(children);
    f.union_id = UnionId{static_cast<std::uint64_t>(families)};
    if (married) f.events.push_back(event(EventKind::Marriage, married, place));
    return t.families.emplace(f.id, std::move(f)).first->second;
  };

  Source parish;
  parish.id = "@S1@";
  parish.title = "Parish register of Kraków";
  t.sources.emplace(parish.id, parish);
  Source untitled;
  untitled.id = "@S2@";
  // A single blank, so the christening below cites a source whose title shows nothing.
  untitled.title = " ";
  t.sources.emplace(untitled.id, untitled);

  person("@I1@", "Wojciech", "Łukasiewicz", Sex::Male, "1820-03-04", "1890", "Kraków");
  person("@I2@", "Æsa", "Straße", Sex::Female, "1825", "1895");
  person("@I3@", "Jan", "Łukasiewicz", Sex::Male, "1846", "1910", "Kraków");
  person("@I4@", "Anna", "Łukasiewicz", Sex::Female, "1848", "1915");
  // The surname is the married one, and the maiden name links her by name to her parents @I18@ and
  // @I19@.
  Person& maria = person("@I5@", "Maria", "Łukasiewicz", Sex::Female, "1850", "1920");
  maria.name.maiden = "Nowak";
  person("@I6@", "Karl", "Groß", Sex::Male, "1845", "1905");
  person("@I7@", "Piotr", "Łukasiewicz", Sex::Male, "1872", "1940");
  person("@I8@", "Zofia", "Groß", Sex::Female, "1871", "1951");

  Person& stan = person("@I9@", "Stanisław", "Łukasiewicz", Sex::Male, "1897-05-01", "1970-12-24", "Kraków");
  // The birth can be dereferenced because person() was given a birth date.
  stan.birth->sources = {cite(SourceId{"S1"}, "12")};
  // The kind Other leaves the naming to event_type, so "Christening" reaches the reports as free
  // text.
  Event christening = event(EventKind::Other, "1897-05-02", "Kraków");
  christening.event_type = "Christening";
  christening.sources = {cite(SourceId{"S2"}, "3")};
  Event residence = event(EventKind::Residence, "ABT 1930", "Tarnów");
  residence.texts_mut().note = "with his second wife";
  stan.events = {christening, residence};
  Attribute job;
  job.kind = AttributeKind::Occupation;
  job.value = "carpenter · master";
  job.date = "1925";
  job.place = PlaceRef{std::nullopt, "Tarnów"};
  Attribute school;
  school.kind = AttributeKind::Education;
  school.value = "trade school";
  stan.attributes = {job, school};
  SourceCitation bible = cite(std::string("Family Bible"));
  bible.data_date = "1898";
  stan.sources = {bible};
  // The CRLF line ends, the empty line in the middle and the line end at the close are part of the
  // data. An editor that normalises them would change the fixture's content.
  stan.notes = "First line of the notes.\r\n\r\nThird line, after an empty one.\r\n";

  person("@I10@", "Helena <Hela>", "Kowalska & Nowak", Sex::Female, "1898", "1975").name.nickname = "Hela";
  person("@I11@", "Róża", "Wiśniewska·Lis", Sex::Female, "ABT 1900", "ABT 1979");
  person("@I12@", "Tomasz", "Łukasiewicz", Sex::Male, "1921", "2001");
  person("@I13@", "Marek", "Łukasiewicz", Sex::Male, "1937", "2000").research = true;
  person("@I14@", "Ewa", "Łukasiewicz", Sex::Female, "1925", "2010");
  // Adam, Beata and Celina have no death and would be 75, 70 and 45 in 2025, the year of the
  // tests' privacy view. The living-persons test searches for their names and years, so the other
  // records must not use them.
  person("@I15@", "Adam", "Łukasiewicz", Sex::Male, "1950-06-01", std::nullopt, "Tarnów");
  person("@I16@", "Beata", "Łukasiewicz", Sex::Female, "1955", std::nullopt);
  person("@I17@", "Celina", "Łukasiewicz", Sex::Female, "1980", std::nullopt);
  person("@I18@", "Karol", "Nowak", Sex::Male, "1822", "1880");
  person("@I19@", "Zuzanna", "Nowak", Sex::Female, "1826", "1888");
  person("@I20@", "Ludwik", "Łukasiewicz", Sex::Male, "1852", "1853");

  family("@I1@", "@I2@", {"@I3@", "@I4@", "@I20@"}, "1845", "Kraków");
  family("@I3@", "@I5@", {"@I7@"}, "1870");
  family("@I6@", "@I4@", {"@I8@"}, "1868");
  // events.front() exists because a marriage date is given. The couple are cousins, so the founder
  // is reached through both parents of @I9@: with the father as 2n and the mother as 2n + 1, he is
  // number 8 and also number 14.
  family("@I7@", "@I8@", {"@I9@"}, "1895", "Kraków").events.front().sources = {cite(SourceId{"S1"}, "40")};
  // The child list is empty, so that @I9@ is a child of one family only, although his parents have
  // two records.
  family("@I7@", "@I8@", {}, "1896-02-10", "Tarnów");  // the civil record of the same couple
  family("@I9@", "@I10@", {"@I12@"}, "1920");
  family("@I9@", "@I11@", {"@I13@"}, "ABT 1935");
  family("@I12@", "@I14@", {"@I15@"}, "1948");
  family("@I15@", "@I16@", {"@I17@"}, "1978");
  family("@I18@", "@I19@", {"@I5@"}, "1848");
  // Has to follow the last family: until then the persons know nothing of the families they belong
  // to.
  t.rebuild_family_memberships();
  return t;
}

}  // namespace corvane::testing
