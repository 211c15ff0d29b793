#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/gedcom/gedcom_import.hpp"
#include "importer/gedcom/gedcom_media.hpp"

namespace corvane::gedcom_import_media_test {
namespace {

using Paths = std::vector<std::string>;

TEST(GedcomImportMedia, RecordsGetTheirPathsPrimaryFirst) {
  struct Case {
    const char* name;
    std::string text;
    std::string id;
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
    MediaIndex index = scan_media_objects(c.text);
    EXPECT_EQ(media_paths_for(index, c.id), c.paths) << c.name;
  }
}

TEST(GedcomImportMedia, PersonsFamiliesAndSourcesCarryTheirPaths) {
  auto result = import_gedcom(
      "0 @I1@ INDI\n1 OBJE\n2 FILE p.jpg\n1 SOUR @S1@\n2 OBJE\n3 FILE c.jpg\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 OBJE @M1@\n0 @S1@ SOUR\n1 TITL Book\n0 @M1@ OBJE\n1 FILE f.jpg\n0 TRLR\n",
      {});
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->tree.persons.at("@I1@").media, Paths{"p.jpg"});
  EXPECT_EQ(result->tree.families.at("@F1@").media, Paths{"f.jpg"});
  EXPECT_EQ(result->tree.sources.at("@S1@").media, Paths{"c.jpg"});
}

}  // namespace
}  // namespace corvane::gedcom_import_media_test
