// The example vault exported, imported and exported again: the second
// export is a fixpoint, and differs from the first only where the import
// maps a fact to another form on purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "duplicates/import_merge.hpp"
#include "exporter/exporters.hpp"
#include "exporter/gedcom_writer.hpp"
#include "import_test_support.hpp"
#include "importer/gedcom/gedcom_convert.hpp"
#include "importer/import_file.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "vault_test_support.hpp"

namespace corvane::import_roundtrip_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::export_vault;
using corvane::testing::spit;
using Texts = std::vector<std::string>;


// The export of an imported tree, its own coordinates in the context.
std::string export_imported(const FamilyTree& tree) {
  ExportContext context;
  context.place_coordinates = tree.place_coords;
  return write_gedcom(tree, context);
}

FamilyTree imported_tree(const std::string& gedcom) {
  auto imported = convert_gedcom_text(gedcom);
  EXPECT_TRUE(imported) << imported.error().message;
  if (!imported) return {};
  EXPECT_EQ(imported->warnings, std::vector<std::string>{});
  return std::move(imported->tree);
}

Event fact(EventKind kind, std::optional<std::string> date, std::optional<std::string> type = std::nullopt) {
  Event event;
  event.kind = kind;
  event.date = std::move(date);
  event.event_type = std::move(type);
  return event;
}

Attribute attribute(AttributeKind kind, std::optional<std::string> type, std::string value) {
  Attribute a;
  a.kind = kind;
  a.attribute_type = std::move(type);
  a.value = std::move(value);
  return a;
}

// The facts whose GEDCOM form reads back as another form.
void add_facts_that_change_form(FamilyTree& tree) {
  Person& wojciech = tree.persons.at("@I1@");
  wojciech.events.push_back(fact(EventKind::Residence, "1870"));
  wojciech.events.push_back(fact(EventKind::Divorce, "1890"));
  wojciech.events.push_back(fact(EventKind::Engagement, "1861"));
  wojciech.attributes.push_back(attribute(AttributeKind::Other, "Hobby", "chess"));
  tree.persons.at("@I29@").death = fact(EventKind::Death, std::nullopt);  // no date, no place: DEAT Y
  tree.sources.at("@S3@").url = "https://example.org/census-1921";
}

// The same facts in the form the import gives them.
void as_imported(FamilyTree& tree) {
  Person& wojciech = tree.persons.at("@I1@");
  auto& events = wojciech.events;
  events.erase(events.end() - 3, events.end());
  events.push_back(fact(EventKind::Other, "1890", "Divorce"));
  events.push_back(fact(EventKind::Other, "1861", "Engagement"));
  wojciech.attributes.back().kind = AttributeKind::Fact;
  Attribute residence;
  residence.kind = AttributeKind::Residence;
  residence.date = "1870";
  wojciech.attributes.insert(wojciech.attributes.begin(), residence);
  tree.persons.at("@I29@").death->value = "Y";
  Source& census = tree.sources.at("@S3@");
  census.url.reset();
  census.notes = "URL: https://example.org/census-1921";
}

class ImportRoundTrip : public corvane::testing::ImportFolderTest {
 protected:
  void SetUp() override {
    ImportFolderTest::SetUp();
    // A load records the vault's counters: the example is read from a copy.
    corvane::testing_vault::copy_tree(corvane::testing::source_dir() / "examples/vault", base_ / "example");
  }
};

// G1 (the example vault with the facts above) -> import -> G2 -> import
// -> G3: G3 is G2, and G2 is G1 with those facts in their imported form.
TEST_F(ImportRoundTrip, InMemoryTheSecondExportIsAFixpoint) {
  const fs::path vault = base_ / "example";
  auto loaded = read_family_tree(vault);
  ASSERT_TRUE(loaded) << loaded.error().display();
  FamilyTree tree = std::move(*loaded);
  add_facts_that_change_form(tree);
  const Gazetteer places = load_place_index(vault);
  const ExportContext context = vault_export_context(tree, vault, &places);
  ASSERT_FALSE(context.place_coordinates.empty());
  const std::string g1 = write_gedcom(tree, context);

  const std::string g2 = export_imported(imported_tree(g1));
  const std::string g3 = export_imported(imported_tree(g2));
  EXPECT_EQ(g3, g2);
  EXPECT_NE(g1, g2);
  as_imported(tree);
  EXPECT_EQ(write_gedcom(tree, context), g2);
}

