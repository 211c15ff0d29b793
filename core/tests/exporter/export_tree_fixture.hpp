#pragma once
// A small tree that uses every line form of the GEDCOM dialect and the
// value edge cases of the writer; written, it gives
// fixtures/gedcom_export/tree.ged byte for byte.
#include <string>
#include <utility>

#include "exporter/export_context.hpp"
#include "family_fixture.hpp"
#include "model/records.hpp"

namespace corvane::export_fixture {

inline Event event(EventKind kind) {
  Event e;
  e.kind = kind;
  return e;
}

inline Event event(EventKind kind, std::string date, std::string place = {}) {
  Event e = event(kind);
  e.date = std::move(date);
  if (!place.empty()) e.place = PlaceRef{std::nullopt, std::move(place)};
  return e;
}

inline SourceCitation cite(std::string source) {
  SourceCitation c;
  c.target = SourceId{std::move(source)};
  return c;
}

inline SourceCitation cite_free(std::string text) {
  SourceCitation c;
  c.target = std::move(text);
  return c;
}

inline Person person(std::string id, Sex sex, std::optional<std::string> given, std::optional<std::string> surname,
                     std::optional<std::string> maiden = std::nullopt) {
  Person p = Person::create(std::move(id));
  p.sex = sex;
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  p.name.maiden = std::move(maiden);
  return p;
}

using fixture::family;

// A mapping nested `depth` levels below its key, with a leaf at the bottom.
inline YamlValue nested(int depth) {
  YamlValue value = YamlValue::string("leaf");
  for (int i = 0; i < depth; ++i) value = YamlValue::mapping({{"n", std::move(value)}});
  return value;
}

inline ExportContext context() {
  ExportContext c;
  c.place_coordinates = {{"Kraków, Poland", {50.06, -19.5}}, {"Lipowiec", {0.0, 19.25}}, {"Quito", {-0.25, -78.5}}};
  c.enclosing_places = {{"Kraków, Poland", {"Małopolskie", "Poland"}},
                        {"Lipowiec", {"  Małopolskie ", std::nullopt}},
                        {"Dębnica", {std::nullopt, " "}}};
  c.media_file_paths = {{"photos/mapped.png", "elsewhere/mapped.png"}};
  return c;
}

inline FamilyTree tree() {
  FamilyTree t = FamilyTree::new_empty();
  auto add = [&t](Person p) { t.persons.emplace(p.id, std::move(p)); };

  // I1: every event form, attributes, citations, media, custom fields.
  Person i1 = person("@I1@", Sex::Male, "Jan", "Kowalski");
  i1.name.nickname = "Janek";
  i1.name.prefix = "Dr";
  i1.name.suffix = "Sr";
  i1.name.surname_prefix = "  ";  // blank: no SPFX
  i1.birth = event(EventKind::Baptism, "1850-03-04", "Kraków, Poland");  // written as birth
  i1.birth->sources = {cite("S1")};
  i1.death = event(EventKind::Death);
  i1.death->event_type = "in the war";
  i1.death->texts_mut().note = "Never came back.";
  i1.death->texts_mut().cause = "wounds";
  i1.death->sources = {cite_free("family letter")};
  i1.death->highlight = true;
  {
    Event divorce = event(EventKind::Divorce, "ABT 1880");
    Event engagement = event(EventKind::Engagement, "1874");
    engagement.event_type = "not written";
    Event marriage = event(EventKind::Marriage, "1875-05-01", "Lipowiec");
    Event fire = event(EventKind::Other, "BET 1890 AND 1891", "   ");
    fire.event_type = "Fire";
    fire.value = "barn";
    fire.highlight = true;
    fire.no_evidence = NoEvidence{"Parish books burnt.", SearchOutcome::Destroyed};
    Event bare_other = event(EventKind::Other);
    bare_other.event_type = " ";
    Event reburial = event(EventKind::Reburial, "1900", "Quito");
    reburial.texts_mut().age = "50y";
    reburial.texts_mut().agency = "Parish";
    reburial.texts_mut().address = "Main street 1";
    Event census = event(EventKind::Census, "1880", "Dębnica");
    census.texts_mut().note = "Line one\r\nLine two";
    i1.events = {divorce, engagement, marriage, fire, bare_other, reburial, census};
  }
  {
    Attribute occupation;
    occupation.kind = AttributeKind::Occupation;
    Attribute miller;
    miller.kind = AttributeKind::Occupation;
    miller.value = "Miller";
    miller.attribute_type = "trade";
    miller.date = "1880";
    miller.place = PlaceRef{std::nullopt, "Lipowiec"};
    miller.no_evidence = NoEvidence{std::nullopt, SearchOutcome::SearchedNothing};
    Attribute fact;
    fact.kind = AttributeKind::Other;
    fact.value = "tall";
    Attribute title;
    title.kind = AttributeKind::NobilityTitle;
    title.value = "Count";
    i1.attributes = {occupation, miller, fact, title};
  }
  i1.notes = std::string(600, 'x');
  i1.restriction = "confidential";
  {
    SourceCitation full = cite("S1");
    full.page = "p. 12";
    full.event = "BIRT";
    full.role = "CHIL";
    full.data_date = "1850-03-05";
    full.text = "Baptised Jan.";
    full.certainty = Certainty::Primary;
    full.note = "Clear entry.";
    SourceCitation role_only = cite("S2");
    role_only.role = "WITN";  // no event: not written
    role_only.data_date = " ";
    role_only.certainty = Certainty::Unreliable;
    i1.sources = {full, role_only, cite_free("Grandma's diary, p. 3")};
  }
  i1.media = {"photos/Grandma.JPG", "photos/scan.tiff2", "photos/scan.jpeg2k", "photos/README", "photos/mapped.png"};
  i1.custom_fields = {
      {"_SOURCE", YamlValue::mapping({{"value", YamlValue::string("Parish book")}, {"page", YamlValue::integer(12)}})},
      {"_FLAGS", YamlValue::sequence({YamlValue::boolean(true), YamlValue::boolean(false)})},
      {"_NULL", YamlValue::null()},
      {"_NUM", YamlValue::floating(3.5)},
      {"_EMPTY", YamlValue::string("")},
      {"_TAGGED", [] {
         YamlValue v = YamlValue::string("hidden");
         v.tag = "!custom";
         return v;
       }()},
      {"_MAP", YamlValue::mapping({{"z", YamlValue::string("last")},
                                   {"value", YamlValue::integer(1)},
                                   {"a", YamlValue::sequence({YamlValue::string("x"), YamlValue::string("y")})},
                                   {"bad key", YamlValue::string("dropped")}})},
      {"_DEEP", nested(100)},
      {"_bad key", YamlValue::string("dropped")},
      {"note", YamlValue::string("not an underscore key")},
  };
  i1.families_as_child = {"@F1@"};
  i1.families_as_spouse = {"@F2@", "@F9@"};
  {
    Relation godfather;
    godfather.kind = "godfather";
    godfather.target = "@I2@";
    godfather.note = "at the baptism";
    Relation research;
    research.kind = "friend";
    research.target = "@I9@";
    Relation unknown;
    unknown.kind = "friend";
    unknown.target = "@I404@";
    Relation blank_note;
    blank_note.kind = "witness";
    blank_note.target = "@I10@";
    blank_note.note = " ";
    i1.relations = {godfather, research, unknown, blank_note};
  }
  i1.set_tags({"not written"});
  add(std::move(i1));

  // I2: maiden name and married surname; a birth with an empty date, a
  // death with an empty place; a note with CR LF and a final line break.
  Person i2 = person("@I2@", Sex::Female, "Anna", "Nowak", "Kowalska");
  i2.birth = event(EventKind::Birth, "");
  i2.death = event(EventKind::Death);
  i2.death->place = PlaceRef{std::nullopt, ""};
  i2.notes = "First line\r\nSecond line\n";
  i2.families_as_child = {"@F1@"};
  add(std::move(i2));

  // I3: maiden name differing from the surname in ASCII case only; a note
  // of spaces only.
  Person i3 = person("@I3@", Sex::Unknown, "Ewa", " Nowak ", "nowak");
  i3.notes = std::string(300, ' ');
  i3.families_as_child = {"@F1@"};
  add(std::move(i3));

  // I4: no name at all; a note with a two-byte character across the limit.
  Person i4 = person("@I4@", Sex::Unknown, std::nullopt, std::nullopt);
  i4.notes = std::string(247, 'a') + "łbc";
  i4.families_as_child = {"@F1@", "@F404@"};
  add(std::move(i4));

  // I5: a maiden name alone; a long note of words.
  Person i5 = person("@I5@", Sex::Female, "Zofia", std::nullopt, "Zielińska");
  {
    std::string words;
    while (words.size() < 500) words += "word ";
    i5.notes = words;
  }
  add(std::move(i5));

  // I6: maiden name equal to the surname; an empty note.
  Person i6 = person("@I6@", Sex::Male, "Piotr", "Lis", "Lis");
  i6.notes = "";
  add(std::move(i6));

  // I9: a research person (not written, nothing points to them).
  Person i9 = person("@I9@", Sex::Male, "Research", "Only");
  i9.research = true;
  add(std::move(i9));
  Person i8 = person("@I8@", Sex::Female, "Also", "Research");
  i8.research = true;
  add(std::move(i8));

  // "@I10@" sorts before "@I1@" and "@I2@" ("0" is below "@").
  Person i10 = person("@I10@", Sex::Female, "Maria", "Lis");
  i10.families_as_spouse = {"@F2@", "@F4@"};
  add(std::move(i10));

  // F1: partners stored female first; adopted, step and foster children
  // and a research child; family forms of the events.
  Family f1 = family("@F1@", "@I5@", "@I6@", {"@I1@", "@I2@", "@I9@", "@I3@", "@I4@"});
  f1.child_kinds = {{"@I2@", ChildKind::Adopted}, {"@I3@", ChildKind::Step}, {"@I4@", ChildKind::Foster}};
  f1.union_kind = UnionKind::Civil;
  f1.union_id = UnionId{7};
  {
    Event marriage = event(EventKind::Marriage, "1849-02-01", "Kraków, Poland");
    marriage.highlight = true;
    Event birth = event(EventKind::Birth, "1850");
    Event death = event(EventKind::Death);
    f1.events = {marriage,
                 event(EventKind::Divorce, "1860"),
                 event(EventKind::Engagement, "1848"),
                 event(EventKind::Separation, "1859"),
                 event(EventKind::Exhumation, "1901"),
                 event(EventKind::Residence, "1855", "Lipowiec"),
                 birth,
                 death};
  }
  f1.notes = "  ";
  f1.sources = {cite("S3")};
  f1.media = {"docs/wedding.pdf"};
  // A family's user tags and the structures an import kept go out; a key
  // of the vault's own does not.
  f1.custom_fields = {{"_STAT", YamlValue::string("a family's user tag")},
                      {"REFN", YamlValue::string("F-7")},
                      {"own_key", YamlValue::string("not written")}};
  t.families.emplace(f1.id, f1);

  // F2: partners, no children; F3: research partners, research child: left
  // out; F4: a lone female first partner; F5: a lone male second partner.
  Family f2 = family("@F2@", "@I1@", "@I10@", {});
  f2.union_kind = UnionKind::Partners;
  f2.notes = "Lived together.";
  t.families.emplace(f2.id, f2);
  t.families.emplace("@F3@", family("@F3@", "@I8@", "@I9@", {"@I9@"}));
  t.families.emplace("@F4@", family("@F4@", "@I10@", std::nullopt, {}));
  t.families.emplace("@F5@", family("@F5@", std::nullopt, "@I6@", {}));
  t.families.emplace("@F6@", family("@F6@", "@I404@", std::nullopt, {"@I8@"}));

  // Sources: repositories "Archive B" (shared) and "Archive A".
  Source s1;
  s1.id = "@S1@";
  s1.title = "Parish register";
  s1.author = "Parish priest";
  s1.publication = "Lipowiec, 1850";
  s1.abbreviation = "PR";
  s1.text = "Entry text.";
  s1.repository = "Archive B";
  s1.call_number = "AB 1/2";
  s1.url = "https://example.org/register?a=1";
  s1.notes = "";
  s1.category = "not written";
  s1.aliases = {"not written"};
  s1.media = {"photos/Grandma.JPG"};
  t.sources.emplace(s1.id, s1);
  Source s2;
  s2.id = "@S2@";
  s2.title = "Civil register";
  s2.repository = "Archive A";
  s2.notes = "Kept in town.";
  t.sources.emplace(s2.id, s2);
  Source s3;
  s3.id = "@S3@";
  s3.title = "Census";
  s3.repository = "Archive B";
  s3.call_number = " ";
  t.sources.emplace(s3.id, s3);
  Source s4;
  s4.id = "@S4@";
  s4.title = " ";
  s4.call_number = "without a repository";
  s4.url = " ";
  t.sources.emplace(s4.id, s4);
  return t;
}

}  // namespace corvane::export_fixture
