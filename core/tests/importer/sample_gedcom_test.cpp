// The demo family the windowed program imports into a new demo vault: the
// embedded file itself, and what the GEDCOM conversion makes of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets.hpp"
#include "importer/gedcom/gedcom_convert.hpp"
#include "text.hpp"

namespace corvane::sample_gedcom_test {
namespace {

// A missing asset gives an empty view instead of an error, so the emptiness check that opens the
// header test is what reports it.
std::string_view sample_bytes() {
  const auto bytes = assets::embedded_asset("sample/sample.ged");
  return bytes ? *bytes : std::string_view{};
}

// Gives views into `text`, which must outlive them. A final line end adds no empty last line,
// while blank lines inside are kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    // Without a line end left, `end` is npos and `end + 1` would wrap to 0: nothing would be
    // removed and the loop would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

TEST(SampleGedcom, IsEmbeddedAsUtf8WithTheProgramsHeader) {
  const std::string_view bytes = sample_bytes();
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(text::is_valid_utf8(bytes));
  // The split above cuts at LF only, so a CR would stay on the end of each line and the header
  // comparison would fail.
  EXPECT_EQ(bytes.find('\r'), std::string_view::npos);
  EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
  // The leading line end in the suffix makes the trailer a whole line of its own, and the closing
  // one means the file's last line is ended too.
  EXPECT_TRUE(bytes.ends_with("\n0 TRLR\n"));

  const std::vector<std::string_view> lines = lines_of(bytes);
  ASSERT_GE(lines.size(), 10U);
  const std::vector<std::string_view> header = {
      "0 HEAD",   "1 SOUR CorvaneFamily", "2 NAME Corvane Family",  "2 VERS 0.1",
      "1 GEDC",   "2 VERS 5.5.1",         "2 FORM LINEAGE-LINKED", "1 CHAR UTF-8",
  };
  EXPECT_EQ(std::vector<std::string_view>(lines.begin(), lines.begin() + 8), header);
  // The note that says what the file is: one line and one continuation.
  EXPECT_TRUE(lines[8].starts_with("1 NOTE ")) << lines[8];
  EXPECT_NE(lines[8].find("fictional"), std::string_view::npos);
  EXPECT_NE(lines[8].find("Hamburg"), std::string_view::npos);
  EXPECT_TRUE(lines[9].starts_with("2 CONT ")) << lines[9];
  EXPECT_FALSE(lines[10].starts_with("2 CONT"));
}

// Where a dated fact sits, for the tally below.
struct FactTally {
  std::map<std::string, int> dated;  // "birth", "death", "event 9", "attribute 1", "family event 6"
  // Counts facts of every slot, births and attributes included, not events alone.
  int undated_events = 0;
  int without_place = 0;
  // Counted by the loop over attributes; `tally` does not touch it.
  int occupations = 0;
};

// A fact without a date stops at the first count: lacking a place as well, it adds 1 to
// `undated_events` and nothing to `without_place`.
void tally(FactTally& t, const std::string& slot, const EventFields& fact) {
  if (!fact.date) {
    ++t.undated_events;
    return;
  }
  // A key exists only once a dated fact has reached its slot, so a fact of an unforeseen kind
  // shows up as an extra entry when the whole map is compared.
  ++t.dated[slot];
  if (!fact.place || fact.place->text.empty()) ++t.without_place;
}

TEST(SampleGedcom, ImportsTheWholeFamilyWithoutWarnings) {
  auto outcome = convert_gedcom_text(sample_bytes());
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  // Comparing with an empty list, instead of asking `empty()`, makes a failure print the warnings
  // themselves.
  EXPECT_EQ(outcome->warnings, std::vector<std::string>{});
  const FamilyTree& tree = outcome->tree;
  EXPECT_EQ(tree.persons.size(), 13U);
  EXPECT_EQ(tree.families.size(), 5U);
  EXPECT_EQ(tree.sources.size(), 3U);

  // Copied into an ordered map for the comparison, which is exact on the doubles: a coordinate
  // rounded on the way in fails, and so does a seventh place.
  const std::map<std::string, std::pair<double, double>> coords(tree.place_coords.begin(), tree.place_coords.end());
  const std::map<std::string, std::pair<double, double>> expected_coords = {
      {"Bardowick, Germany", {53.2937, 10.3887}},    {"Buxtehude, Germany", {53.4769, 9.7011}},
      {"Chicago, Illinois, USA", {41.8781, -87.6298}}, {"Hamburg, Germany", {53.5511, 9.9937}},
      {"Lüneburg, Germany", {53.2509, 10.4142}},     {"Milwaukee, Wisconsin, USA", {43.0389, -87.9065}},
  };
  EXPECT_EQ(coords, expected_coords);

  // 32 dated facts, every one with a place: births, most deaths, one
  // baptism, the emigration, the census residence and five marriages.
  FactTally t;
  for (const auto& [id, p] : tree.persons) {
    if (p.birth) tally(t, "birth", *p.birth);
    if (p.death) tally(t, "death", *p.death);
    for (const Event& e : p.events) tally(t, "event " + std::to_string(static_cast<int>(e.kind)), e);
    for (const Attribute& a : p.attributes) {
      // Occupations never reach `tally`, so one without a date or place leaves the two zero counts
      // below alone. They need only a text.
      if (a.kind == AttributeKind::Occupation) {
        ++t.occupations;
        EXPECT_FALSE(a.value.value_or("").empty()) << id;
        continue;
      }
      tally(t, "attribute " + std::to_string(static_cast<int>(a.kind)), a);
    }
  }
  for (const auto& [id, f] : tree.families)
    for (const Event& e : f.events) tally(t, "family event " + std::to_string(static_cast<int>(e.kind)), e);
  // The keys are built from the enumerators just as the loops build them, so renumbering an enum
  // does not break the test. With 13 persons, 11 deaths and no undated fact, two persons have no
  // death recorded at all.
  const std::map<std::string, int> expected_dated = {
      {"birth", 13},
      {"death", 11},
      {"event " + std::to_string(static_cast<int>(EventKind::Baptism)), 1},
      {"event " + std::to_string(static_cast<int>(EventKind::Emigration)), 1},
      {"attribute " + std::to_string(static_cast<int>(AttributeKind::Residence)), 1},
      {"family event " + std::to_string(static_cast<int>(EventKind::Marriage)), 5},
  };
  EXPECT_EQ(t.dated, expected_dated);
  int dated = 0;
  for (const auto& [slot, n] : t.dated) dated += n;
  // 13 + 11 + 1 + 1 + 1 + 5 = 32.
  EXPECT_EQ(dated, 32);
  EXPECT_EQ(t.undated_events, 0);
  EXPECT_EQ(t.without_place, 0);
  EXPECT_EQ(t.occupations, 5);
}

TEST(SampleGedcom, LinksAgreeAndEveryCitationNamesASourceWithPageAndQuality) {
  auto outcome = convert_gedcom_text(sample_bytes());
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  const FamilyTree& tree = outcome->tree;

  for (const auto& [id, f] : tree.families) {
    SCOPED_TRACE(id);
    // Stops here if a partner is missing, since the next lines dereference both.
    ASSERT_TRUE(f.partner1 && f.partner2);
    EXPECT_EQ(tree.persons.at(*f.partner1).sex, Sex::Male);
    EXPECT_EQ(tree.persons.at(*f.partner2).sex, Sex::Female);
    EXPECT_FALSE(f.children.empty());
    for (const std::string& child : f.children) {
      const auto& of = tree.persons.at(child).families_as_child;
      // Exactly one link back to the family: 0 means the child does not know it, 2 that the link
      // was added twice.
      EXPECT_EQ(std::count(of.begin(), of.end(), id), 1) << child;
    }
  }

  // The two associations: a witness and a godparent, each naming a person of the file.
  std::multiset<std::string> kinds;
  for (const auto& [id, p] : tree.persons) {
    for (const Relation& r : p.relations) {
      kinds.insert(r.kind);
      EXPECT_TRUE(tree.persons.contains(r.target)) << id << " -> " << r.target;
      EXPECT_NE(r.target, id);
    }
  }
  EXPECT_EQ(kinds, (std::multiset<std::string>{"godparent", "witness"}));

  // The residence carries the census note; the emigration leaves from Hamburg.
  int census_notes = 0;
  int emigrations = 0;
  // Points into `tree`, so `outcome` must stay alive and unchanged until the citations are checked
  // below.
  std::vector<const SourceCitation*> citations;
  for (const auto& [id, p] : tree.persons) {
    for (const Attribute& a : p.attributes) {
      if (a.kind == AttributeKind::Residence && a.texts().note && a.texts().note->find("Census of 1880") != std::string::npos)
        ++census_notes;
      for (const SourceCitation& c : a.sources) citations.push_back(&c);
    }
    for (const Event& e : p.events) {
      if (e.kind == EventKind::Emigration) {
        ++emigrations;
        ASSERT_TRUE(e.place);
        EXPECT_EQ(e.place->text, "Hamburg, Germany");
      }
      for (const SourceCitation& c : e.sources) citations.push_back(&c);
    }
    // Goes over pointers to the two optionals. Copies would die with the loop and leave dangling
    // addresses in `citations`.
    for (const auto* fact : {&p.birth, &p.death})
      if (*fact)
        for (const SourceCitation& c : (*fact)->sources) citations.push_back(&c);
    for (const SourceCitation& c : p.sources) citations.push_back(&c);
  }
  EXPECT_EQ(census_notes, 1);
  EXPECT_EQ(emigrations, 1);

  std::set<std::string> cited;
  for (const SourceCitation* c : citations) {
    const SourceId* target = target_id(c->target);
    ASSERT_NE(target, nullptr);
    // Records keep the file's "@S1@"; a citation names "S1".
    const std::string record = "@" + target->value + "@";
    EXPECT_TRUE(tree.sources.contains(record)) << record;
    EXPECT_FALSE(c->page.value_or("").empty()) << record;
    EXPECT_TRUE(c->certainty.has_value()) << record;
    cited.insert(record);
  }
  // Each cited record was found among the tree's three sources, so three distinct ones mean that
  // no source goes uncited.
  EXPECT_EQ(cited.size(), 3U);
  for (const auto& [id, s] : tree.sources) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(s.title.empty());
    EXPECT_FALSE(s.author.value_or("").empty());
    EXPECT_FALSE(s.publication.value_or("").empty());
  }
}

}  // namespace
}  // namespace corvane::sample_gedcom_test