// The export of a tree merged back into it changes nothing, the facts
// whose GEDCOM form reads back as another form among them: a person's
// residence (RESI, read as a fact), a person's divorce and engagement and a
// family's emigration (EVEN under their label, read as kinds of the file's
// own), each with a place and a citation.
TEST_F(ImportRoundTrip, TheExportMergedBackIntoTheTreeChangesNothing) {
  const fs::path vault = base_ / "example";
  auto loaded = read_family_tree(vault);
  ASSERT_TRUE(loaded) << loaded.error().display();
  FamilyTree tree = std::move(*loaded);
  auto placed = [&](EventKind kind, const char* date, const char* type = nullptr) {
    Event e = fact(kind, date, type ? std::optional<std::string>(type) : std::nullopt);
    e.place = PlaceRef::parse("[[L1|Lipowiec]]");
    e.sources = tree.persons.at("@I1@").birth->sources;
    return e;
  };
  Person& wojciech = tree.persons.at("@I1@");
  wojciech.events.push_back(placed(EventKind::Residence, "1870"));
  wojciech.events.back().value = "the mill";
  wojciech.events.back().texts_mut().note = "With his brother.";
  wojciech.events.back().highlight = true;
  wojciech.events.push_back(placed(EventKind::Divorce, "1890"));
  wojciech.events.push_back(placed(EventKind::Engagement, "1861"));
  wojciech.events.push_back(placed(EventKind::Other, "1862", "Divorce"));
  ASSERT_EQ(wojciech.families_as_spouse.size(), 1u);
  tree.families.at(wojciech.families_as_spouse.front()).events.push_back(placed(EventKind::Emigration, "1880"));
  const Gazetteer places = load_place_index(vault);
  const std::string g1 = write_gedcom(tree, vault_export_context(tree, vault, &places));
  for (const char* lines : {"1 RESI the mill\n2 DATE 1870\n", "1 EVEN\n2 TYPE Divorce\n2 DATE 1890\n",
                            "1 EVEN\n2 TYPE Engagement\n2 DATE 1861\n", "1 EVEN\n2 TYPE Emigration\n2 DATE 1880\n"})
    EXPECT_NE(g1.find(lines), std::string::npos) << lines;

  FamilyTree merged = tree;
  // As the import's merge does it: the file's places linked to the vault's.
  const ImportMergeReport report = import_merge_step(vault)(merged, imported_tree(g1));
  EXPECT_EQ(report.added, 0u);
  EXPECT_EQ(merge_report_lines(report), Texts{});
  const Person& merged_wojciech = merged.persons.at("@I1@");
  EXPECT_EQ(merged_wojciech.events.size(), wojciech.events.size());
  EXPECT_EQ(merged_wojciech.attributes.size(), wojciech.attributes.size());
  EXPECT_EQ(merged.families.at(wojciech.families_as_spouse.front()).events.size(),
            tree.families.at(wojciech.families_as_spouse.front()).events.size());
  EXPECT_TRUE(merged.persons == tree.persons);
  EXPECT_TRUE(merged.families == tree.families);
}

TEST_F(ImportRoundTrip, ThroughVaultFoldersTheFixpointComesAfterOneCycle) {
  const std::string g1 = export_vault(base_ / "example");
  spit(base_ / "g1.ged", g1);
  auto first = replace_import(base_ / "g1.ged", base_ / "a", ImportMode::Fresh, {});
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->warnings, Texts{});
  const std::string g2 = export_vault(base_ / "a");
  // The coordinates came back through the place notes the import wrote.
  EXPECT_GT(first->place_coordinates, 0u);
  EXPECT_NE(g2.find("\n3 MAP\n4 LATI "), std::string::npos);
  spit(base_ / "g2.ged", g2);
  auto second = replace_import(base_ / "g2.ged", base_ / "b", ImportMode::Fresh, {});
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(export_vault(base_ / "b"), g2);
}

