/*
 * Follows media links in GEDCOM text from the raw scan to the finished records. The first test
 * builds an index with scan_media_objects and asks media_paths_for for one record's paths, which
 * isolates the rules of order, ownership and duplicates. The second runs import_gedcom and looks
 * for the same kind of lists in the `media` of persons, families and sources. The last goes
 * through convert_gedcom_text, where titles and formats land in a person's custom fields and
 * whatever has no place ends up in the warnings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exporter/gedcom_text.hpp"
#include "importer/gedcom/gedcom_convert.hpp"
#include "importer/gedcom/gedcom_import.hpp"
#include "importer/gedcom/gedcom_media.hpp"

namespace corvane::gedcom_import_media_test {
namespace {

using Paths = std::vector<std::string>;

// Paths come in three steps: primary ones, then the record's own links, then links under citations
// of it. So @S1@ gives cited-primary.jpg, own.jpg, cited.jpg although own.jpg stands last in the
// text. Within a step the file's order holds, and a path is listed once: x, y, then x again as
// primary gives x, y.
TEST(GedcomImportMedia, RecordsGetTheirPathsPrimaryFirst) {
  struct Case {
    const char* name;
    std::string text;
    // The record asked for, at signs included. It need not exist as a record: in one case @S1@ is
    // only cited, and the lookup must then give an empty list.
    std::string id;
    // Compared as a vector, so the order counts as much as the content.
    Paths paths;
  };
  const std::vector<Case> cases = {
      {"a pointer to a media record with _PRIM Y",
       "0 @I1@ INDI\n1 OBJE @M1@\n0 @M1@ OBJE\n1 FILE a.jpg\n2 FORM jpg\n1 _PRIM Y\n", "@I1@", {"a.jpg"}},
      {"a path continued by CONC; CONT ignored",
       "0 @I1@ INDI\n1 OBJE\n2 FILE photos/long\n3 CONC  name.jpg \n3 CONT other\n3 CONC\n", "@I1@",
       {"photos/long name.jpg"}},
      {"an OBJE under a citation belongs to the cited source",
       "0 @I1@ INDI\n1 BIRT\n2 SOUR @S1@\n3 OBJE\n4 FILE scan.jpg\n1 OBJE\n2 FILE own.jpg\n", "@I1@", {"own.jpg"}},
      {"the same path twice, once primary: listed once, first",
       "0 @I1@ INDI\n1 OBJE\n2 FILE x.jpg\n1 OBJE\n2 FILE y.jpg\n1 OBJE\n2 FILE x.jpg\n2 _prim true\n", "@I1@",
       {"x.jpg", "y.jpg"}},
      {"a primary path after another", "0 @I1@ INDI\n1 OBJE\n2 FILE x.jpg\n1 OBJE\n2 FILE y.jpg\n2 _PRIM yes\n",
       "@I1@", {"y.jpg", "x.jpg"}},
      {"_PRIM 1 is no", "0 @I1@ INDI\n1 OBJE\n2 FILE x.jpg\n1 OBJE\n2 FILE y.jpg\n2 _PRIM 1\n", "@I1@",
       {"x.jpg", "y.jpg"}},
      {"a pointer takes the record's flag unless it has its own",
       "0 @I1@ INDI\n1 OBJE\n2 FILE a.jpg\n1 OBJE @M1@\n1 OBJE @M2@\n2 _PRIM N\n"
       "0 @M1@ OBJE\n1 FILE m1.jpg\n1 _PRIM Y\n0 @M2@ OBJE\n1 FILE m2.jpg\n1 _PRIM Y\n",
       "@I1@", {"m1.jpg", "a.jpg", "m2.jpg"}},
      {"OBJE in other records and before any record",
       "0 HEAD\n1 OBJE\n2 FILE head.jpg\n0 @N1@ NOTE\n1 OBJE\n2 FILE note.jpg\n0 @R1@ REPO\n1 OBJE\n2 FILE r.jpg\n"
       "0 @I1@ INDI\n1 NAME A\n",
       "@I1@", {}},
      {"a repeated media record: the second one's files",
       "0 @I1@ INDI\n1 OBJE @M1@\n0 @M1@ OBJE\n1 FILE old.jpg\n0 @M1@ OBJE\n1 FILE new.jpg\n", "@I1@",
       {"new.jpg"}},
      {"a repeated person record: only the later one's links",
       "0 @I1@ INDI\n1 OBJE\n2 FILE old.jpg\n0 @I1@ INDI\n1 OBJE\n2 FILE new.jpg\n", "@I1@", {"new.jpg"}},
      {"blank paths and a pointer to nothing",
       "0 @I1@ INDI\n1 OBJE\n2 FILE\n2 FILE    \n2 FILE a.jpg\n1 OBJE @M9@\n", "@I1@", {"a.jpg"}},
      {"a nested OBJE or SOUR inside an OBJE has no effect",
       "0 @I1@ INDI\n1 OBJE\n2 FILE a.jpg\n2 SOUR @S1@\n3 OBJE\n4 FILE b.jpg\n", "@S1@", {}},
      {"a source: its own links, then those under its citations",
       "0 @I1@ INDI\n1 SOUR @S1@\n2 OBJE\n3 FILE cited.jpg\n2 OBJE\n3 FILE cited-primary.jpg\n3 _PRIM Y\n"
       "0 @S1@ SOUR\n1 OBJE\n2 FILE own.jpg\n",
       "@S1@", {"cited-primary.jpg", "own.jpg", "cited.jpg"}},
      {"a citation without a pointer leaves the link to the record",
       "0 @F1@ FAM\n1 SOUR Parish book\n2 OBJE\n3 FILE page.jpg\n", "@F1@", {"page.jpg"}},
      {"a media record's own OBJE lines are not links",
       "0 @M1@ OBJE\n1 FILE a.jpg\n1 OBJE @M2@\n0 @M2@ OBJE\n1 FILE b.jpg\n", "@M1@", {}},
  };
  for (const Case& c : cases) {
    // The whole text is scanned before any lookup because a pointer may come before its target:
    // @I1@ names @M1@ ahead of the media record that holds the path.
    MediaIndex index = scan_media_objects(c.text);
    EXPECT_EQ(media_paths_for(index, c.id), c.paths) << c.name;
  }
}

// The three records reach their paths in different ways: the person by an inline OBJE, the family
// by a pointer to a record further down, the source by an OBJE under the person's citation.
TEST(GedcomImportMedia, PersonsFamiliesAndSourcesCarryTheirPaths) {
  auto result = import_gedcom(
      "0 @I1@ INDI\n1 OBJE\n2 FILE p.jpg\n1 SOUR @S1@\n2 OBJE\n3 FILE c.jpg\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 OBJE @M1@\n0 @S1@ SOUR\n1 TITL Book\n0 @M1@ OBJE\n1 FILE f.jpg\n0 TRLR\n",
      {});
  // An assertion rather than an expectation, since the lines below read through the result.
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->tree.persons.at("@I1@").media, Paths{"p.jpg"});
  EXPECT_EQ(result->tree.families.at("@F1@").media, Paths{"f.jpg"});
  // The source record itself holds only a title. c.jpg comes from the citation under @I1@, and the
  // check on the person above shows that it is not listed there as well.
  EXPECT_EQ(result->tree.sources.at("@S1@").media, Paths{"c.jpg"});
}

// A media file's title and format are kept beside the record's `media`
// as the file wrote them (the media step follows them to the copy); what
// cannot be told apart is listed.
TEST(GedcomImportMedia, TheTitleAndFormatOfEachFileAreKeptBesideIt) {
  struct Case {
    const char* name;
    std::string links;  // the lines under 0 @I1@ INDI
    std::string extra;  // further records
    // Levels matter here: FORM at level 2 belongs to the link and at level 3 to the file, and each
    // must come back where it was read. An empty string means that no OBJE entry is kept.
    std::string kept;   // the OBJE entries as GEDCOM lines
    std::vector<std::string> warnings;
  };
  // In the last case one link holds two files. It is split into an OBJE for each, and the title,
  // being the link's, is repeated on both. The two FORM lines are counted in the warning instead.
  const std::vector<Case> cases = {
      {"GEDCOM 5.5: beside FILE", "1 OBJE\n2 FILE a.jpg\n2 FORM jpeg\n2 TITL Wedding\n", "",
       "1 OBJE\n2 FILE a.jpg\n2 FORM jpeg\n2 TITL Wedding\n", {}},
      {"GEDCOM 5.5.1: under FILE", "1 OBJE\n2 FILE a.jpg\n3 FORM jpg\n3 TITL Wedding\n", "",
       "1 OBJE\n2 FILE a.jpg\n3 FORM jpg\n3 TITL Wedding\n", {}},
      {"a pointer to a media record", "1 OBJE @M1@\n", "0 @M1@ OBJE\n1 FILE a.jpg\n2 FORM jpg\n2 TITL At five\n",
       "1 OBJE\n2 FILE a.jpg\n3 FORM jpg\n3 TITL At five\n", {}},
      {"a link without either", "1 OBJE\n2 FILE a.jpg\n", "", "", {}},
      {"two links to one file: the first speaks, a second title or format is listed",
       "1 OBJE\n2 FILE a.jpg\n2 FORM jpg\n2 TITL One\n1 OBJE\n2 FILE a.jpg\n2 FORM bmp\n2 TITL Two\n", "",
       "1 OBJE\n2 FILE a.jpg\n2 FORM jpg\n2 TITL One\n",
       {"not kept: 2 structures the vault has no place for (OBJE.FORM 1, OBJE.TITL 1)"}},
      {"a link of two files: its format is whose it was not kept",
       "1 OBJE\n2 FILE a.jpg\n3 FORM jpg\n2 FILE b.jpg\n3 FORM jpg\n2 TITL Both\n", "",
       "1 OBJE\n2 FILE a.jpg\n2 TITL Both\n1 OBJE\n2 FILE b.jpg\n2 TITL Both\n",
       {"not kept: 2 structures the vault has no place for (FILE.FORM 2)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The links directly follow the person's NAME so that they fall under @I1@. Any extra records
    // start at level 0 and so must come after them.
    auto out = convert_gedcom_text("0 HEAD\n0 @I1@ INDI\n1 NAME A /B/\n" + c.links + c.extra + "0 TRLR\n");
    ASSERT_TRUE(out) << out.error().message;
    const Person& person = out->tree.persons.at("@I1@");
    std::string kept;
    // Writing the fields back as lines from level 1 lets one string comparison cover tags, values,
    // nesting and order.
    write_gedcom_structures(kept, person.custom_fields, 1);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(out->warnings, c.warnings);
    // The path list does not depend on the kept entry: a link with neither title nor format leaves
    // no OBJE field, yet its path must still be in `media`.
    EXPECT_FALSE(person.media.empty());
  }
}

}  // namespace
}  // namespace corvane::gedcom_import_media_test
