// queries.toml end to end: the written layout byte for byte, reading back,
// the older flat form, malformed entries skipped with their warnings, and
// the old file kept aside when a save would lose what did not read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "logging.hpp"
#include "query/store.hpp"
#include "store_test_support.hpp"
#include "test_support.hpp"

namespace corvane::store_file_test {
namespace {

namespace fs = std::filesystem;
using query_store_testing::group;
using query_store_testing::leaf;
using query_store_testing::nested_chain;
using query_store_testing::store_warnings;
using testing::fresh_test_dir;
using testing::slurp;
using testing::spit;

// Takes saved queries through queries.toml in a test folder: save_saved_queries writes,
// load_saved_queries reads, and the tests compare the bytes on disk, the loaded list and the
// logged warnings. A load skips an entry it can't read and goes on with the next, and a save first
// keeps the bytes of a file that would lose something by being replaced. To check warnings, a
// log::Capture must exist before the call under test; store_warnings then picks out the store's
// messages. Several tests use one folder for many steps, so what one step leaves there is input to
// the next.
fs::path fixture(std::string_view name) { return testing::source_dir() / "core/tests/fixtures/query_store" / name; }

// The order and every value must match three_queries.toml, which is compared byte for byte. Fields
// not set here keep the defaults of new_saved_query. The three queries differ in shape: one
// condition with its own sort and grouping, a negated Any root with a single column, and a query
// with neither conditions nor columns. Other tests use the list simply as one that can be saved.
SavedQueryList three_queries() {
  using F = QueryField;
  SavedQuery hamburg = new_saved_query(QueryEntityKind::People);
  hamburg.root.children.push_back(leaf(F::BirthPlace, QueryOp::Contains, "Hamburg"));
  hamburg.sort = QuerySortKey::YearAsc;
  hamburg.group = QueryGrouping::Surname;

  SavedQuery places = new_saved_query(QueryEntityKind::Places);
  places.root = FilterGroup{Conjunction::Any, true, {leaf(F::Coordinates, QueryOp::Has)}};
  places.columns = {F::Country};

  SavedQuery research = new_saved_query(QueryEntityKind::Research);
  research.columns.clear();
  research.group = QueryGrouping::Status;
  return {{"Born in Hamburg", hamburg}, {"Places without coordinates", places}, {"All research", research}};
}

// Counterpart of group_example.toml. The tree mixes a condition, a negated group and an empty
// group under an Any root; the empty group must survive writing and reading as a child of its own.
SavedQueryList group_example() {
  using C = Conjunction;
  SavedQuery query = new_saved_query(QueryEntityKind::People);
  query.columns.clear();
  query.root = FilterGroup{
      C::Any,
      false,
      {leaf(QueryField::Media, QueryOp::Has),
       group(C::All, true, {leaf(QueryField::BirthDate, QueryOp::YearBefore, "1850")}), group(C::All, false, {})}};
  return {{"Photos or early births", query}};
}

// The returned list is made before the local capture is destroyed, so the messages of the load
// land in a capture that nobody reads. For loads whose warnings are not the point.
SavedQueryList load_quietly(const fs::path& vault) {
  log::Capture quiet;
  return load_saved_queries(vault);
}

TEST(StoreFile, ListingsAreWrittenByteForByteAndReadBackEqual) {
  struct Row {
    std::string_view fixture;
    SavedQueryList list;
  };
  const Row rows[] = {{"three_queries.toml", three_queries()}, {"group_example.toml", group_example()}};
  for (const Row& row : rows) {
    fs::path vault = fresh_test_dir("query-store");
    ASSERT_TRUE(save_saved_queries(vault, row.list)) << row.fixture;
    EXPECT_EQ(slurp(vault / "queries.toml"), slurp(fixture(row.fixture))) << row.fixture;
    // Begun after the save, so only warnings of the load can be counted.
    log::Capture capture;
    EXPECT_EQ(load_saved_queries(vault), row.list) << row.fixture;
    EXPECT_TRUE(store_warnings(capture).empty()) << row.fixture;
    // Nothing else is left in the folder: no temporary file, nothing set aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(vault), fs::directory_iterator()), 1) << row.fixture;
    fs::remove_all(vault);
  }
}

TEST(StoreFile, EmptyListAndFilesThatHoldNoList) {
  fs::path vault = fresh_test_dir("query-store");
  ASSERT_TRUE(save_saved_queries(vault, {}));
  // An empty list still writes its key, so the file is not left empty.
  EXPECT_EQ(slurp(vault / "queries.toml"), "query = []\n");
  struct Row {
    std::string_view name;
    std::optional<std::string_view> text;  // nothing: no file
    std::vector<std::string> warnings;
  };
  // Only text that breaks the TOML grammar warns. A missing file, a missing key, a query of
  // another type and bytes that are not UTF-8 all give an empty list without a word. In the last
  // row "[[query]" fills columns 1 to 8, so the missing bracket is noticed at the line break,
  // column 9.
  const Row rows[] = {
      {"missing", std::nullopt, {}},
      {"empty list", "query = []\n", {}},
      {"empty file", "", {}},
      {"no query key", "title = \"x\"\n[other]\nquery = 1\n", {}},
      {"query a string", "query = \"x\"\n", {}},
      {"query a table", "[query]\nname = \"x\"\nentity = \"people\"\n", {}},
      {"not UTF-8", "[[query]]\nname = \"\xff\"\nentity = \"people\"\n", {}},
      {"not TOML",
       "[[query]\nname = 1\n",
       {"queries.toml: not valid TOML, ignoring: Error while parsing table header: expected ']', saw '\\n' at line 1 "
        "column 9"}},
  };
  for (const Row& row : rows) {
    // Removes what the row before left, which the "missing" row depends on. Removing a file that
    // isn't there is no error, so the row after it passes here too.
    fs::remove(vault / "queries.toml");
    if (row.text) spit(vault / "queries.toml", *row.text);
    log::Capture capture;
    EXPECT_TRUE(load_saved_queries(vault).empty()) << row.name;
    EXPECT_EQ(store_warnings(capture), row.warnings) << row.name;
  }
}

TEST(StoreFile, MalformedEntriesAreSkippedWithTheirWarning) {
  const std::string malformed = "queries.toml: skipping a malformed query: ";
  // Puts the bad entry between two good ones, so a row shows both that loading goes on after it
  // and that the order is kept.
  auto around = [](std::string_view bad) {
    return "[[query]]\nname = \"Before\"\nentity = \"people\"\n\n" + std::string(bad) +
           "\n\n[[query]]\nname = \"After\"\nentity = \"sources\"\n";
  };
  // One group more than the limit of 64. The tree is turned into text by the store's own writer,
  // so the refusal comes from reading it.
  SavedQueryList too_deep{{"Too deep", SavedQuery{QueryEntityKind::People, nested_chain(65), {}, {}, {}}}};
  const std::string entities = "expected one of `people`, `places`, `sources`, `research`";
  struct Row {
    std::string_view name;
    std::string file;
    std::string warning;
  };
  // Each entry reports one error, and the order of checks decides which. The name comes first: 7
  // as a name is reported ahead of the entity "People". The other keys follow in byte order, so
  // entity = "person" is reported and not sort = 0, though sort is written first. A blank name is
  // noticed last: with the entity "Places" the entity's error wins.
  const Row rows[] = {
      {"integer element",
       R"(query = [{ name = "Before", entity = "people" }, 5, { name = "After", entity = "sources" }])",
       malformed + "invalid type: integer `5`, expected struct SavedQuery"},
      {"no name", around("[[query]]\nentity = \"people\""), malformed + "missing field `name`"},
      {"no name, no entity", around("[[query]]\nsort = \"label_asc\""), malformed + "missing field `name`"},
      {"name not a string", around("[[query]]\nname = 7\nentity = \"People\""),
       malformed + "invalid type: integer `7`, expected a string"},
      {"blank name", around("[[query]]\nname = \" \\t\u3000\"\nentity = \"people\""),
       "queries.toml: skipping an unnamed query"},
      {"blank name and a fault", around("[[query]]\nname = \"  \"\nentity = \"Places\""),
       malformed + "unknown variant `Places`, " + entities},
      {"no entity", around("[[query]]\nname = \"x\""), malformed + "missing field `entity`"},
      {"capitalised entity", around("[[query]]\nname = \"x\"\nentity = \"People\""),
       malformed + "unknown variant `People`, " + entities},
      {"capitalised operator",
       around("[[query]]\nname = \"x\"\nentity = \"people\"\nfilters = [{ field = \"name\", op = \"Has\" }]"),
       malformed + "unknown variant `Has`, expected one of `has`, `lacks`, `contains`, `equals`, `year_before`, "
                   "`year_after`, `year_between`, `at_least`, `at_most`"},
      {"table code with a payload", around("[[query]]\nname = \"x\"\nentity = \"people\"\nsort = { year_desc = true }"),
       malformed + "invalid type: boolean `true`, expected unit"},
      {"table code with a string payload", around("[[query]]\nname = \"x\"\nentity = { people = \"yes\" }"),
       malformed + "invalid type: string \"yes\", expected unit"},
      {"children as a single section",
       around("[[query]]\nname = \"x\"\nentity = \"people\"\n\n[query.root.children]\n\n"
              "[query.root.children.leaf]\nfield = \"name\"\nop = \"has\""),
       malformed + "invalid type: map, expected a sequence"},
      {"leaf and group in one node",
       around("[[query]]\nname = \"x\"\nentity = \"people\"\n\n[[query.root.children]]\ngroup = {}\n\n"
              "[query.root.children.leaf]\nfield = \"name\"\nop = \"has\""),
       malformed + "invalid value: map, expected map with a single key"},
      {"bare node header", around("[[query]]\nname = \"x\"\nentity = \"people\"\n\n[[query.root.children]]"),
       malformed + "invalid value: map, expected map with a single key"},
      {"bare string group", around("[[query]]\nname = \"x\"\nentity = \"people\"\nroot = { children = [\"group\"] }"),
       malformed + "invalid type: unit variant, expected newtype variant"},
      {"negate as a string", around("[[query]]\nname = \"x\"\nentity = \"people\"\n\n[query.root]\nnegate = \"true\""),
       malformed + "invalid type: string \"true\", expected a boolean"},
      {"filter array of one", around("[[query]]\nname = \"x\"\nentity = \"people\"\nfilters = [[\"name\"]]"),
       malformed + "invalid length 1, expected struct Filter with 5 elements"},
      {"filter array of six",
       around("[[query]]\nname = \"x\"\nentity = \"people\"\nfilters = [[\"name\", \"has\", \"\", \"\", false, 1]]"),
       malformed + "invalid length 6, expected 5 elements in sequence"},
      {"filters not an array, root given",
       around("[[query]]\nname = \"x\"\nentity = \"people\"\nroot = {}\nfilters = \"none\""),
       malformed + "invalid type: string \"none\", expected a sequence"},
      {"columns not an array", around("[[query]]\nname = \"x\"\nentity = \"people\"\ncolumns = \"name\""),
       malformed + "invalid type: string \"name\", expected a sequence"},
      {"value as an integer",
       around("[[query]]\nname = \"x\"\nentity = \"people\"\nfilters = [{ field = \"birth_date\", op = "
              "\"year_before\", value = 1850 }]"),
       malformed + "invalid type: integer `1850`, expected a string"},
      {"first key in byte order", around("[[query]]\nname = \"x\"\nsort = 0\nentity = \"person\""),
       malformed + "unknown variant `person`, " + entities},
      {"entity as a date-time", around("[[query]]\nname = \"x\"\nentity = 1979-05-27T07:32:00Z"),
       malformed + "unknown variant `1979-05-27T07:32:00Z`, " + entities},
      {"65 nested groups", around(saved_queries_toml_text(too_deep)), malformed + "nesting deeper than 64 groups"},
  };
  fs::path vault = fresh_test_dir("query-store");
  for (const Row& row : rows) {
    spit(vault / "queries.toml", row.file);
    log::Capture capture;
    SavedQueryList list = load_saved_queries(vault);
    // Comparing the whole vector also catches a second warning for the same entry.
    EXPECT_EQ(store_warnings(capture), std::vector<std::string>{row.warning}) << row.name;
    // Stops the test before the two lookups below could run past the end of the list.
    ASSERT_EQ(list.size(), 2u) << row.name;
    EXPECT_EQ(list[0].name, "Before") << row.name;
    EXPECT_EQ(list[1].name, "After") << row.name;
    // Name and entity alone must give the plain defaults, so nothing of the skipped entry may have
    // leaked into the next one.
    EXPECT_EQ(list[1].query, new_saved_query(QueryEntityKind::Sources)) << row.name;
  }
}

TEST(StoreFile, WhatLoadsWithoutAMessage) {
  fs::path vault = fresh_test_dir("query-store");
  // Every entry here is odd but admitted, and they are numbered 0 to 4 in the checks below. The
  // two named "Twice" are both kept, since a name need not be unique.
  spit(vault / "queries.toml",
       "top = 1\n"
       "[[query]]\nname = 1979-05-27T07:32:00Z\nentity = \"people\"\n\n"
       "[[query]]\nname = \" Spaced \"\nentity = { places = {} }\ngroup = \"surname\"\nsort = \"count_desc\"\n"
       "unknown = { deep = [1, { x = 2 }] }\n\n"
       "[[query]]\nname = \"Twice\"\nentity = \"research\"\ncolumns = []\nmatch_mode = \"any\"\n\n"
       "[[query]]\nname = \"Twice\"\nentity = \"sources\"\ncolumns = [\"tag\", \"tag\", \"coordinates\"]\n"
       "root = { conjunction = \"any\", children = [{ group = {} }] }\n\n"
       "[[query]]\nname = \"64 groups\"\nentity = \"people\"\nroot = " +
           toml_inline_value([] {
             // The tree at the limit is built in code: write_filter_group fills a table and
             // toml_inline_value makes it one inline value. One group more and the entry would be
             // skipped, as the malformed rows show.
             TomlTable t;
             write_filter_group(nested_chain(64), t);
             return TomlValue(t);
           }()) +
           "\n");
  log::Capture capture;
  SavedQueryList list = load_saved_queries(vault);
  EXPECT_TRUE(store_warnings(capture).empty());
  ASSERT_EQ(list.size(), 5u);

  // A date-time as a name is its text; only name and entity: the defaults.
  EXPECT_EQ(list[0].name, "1979-05-27T07:32:00Z");
  EXPECT_EQ(list[0].query, new_saved_query(QueryEntityKind::People));
  // The name untrimmed; a grouping the kind does not admit stays until the
  // query screen loads it.
  EXPECT_EQ(list[1].name, " Spaced ");
  // The form { places = {} } reads like the plain string "places" because its payload is empty; {
  // people = "yes" } is refused.
  EXPECT_EQ(list[1].query.entity, QueryEntityKind::Places);
  EXPECT_EQ(list[1].query.group, QueryGrouping::Surname);
  EXPECT_EQ(list[1].query.sort, QuerySortKey::CountDesc);
  // match_mode without filters: an empty group joined by any; no columns.
  EXPECT_EQ(list[2].query.root, (FilterGroup{Conjunction::Any, false, {}}));
  EXPECT_TRUE(list[2].query.columns.empty());
  EXPECT_EQ(list[3].name, "Twice");
  // Columns are taken as listed, repeats included.
  EXPECT_EQ(list[3].query.columns,
            (std::vector<QueryField>{QueryField::Tag, QueryField::Tag, QueryField::Coordinates}));
  // The inner { group = {} } names no fields, so it gets All, no negation and no children.
  EXPECT_EQ(list[3].query.root, (FilterGroup{Conjunction::Any, false, {group(Conjunction::All, false, {})}}));
  EXPECT_EQ(list[4].query.root, nested_chain(64));

  // Written back: the unknown keys are gone, the root of match_mode stays.
  ASSERT_TRUE(save_saved_queries(vault, list));
  // Unknown keys are dropped by this save, yet they don't count as something that failed to read,
  // so no copy is kept.
  EXPECT_FALSE(fs::exists(vault / "queries.toml.bad"));
  std::string text = slurp(vault / "queries.toml");
  EXPECT_EQ(text.find("unknown"), std::string::npos);
  EXPECT_EQ(text.find("top"), std::string::npos);
  // The name was a bare date-time in the file and is now a quoted string, so the next load gets
  // the same text from an ordinary string.
  EXPECT_NE(text.find("name = \"1979-05-27T07:32:00Z\"\n"), std::string::npos);
  EXPECT_NE(
      text.find("name = \"Twice\"\nentity = \"research\"\ncolumns = []\nsort = \"label_asc\"\ngroup = \"none\"\n\n"
                "[query.root]\nconjunction = \"any\"\n"),
      std::string::npos);
  // Equality covers the spaces in " Spaced ", the repeated name and the 64 groups, so a second
  // trip changes nothing.
  EXPECT_EQ(load_quietly(vault), list);
}

TEST(StoreFile, DateTimesKeepTheirExactText) {
  // Each value as written in the file; the reader hands over that text.
  const std::string_view texts[] = {
      "1979-05-27T07:32:00Z", "1979-05-27 07:32:00.999999999999-07:00",
      "1979-05-27t07:32:00z", "1979-05-27T00:32:00.5",
      "1979-05-27",           "07:32:00",
      "07:32:00.1230",
  };
  fs::path vault = fresh_test_dir("query-store");
  // A byte order mark, CR LF line ends and letters of more than one byte stand before the values.
  // A reader that located the text by counting characters, or left out the mark, would cut it in
  // the wrong place.
  std::string file = "\xEF\xBB\xBF# \u00dcbersicht\r\n";
  // Each text appears twice per entry, as a plain value followed by a comment and inside an inline
  // table in an array, where a bracket ends it.
  for (std::string_view t : texts)
    file += "[[query]]\r\n\"n\u00e4me\" = \"\u00fc\"\r\nname = " + std::string(t) +
            "   # comment\r\nentity = \"people\"\r\n"
            "filters = [{ field = \"birth_date\", op = \"year_before\", value = \"\u00e4\u00f6\u00fc\", value2 = " +
            std::string(t) + " }]\r\n";
  spit(vault / "queries.toml", file);
  log::Capture capture;
  SavedQueryList list = load_saved_queries(vault);
  EXPECT_TRUE(store_warnings(capture).empty());
  ASSERT_EQ(list.size(), std::size(texts));
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].name, texts[i]);
    // The flat filters list becomes the children of the root, so the condition is child 0. Both at
    // and std::get throw if the tree has another shape.
    EXPECT_EQ(std::get<Filter>(list[i].query.root.children.at(0).value).value2, texts[i]);
  }
  // At the very end of the file, and spread over an array's lines.
  spit(vault / "queries.toml",
       "[[query]]\nentity = \"people\"\nfilters = [\n  [\"name\", \"equals\",\n   1850-01-01,\n   "
       "07:32:00 ],\n]\nname = 1979-05-27 07:32:00");
  // Here the name is the last thing in the file, with no line break after it to mark its end. The
  // filter is written as an array of four, field, operator and two values, and the omitted fifth
  // element leaves negate false.
  list = load_saved_queries(vault);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "1979-05-27 07:32:00");
  EXPECT_EQ(std::get<Filter>(list[0].query.root.children.at(0).value),
            (Filter{QueryField::Name, QueryOp::Equals, "1850-01-01", "07:32:00", false}));

  // Other readers still get dates and times as values.
  auto values = parse_toml_document("d = 1979-05-27\nt = 1979-05-27 07:32:00Z\n");
  ASSERT_TRUE(values);
  // Source text has to be asked for with TomlDateTimes::SourceText, as value_of does; the plain
  // call still yields typed dates.
  EXPECT_EQ(*values->find("d"), TomlValue(TomlDate{1979, 5, 27}));
  EXPECT_EQ(values->find("t")->kind(), TomlValue::Kind::DateTime);
}