// A residence without a value, before an occupation, and a religion before
// an occupation: the import into a vault and its export give the file back,
// with no space after an empty value and the facts in the file's order.
TEST_F(ImportRoundTrip, EmptyResidenceAndFactOrderComeBackFromTheFirstCycle) {
  FamilyTree tree;
  auto add = [&](std::string id, std::string given) -> Person& {
    Person person = Person::create(id);
    person.name.given = std::move(given);
    person.name.surname = "Hill";
    person.sex = Sex::Male;
    person.birth = fact(EventKind::Birth, "1850");
    return tree.persons.emplace(id, std::move(person)).first->second;
  };
  Person& first = add("@I1@", "Adam");
  first.events.push_back(fact(EventKind::Residence, "1870"));
  first.attributes.push_back(attribute(AttributeKind::Occupation, std::nullopt, "farmer"));
  Person& second = add("@I2@", "Bert");
  Attribute residence;
  residence.kind = AttributeKind::Residence;
  residence.date = "1875";
  second.attributes.push_back(residence);
  second.attributes.push_back(attribute(AttributeKind::Religion, std::nullopt, "Catholic"));
  second.attributes.push_back(attribute(AttributeKind::Occupation, std::nullopt, "smith"));
  const std::string g1 = write_gedcom(tree, ExportContext{});
  EXPECT_EQ(g1.find(" \n"), std::string::npos) << g1;
  spit(base_ / "g1.ged", g1);
  auto imported = replace_import(base_ / "g1.ged", base_ / "a", ImportMode::Fresh, {});
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(export_vault(base_ / "a"), g1);
}

// Forms that other programs write (the torture-test files among them):
// a surname prefix inside the slashes with SPFX and SURN beside it, a SURN
// that lists the surnames with a comma, christenings, a year below 1000.
// Through a vault folder they go out in forms other programs read, and
// the export of that export is the same bytes.
TEST_F(ImportRoundTrip, OtherProgramsNamesChristeningsAndEarlyYearsGoOutAsTheyCameIn) {
  spit(base_ / "other.ged",
       "0 HEAD\n1 SOUR OTHER\n1 CHAR UTF-8\n"
       "0 @I1@ INDI\n1 NAME John /van der Berg/ III\n2 GIVN John\n2 SPFX van der\n2 SURN Berg\n2 NSFX III\n"
       "1 SEX M\n1 BIRT\n2 DATE 1 MAR 1850\n1 CHR\n2 DATE 3 MAR 1850\n2 PLAC Leiden\n1 CHRA\n2 DATE 1870\n"
       "1 BAPM\n2 DATE 1871\n1 DEAT\n2 DATE 1920\n"
       "0 @I2@ INDI\n1 NAME Lucy /Garner von Zieli\u0144ski/\n2 GIVN Lucy\n2 SPFX von\n2 SURN Garner, Zieli\u0144ski\n"
       "1 SEX F\n1 BIRT\n2 DATE 5 MAY 5\n1 DEAT\n2 DATE ABT 850\n"
       "0 TRLR\n");
  auto first = replace_import(base_ / "other.ged", base_ / "a", ImportMode::Fresh, {});
  ASSERT_TRUE(first) << first.error().message;
  auto vault = read_family_tree(base_ / "a");
  ASSERT_TRUE(vault) << vault.error().display();
  const PersonName& lucy = vault->persons.at("@I2@").name;
  EXPECT_EQ(lucy.full, "Lucy Garner von Zieli\u0144ski");
  EXPECT_EQ(lucy.surname ? *lucy.surname : lucy.maiden.value_or(""), "Garner von Zieli\u0144ski");

  const std::string g1 = export_vault(base_ / "a");
  for (const char* lines : {
           "1 NAME John /van der Berg/ III\n2 GIVN John\n2 SURN Berg\n2 NSFX III\n2 SPFX van der\n",
           "1 CHR\n2 DATE 3 MAR 1850\n2 PLAC Leiden\n",
           "1 CHRA\n2 DATE 1870\n",
           "1 BAPM\n2 DATE 1871\n",
           "1 NAME Lucy /Garner von Zieli\u0144ski/\n2 GIVN Lucy\n2 SURN Garner von Zieli\u0144ski\n2 SPFX von\n",
           "1 BIRT\n2 DATE 5 MAY 5\n",
           "1 DEAT\n2 DATE ABT 850\n",
       }) {
    EXPECT_NE(g1.find(lines), std::string::npos) << lines << "\nnot in\n" << g1;
  }
  for (const char* absent : {"2 TYPE", "Garner, ", "/Berg/", "DATE 0"})
    EXPECT_EQ(g1.find(absent), std::string::npos) << absent << "\nin\n" << g1;

  spit(base_ / "g1.ged", g1);
  auto second = replace_import(base_ / "g1.ged", base_ / "b", ImportMode::Fresh, {});
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(export_vault(base_ / "b"), g1);
}

