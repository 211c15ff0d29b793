#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gedcom_import_test_support.hpp"
#include "importer/gedcom/gedcom_events.hpp"
#include "importer/gedcom/gedcom_import.hpp"
#include "importer/gedcom/gedcom_places.hpp"
#include "importer/gedcom/gedcom_scans.hpp"

namespace corvane::gedcom_import_events_test {
namespace {

using testing::imported;
using testing::shown;

std::string yaml_text(const YamlValue& v) {
  if (const auto* s = v.as_string()) return *s;
  std::string out = "{";
  if (const auto* m = v.as_mapping())
    for (const auto& [k, inner] : *m) out += fmt::format("{}: {}; ", k, yaml_text(inner));
  if (const auto* list = v.as_sequence())
    for (const auto& inner : *list) out += yaml_text(inner) + "; ";
  return out + "}";
}

// The fields of a fact that are set, in one line.
std::string fact_line(const EventFields& f, std::string_view kind, OptionalTextRef type) {
  std::string out(kind);
  auto add = [&out](std::string_view key, OptionalTextRef v) {
    if (v) out += fmt::format(" {}={}", key, shown(v));
  };
  add("type", type);
  add("date", f.date);
  if (f.place) out += fmt::format(" place='{}'", f.place->text);
  add("value", f.value);
  add("note", f.texts().note);
  add("cause", f.texts().cause);
  add("age", f.texts().age);
  add("agency", f.texts().agency);
  add("address", f.texts().address);
  if (f.no_evidence)
    out += fmt::format(" gap={}/{}", static_cast<int>(f.no_evidence->reason), shown(f.no_evidence->note));
  for (const auto& [k, v] : f.custom_fields) out += fmt::format(" {}={}", k, yaml_text(v));
  if (!f.sources.empty()) out += fmt::format(" sources={}", f.sources.size());
  return out;
}

std::string event_line(const Event& e) {
  return fact_line(e, event_kind_word(e.kind), e.event_type) + (e.highlight ? " highlight" : "");
}

// birth, death, events and attributes of @I1@, one per line.
std::string person_facts(const FamilyTree& tree) {
  const Person& p = tree.persons.at("@I1@");
  std::string out;
  if (p.birth) out += "birth: " + event_line(*p.birth) + "\n";
  if (p.death) out += "death: " + event_line(*p.death) + "\n";
  for (const auto& e : p.events) out += event_line(e) + "\n";
  for (const auto& a : p.attributes) out += fact_line(a, attribute_kind_word(a.kind), a.attribute_type) + "\n";
  return out;
}

TEST(GedcomImportEvents, PersonFactsAndTheirMarks) {
  struct Case {
    const char* name;
    std::string lines;  // under "0 @I1@ INDI"
    std::string facts;
  };
  const std::vector<Case> cases = {
      {"two BIRT become one birth", "1 BIRT\n2 DATE 12 MAR 1850\n1 BIRT\n2 PLAC Kraków",
       "birth: birth date='1850-03-12' place='Kraków'\n"},
      // A christening is a baptism that keeps its name; its own TYPE wins.
      {"a christening besides the birth", "1 BIRT\n2 DATE ABT 1850\n1 CHR\n2 DATE 1850",
       "birth: birth date='ABT 1850'\nbaptism type='Christening' date='1850'\n"},
      {"an adult christening and a typed one", "1 CHRA\n2 DATE 1870\n1 CHR\n2 TYPE private\n1 BAPM\n2 DATE 1851",
       "baptism type='Adult christening' date='1870'\nbaptism type='Christening' TYPE=private\nbaptism date='1851'\n"},
      {"EVEN types", "1 EVEN\n2 TYPE  Reburial \n1 EVEN\n2 TYPE Harvest festival\n1 EVEN\n2 TYPE Reburial of ashes\n"
       "1 BURI\n2 TYPE reburial\n1 EVEN\n2 TYPE exhumation",
       "reburial\nother type='Harvest festival'\nother type='Reburial of ashes'\nburial type='reburial'\nexhumation\n"},
      {"the second CENS highlighted", "1 CENS\n2 DATE 1900\n1 CENS\n2 DATE 1910\n2 _HL Y\n1 CENS\n2 _hl y\n2 _HL YES",
       "census date='1900'\ncensus date='1910' highlight\ncensus highlight\n"},
      {"no-evidence reasons", "1 DEAT\n2 _NOEV destroyed\n1 BURI\n2 _NOEV lost\n3 NOTE gone\n",
       "death: death gap=1/-\nburial no_evidence={reason: lost; note: gone; }\n"},
      {"a no-evidence note with continuations",
       "1 BIRT\n2 _HL Y\n2 _NOEV NOT_KEPT\n3 NOTE  first\n4 CONT second\n4 CONC  third\n4 CONC\n2 _HL Y",
       "birth: birth gap=0/'first\nsecond third' highlight\n"},
      {"the mark of the second BIRT reaches the merged birth", "1 BIRT\n2 DATE 1850\n1 BIRT\n2 _NOEV searched_nothing",
       "birth: birth date='1850' gap=2/-\n"},
      {"marks of the second RESI, a BIRT between", "1 RESI Here\n1 BIRT\n1 RESI There\n2 _NOEV destroyed\n2 _HL Y",
       "birth: birth\nresidence value='Here'\nresidence value='There' gap=1/-\n"},
      {"a death known to have happened", "1 DEAT Y", "death: death value='Y'\n"},
      {"texts kept as written, blank ones dropped, every note",
       "1 DEAT\n2 CAUS    \n2 AGNC  Parish \n2 AGE > 030Y 2m\n2 DATE\n2 NOTE first\n2 NOTE last\n2 ADDR Main St\n3 CITY Kraków",
       "death: death note='first\n\nlast' age='> 30y 2m' agency=' Parish ' address='Main St, Kraków'\n"},
      {"ages", "1 BIRT\n2 AGE stillborn\n1 DEAT\n2 AGE about 30\n1 BURI\n2 AGE 3d 2m",
       "birth: birth age='STILLBORN'\ndeath: death age='about 30'\nburial age='3d 2m'\n"},
      {"attributes", "1 OCCU Smith\n2 TYPE trade\n2 DATE FROM 1900 TO 1910\n2 PLAC Lwów\n2 _HL Y\n"
       "1 RESI\n2 ADDR 1 Main St\n3 CONT 2nd floor\n3 CITY Kraków\n3 CTRY Polska\n1 FACT Tall\n1 NCHI 3\n"
       "1 NATI Polish\n2 _NOEV not_kept",
       "occupation type='trade' date='FROM 1900 TO 1910' place='Lwów' value='Smith'\n"
       "residence address='1 Main St 2nd floor, Kraków, Polska'\nfact value='Tall'\ncount_of_children value='3'\n"
       "national_origin value='Polish' gap=0/-\n"},
      {"tags outside the person's tables", "1 DIV\n1 ENGA\n1 _CUSTOM x\n1 MARR\n2 DATE 1900",
       "marriage date='1900'\n"},
  };
  for (const Case& c : cases) {
    FamilyTree tree = imported("0 @I1@ INDI\n" + c.lines + "\n0 TRLR\n");
    ASSERT_TRUE(tree.persons.contains("@I1@")) << c.name;
    EXPECT_EQ(person_facts(tree), c.facts) << c.name;
  }
}

TEST(GedcomImportEvents, FamilyEventsTakeTheirMarks) {
  FamilyTree tree = imported(
      "0 @F1@ FAM\n1 MARR\n2 DATE 1900\n1 MARR\n2 DATE 1925\n2 _HL Y\n1 DIVF\n2 _NOEV destroyed\n"
      "0 @I1@ INDI\n1 MARR\n2 _HL Y\n");
  std::string out;
  for (const Event& e : tree.families.at("@F1@").events) out += event_line(e) + "\n";
  EXPECT_EQ(out, "marriage date='1900'\nmarriage date='1925' highlight\ndivorce type='Filing' gap=1/-\n");
}

// The filing and the decree are two facts, also on one date and when the
// filing carries more; a TYPE given to the filing is kept as written.
TEST(GedcomImportEvents, ADivorceFilingStaysBesideTheDivorce) {
  struct Case {
    const char* name;
    std::string lines;
    std::string events;
  };
  const std::vector<Case> cases = {
      {"one date", "1 DIVF\n2 DATE 1 JAN 1997\n2 HUSB\n3 AGE 42y\n1 DIV\n2 DATE 1 JAN 1997\n",
       "divorce type='Filing' date='1997-01-01' HUSB={AGE: 42y; }\ndivorce date='1997-01-01'\n"},
      {"years that overlap", "1 DIV\n2 DATE 1997\n1 DIVF\n2 DATE ABT 1997\n",
       "divorce date='1997'\ndivorce type='Filing' date='ABT 1997'\n"},
      {"no dates", "1 DIVF\n1 DIV\n", "divorce type='Filing'\ndivorce\n"},
      {"its own type", "1 DIVF\n2 TYPE Petition\n", "divorce type='Petition'\n"},
  };
  for (const Case& c : cases) {
    FamilyTree tree = imported("0 @F1@ FAM\n" + c.lines + "0 TRLR\n");
    std::string out;
    for (const Event& e : tree.families.at("@F1@").events) out += event_line(e) + "\n";
    EXPECT_EQ(out, c.events) << c.name;
  }
}

// GEDCOM years are digits of any length: years below 1000 are dates in
// every form, stored with four digits.
TEST(GedcomImportEvents, YearsBelowAThousandAreDates) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"5 MAY 5", "0005-05-05"},
      {"5 MAR 850", "0850-03-05"},
      {"MAR 850", "0850-03"},
      {"850", "0850"},
      {"42", "0042"},
      {"ABT 850", "ABT 0850"},
      {"BEF 5 MAR 850", "BEF 0850-03-05"},
      {"AFT 850", "AFT 0850"},
      {"EST 5 MAR 85", "EST 0085-03-05"},
      {"CAL 850", "CAL 0850"},
      {"FROM 850 TO 5 MAR 900", "FROM 0850 TO 0900-03-05"},
      {"FROM 850", "FROM 0850"},
      {"TO 5 MAR 850", "TO 0850-03-05"},
      {"BET 5 MAR 850 AND 900", "BET 0850-03-05 AND 0900"},
      {"bet 850 and 1 jan 1001", "BET 0850 AND 1001-01-01"},
      {"5 MAR 1850", "1850-03-05"},
      {"ABT 1850", "ABT 1850"},
      // As before: dual years, other calendars, five digits, year naught.
      {"5 MAR 1699/00", "5 MAR 1699/00"},
      {"@#DJULIAN@ 5 MAR 850", "@#DJULIAN@ 5 MAR 850"},
      {"5 MAR 12345", "5 MAR 12345"},
      {"0", "0"},
  };
  for (const auto& [value, stored] : cases) {
    FamilyTree tree = imported(fmt::format("0 @I1@ INDI\n1 BIRT\n2 DATE {}\n0 TRLR\n", value));
    const Person& p = tree.persons.at("@I1@");
    ASSERT_TRUE(p.birth && p.birth->date) << value;
    EXPECT_EQ(*p.birth->date, stored) << value;
  }
}

