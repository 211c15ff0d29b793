/*
 * Feeds short GEDCOM texts to the importer and compares the tree that comes out with expected
 * values. Table cases flatten their result into one string through the text helpers, so a single
 * comparison covers fields, order and the absence of extras. Tests that need nothing but the tree
 * go through imported(). Those that check dropped family links call import_gedcom themselves,
 * because the count sits beside the tree in its result, and the last test hands that result on to
 * finish_gedcom_import for the warnings. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "gedcom_import_test_support.hpp"
#include "importer/gedcom/gedcom_import.hpp"
#include "importer/gedcom/gedcom_persons.hpp"
#include "importer/gedcom/gedcom_reader.hpp"

namespace corvane::gedcom_import_records_test {
namespace {

using testing::imported;

using Ids = std::vector<std::string>;

// Calls itself for nested values. Quotes mark a string, so an empty string prints as '' and stays
// distinct from an empty list, []. A value that is neither string nor mapping falls through to the
// brackets at the end. For example, a mapping of _A to the list 2, 3 prints {_A: ['2', '3']}.
std::string yaml_text(const YamlValue& v) {
  if (const auto* s = v.as_string()) return "'" + *s + "'";
  std::string out;
  if (const auto* m = v.as_mapping()) {
    for (const auto& [k, inner] : *m) out += fmt::format("{}{}: {}", out.empty() ? "" : ", ", k, yaml_text(inner));
    return "{" + out + "}";
  }
  if (const auto* list = v.as_sequence())
    for (const auto& inner : *list) out += (out.empty() ? "" : ", ") + yaml_text(inner);
  return "[" + out + "]";
}

// Prints fields in the container's own iteration order without sorting, so the expected strings
// also check that order.
std::string custom_fields_text(const CustomFields& fields) {
  std::string out;
  for (const auto& [k, v] : fields) out += fmt::format("{}{}={}", out.empty() ? "" : " ", k, yaml_text(v));
  return out;
}

TEST(GedcomImportPersons, PersonFields) {
  // The first record has no id, so it yields no person, and its FAMS and FAMC lines create no
  // family. @I5@ is written twice and counts once, which leaves five persons.
  FamilyTree tree = imported(
      "0 INDI\n1 FAMS @F1@\n1 FAMC @F1@\n"
      "0 @I1@ INDI\n1 SEX F\n1 RESN privacy\n1 NOTE first\n1 NOTE last\n1 SOUR Parish book\n"
      "1 ASSO @I2@\n2 RELA  Godfather \n2 NOTE  \n1 ASSO @I3@\n1 ASSO @I4@\n2 RELA  \n2 TYPE friend\n"
      "1 ASSO @I5@\n2 TYPE friend\n2 NOTE met in 1900\n"
      "0 @I2@ INDI\n1 SEX X\n0 @I3@ INDI\n1 SEX U\n0 @I4@ INDI\n1 SEX M\n"
      "0 @I5@ INDI\n1 NAME First\n0 @I5@ INDI\n1 NAME Second\n0 TRLR\n");
  ASSERT_EQ(tree.persons.size(), 5u);
  const Person& p = tree.persons.at("@I1@");
  EXPECT_EQ(p.sex, Sex::Female);
  EXPECT_EQ(p.restriction, "privacy");
  EXPECT_EQ(p.notes, "first\n\nlast");  // every NOTE
  ASSERT_EQ(p.sources.size(), 1u);
  // The SOUR value is plain text rather than a pointer, so the citation's target is the text
  // itself and no source record is involved.
  EXPECT_EQ(*target_free(p.sources[0].target), "Parish book");
  std::string relations;
  for (const Relation& r : p.relations) relations += fmt::format("{} {} {}\n", r.target, r.kind, r.note.value_or("-"));
  // RELA is trimmed and becomes the kind. TYPE is used when there is no RELA line at all: @I5@
  // gets "friend" from it, while the blank RELA of @I4@ still wins over its TYPE and gives
  // "other". A NOTE of white space alone, as under @I2@, counts as no note.
  EXPECT_EQ(relations, "@I2@ Godfather -\n@I3@ other -\n@I4@ other -\n@I5@ friend met in 1900\n");
  // X, U and a missing SEX line (@I5@) end up as the same Unknown; the letter is not kept in this
  // field.
  EXPECT_EQ(tree.persons.at("@I2@").sex, Sex::Unknown);
  EXPECT_EQ(tree.persons.at("@I3@").sex, Sex::Unknown);
  EXPECT_EQ(tree.persons.at("@I4@").sex, Sex::Male);
  EXPECT_EQ(tree.persons.at("@I5@").sex, Sex::Unknown);
  // A later record with the same id replaces the earlier one.
  EXPECT_EQ(tree.persons.at("@I5@").name.full, "Second");
  EXPECT_FALSE(p.research);
  EXPECT_TRUE(tree.families.empty());
}

TEST(GedcomImportPersons, UserTagsBecomeCustomFields) {
  struct Case {
    const char* name;
    std::string lines;
    std::string fields;
  };
  // A tag without sub-tags becomes a plain string, and one with sub-tags becomes a mapping in
  // which its own text sits under "value". That key is left out when the tag has no text, as for
  // _X. Repeats turn into a list at either level. Once inside a user tag, standard tags such as
  // DATE are kept too, but a user tag below a fact does not reach the person's fields.
  const std::vector<Case> cases = {
      {"a value", "1 _UID ABC", "_UID='ABC'"},
      {"no value", "1 _FOO", "_FOO=''"},
      {"repeated tags", "1 _UID a\n1 _UID b\n1 _UID c", "_UID=['a', 'b', 'c']"},
      {"sub-tags sorted, repeated ones as lists", "1 _FOO X\n2 _B 1\n2 _A 2\n2 _A 3",
       "_FOO={value: 'X', _A: ['2', '3'], _B: '1'}"},
      {"a standard sub-tag", "1 _MILT Y\n2 DATE 1916\n2 PLAC Verdun", "_MILT={value: 'Y', DATE: '1916', PLAC: 'Verdun'}"},
      {"nested, without own value", "1 _X\n2 _Y\n3 _Z deep\n3 NOTE n", "_X={_Y: {NOTE: 'n', _Z: 'deep'}}"},
      {"keys as written, in byte order", "1 _uid lower\n1 _UID upper", "_UID='upper' _uid='lower'"},
      {"user tags under facts are not the person's", "1 BIRT\n2 _UID x", ""},
  };
  for (const Case& c : cases) {
    FamilyTree tree = imported("0 @I1@ INDI\n" + c.lines + "\n");
    EXPECT_EQ(custom_fields_text(tree.persons.at("@I1@").custom_fields), c.fields) << c.name;
  }
}

TEST(GedcomImportPersons, ManyRepeatedUserTagsMakeOneList) {
  std::string text = "0 @I1@ INDI\n";
  for (int i = 0; i < 100000; ++i) text += "1 _TAG x\n";
  FamilyTree tree = imported(text);
  // All 100000 lines must land in one flat sequence. The reference points into the tree, so the
  // tree has to stay alive while the list is read.
  const auto& list = *tree.persons.at("@I1@").custom_fields.at("_TAG").as_sequence();
  EXPECT_EQ(list.size(), 100000u);
}

// Ids are sorted as text, so the output does not depend on the order in which the container yields
// families; @F10@ would come before @F2@. A dash stands for an absent value, and notes are quoted
// so that an empty text would differ from none.
std::string families_text(const FamilyTree& tree) {
  std::vector<std::string> ids;
  for (const auto& [id, f] : tree.families) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  std::string out;
  for (const auto& id : ids) {
    const Family& f = tree.families.at(id);
    out += fmt::format("{} {}/{} [", id, f.partner1.value_or("-"), f.partner2.value_or("-"));
    // Each child is followed by a space, including the last, hence "[@C@ @C@ ]" in the
    // expectations. Birth is left unmarked and other kinds follow the id in parentheses, as in
    // "@C@(step_parents) ".
    for (const auto& c : f.children)
      out += fmt::format("{}{}", c, f.child_kind(c) == ChildKind::Birth ? " " : "(" + std::string(child_kind_key(f.child_kind(c))) + ") ");
    out += fmt::format("] kind={} union={} events={} notes={}\n",
                       f.union_kind ? std::string(union_kind_word(*f.union_kind)) : "-",
                       f.union_id ? fmt::format("U{}", f.union_id->value) : "-", f.events.size(),
                       f.notes ? "'" + *f.notes + "'" : "-");
  }
  return out;
}

TEST(GedcomImportFamilies, FamilyFields) {
  struct Case {
    const char* name;
    std::string text;
    std::string families;
  };
  // In the _UNION cases the type of the MARR in @F3@ prevails over its _UNION word, and in @F4@
  // the first _UNION line decides although it is empty. A TYPE on a second MARR does not set the
  // kind. The seven couple events come down to five: the undated marriage joins the one of 1901,
  // both censuses stay, and the two EVEN of type a become one beside b. A union number needs a
  // capital U and a number above zero once trimmed; in @F5@ the unusable first line is not made
  // good by the second.
  const std::vector<Case> cases = {
      {"partners as written, no reordering, a repeated child twice",
       "0 @F1@ FAM\n1 HUSB @W@\n1 CHIL @C@\n1 CHIL @C@\n0 @F2@ FAM\n1 WIFE @H@\n0 FAM\n1 HUSB @X@\n",
       "@F1@ @W@/- [@C@ @C@ ] kind=- union=- events=0 notes=-\n@F2@ -/@H@ [] kind=- union=- events=0 notes=-\n"},
      {"a later record with the same id", "0 @F1@ FAM\n1 HUSB @A@\n0 @F1@ FAM\n1 HUSB @B@\n",
       "@F1@ @B@/- [] kind=- union=- events=0 notes=-\n"},
      {"_UNION words", "0 @F1@ FAM\n1 _UNION civil partnership\n0 @F2@ FAM\n1 _union cohabitation\n"
       "0 @F3@ FAM\n1 _UNION marriage\n1 MARR\n2 TYPE registered partnership\n0 @F4@ FAM\n1 _UNION\n1 _UNION civil\n",
       "@F1@ -/- [] kind=civil union=- events=0 notes=-\n@F2@ -/- [] kind=partners union=- events=0 notes=-\n"
       "@F3@ -/- [] kind=civil union=- events=1 notes=-\n@F4@ -/- [] kind=- union=- events=0 notes=-\n"},
      {"the first marriage's type", "0 @F1@ FAM\n1 MARR\n2 TYPE  Civil \n0 @F2@ FAM\n1 MARR\n2 TYPE civil union\n"
       "0 @F3@ FAM\n1 MARR\n2 DATE 1900\n1 MARR\n2 DATE 1925\n2 TYPE partners\n",
       "@F1@ -/- [] kind=- union=- events=1 notes=-\n@F2@ -/- [] kind=civil union=- events=1 notes=-\n"
       "@F3@ -/- [] kind=- union=- events=2 notes=-\n"},
      // Two censuses of other years are two (the merge would lose 1910).
      {"couple events merged", "0 @F1@ FAM\n1 MARR\n1 MARR\n2 DATE 1901\n1 CENS\n2 DATE 1900\n1 CENS\n2 DATE 1910\n"
       "1 EVEN\n2 TYPE a\n1 EVEN\n2 TYPE b\n1 EVEN\n2 TYPE a\n",
       "@F1@ -/- [] kind=- union=- events=5 notes=-\n"},
      {"union numbers", "0 @F1@ FAM\n1 _UNION_ID  U7 \n0 @F2@ FAM\n1 _UNION_ID 7\n0 @F3@ FAM\n1 _UNION_ID U0\n"
       "0 @F4@ FAM\n1 _UNION_ID u7\n0 @F5@ FAM\n1 _UNION_ID x\n1 _UNION_ID U5\n",
       "@F1@ -/- [] kind=- union=U7 events=0 notes=-\n@F2@ -/- [] kind=- union=- events=0 notes=-\n"
       "@F3@ -/- [] kind=- union=- events=0 notes=-\n@F4@ -/- [] kind=- union=- events=0 notes=-\n"
       "@F5@ -/- [] kind=- union=- events=0 notes=-\n"},
      {"notes", "0 @F1@ FAM\n1 NOTE a\n1 NOTE b\n2 CONT c\n0 @F2@ FAM\n1 NOTE\n",
       "@F1@ -/- [] kind=- union=- events=0 notes='a\n\nb\nc'\n@F2@ -/- [] kind=- union=- events=0 notes=-\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(families_text(imported(c.text)), c.families) << c.name;
}

TEST(GedcomImportSources, SourcesAndRepositories) {
  // @R1@ and @S3@ are written twice to show that the last record counts. The REPO and SOUR records
  // without an id cannot be pointed to and are dropped.
  FamilyTree tree = imported(
      "0 @R1@ REPO\n1 NAME Old name\n0 @R1@ REPO\n1 NAME State archive\n0 @R2@ REPO\n0 REPO\n1 NAME Nobody's\n"
      "0 @S1@ SOUR\n1 TITL Parish book\n1 AUTH Priest\n1 PUBL Town\n1 ABBR PB\n1 TEXT Born\n2 CONT there\n"
      "1 REPO @R1@\n2 CALN 12/3\n1 REPO @R2@\n2 CALN other\n1 NOTE first\n1 NOTE\n1 NOTE second\n"
      "0 @S2@ SOUR\n1 REPO @R2@\n2 CALN 7\n0 @S3@ SOUR\n1 TITL Old\n0 @S3@ SOUR\n1 TITL New\n1 REPO @R9@\n"
      "0 SOUR\n1 TITL Lost\n");
  ASSERT_EQ(tree.sources.size(), 3u);
  const Source& s1 = tree.sources.at("@S1@");
  EXPECT_EQ(s1.title, "Parish book");
  EXPECT_EQ(s1.author, "Priest");
  EXPECT_EQ(s1.publication, "Town");
  EXPECT_EQ(s1.abbreviation, "PB");
  EXPECT_EQ(s1.text, "Born\nthere");
  // The source stores the repository's name, not its id. With two REPO lines the first is taken,
  // and the call number comes from that same line, so "other" appears nowhere.
  EXPECT_EQ(s1.repository, "State archive");
  EXPECT_EQ(s1.call_number, "12/3");
  // The empty NOTE between the two adds no blank line. Source notes are joined by one line break,
  // whereas those of persons and families have an empty line between them.
  EXPECT_EQ(s1.notes, "first\nsecond");
  const Source& s2 = tree.sources.at("@S2@");
  // Without a TITL line the record's id serves as the title.
  EXPECT_EQ(s2.title, "@S2@");
  // @R2@ exists but has no NAME, so there is no repository to show; the call number is kept
  // regardless.
  EXPECT_EQ(s2.repository, std::nullopt);
  EXPECT_EQ(s2.call_number, "7");
  EXPECT_EQ(s2.notes, std::nullopt);
  const Source& s3 = tree.sources.at("@S3@");
  EXPECT_EQ(s3.title, "New");
  // @R9@ has no record, so the pointer leaves the field empty instead of showing the raw id.
  EXPECT_EQ(s3.repository, std::nullopt);
  EXPECT_EQ(s3.call_number, std::nullopt);
}

// Each person's parents' and spouses' families, one line per person.
std::string links_text(const FamilyTree& tree) {
  std::vector<std::string> ids;
  for (const auto& [id, p] : tree.persons) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  std::string out;
  // Keeps the list's own order, because the order of a person's families is part of what the
  // expectations check; only the persons themselves are sorted.
  auto joined = [](const Ids& list) {
    std::string s;
    for (const auto& id : list) s += (s.empty() ? "" : " ") + id;
    return s;
  };
  for (const auto& id : ids) {
    const Person& p = tree.persons.at(id);
    out += fmt::format("{} child of [{}] spouse in [{}]\n", id, joined(p.families_as_child), joined(p.families_as_spouse));
  }
  return out;
}

// HUSB, WIFE and CHIL lines of a family decide who belongs to it. A person's FAMS and FAMC lines
// contribute order and child kind, and one that the family does not confirm is dropped and
// counted.
TEST(GedcomImportFinish, FamiliesDecideMembership) {
  struct Case {
    const char* name;
    std::string text;
    std::string links;
    // Counts dropped FAMS and FAMC lines. A confirmed link written twice, like @F9@ in the
    // ordering case, appears once in the list and adds nothing here. In the child kinds case the
    // count is 1 because @F5@ names @C@ as a partner, not as a child. There @F2@ moves to the
    // front as the birth family, its PEDI birth outweighing _STEP Y, and the others keep the order
    // in which the person wrote them.
    std::uint64_t skipped;
    std::string families;
  };
  // Families of children only get union numbers of their own: a vault
  // names them through their children's parent unions.
  const std::vector<Case> cases = {
      {"a FAMS to a family that names someone else", "0 @A@ INDI\n1 FAMS @F@\n0 @F@ FAM\n1 HUSB @B@\n",
       "@A@ child of [] spouse in []\n", 1, "@F@ @B@/- [] kind=- union=- events=0 notes=-\n"},
      {"a child named only by the family", "0 @A@ INDI\n0 @F@ FAM\n1 CHIL @A@\n1 CHIL @A@\n",
       "@A@ child of [@F@] spouse in []\n", 0, "@F@ -/- [@A@ @A@ ] kind=- union=U1 events=0 notes=-\n"},
      {"the person's order first, unlisted families after",
       "0 @A@ INDI\n1 FAMS @F9@\n1 FAMS @F2@\n1 FAMS @F9@\n0 @F1@ FAM\n1 WIFE @A@\n0 @F2@ FAM\n1 HUSB @A@\n"
       "0 @F9@ FAM\n1 HUSB @A@\n",
       "@A@ child of [] spouse in [@F9@ @F2@ @F1@]\n", 0,
       "@F1@ -/@A@ [] kind=- union=- events=0 notes=-\n@F2@ @A@/- [] kind=- union=- events=0 notes=-\n"
       "@F9@ @A@/- [] kind=- union=- events=0 notes=-\n"},
      {"a dangling FAMS and FAMC", "0 @A@ INDI\n1 FAMS @F7@\n1 FAMC @F8@\n2 PEDI adopted\n",
       "@A@ child of [] spouse in []\n", 2, ""},
      {"child kinds, birth families first",
       "0 @C@ INDI\n1 FAMC @F1@\n2 PEDI adopted\n1 FAMC @F3@\n2 _step\n1 FAMC @F2@\n2 PEDI birth\n2 _STEP Y\n"
       "1 FAMC @F4@\n2 PEDI Foster\n1 FAMC @F5@\n2 PEDI adopted\n"
       "0 @F1@ FAM\n1 CHIL @C@\n0 @F2@ FAM\n1 CHIL @C@\n0 @F3@ FAM\n1 CHIL @C@\n0 @F4@ FAM\n1 CHIL @C@\n"
       "0 @F5@ FAM\n1 HUSB @C@\n",
       "@C@ child of [@F2@ @F1@ @F3@ @F4@] spouse in [@F5@]\n", 1,
       "@F1@ -/- [@C@(adoptive_parents) ] kind=- union=U1 events=0 notes=-\n"
       "@F2@ -/- [@C@ ] kind=- union=U2 events=0 notes=-\n"
       "@F3@ -/- [@C@(step_parents) ] kind=- union=U3 events=0 notes=-\n"
       "@F4@ -/- [@C@(foster_parents) ] kind=- union=U4 events=0 notes=-\n"
       "@F5@ @C@/- [] kind=- union=- events=0 notes=-\n"},
  };
  for (const Case& c : cases) {
    auto result = import_gedcom(c.text, {});
    // Has to stop the test on failure, since the lines below dereference the result.
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(links_text(result->tree), c.links) << c.name;
    EXPECT_EQ(result->skipped_family_links, c.skipped) << c.name;
    EXPECT_EQ(families_text(result->tree), c.families) << c.name;
  }
}

TEST(GedcomImportFinish, SharedNotesReplaceNotesThatOnlyPointToThem) {
  const std::string text =
      "0 @I1@ INDI\n1 NOTE  @N1@ \n1 BIRT\n2 NOTE @N2@\n2 SOUR @S1@\n3 NOTE @N1@\n1 OCCU x\n2 NOTE @N9@\n"
      "1 SOUR @S1@\n2 NOTE see @N1@\n1 ASSO @I2@\n2 NOTE @N2@\n"
      "0 @F1@ FAM\n1 NOTE @N1@\n1 SOUR @S1@\n2 NOTE @N2@\n1 MARR\n2 NOTE @N1@\n2 SOUR @S1@\n3 NOTE @N2@\n"
      "0 @S1@ SOUR\n1 NOTE @N1@\n0 @S2@ SOUR\n1 NOTE @N1@\n1 NOTE @N2@\n";
  // The first text itself contains a pointer, to show that replacement happens once: "one @N2@"
  // must come out as it is, not as "one two".
  const std::map<std::string, std::string> notes = {{"@N1@", "one @N2@"}, {"@N2@", "two"}};
  FamilyTree tree = imported(text, notes);
  const Person& p = tree.persons.at("@I1@");
  EXPECT_EQ(p.notes, "one @N2@");
  EXPECT_EQ(p.birth->texts().note, "two");
  EXPECT_EQ(p.birth->sources[0].note, "one @N2@");
  // An id missing from the map leaves the pointer in place as the note's text.
  EXPECT_EQ(p.attributes[0].texts().note, "@N9@");
  // A pointer inside a longer text is not replaced; the whole trimmed note has to be the pointer.
  EXPECT_EQ(p.sources[0].note, "see @N1@");
  EXPECT_EQ(p.relations[0].note, "two");
  const Family& f = tree.families.at("@F1@");
  EXPECT_EQ(f.notes, "one @N2@");
  EXPECT_EQ(f.sources[0].note, "two");
  EXPECT_EQ(f.events[0].texts().note, "one @N2@");
  EXPECT_EQ(f.events[0].sources[0].note, "two");
  EXPECT_EQ(tree.sources.at("@S1@").notes, "one @N2@");
  EXPECT_EQ(tree.sources.at("@S2@").notes, "one @N2@\ntwo");  // each pointer its text

  FamilyTree unresolved = imported(text);
  // With no note texts given, nothing is replaced and the white space around the pointer survives.
  // Trimming therefore serves the lookup and does not change the stored note.
  EXPECT_EQ(unresolved.persons.at("@I1@").notes, " @N1@ ");
  EXPECT_EQ(unresolved.families.at("@F1@").events[0].texts().note, "@N1@");
}

TEST(GedcomImportFinish, SharedNoteIdsAreRenamedWithTheText) {
  // The two ids differ only in letter case, and the map's keys are written as in the text.
  // Whatever the importer does to ids in the text must be done to these keys as well, or a person
  // would get the wrong note or a bare pointer.
  FamilyTree tree = imported("0 @N1@ NOTE\n0 @n1@ NOTE\n0 @I1@ INDI\n1 NOTE @n1@\n0 @I2@ INDI\n1 NOTE @N1@\n",
                             {{"@N1@", "upper"}, {"@n1@", "lower"}});
  EXPECT_EQ(tree.persons.at("@I1@").notes, "lower");
  EXPECT_EQ(tree.persons.at("@I2@").notes, "upper");
}

TEST(GedcomImportFinish, FinishingWarnsAboutDroppedLinksAndMergedCouples) {
  auto clean = import_gedcom("0 @A@ INDI\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @A@\n", {});
  ASSERT_TRUE(clean);
  // Takes the import result by move, so it must not be read afterwards. With no dropped link and
  // no merged couple, the warnings passed in come back unchanged.
  ImportOutcome kept = finish_gedcom_import(std::move(*clean), {"skipped unparseable line 3: x"});
  EXPECT_EQ(kept.warnings, Ids{"skipped unparseable line 3: x"});

  // @F9@ and @F8@ have no record, which gives two dropped links. @F1@ and @F2@ name the same
  // couple, one holding the marriage and the other the child, so finishing must join them.
  auto messy = import_gedcom(
      "0 @A@ INDI\n1 FAMS @F1@\n1 FAMS @F2@\n1 FAMS @F9@\n0 @B@ INDI\n1 FAMC @F8@\n"
      "0 @F1@ FAM\n1 HUSB @A@\n1 WIFE @W@\n1 MARR\n2 DATE 1900\n0 @F2@ FAM\n1 HUSB @A@\n1 WIFE @W@\n1 CHIL @B@\n",
      {});
  ASSERT_TRUE(messy);
  // Read here because the next call moves the result away.
  EXPECT_EQ(messy->skipped_family_links, 2u);
  ImportOutcome outcome = finish_gedcom_import(std::move(*messy), {"own"});
  // The order is fixed: the caller's own warnings, then dropped links, then merged couples.
  EXPECT_EQ(outcome.warnings,
            (Ids{"own", "skipped 2 family link(s) (FAMS/FAMC) to a family that does not name the person",
                 "merged 1 duplicate FAM record(s) describing a couple another record already describes"}));
  ASSERT_EQ(outcome.tree.families.size(), 1u);
  // Either id may survive the merge, so it is taken from the tree rather than assumed.
  const std::string kept_id = outcome.tree.families.begin()->first;
  // The person was linked to both records; after the merge the surviving id must be listed once,
  // and the child's link must lead to it too.
  EXPECT_EQ(outcome.tree.persons.at("@A@").families_as_spouse, Ids{kept_id});
  EXPECT_EQ(outcome.tree.persons.at("@B@").families_as_child, Ids{kept_id});
}

}  // namespace
}  // namespace corvane::gedcom_import_records_test