// The date lines of a note, and its divorce kinds and types, in order.
Texts date_lines(const fs::path& note) {
  Texts out;
  const std::string text = slurp(note);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    for (const char* key : {"born:", "died:", "date:", "kind:", " type:"})
      if (line.find(key) != std::string::npos) out.push_back(line);
    start = end + 1;
  }
  return out;
}

TEST_F(ImportRoundTrip, EarlyYearsAndADivorceFilingComeBackFromOurOwnExport) {
  spit(base_ / "early.ged",
       "0 HEAD\n1 CHAR UTF-8\n"
       "0 @I1@ INDI\n1 NAME Ann /Early/\n1 SEX F\n1 BIRT\n2 DATE 5 MAY 0005\n1 DEAT\n2 DATE BET 0850 AND 5 MAR 0900\n"
       "1 RESI\n2 DATE FROM MAR 0012 TO 0099\n1 FAMS @F1@\n"
       "0 @I2@ INDI\n1 NAME Bo /Early/\n1 SEX M\n1 BIRT\n2 DATE ABT 0850\n1 DEAT\n2 DATE 5 MAR 0850\n1 FAMS @F1@\n"
       "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n1 MARR\n2 DATE EST 0840\n"
       "1 DIVF\n2 DATE 1 JAN 0849\n2 HUSB\n3 AGE 42y\n1 DIV\n2 DATE 1 JAN 0849\n0 TRLR\n");
  auto first = replace_import(base_ / "early.ged", base_ / "a", ImportMode::Fresh, {});
  ASSERT_TRUE(first) << first.error().message;
  const Texts ann = date_lines(base_ / "a" / "Persons" / "I1.md");
  const Texts bo = date_lines(base_ / "a" / "Persons" / "I2.md");
  EXPECT_EQ(ann, (Texts{"born: 0005-05-05", "died: BET 0850 AND 0900-03-05", "  - kind: marriage",
                        "    date: EST 0840", "  - kind: divorce", "    type: Filing", "    date: 0849-01-01",
                        "  - kind: divorce", "    date: 0849-01-01", "- kind: residence",
                        "  date: FROM 0012-03 TO 0099"}));
  EXPECT_EQ(bo.front(), "born: ABT 0850");

  const std::string exported = export_vault(base_ / "a");
  for (const char* lines : {"2 DATE 5 MAY 5\n", "2 DATE BET 850 AND 5 MAR 900\n", "2 DATE ABT 850\n",
                            "2 DATE 5 MAR 850\n", "1 DIVF\n2 DATE 1 JAN 849\n", "1 DIV\n2 DATE 1 JAN 849\n"})
    EXPECT_NE(exported.find(lines), std::string::npos) << lines << "\nnot in\n" << exported;
  EXPECT_EQ(exported.find("Filing"), std::string::npos) << exported;

  spit(base_ / "exported.ged", exported);
  auto second = replace_import(base_ / "exported.ged", base_ / "b", ImportMode::Fresh, {});
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(date_lines(base_ / "b" / "Persons" / "I1.md"), ann);
  EXPECT_EQ(date_lines(base_ / "b" / "Persons" / "I2.md"), bo);
  EXPECT_EQ(export_vault(base_ / "b"), exported);
}

}  // namespace
}  // namespace corvane::import_roundtrip_test