TEST(GedcomImportEvents, Citations) {
  FamilyTree tree = imported(
      "0 @I1@ INDI\n1 SOUR @S4@\n2 PAGE p. 12\n2 QUAY 3\n2 NOTE seen\n2 DATA\n3 DATE 12 MAR 1850\n3 TEXT line one\n"
      "4 CONT line two\n2 EVEN BIRT\n3 ROLE  \n1 SOUR @\n2 QUAY 0\n1 SOUR @@\n2 QUAY 4\n1 SOUR Parish register of X\n"
      "2 QUAY\n2 EVEN  \n3 ROLE CHIL\n1 SOUR\n1 SOUR @S5@  \n2 QUAY 1\n1 BIRT\n2 SOUR @S6@\n3 QUAY 2\n");
  const Person& p = tree.persons.at("@I1@");
  std::string out;
  for (const auto& c : p.sources) {
    out += is_source_id(c.target) ? "id " + target_id(c.target)->value : "free '" + *target_free(c.target) + "'";
    out += fmt::format(" page={} certainty={} note={} date={} text={} event={} role={}\n", shown(c.page),
                       c.certainty ? std::string(certainty_word(*c.certainty)) : "-", shown(c.note),
                       shown(c.data_date), shown(c.text), shown(c.event), shown(c.role));
  }
  EXPECT_EQ(out,
            "id S4 page='p. 12' certainty=primary note='seen' date='12 MAR 1850' text='line one\nline two' "
            "event='BIRT' role=-\n"
            "free '@' page=- certainty=unreliable note=- date=- text=- event=- role=-\n"
            "free '@@' page=- certainty=- note=- date=- text=- event=- role=-\n"
            "free 'Parish register of X' page=- certainty=- note=- date=- text=- event=- role='CHIL'\n"
            "free '' page=- certainty=- note=- date=- text=- event=- role=-\n"
            "id S5 page=- certainty=questionable note=- date=- text=- event=- role=-\n");
  ASSERT_EQ(p.birth->sources.size(), 1u);
  EXPECT_EQ(p.birth->sources[0].certainty, Certainty::Secondary);
}