TEST(StoreFile, LegacyFlatFormLoadsAsRootAndIsWrittenWithoutIt) {
  fs::path vault = fresh_test_dir("query-store");
  // Copied under the name the loader looks for, which also leaves the fixture itself untouched by
  // the save below.
  fs::copy_file(fixture("legacy.toml"), vault / "queries.toml");
  log::Capture capture;
  SavedQueryList list = load_saved_queries(vault);
  EXPECT_TRUE(store_warnings(capture).empty());
  ASSERT_EQ(list.size(), 2u);
  // The flat conditions become direct children of one root group, each keeping its own negation.
  EXPECT_EQ(list[0].query.root,
            (FilterGroup{Conjunction::Any,
                         false,
                         {leaf(QueryField::Surname, QueryOp::Contains, "Kowal"),
                          leaf(QueryField::BirthDate, QueryOp::YearBetween, "1800", "1850", true)}}));
  EXPECT_EQ(list[0].query.sort, QuerySortKey::YearDesc);
  // root = {} wins over filters: the empty tree.
  EXPECT_TRUE(list[1].query.root.is_empty());

  ASSERT_TRUE(save_saved_queries(vault, list));
  // The saved form has its own fixture because the flat keys must not come back.
  EXPECT_EQ(slurp(vault / "queries.toml"), slurp(fixture("legacy_written.toml")));
  // The file read cleanly (comments and unknown keys are not entries), so
  // nothing was set aside.
  EXPECT_FALSE(fs::exists(vault / "queries.toml.bad"));
  EXPECT_EQ(load_quietly(vault), list);
}

