/*
 * Merges one FamilyTree into another with merge_imported_tree and checks what became of the
 * records. The call changes its first argument in place and returns a report, so a test builds a
 * vault tree and an imported tree, merges, then reads the vault tree and the counts. Imported
 * persons can carry a tag holding their file id, and since tags survive both merging and adding,
 * it shows under which vault id a person ended. The last two tests go through rewrite_vault on a
 * folder on disk, where the counters also bear on which ids are issued.
 */
#include "duplicates/import_merge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include <fmt/format.h>

#include "duplicates/duplicate_scan.hpp"
#include "duplicates/name_keys.hpp"
#include "load/vault_load.hpp"
#include "merge_builders.hpp"
#include "model/ids.hpp"
#include "notes/writer.hpp"
#include "test_support.hpp"
#include "vault/counters.hpp"
#include "vault/rewrite.hpp"

namespace corvane::import_merge_test {
namespace {

using namespace merge_test;
using Strings = std::vector<std::string>;

// The vault id each imported person ended in, read from a tag that names it.
std::map<std::string, std::string> where_imported_went(const FamilyTree& tree) {
  std::map<std::string, std::string> out;
  // A merged person has the tag among the vault person's own tags, an added one brings it along,
  // so one scan finds both. "from " is five characters long, hence substr(5): "from @P1@" gives
  // "@P1@". An imported person that got lost has no entry here, which makes a comparison with the
  // expected map fail.
  for (const auto& [id, p] : tree.persons)
    for (const auto& tag : p.tags())
      if (tag.starts_with("from ")) out[tag.substr(5)] = id;
  return out;
}

Person imported_person(std::string id, std::optional<std::string> given, std::optional<std::string> surname,
                       std::optional<std::string> birth = std::nullopt) {
  // The id is copied here, not moved, because the tag on the next line is still built from it.
  Person p = person(id, std::move(given), std::move(surname), std::move(birth));
  p.set_tags({"from " + id});
  return p;
}

// Runs a table of small vaults and checks both where each imported person went and that the report
// agrees. The numbers in the case names are match scores: 85 is enough to merge, 73 is not.
TEST(MergeImportedTree, PersonsMatchOrAreAdded) {
  struct Case {
    const char* what;
    std::vector<Person> vault;
    std::vector<Person> imported;
    // A value that is the id of a vault person of the same case means merged; any other value is
    // the id under which the person was added.
    std::map<std::string, std::string> expected;  // imported id -> vault id
  };
  // In the case of the vault's own id form the highest vault number is 7. @I8@ and @I12@ lie above
  // it and stay, @X1@ has another form and stays, and @I3@ needs a new number: 8 is claimed by the
  // file itself, so it becomes @I9@.
  const Case cases[] = {
      {"one year apart with the same given name: 88, merged",
       {person("@I1@", "jan", "KOWALSKI", "1851")},
       {imported_person("@P1@", "Jan", "Kowalski", "1850")},
       {{"@P1@", "@I1@"}}},
      {"two years apart: 72, added under the file's own id",
       {person("@I1@", "jan", "kowalski", "1852")},
       {imported_person("@P1@", "Jan", "Kowalski", "1850")},
       {{"@P1@", "@P1@"}}},
      {"same first word, same year: 85, merged; one year apart: 73, added",
       {person("@I1@", "Jan Maria", "Kowalski", "1850"), person("@I2@", "Jan Maria", "Nowak", "1851")},
       {imported_person("@P1@", "Jan", "Kowalski", "1850"), imported_person("@P2@", "Jan", "Nowak", "1850")},
       {{"@P1@", "@I1@"}, {"@P2@", "@P2@"}}},
      {"two imported persons match one vault person: the first in id order merges",
       {person("@I1@", "Jan", "Kowalski", "1850")},
       {imported_person("@P2@", "Jan", "Kowalski", "1850"), imported_person("@P1@", "Jan", "Kowalski", "1850")},
       {{"@P1@", "@I1@"}, {"@P2@", "@P2@"}}},
      {"the second is still compared with the other vault persons",
       {person("@I1@", "Jan", "Kowalski", "1850"), person("@I5@", "Jan", "Kowalski", "1851")},
       {imported_person("@P1@", "Jan", "Kowalski", "1850"), imported_person("@P2@", "Jan", "Kowalski", "1850")},
       {{"@P1@", "@I1@"}, {"@P2@", "@I5@"}}},
      {"equal best scores that nothing tells apart: added, never merged by a guess",
       {person("@I1@", "Jan", "Kowalski", "1849"), person("@I2@", "Jan", "Kowalski", "1851")},
       {imported_person("@P1@", "Jan", "Kowalski", "1850")},
       {{"@P1@", "@P1@"}}},
      {"no name, or a surname the vault lacks: added under the file's own ids",
       {person("@I7@", "Jan", "Kowalski", "1850")},
       {imported_person("@P1@", std::nullopt, std::nullopt), imported_person("@P2@", "Jan", "Zieliński", "1850")},
       {{"@P1@", "@P1@"}, {"@P2@", "@P2@"}}},
      {"a file id of the vault's own form: kept above the vault's numbers, else the next ids",
       {person("@I7@", "Jan", "Kowalski", "1850")},
       {imported_person("@I3@", "Ewa", "Lis"), imported_person("@I8@", "Olga", "Lis"),
        imported_person("@I12@", "Zofia", "Lis"), imported_person("@X1@", "Anna", "Lis")},
       {{"@I3@", "@I9@"}, {"@I8@", "@I8@"}, {"@I12@", "@I12@"}, {"@X1@", "@X1@"}}},
      {"a file id the vault holds for somebody else: the next id",
       {person("@I1@", "Jan", "Kowalski", "1850")},
       {imported_person("@I1@", "Ewa", "Lis", "1920")},
       {{"@I1@", "@I2@"}}},
      {"no birth year never reaches 85",
       {person("@I1@", "Jan", "Kowalski")},
       {imported_person("@P1@", "Jan", "Kowalski")},
       {{"@P1@", "@P1@"}}},
      {"equal best scores: the vault person of the imported person's own id wins",
       {person("@I1@", "Jan", "Kowalski", "1849"), person("@I2@", "Jan", "Kowalski", "1851")},
       {imported_person("@I1@", "Jan", "Kowalski", "1850")},
       {{"@I1@", "@I1@"}}},
      {"without a birth year on one side, the same id and the same whole name merge",
       {person("@I1@", "Jan", "Kowalski"), person("@I2@", "Anna", "Nowak", "1850"), person("@I3@", "Jan", "Nowak")},
       {imported_person("@I1@", "Jan", "Kowalski"), imported_person("@I2@", "Anna", "Nowak"),
        imported_person("@I3@", "Jan", "Kowalski")},
       {{"@I1@", "@I1@"}, {"@I2@", "@I2@"}, {"@I3@", "@I4@"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FamilyTree tree, imported;
    for (const auto& p : c.vault) add(tree, p);
    for (const auto& p : c.imported) add(imported, p);
    // Counts the expected targets that were vault persons before the merge. For "@I1@" going to
    // "@I2@" with only @I1@ in the vault the count is 0, since @I2@ is a newly issued id. It is
    // worked out from the table, so the report is checked against a number it did not supply.
    std::uint64_t merged = 0;
    for (const auto& [from, to] : c.expected)
      merged += std::any_of(c.vault.begin(), c.vault.end(), [&](const Person& p) { return p.id == to; });
    ImportMergeReport report = merge_imported_tree(tree, imported);
    EXPECT_EQ(where_imported_went(tree), c.expected);
    EXPECT_EQ(report.added, c.expected.size() - merged);
    EXPECT_EQ(report.merged, merged);
    EXPECT_EQ(report.families_added, 0u);
    // A merge must leave the number of persons as it was, and an added person must raise it by
    // exactly one.
    EXPECT_EQ(tree.persons.size(), c.vault.size() + report.added);
  }
}

// Follows sources through the merge together with the citations that name them: a source whose
// title fits one vault source fills that source's gaps, the others are added, and citations in
// persons, events and families must name the resulting ids.
TEST(MergeImportedTree, SourcesMatchByTitle) {
  FamilyTree tree;
  Source parish = source("@S1@", "Parish book");
  // An author of blanks counts as missing, so the import may fill it; the check below expects "Fr.
  // Jan".
  parish.author = "  ";
  parish.aliases = {"PB"};
  add(tree, parish);
  add(tree, source("@S2@", "Census"));
  // The second "Census" makes that title ambiguous, so the imported "Census" must match neither
  // and becomes @S4@.
  add(tree, source("@S3@", "Census"));
  FamilyTree imported;
  // The blanks around the title must not hinder the match, and the vault's own spelling of the
  // title stays.
  Source a = source("@X1@", " Parish book ");
  a.author = "Fr. Jan";
  a.url = "https://example.org/a";
  a.aliases = {"PB", "Book"};
  a.custom_fields = {{"k", YamlValue::integer(1)}};
  // Fits @S1@ as well, after @X1@ has filled it. The url is then taken and stays, while the
  // aliases still grow: PB, then Book, then Liber, without repeats.
  Source b = source("@X2@", "Parish book");
  b.url = "https://example.org/b";
  b.aliases = {"Book", "Liber"};
  add(imported, a);
  add(imported, b);
  add(imported, source("@X3@", "Census"));
  add(imported, source("@X4@", ""));
  Person p = imported_person("@P1@", "Jan", "Kowalski");
  SourceCitation shown = cite("@X3@");
  // The display text equals the title of the cited source. The merged citation is expected to have
  // no display text.
  shown.display = "Census";
  // Four sorts of target: a matched source, an added one, an id the import has no source for, and
  // plain text. The last two must come through unchanged.
  p.sources = {cite("@X1@"), shown, cite("@X9@"), cite("free text")};
  p.birth = event(EventKind::Birth);
  p.birth->sources = {cite("@X2@")};
  add(imported, p);
  Family f = family("@FX@", "@P1@", std::nullopt);
  f.events = {event(EventKind::Residence)};
  // A citation inside a family event, to show that the new ids also reach the events of families
  // and not just persons.
  f.events[0].sources = {cite("@X4@")};
  add(imported, f);

  merge_imported_tree(tree, imported);
  const Source& filled = tree.sources.at("@S1@");
  EXPECT_EQ(filled.title, "Parish book");
  EXPECT_EQ(filled.author, "Fr. Jan");
  EXPECT_EQ(filled.url, "https://example.org/a");  // the first to fill it wins
  EXPECT_EQ(filled.aliases, (Strings{"PB", "Book", "Liber"}));
  EXPECT_EQ(filled.custom_fields.at("k"), YamlValue::integer(1));
  // Carried by two vault sources, or by none: new sources in imported id order.
  EXPECT_EQ(tree.sources.at("@S4@").title, "Census");
  EXPECT_EQ(tree.sources.at("@S5@").title, "");
  // The three vault sources plus the imported "Census" and the one without a title; @X1@ and @X2@
  // both went into @S1@.
  EXPECT_EQ(tree.sources.size(), 5u);

  const Person& added = tree.persons.at("@P1@");
  ASSERT_EQ(added.sources.size(), 4u);
  // Citation targets hold the id without the at signs, while the keys of the tree's maps have
  // them.
  EXPECT_EQ(added.sources[0].target, CitationTarget(SourceId{"S1"}));
  EXPECT_EQ(added.sources[1].target, CitationTarget(SourceId{"S4"}));
  EXPECT_FALSE(added.sources[1].display.has_value());
  EXPECT_EQ(added.sources[2].target, CitationTarget(SourceId{"X9"}));  // not an imported source
  EXPECT_EQ(added.sources[3].target, CitationTarget(std::string("free text")));
  EXPECT_EQ(added.birth->sources[0].target, CitationTarget(SourceId{"S1"}));
  // The imported @FX@ is found as @F1@: the vault had no family, so the numbering starts at 1.
  EXPECT_EQ(tree.families.at("@F1@").events[0].sources[0].target, CitationTarget(SourceId{"S5"}));
}

// Checks when an imported family is the vault's family, when it is a further union of the same
// couple, and when it is new, and what happens to its children, events and ids in each case.
TEST(MergeImportedTree, FamiliesMatchByCoupleAndUnion) {
  FamilyTree tree;
  add(tree, person("@I1@", "Jan", "Kowalski", "1850"));
  add(tree, person("@I2@", "Anna", "Nowak", "1852"));
  add(tree, person("@I3@", "Piotr", "Kowalski", "1880"));
  Family known = family("@F2@", "@I1@", "@I2@", {"@I3@"});
  known.events = {event(EventKind::Marriage, "1875")};
  known.union_id = UnionId{4};
  add(tree, known);
  // Holds the highest family number, so new families start at @F11@. Compared as text, "@F10@"
  // sorts before "@F2@", so an id issued from text order would go wrong here.
  add(tree, family("@F10@", "@I2@", std::nullopt));
  tree.rebuild_family_memberships();

  FamilyTree imported;
  add(imported, imported_person("@P1@", "Jan", "Kowalski", "1850"));
  add(imported, imported_person("@P2@", "Anna", "Nowak", "1852"));
  add(imported, imported_person("@P3@", "Piotr", "Kowalski", "1880"));
  add(imported, imported_person("@P4@", "Ewa", "Kowalska", "1882"));
  add(imported, imported_person("@P5@", "Maria", "Kowalska", "1890"));
  // The vault's union, with another child and the same marriage.
  Family same = family("@A1@", "@P2@", "@P1@", {"@P3@", "@P4@"});
  // The child is keyed by its file id; after the merge the kind must be found under the vault id
  // @I3@.
  same.child_kinds["@P3@"] = ChildKind::Adopted;
  // "ABT 1875" has to count as the known marriage of 1875. The vault family therefore ends with
  // two events, its own marriage and the added residence, and keeps its exact date.
  same.events = {event(EventKind::Marriage, "ABT 1875"), event(EventKind::Residence, "1880")};
  same.notes = "From the import";
  add(imported, same);
  // A later marriage of the same couple: a second union.
  Family later = family("@A2@", "@P1@", "@P2@", {"@P5@"});
  // 1889 is too far from 1875 to be the same marriage, so the couple gets a second family instead
  // of a second marriage event in @F2@.
  later.events = {event(EventKind::Marriage, "1889")};
  later.custom_fields = {{"k", YamlValue::integer(1)}};
  add(imported, later);
  // A couple the vault lacks (Piotr and Ewa): partners stay in their places.
  add(imported, family("@A3@", "@P4@", "@P3@"));
  // Nobody of the import left.
  add(imported, family("@A4@", "@Q1@", std::nullopt, {"@Q2@"}));

  ImportMergeReport report = merge_imported_tree(tree, imported);
  // The fields are added, merged and families added: @P4@ and @P5@ are new, @P1@ to @P3@ match,
  // and @A2@, @A3@ and @A4@ become families.
  EXPECT_EQ(report, (ImportMergeReport{2, 3, 3}));
  const Family& home = tree.families.at("@F2@");
  // @P3@ maps to @I3@, who is already a child and must not be listed twice; @P4@ matched nobody
  // and keeps the file's id.
  EXPECT_EQ(home.children, (Strings{"@I3@", "@P4@"}));
  EXPECT_EQ(home.child_kind("@I3@"), ChildKind::Adopted);
  ASSERT_EQ(home.events.size(), 2u);
  EXPECT_EQ(home.events[0].date, "1875");
  EXPECT_EQ(home.notes, "From the import");
  EXPECT_EQ(home.union_id, UnionId{4});

  // New ids above F10, in union order then id order: A2, A3, A4.
  const Family& second = tree.families.at("@F11@");
  EXPECT_EQ(second.partner1, "@I1@");
  EXPECT_EQ(second.children, Strings{"@P5@"});
  // The known union has number 4, so the second union of the couple gets the next one. A couple
  // with a single family, such as @F12@ below, gets none.
  EXPECT_EQ(second.union_id, UnionId{5});
  EXPECT_EQ(second.custom_fields.at("k"), YamlValue::integer(1));  // kept, as a matched family's are
  const Family& new_couple = tree.families.at("@F12@");
  EXPECT_EQ(new_couple.partner1, "@P4@");
  EXPECT_EQ(new_couple.partner2, "@I3@");
  EXPECT_FALSE(new_couple.union_id.has_value());
  const Family& nobody = tree.families.at("@F13@");
  EXPECT_FALSE(nobody.partner1 || nobody.partner2);
  EXPECT_TRUE(nobody.children.empty());

  // The lists held by the persons must follow the families that were added or extended, without a
  // rebuild by the caller.
  EXPECT_EQ(tree.persons.at("@I1@").families_as_spouse, (Strings{"@F2@", "@F11@"}));
  EXPECT_EQ(tree.persons.at("@P4@").families_as_child, Strings{"@F2@"});
}

// What our own export writes is known again: a living person's
// placeholder stands for the vault person of its id and brings nothing, and
// a sibling group without parents is found by its children.
TEST(MergeImportedTree, TheVaultsOwnExportIsKnownAgain) {
  FamilyTree tree;
  Person ewa = person("@I1@", "Ewa", "Lis", "1990");
  ewa.sex = Sex::Female;
  ewa.notes = "Alive and well.";
  add(tree, ewa);
  // The whole name is set on the vault side alone. The imported persons lack it, and that must not
  // clear or change it.
  for (Person p : {person("@I2@", "Jan", "Lis", "1992"), person("@I3@", "Ola", "Lis", "1994")}) {
    p.name.full = *p.name.given + " Lis";
    add(tree, p);
  }
  add(tree, family("@F1@", std::nullopt, std::nullopt, {"@I2@", "@I3@"}));
  tree.rebuild_family_memberships();
  // A full copy, since the merge changes the tree in place and the checks below compare whole
  // records.
  const FamilyTree before = tree;

  FamilyTree imported;
  Person placeholder = Person::create("@I1@");
  placeholder.name.full = "Living";
  placeholder.name.given = "Living";
  placeholder.sex = Sex::Female;
  add(imported, placeholder);
  // Built with person and not imported_person, because a tag would be merged into the vault person
  // and break the comparison with the copy.
  add(imported, person("@I2@", "Jan", "Lis", "1992"));
  add(imported, person("@I3@", "Ola", "Lis", "1994"));
  // Names one of the two siblings under another family id. The shared child @I3@ is enough to
  // recognise @F1@, which must keep both children.
  add(imported, family("@F7@", std::nullopt, std::nullopt, {"@I3@"}));
  ImportMergeReport report = merge_imported_tree(tree, imported);
  // The placeholder counts among the three merged persons although it changes nothing.
  EXPECT_EQ(report, (ImportMergeReport{0, 3, 0}));
  EXPECT_EQ(tree.persons, before.persons);
  EXPECT_EQ(tree.families, before.families);

  // A placeholder of another sex, or of an id the vault lacks, is a person
  // of the file like any other.
  FamilyTree other;
  // The merge above left the tree as it was, so it serves again as the vault. With another sex the
  // placeholder no longer stands for Ewa, and both persons of this file are added.
  placeholder.sex = Sex::Male;
  add(other, placeholder);
  Person stranger = placeholder;
  stranger.id = "@I9@";
  add(other, stranger);
  EXPECT_EQ(merge_imported_tree(tree, other).added, 2u);
}

// A file's whole name that writes the vault's own name parts (the surname
// prefix and the suffix inside the NAME line, as the export writes them)
// is the vault's name: no difference is told. Other words are.
TEST(MergeImportedTree, AWholeNameOfTheVaultsOwnPartsIsNoOtherName) {
  struct Case {
    const char* given;
    const char* full;
    bool told;
  };
  // The vault name is put together from "Joseph Tag", "Le", "Torture" and "Jr.". Leaving out the
  // prefix or doubling blanks makes no difference, but a missing or different suffix, or a missing
  // given name, does.
  const Case cases[] = {
      {"Joseph Tag", "Joseph Tag Le Torture Jr.", false},
      {"Joseph Tag", "Joseph Tag Torture Jr.", false},
      {"Joseph Tag", "Joseph  Tag  Le Torture  Jr.", false},
      {"Joseph Tag", "Joseph Tag Le Torture", true},
      {"Joseph", "Joseph Torture", true},
      {"Joseph Tag", "Joseph Tag Le Torture Sr.", true},
  };
  for (const Case& c : cases) {
    FamilyTree tree;
    Person joseph = person("@I1@", "Joseph Tag", "Torture", "1965");
    joseph.name.full = "Joseph Tag Torture";
    joseph.name.surname_prefix = "Le";
    joseph.name.suffix = "Jr.";
    add(tree, joseph);
    FamilyTree imported;
    Person file = person("@I1@", c.given, "Torture", "1965");
    file.name.full = c.full;
    file.name.surname_prefix = "Le";
    file.name.suffix = "Jr.";
    add(imported, file);
    const ImportMergeReport report = merge_imported_tree(tree, imported);
    // The persons must merge in all cases; otherwise an empty list of disagreements would prove
    // nothing.
    EXPECT_EQ(report.merged, 1u) << c.full;
    EXPECT_EQ(!report.disagreements.empty(), c.told) << c.full;
  }
}

// References of the imported records to ids that are no imported person's
// are dropped: kept as written they would name whoever has that id in the
// vault.
TEST(MergeImportedTree, ReferencesToNoImportedPersonAreDropped) {
  // The import refers to @I2@ without holding such a person, while the vault's @I2@ is a stranger.
  // References to @I3@, who is in the import, sit beside them to show that those stay.
  FamilyTree tree;
  add(tree, person("@I1@", "Jan", "Kowalski", "1850"));
  add(tree, person("@I2@", "Obcy", "Stranger"));
  FamilyTree imported;
  Person p = imported_person("@I1@", "Jan", "Kowalski", "1850");
  p.events = {event(EventKind::Census, "1900", {"@I2@", "@I3@"})};
  p.relations = {relation("godparent", "@I2@"), relation("godparent", "@I3@")};
  // The first couple names nobody but @I2@ and disappears whole. The second loses @I2@ and keeps
  // @I3@ and the written link, which is no id and so is left alone.
  p.unresolved_links_mut().parents = {{{"@I2@"}, {}}, {{"@I3@", "@I2@"}, {"[[Somebody]]"}}};
  UnresolvedUnion u;
  // The marriage is expected to stay with an empty spouse, because its event still carries
  // information.
  u.spouse = "@I2@";
  u.events = {event(EventKind::Marriage, "1875", {"@I3@", "@I2@"})};
  p.unresolved_links_mut().marriages = {u};
  add(imported, p);
  Person other = imported_person("@I3@", "Ewa", "Lis");
  other.relations = {relation("sibling", "@I1@")};
  other.birth = event(EventKind::Birth, "1853", {"@I2@", "@I1@"});
  add(imported, other);
  Family f = family("@F1@", "@I3@", "@I2@");
  f.events = {event(EventKind::Residence, std::nullopt, {"@I2@", "@I1@"})};
  add(imported, f);

  merge_imported_tree(tree, imported);
  // Compared with a freshly built record, so a relation or family entry that reached the stranger
  // would show up.
  EXPECT_EQ(tree.persons.at("@I2@"), person("@I2@", "Obcy", "Stranger"));
  const Person& jan = tree.persons.at("@I1@");  // the imported Jan merged here
  ASSERT_EQ(jan.events.size(), 1u);
  EXPECT_EQ(jan.events[0].participants, Strings{"@I3@"});
  EXPECT_EQ(jan.relations, (std::vector<Relation>{relation("godparent", "@I3@")}));
  EXPECT_EQ(jan.unresolved_links().parents, (std::vector<UnresolvedCouple>{{{"@I3@"}, {"[[Somebody]]"}}}));
  ASSERT_EQ(jan.unresolved_links().marriages.size(), 1u);
  EXPECT_EQ(jan.unresolved_links().marriages[0].spouse, "");
  EXPECT_EQ(jan.unresolved_links().marriages[0].events[0].participants, Strings{"@I3@"});
  EXPECT_EQ(tree.persons.at("@I3@").relations, (std::vector<Relation>{relation("sibling", "@I1@")}));
  EXPECT_EQ(tree.persons.at("@I3@").birth->participants, Strings{"@I1@"});
  const Family& added = tree.families.at("@F1@");
  EXPECT_EQ(added.partner1, "@I3@");
  EXPECT_FALSE(added.partner2.has_value());
  EXPECT_EQ(added.events[0].participants, Strings{"@I1@"});
}

// The person match through the buckets picks what a scan of every vault
// person of the surname (in id order) picks: the highest score from 85, and
// nobody on ties; a person matched by nobody keeps the file's id. Random small vaults with few names and close years.
TEST(MergeImportedTree, BucketMatchEqualsTheWholeSurnameScan) {
  // The fixed seed gives the same 200 rounds in each run, so a failing round number can be looked
  // up again.
  std::mt19937 rng(17);
  const char* givens[] = {"Jan", "Jan Maria", "Anna", "jan", "Maria", ""};
  const char* surnames[] = {"Kowalski", "Nowak", "KOWALSKI"};
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto random_person = [&](std::string id) {
    std::optional<std::string> birth;
    // About one person in five has no birth year; the others fall in 1850 to 1853, close enough
    // for near matches and ties to be frequent.
    if (pick(5) != 0) birth = std::to_string(1850 + pick(4));
    std::string given = givens[pick(6)];
    return person(std::move(id), given.empty() ? std::nullopt : std::optional(given), surnames[pick(3)], birth);
  };
  for (int round = 0; round < 200; ++round) {
    FamilyTree tree, imported;
    int vault_size = 1 + pick(12);
    for (int i = 1; i <= vault_size; ++i) add(tree, random_person(fmt::format("@I{}@", i * 2)));
    // The bound is drawn anew before each pass. At least one person is added, since 1 + pick(8) is
    // never below 1, and at most eight. Changing this line shifts all later random numbers.
    for (int i = 1; i <= 1 + pick(8); ++i) {
      Person p = random_person(fmt::format("@P{}@", i));
      p.set_tags({"from " + p.id});
      add(imported, p);
    }

    // The reference: every vault person of the surname, in id order.
    std::vector<std::string> vault_ids;
    for (const auto& [id, p] : tree.persons) vault_ids.push_back(id);
    // Sorted as text, so "@I10@" comes before "@I2@". The imported ids are sorted likewise, and
    // there the order matters: an earlier person takes a vault person away from a later one.
    std::sort(vault_ids.begin(), vault_ids.end());
    std::set<std::string> taken;
    std::map<std::string, std::string> expected;
    std::vector<std::string> imported_ids;
    for (const auto& [id, p] : imported.persons) imported_ids.push_back(id);
    std::sort(imported_ids.begin(), imported_ids.end());
    for (const auto& id : imported_ids) {
      const Person& p = imported.persons.at(id);
      auto keys = person_name_keys(p);
      std::optional<std::string> winner;
      int best = -1;
      bool tie = false;
      for (const auto& vid : keys ? vault_ids : std::vector<std::string>{}) {
        const Person& v = tree.persons.at(vid);
        auto vkeys = person_name_keys(v);
        if (!vkeys || vkeys->surname != keys->surname || taken.contains(vid)) continue;
        auto s = score_duplicate_candidate(keys->given, vkeys->given, p.birth_year(), v.birth_year(), keys->surname);
        // Equal scores are let in so that a tie is noticed. With 88 and then 88, tie becomes true;
        // a higher score afterwards sets best anew and clears it. The start value -1 lies below
        // the threshold, so the first candidate is never a tie.
        if (s && s->score >= kImportMatchScore && s->score >= best) {
          tie = s->score == best;
          best = s->score;
          winner = vid;
        }
      }
      if (tie) winner.reset();  // nothing (no relatives here) tells them apart
      // After a tie nobody is taken, and the tied vault persons remain open to the imported
      // persons that follow.
      if (winner) taken.insert(*winner);
      expected[id] = winner ? *winner : id;
    }
    merge_imported_tree(tree, imported);
    ASSERT_EQ(where_imported_went(tree), expected) << "round " << round;
  }
}

// Imports merged into a vault folder through the rewrite pass: the counters
// end at the numbers issued, and no id is issued twice, also when the
// counter is ahead of the notes (ids of deleted records are not reused) and
// over two imports.
TEST(MergeImportedTree, IntoAVaultFolderThroughTheRewritePass) {
  namespace fs = std::filesystem;
  const fs::path base = corvane::testing::fresh_test_dir("corvane-import-merge");
  const fs::path vault = base / "vault";
  // Points the configuration folder into the test directory, so the settings of the user running
  // the tests have no influence.
  corvane::testing::ScopedEnv config_home{"XDG_CONFIG_HOME", (base / "config").c_str()};
  corvane::testing::IsolatedGitConfig git_config;

  FamilyTree start;
  add(start, person("@I1@", "Jan", "Kowalski", "1850"));
  add(start, person("@I2@", "Anna", "Nowak", "1852"));
  add(start, source("@S1@", "Parish book"));
  add(start, family("@F1@", "@I1@", "@I2@"));
  start.rebuild_family_memberships();
  ASSERT_TRUE(write_all_notes(start, vault).has_value());
  Counters ahead;
  // The notes go up to @I2@ and @S1@, but the counters stand at 40 and 7. New ids must start at 41
  // and 8, not at the first number free among the notes.
  ahead.person = 40;
  ahead.source = 7;
  ASSERT_TRUE(write_counters_toml(ahead, vault).has_value());

  // Reads the vault from disk again for each import, so the second one sees what the first one
  // wrote. Jan and the parish book match; the changing given name makes one person and one source
  // new each time.
  auto import_once = [&](const std::string& given) {
    FamilyTree imported;
    add(imported, imported_person("@I1@", "Jan", "Kowalski", "1850"));
    add(imported, imported_person("@I2@", given, "Lis"));
    // Marek is added in both imports: he has no birth year, and the vault's Marek of the first
    // import has the id @I42@, not @I3@, so the same-id rule does not apply.
    add(imported, imported_person("@I3@", "Marek", "Lis"));
    add(imported, source("@S1@", "Parish book"));
    add(imported, source("@S2@", "Census " + given));
    add(imported, family("@F1@", "@I2@", "@I3@"));
    auto tree = read_family_tree(vault);
    EXPECT_TRUE(tree.has_value());
    RewriteRequest request;
    request.snapshot_message = "before";
    request.commit_message = "Import & merge";
    request.vault_root = vault;
    request.mode = RewriteMode::Merge;
    request.import_merge = merge_imported_tree;
    auto outcome = rewrite_vault(*tree, std::move(imported), request, {});
    if (!outcome) {
      // The lambda returns a value, so the ASSERT macros, which return nothing, cannot be used in
      // it. The empty report makes the caller's comparison fail too.
      ADD_FAILURE() << outcome.error().message;
      return ImportMergeReport{};
    }
    return outcome->import_merge;
  };

  EXPECT_EQ(import_once("Ewa"), (ImportMergeReport{2, 1, 1}));
  Counters after = load_counters(vault);
  // Two persons were issued on top of 40, and one source on top of 7.
  EXPECT_EQ(after.person, 42u);
  EXPECT_EQ(after.source, 8u);
  EXPECT_EQ(import_once("Zofia"), (ImportMergeReport{2, 1, 1}));

  auto tree = read_family_tree(vault);
  ASSERT_TRUE(tree.has_value());
  std::set<std::string> persons, sources;
  for (const auto& [id, p] : tree->persons) persons.insert(id);
  for (const auto& [id, s] : tree->sources) sources.insert(id);
  EXPECT_EQ(persons, (std::set<std::string>{"@I1@", "@I2@", "@I41@", "@I42@", "@I43@", "@I44@"}));
  EXPECT_EQ(sources, (std::set<std::string>{"@S1@", "@S8@", "@S9@"}));
  after = load_counters(vault);
  EXPECT_EQ(after.person, 44u);
  // The merged tag appears once although both imports brought it.
  EXPECT_EQ(after.source, 9u);
  // Both imports' Jan went into the vault's Jan.
  EXPECT_EQ(tree->persons.at("@I1@").tags(), Strings{"from @I1@"});
  EXPECT_EQ(tree->persons.at("@I43@").name.given, "Zofia");
  fs::remove_all(base);
}

// Merge mode with imported records but no merge step would drop them.
TEST(MergeImportedTree, RewriteRefusesImportedRecordsWithoutTheMergeStep) {
  namespace fs = std::filesystem;
  const fs::path vault = corvane::testing::fresh_test_dir("corvane-import-merge");
  FamilyTree tree;
  RewriteRequest request;
  request.vault_root = vault;
  request.mode = RewriteMode::Merge;
  // The imported tree holds no record, yet handing one over without import_merge set is expected
  // to be refused. A merge without an import passes std::nullopt instead.
  EXPECT_FALSE(rewrite_vault(tree, FamilyTree{}, request, {}).has_value());
  // The refusal has to come before anything is written to the folder.
  EXPECT_TRUE(fs::is_empty(vault));
  fs::remove_all(vault);
}

}  // namespace
}  // namespace corvane::import_merge_test