TEST(GedcomImportEvents, TagTables) {
  struct Case {
    const char* tag;
    std::optional<EventKind> kind;
    bool individual, family;
  };
  const std::vector<Case> cases = {
      {"BIRT", EventKind::Birth, true, false},       {"CHR", EventKind::Baptism, true, false},
      {"CHRA", EventKind::Baptism, true, false},     {"BAPM", EventKind::Baptism, true, false},
      {"DIV", EventKind::Divorce, false, true},      {"DIVF", EventKind::Divorce, false, true},
      {"MARR", EventKind::Marriage, true, true},     {"RESI", EventKind::Residence, false, true},
      {"EVEN", EventKind::Other, true, true},        {"SEP", EventKind::Separation, false, true},
      {"CENS", EventKind::Census, true, true},       {"BASM", EventKind::BasMitzvah, true, false},
      {"OTHER", std::nullopt, false, false},          {"OCCU", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gedcom_event_kind(c.tag), c.kind) << c.tag;
    EXPECT_EQ(is_individual_event_tag(c.tag), c.individual) << c.tag;
    EXPECT_EQ(is_family_event_tag(c.tag), c.family) << c.tag;
  }
  EXPECT_EQ(gedcom_attribute_kind("FACT"), AttributeKind::Fact);
  EXPECT_EQ(gedcom_attribute_kind("IDNO"), AttributeKind::NationalIdNumber);
  EXPECT_EQ(gedcom_attribute_kind("EVEN"), std::nullopt);
}