TEST(StoreFile, SavingOverAFileThatDidNotReadKeepsItsBytes) {
  fs::path vault = fresh_test_dir("query-store");
  const std::string one_malformed =
      "[[query]]\nname = \"Good\"\nentity = \"people\"\n\n[[query]]\nname = \"Bad\"\nentity = \"People\"\n";
  spit(vault / "queries.toml", one_malformed);
  // The load drops "Bad", so saving this shorter list over the file would lose that entry for
  // good. The load itself leaves the file in place; the copy is made by the save.
  SavedQueryList list = load_quietly(vault);
  ASSERT_EQ(list.size(), 1u);

  log::Capture capture;
  ASSERT_TRUE(save_saved_queries(vault, list));
  // The copy holds the whole old file, the good entry included, not just the part that was
  // skipped.
  EXPECT_EQ(slurp(vault / "queries.toml.bad"), one_malformed);
  EXPECT_EQ(slurp(vault / "queries.toml"), saved_queries_toml_text(list));
  EXPECT_EQ(
      store_warnings(capture),
      std::vector<std::string>{"queries.toml: it did not read cleanly; the old file is kept as queries.toml.bad"});

  // The file now reads cleanly: a second save replaces it alone.
  ASSERT_TRUE(save_saved_queries(vault, list));
  // The name .bad is taken by now, so a needless second copy would turn up as .bad.1.
  EXPECT_FALSE(fs::exists(vault / "queries.toml.bad.1"));

  // Not TOML, not UTF-8, an unnamed entry, a query that is no array: each
  // is kept under the next free name.
  const std::string unclean[] = {"[[query]\n", "name = \"\xc3\"\n", "[[query]]\nname = \" \"\nentity = \"people\"\n",
                                 "query = \"x\"\n"};
  for (std::size_t i = 0; i < std::size(unclean); ++i) {
    // Overwrites the good file that the save of the round before left, so each round begins with a
    // file that did not read. The string value of query counts too, although loading it gives no
    // warning.
    spit(vault / "queries.toml", unclean[i]);
    log::Capture quiet;
    ASSERT_TRUE(save_saved_queries(vault, list)) << i;
    // The first save took .bad, so the rounds fill .bad.1 to .bad.4: i = 0 expects .bad.1. This
    // holds only while the folder keeps the copies of the earlier steps.
    EXPECT_EQ(slurp(vault / fmt::format("queries.toml.bad.{}", i + 1)), unclean[i]) << i;
    EXPECT_EQ(load_saved_queries(vault), list) << i;
  }
}