// An EVEN is a kind of the file's own with its TYPE as the type, whatever
// kind's label the TYPE is, in a person's record and in a family's; only
// a reburial and an exhumation come back as their kinds. RESI under a
// person is the residence fact, under a family the residence event.
TEST(GedcomImportEvents, AnEvenIsAKindOfItsOwnButAReburialOrAnExhumation) {
  struct Case {
    const char* lines;
    bool family;
    const char* event;  // empty: no event, the person's one fact is a residence
  };
  const std::vector<Case> cases = {
      {"1 EVEN\n2 TYPE Divorce\n2 DATE 1900\n", false, "other type='Divorce' date='1900'"},
      {"1 EVEN\n2 TYPE Engagement\n2 DATE 1900\n", false, "other type='Engagement' date='1900'"},
      {"1 EVEN\n2 TYPE Residence\n2 DATE 1900\n", false, "other type='Residence' date='1900'"},
      {"1 EVEN\n2 TYPE Reburial\n2 DATE 1900\n", false, "reburial date='1900'"},
      {"1 EVEN\n2 TYPE Emigration\n2 DATE 1900\n", true, "other type='Emigration' date='1900'"},
      {"1 EVEN\n2 TYPE Burial\n2 DATE 1900\n", true, "other type='Burial' date='1900'"},
      {"1 EVEN\n2 TYPE exhumation\n2 DATE 1900\n", true, "exhumation date='1900'"},
      {"1 RESI\n2 DATE 1900\n", true, "residence date='1900'"},
      {"1 RESI\n2 DATE 1900\n", false, ""},
  };
  for (const Case& c : cases) {
    const FamilyTree tree = imported(c.family ? std::string("0 @I1@ INDI\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n") +
                                                    c.lines + "0 TRLR\n"
                                              : std::string("0 @I1@ INDI\n") + c.lines + "0 TRLR\n");
    const Person& person = tree.persons.at("@I1@");
    const std::vector<Event>& events = c.family ? tree.families.at("@F1@").events : person.events;
    if (*c.event == '\0') {
      EXPECT_TRUE(events.empty()) << c.lines;
      ASSERT_EQ(person.attributes.size(), 1u) << c.lines;
      EXPECT_EQ(person.attributes.front().kind, AttributeKind::Residence);
      EXPECT_EQ(person.attributes.front().date, "1900");
      continue;
    }
    ASSERT_EQ(events.size(), 1u) << c.lines;
    EXPECT_EQ(event_line(events.front()), c.event) << c.lines << (c.family ? " in a family" : "");
  }
}