TEST(StoreFile, AFailedSaveLeavesTheOldFile) {
  fs::path vault = fresh_test_dir("query-store");
  // A save does not create the folder it is given; it fails and leaves nothing behind.
  EXPECT_FALSE(save_saved_queries(vault / "missing-folder", three_queries()));
  EXPECT_FALSE(fs::exists(vault / "missing-folder"));
  // A folder in the file's place is not moved aside, and the write fails.
  fs::create_directories(vault / "queries.toml");
  // Only a file is set aside. A folder of that name stays where it is, and the save reports
  // failure.
  EXPECT_FALSE(save_saved_queries(vault, three_queries()));
  EXPECT_TRUE(fs::is_directory(vault / "queries.toml"));
  EXPECT_FALSE(fs::exists(vault / "queries.toml.bad"));
}

TEST(StoreFile, AFileOverTheCapIsLoggedAndSetAsideAndNoSaveWritesOne) {
  fs::path vault = fresh_test_dir("query-store");
  spit(vault / "queries.toml", "");
  // One byte over the cap, the smallest size that has to be refused.
  fs::resize_file(vault / "queries.toml", kMaxQueriesFileBytes + 1);  // sparse: costs no disk
  {
    log::Capture capture;
    EXPECT_TRUE(load_saved_queries(vault).empty());
    EXPECT_EQ(capture.count(log::Level::Warn, "it holds more than"), 1u);
    // Unlike a file with a malformed entry, which stays until the next save, this one is moved by
    // the load itself.
    EXPECT_FALSE(fs::exists(vault / "queries.toml"));
    EXPECT_EQ(fs::file_size(vault / "queries.toml.bad"), kMaxQueriesFileBytes + 1);
  }

  // A list whose text its loader would refuse is not written; the file
  // there stays as it was.
  ASSERT_TRUE(save_saved_queries(vault, three_queries()));
  SavedQueryList huge = three_queries();
  // The name alone is as long as the cap, so the keys, quotes and other queries around it push the
  // text over.
  huge.front().name = std::string(kMaxQueriesFileBytes, 'q');
  auto saved = save_saved_queries(vault, huge);
  // The error may be read only when the save has failed, so the test stops here otherwise.
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().message.find("bytes are more than the 16777216 bytes it can be read back from"),
            std::string::npos);
  // The size is judged before the old file is touched: the list saved a moment ago still loads in
  // full.
  EXPECT_EQ(load_saved_queries(vault), three_queries());
}

TEST(StoreFile, ColumnsLayout) {
  struct Row {
    std::vector<QueryField> columns;
    std::string_view line;
  };
  // Up to one column stays on a single line. From two on, each has its own line, indented by four
  // spaces and followed by a comma, the last one too.
  const Row rows[] = {
      {{}, "columns = []\n"},
      {{QueryField::Country}, "columns = [\"country\"]\n"},
      {{QueryField::Tag, QueryField::Tag}, "columns = [\n    \"tag\",\n    \"tag\",\n]\n"},
  };
  for (const Row& row : rows) {
    SavedQuery query = new_saved_query(QueryEntityKind::People);
    query.columns = row.columns;
    // The text is made without a file. The name carries a quote, a backslash and a tab, each of
    // which must come out escaped.
    std::string text = saved_queries_toml_text({{"q \"quoted\" \\ \t", query}});
    // The tree of a new query adds no [query.root] section. An empty root joined by Any does get
    // one, as WhatLoadsWithoutAMessage checks, since leaving it out would lose the conjunction.
    EXPECT_EQ(text, "[[query]]\nname = \"q \\\"quoted\\\" \\\\ \\t\"\nentity = \"people\"\n" + std::string(row.line) +
                        "sort = \"label_asc\"\ngroup = \"none\"\n");
  }
}

}  // namespace
}  // namespace corvane::store_file_test