TEST(GedcomImportPlaces, CoordinateValues) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const std::vector<Case> cases = {
      {"N50.0614", 50.0614}, {"E19.9366", 19.9366}, {"S33.86", -33.86}, {"w151.2", -151.2}, {" n 50.5 ", 50.5},
      {"-19.94", -19.94},    {"+19.94", 19.94},     {"N+5", 5},         {"1e1", 10},        {"E19,9", std::nullopt},
      {"", std::nullopt},    {"N", std::nullopt},   {"+-5", std::nullopt}, {"inf", std::nullopt},
      {"nan", std::nullopt}, {"0x10", std::nullopt}, {"5 N", std::nullopt}, {"X5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_gedcom_coordinate(c.text), c.value) << c.text;
}

TEST(GedcomImportPlaces, TheFirstPlaceWithATextDecides) {
  auto place = [](const char* name, const char* lati, const char* longi) {
    std::string out = fmt::format("2 PLAC {}\n3 MAP\n", name);
    if (lati) out += fmt::format("4 LATI {}\n", lati);
    if (longi) out += fmt::format("4 LONG {}\n", longi);
    return out;
  };
  FamilyTree tree = imported(
      "0 @I1@ INDI\n1 EVEN\n" + place("Lwów", "N49.8", "E24") + "1 DEAT\n" + place("Wien", "N48.2", "E16.4") +
      "1 BIRT\n" + place(" Kraków ", "N50.0614", "E19.9366") + "1 OCCU\n" + place("Gdańsk", "N54.3", nullptr) +
      "1 RESI\n" + place("Gdańsk", "N54.35", "E18,6") + "1 NATI\n" + place("Gdańsk", "N54.35", "E18.65") +
      "1 CENS\n" + place("Far", "N91", "E10") + "1 GRAD\n" + place("kraków", "N1", "E1") +
      "0 @I2@ INDI\n1 BIRT\n" + place("Kraków", "S1", "W1") + "1 EMIG\n" + place("Sydney", "S33.86", "W151.2") +
      "0 @F1@ FAM\n1 MARR\n" + place("Wien", "N1", "E1") + "1 EVEN\n" + place("Paris", "N48.85", "E2.35") +
      "0 @I3@ INDI\n1 BIRT\n2 PLAC   \n3 MAP\n4 LATI N1\n4 LONG E1\n");
  std::map<std::string, std::pair<double, double>> coords(tree.place_coords.begin(), tree.place_coords.end());
  const std::map<std::string, std::pair<double, double>> expected = {
      {"Kraków", {50.0614, 19.9366}}, {"Wien", {48.2, 16.4}},     {"Lwów", {49.8, 24}},
      {"Gdańsk", {54.35, 18.65}},     {"kraków", {1, 1}},         {"Sydney", {-33.86, -151.2}},
      {"Paris", {48.85, 2.35}},
  };
  EXPECT_EQ(coords, expected);
}

TEST(GedcomImportMarks, EventMarkScan) {
  const std::string text =
      "0 @S1@ SOUR\n1 DATA\n2 _HL Y\n"
      "0 @I1@ INDI extra\n1 BIRT\n2 _HL Y\n"
      "0 @F1@ FAM\n1 MARR\n2 _NOEV x\n3 NOTE a\n4 CONT b\n3 NOTE c\n2 _HL Y\n1 MARR\n2 _HL N\n2 _NOEV\n";
  EventMarks marks = scan_event_marks(text);
  ASSERT_EQ(marks.size(), 2u);
  const EventMark& first = marks.at(EventKey{"@F1@", "MARR", 0});
  EXPECT_TRUE(first.highlight);
  EXPECT_EQ(yaml_text(*first.no_evidence), "{reason: x; note: c; }");
  const EventMark& second = marks.at(EventKey{"@F1@", "MARR", 1});
  EXPECT_FALSE(second.highlight);
  EXPECT_EQ(yaml_text(*second.no_evidence), "{reason: ; }");

  // A later record with the same id replaces the earlier one, marks too.
  EXPECT_TRUE(scan_event_marks("0 @I1@ INDI\n1 BIRT\n2 _HL Y\n2 _NOEV lost\n0 @I1@ INDI\n1 BIRT\n").empty());
}

}  // namespace
}  // namespace corvane::gedcom_import_events_test
