// Condition trees against small in-memory vaults: compilation, groups,
// negation and the tests of each row kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates/stored_form.hpp"
#include "eval_test_support.hpp"
#include "query/eval.hpp"
#include "support/fake_place_store.hpp"

namespace corvane::eval_conditions_test {
namespace {

using testing::FakePlaceStore;

// value2 matters for YearBetween, where it is the upper bound; the other operators used here leave
// it empty.
Filter leaf(QueryField field, QueryOp op, std::string value = {}, std::string value2 = {}, bool negate = false) {
  return Filter{field, op, std::move(value), std::move(value2), negate};
}

// Despite its name this also builds Any groups, through the last argument; the default is All
// without negation.
FilterGroup all_of(std::vector<FilterNode> children, bool negate = false, Conjunction c = Conjunction::All) {
  return FilterGroup{c, negate, std::move(children)};
}

using testing::kYear;

Person named(std::string id, std::string given, std::string surname, Sex sex = Sex::Unknown) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  p.sex = sex;
  return p;
}

// The place is text without an id, so tests that need an id set the place themselves. Without a
// date the event stays undated.
Event event(EventKind kind, std::optional<std::string> date, std::optional<std::string> place = std::nullopt) {
  Event e;
  e.kind = kind;
  e.date = std::move(date);
  if (place) e.place = PlaceRef{std::nullopt, *place};
  return e;
}

// Whether the person passes the tree; a tree that compiles to nothing
// passes everyone.
bool person_passes(const FilterGroup& root, const Person& p, const FamilyTree& tree = {},
                   const PlaceLookup* places = nullptr, std::span<const GapRule> rules = {}) {
  // The compiled tree borrows from root, so root must outlive the evaluation. A temporary group
  // passed by a caller does, as it lives until the whole call expression ends.
  auto compiled = compile_filter_group(root);
  if (!compiled) return true;
  return eval_person_condition(*compiled, PersonConditionContext{tree, GapRuleContext{rules, places}, p, kYear});
}

// A group of one child under All, not negated, gives exactly the child's result, so this tests the
// leaf alone.
bool person_leaf_passes(const Filter& f, const Person& p, const FamilyTree& tree = {}) {
  return person_passes(all_of({FilterNode{f}}), p, tree);
}

TEST(QueryCompile, DroppedLeavesAndGroups) {
  struct Case {
    const char* what;
    Filter filter;
    bool kept;
  };
  // Has and Lacks need no value. Other operators drop a blank one. Count operators keep a word,
  // which then reads as 0, while year operators drop text that is no year. 2147483648 is one more
  // than a signed 32-bit integer can hold, so it counts as unreadable. YearBetween survives as
  // long as one of its bounds can be read.
  const Case cases[] = {
      {"has keeps", leaf(QueryField::Notes, QueryOp::Has), true},
      {"lacks keeps", leaf(QueryField::Notes, QueryOp::Lacks), true},
      {"blank contains", leaf(QueryField::Name, QueryOp::Contains, "  "), false},
      {"blank equals", leaf(QueryField::Name, QueryOp::Equals, ""), false},
      {"blank at_least", leaf(QueryField::Lifespan, QueryOp::AtLeast, " "), false},
      {"word at_most", leaf(QueryField::Lifespan, QueryOp::AtMost, "x"), true},
      {"year with a letter", leaf(QueryField::BirthDate, QueryOp::YearBefore, "18a0"), false},
      {"spaced year", leaf(QueryField::BirthDate, QueryOp::YearAfter, " 1850 "), true},
      {"lone sign", leaf(QueryField::BirthDate, QueryOp::YearAfter, "-"), false},
      {"year past 32 bits", leaf(QueryField::BirthDate, QueryOp::YearBefore, "2147483648"), false},
      {"between, one bound", leaf(QueryField::BirthDate, QueryOp::YearBetween, "x", "1900"), true},
      {"between, no bound", leaf(QueryField::BirthDate, QueryOp::YearBetween, "x", "y"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(compile_filter_node(FilterNode{c.filter}).has_value(), c.kept) << c.what;

  // A negated group emptied by compilation disappears with its negation.
  FilterGroup inner = all_of({FilterNode{leaf(QueryField::Name, QueryOp::Contains, " ")}}, true);
  // The inner group loses its only leaf, since a blank Contains is dropped. Had it stayed as an
  // empty All, it would hold for everyone and its negation for no one, and the whole query would
  // match nothing. With it gone, the sex leaf alone decides: one child is left.
  FilterGroup root = all_of({FilterNode{leaf(QueryField::Sex, QueryOp::Equals, "f")}, FilterNode{inner}});
  auto compiled = compile_filter_group(root);
  ASSERT_TRUE(compiled);
  ASSERT_EQ(compiled->children.size(), 1u);
  EXPECT_TRUE(person_passes(root, named("@I1@", "A", "B", Sex::Female)));
  EXPECT_FALSE(person_passes(root, named("@I2@", "A", "B", Sex::Male)));
  // Dropping goes all the way up: a root whose only child disappears compiles to nothing itself.
  EXPECT_FALSE(compile_filter_group(all_of({FilterNode{inner}})));
  // A leading plus sign is accepted in a number. The value is copied out inside the lambda, while
  // the temporary compiled node it is read from still exists.
  EXPECT_EQ(compile_filter_node(FilterNode{leaf(QueryField::Lifespan, QueryOp::AtLeast, "+90")})
                .and_then([](const CompiledNode& n) { return std::optional(std::get<CompiledFilter>(n.value).number); }),
            90);
}

TEST(QueryGroups, AnyAllAndNegation) {
  Person p = named("@I1@", "Maria", "Nowak", Sex::Female);
  // One leaf that holds for Maria and one that does not are enough to try every mix of conjunction
  // and negation below.
  FilterNode yes{leaf(QueryField::Sex, QueryOp::Equals, "f")};
  FilterNode no{leaf(QueryField::Sex, QueryOp::Equals, "m")};
  EXPECT_TRUE(person_passes(all_of({no, yes}, false, Conjunction::Any), p));
  EXPECT_FALSE(person_passes(all_of({no, no}, false, Conjunction::Any), p));
  EXPECT_FALSE(person_passes(all_of({yes, no}), p));
  EXPECT_TRUE(person_passes(all_of({yes, no}, true), p));   // negated all: some child fails
  EXPECT_FALSE(person_passes(all_of({yes, yes}, true), p));
  // The failing leaf sits one level deeper here. Its All group fails, so the outer Any has no
  // child that passes and the call yields false.
  EXPECT_TRUE(person_passes(all_of({FilterNode{all_of({no})}}, false, Conjunction::Any), p) == false);
}

TEST(QueryPersonConditions, DatesYearsAndLifespans) {
  Person born1849 = named("@I1@", "A", "B");
  born1849.birth = event(EventKind::Birth, "1849");
  Person born1850 = named("@I2@", "A", "B");
  born1850.birth = event(EventKind::Birth, "1850");
  Person unborn = named("@I3@", "A", "B");
  Person odd = named("@I4@", "A", "B");
  odd.birth = event(EventKind::Birth, "sometime");

  // The spaces around the year are ignored, and the bound itself is excluded: 1849 passes, 1850
  // does not.
  Filter before = leaf(QueryField::BirthDate, QueryOp::YearBefore, " 1850 ");
  Filter not_before = before;
  // Negation flips the result of the leaf, not the comparison. A person without a birth fails
  // "before 1850" and so passes the negated leaf, although no year was ever compared.
  not_before.negate = true;
  EXPECT_TRUE(person_leaf_passes(before, born1849));
  EXPECT_FALSE(person_leaf_passes(before, born1850));
  EXPECT_FALSE(person_leaf_passes(before, unborn));
  EXPECT_FALSE(person_leaf_passes(before, odd));
  EXPECT_TRUE(person_leaf_passes(not_before, born1850));
  EXPECT_TRUE(person_leaf_passes(not_before, unborn));

  // An empty upper bound leaves the span open, so 1850 passes and 1799 does not. The 1849 to 1849
  // case shows that both bounds belong to the span.
  Filter from1800 = leaf(QueryField::BirthDate, QueryOp::YearBetween, "1800", "");
  EXPECT_TRUE(person_leaf_passes(from1800, born1850));
  Person born1799 = named("@I5@", "A", "B");
  born1799.birth = event(EventKind::Birth, "1799");
  EXPECT_FALSE(person_leaf_passes(from1800, born1799));
  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::BirthDate, QueryOp::YearBetween, "1849", "1849"), born1849));
  // has / lacks look at the text, even when no year reads.
  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::BirthDate, QueryOp::Has), odd));
  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::BirthDate, QueryOp::Lacks), unborn));

  auto lived = [](std::string id, std::string born, std::string died) {
    Person p = named(std::move(id), "A", "B");
    p.birth = event(EventKind::Birth, std::move(born));
    p.death = event(EventKind::Death, std::move(died));
    return p;
  };
  // Born and died in the same year gives a lifespan of 0, which is a known value and differs from
  // having no dates at all.
  Person zero = lived("@I6@", "1900", "1900");
  Person forty = lived("@I7@", "1900", "1940");
  Filter at_least_word = leaf(QueryField::Lifespan, QueryOp::AtLeast, "many");  // reads as 0
  EXPECT_TRUE(person_leaf_passes(at_least_word, zero));
  EXPECT_TRUE(person_leaf_passes(at_least_word, forty));
  // Even a bound of 0 needs a lifespan to compare with; a person with no dates has none and fails,
  // and therefore passes once the leaf is negated.
  EXPECT_FALSE(person_leaf_passes(at_least_word, unborn));
  Filter negated = at_least_word;
  negated.negate = true;
  EXPECT_TRUE(person_leaf_passes(negated, unborn));
  // Lacks treats a lifespan of 0 as nothing there, although AtLeast accepted the same 0 above. A
  // change to one of the two must not assume the other follows.
  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::Lifespan, QueryOp::Lacks), zero));
  EXPECT_FALSE(person_leaf_passes(leaf(QueryField::Lifespan, QueryOp::Lacks), forty));
}

TEST(QueryPersonConditions, NamesTagsSexAndPedigree) {
  Person maria = named("@I1@", "Maria", "Kowal", Sex::Female);
  // The nickname takes part in Contains: "anna maria" matches although the given name is just
  // Maria. Equals wants the whole name, so "anna" alone fails.
  maria.name.nickname = "Anna";
  Person zofia = named("@I2@", "Zófia", "Nowak", Sex::Female);
  zofia.set_tags({"Family  HISTORY"});

  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::Name, QueryOp::Contains, "anna maria"), maria));
  EXPECT_FALSE(person_leaf_passes(leaf(QueryField::Name, QueryOp::Equals, "anna"), maria));
  // Case and repeated spaces are ignored when whole names are compared; Contains also ignores the
  // accent in "Zófia".
  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::Name, QueryOp::Equals, "MARIA  kowal"), maria));
  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::Name, QueryOp::Contains, "zofia"), zofia));
  // A tag is compared as a whole after case and spacing are evened out, so "family history" equals
  // "Family  HISTORY" but "family" does not.
  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::Tag, QueryOp::Equals, "family history"), zofia));
  EXPECT_FALSE(person_leaf_passes(leaf(QueryField::Tag, QueryOp::Equals, "family"), zofia));

  // Sex is matched as a stored code: spaces around it are dropped, but case counts and a full word
  // is not accepted.
  for (const auto& [value, holds] : std::vector<std::pair<std::string, bool>>{
           {"f", true}, {" f ", true}, {"F", false}, {"female", false}, {"m", false}})
    EXPECT_EQ(person_leaf_passes(leaf(QueryField::Sex, QueryOp::Equals, value), maria), holds) << value;

  FamilyTree tree;
  Person child = named("@I3@", "Adam", "Nowak");
  // Three cases in one list: a family without a recorded kind for this child, one that records
  // Step, and @F9@, which is not in the tree.
  child.families_as_child = {"@F1@", "@F2@", "@F9@"};
  Family birth_family;
  birth_family.id = "@F1@";
  Family step_family;
  step_family.id = "@F2@";
  step_family.child_kinds["@I3@"] = ChildKind::Step;
  tree.families.emplace("@F1@", birth_family);
  tree.families.emplace("@F2@", step_family);
  // Only the recorded kind comes back. The family without an entry for the child does not turn
  // into Birth, which is why the "birth" query below fails, and the id with no family is passed
  // over.
  EXPECT_EQ(person_pedigree_kinds(tree, child), std::vector<ChildKind>{ChildKind::Step});
  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::Pedigree, QueryOp::Has), child, tree));
  EXPECT_FALSE(person_leaf_passes(leaf(QueryField::Pedigree, QueryOp::Equals, "birth"), child, tree));
  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::Pedigree, QueryOp::Equals, "step"), child, tree));
  EXPECT_FALSE(person_leaf_passes(leaf(QueryField::Pedigree, QueryOp::Equals, "adopted"), child, tree));
}

TEST(QueryPersonConditions, AnyPlaceByIdOrText) {
  FamilyTree tree;
  Person p = named("@I1@", "A", "B");
  p.birth = event(EventKind::Birth, "1850");
  // This person has the id L12 with an unrelated text, and the other has the text "L12" without an
  // id, so each can match in one way only.
  p.birth->place = PlaceRef{PlaceId{"L12"}, "Somewhere else"};
  Person other = named("@I2@", "C", "D");
  other.birth = event(EventKind::Birth, "1850", "L12");
  Family f;
  f.id = "@F1@";
  // The person reaches this place through the spouse link, not through an event of their own.
  f.events.push_back(event(EventKind::Residence, "1870", "  Lipowiec "));
  tree.families.emplace(f.id, f);
  p.families_as_spouse = {"@F1@"};

  // A trimmed value that looks like an id is compared with ids alone, so it finds the linked place
  // and misses the person whose place text happens to be "L12".
  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::AnyPlace, QueryOp::Equals, " L12 "), p, tree));
  EXPECT_FALSE(person_leaf_passes(leaf(QueryField::AnyPlace, QueryOp::Equals, "L12"), other, tree));
  // A lower-case l is a text: it compares with place texts.
  EXPECT_TRUE(person_leaf_passes(leaf(QueryField::AnyPlace, QueryOp::Equals, "l12"), other, tree));
  EXPECT_FALSE(person_leaf_passes(leaf(QueryField::AnyPlace, QueryOp::Equals, "l12"), p, tree));
  // The person's own places come before those of the families, and the family's text is trimmed.
  // The results are views, so the records they were read from have to stay alive and unchanged
  // while they are used.
  EXPECT_EQ(person_place_texts(tree, p), (std::vector<std::string_view>{"Somewhere else", "Lipowiec"}));
}

TEST(QueryPersonConditions, CitationsAndGaps) {
  FamilyTree tree;
  SourceCitation cite;
  cite.target = SourceId{"S1"};
  Family cited;
  cited.id = "@F1@";
  cited.sources.push_back(cite);
  cited.events.push_back(event(EventKind::Marriage, "1875"));
  tree.families.emplace(cited.id, cited);
  Person spouse = named("@I1@", "A", "B");
  spouse.families_as_spouse = {"@F1@"};
  // The family's own citation covers its marriage, but is no citation of the person.
  EXPECT_FALSE(person_has_unsourced_facts(tree, spouse, {}));
  EXPECT_FALSE(person_has_citations(tree, spouse));
  // The tree holds its own copy of the family, so the event has to be added there and not to the
  // local. A residence is not covered by the family's citation, which makes the spouse unsourced.
  tree.families["@F1@"].events.push_back(event(EventKind::Residence, "1880"));
  EXPECT_TRUE(person_has_unsourced_facts(tree, spouse, {}));

  // A birth without any citation or explanation is the starting point; the copies below each add
  // one thing to it and leave the base unchanged.
  Person born = named("@I2@", "A", "B");
  born.birth = event(EventKind::Birth, "1850");
  EXPECT_TRUE(person_has_unsourced_facts(tree, born, {}));
  EXPECT_FALSE(person_has_explained_gaps(tree, born, {}));
  // A citation on the person does two things: it covers the birth and it counts as a citation of
  // the person.
  Person self_cited = born;
  self_cited.sources.push_back(cite);
  EXPECT_FALSE(person_has_unsourced_facts(tree, self_cited, {}));
  EXPECT_TRUE(person_has_citations(tree, self_cited));
  Person explained = born;
  // The recorded outcome moves the birth from unsourced to explained, so the two checks give
  // opposite answers for the same fact.
  explained.birth->no_evidence = NoEvidence{std::nullopt, SearchOutcome::Destroyed};
  EXPECT_FALSE(person_has_unsourced_facts(tree, explained, {}));
  EXPECT_TRUE(person_has_explained_gaps(tree, explained, {}));
  // A citation on a listed event is enough for the person to have citations, even with none on the
  // person.
  Person event_cited = named("@I3@", "A", "B");
  event_cited.events.push_back(event(EventKind::Census, "1900"));
  event_cited.events.back().sources.push_back(cite);
  EXPECT_TRUE(person_has_citations(tree, event_cited));
}

// A place row over a fake store.
struct PlaceCase {
  PlaceUse use;
  std::optional<std::string> region, country;
  // Not explicit on purpose of use: calls below pass a place in braces, or a bare use, where
  // region and country do not matter.
  PlaceCase(PlaceUse u, std::optional<std::string> r = std::nullopt, std::optional<std::string> c = std::nullopt)
      : use(std::move(u)), region(std::move(r)), country(std::move(c)) {}
};

bool place_passes(const FilterGroup& root, const PlaceCase& c, const FakePlaceStore& store) {
  auto compiled = compile_filter_group(root);
  if (!compiled) return true;
  // The note id is the key when there is one, otherwise the name is; the same key goes into the
  // context and into the coordinate lookup. It is a local so that it outlives the evaluation.
  std::string key = c.use.note_id.value_or(c.use.name);
  return eval_place_condition(*compiled, PlaceConditionContext{key, c.use.name, c.region, c.country, c.use, store,
                                                               store.coord_for_id(key)});
}

TEST(QueryPlaceConditions, CoordinatesForeignFieldsAndHistoricalNames) {
  FakePlaceStore store;
  // Just the first place has a historical name in the store, filed under its note id.
  store.historical["L1"] = 1;
  // The number before the two flags is the use count. The first flag is set for the place on the
  // map, the second for the one that is off it, and the third place has neither.
  PlaceUse placed{"Lipowiec", "L1", {}, {}, 3, true, false};
  PlaceUse off{"Chicago", "L4", {}, {}, 1, false, true};
  PlaceUse missing{"Zagroda", "L5", {}, {}, 5, false, false};
  auto coord = [&](QueryOp op, bool negate) {
    return all_of({FilterNode{leaf(QueryField::Coordinates, op, {}, {}, negate)}});
  };
  // For a placed or a missing place the negated columns are the opposites of the plain ones. A
  // place that is off the map fails all four, negated or not, so negation cannot be applied there
  // as a simple flip.
  struct Row {
    const PlaceUse* use;
    bool has, lacks, not_has, not_lacks;
  };
  for (const Row& r : {Row{&placed, true, false, false, true}, Row{&off, false, false, false, false},
                       Row{&missing, false, true, true, false}}) {
    PlaceCase c(*r.use);
    EXPECT_EQ(place_passes(coord(QueryOp::Has, false), c, store), r.has) << r.use->name;
    EXPECT_EQ(place_passes(coord(QueryOp::Lacks, false), c, store), r.lacks) << r.use->name;
    EXPECT_EQ(place_passes(coord(QueryOp::Has, true), c, store), r.not_has) << r.use->name;
    EXPECT_EQ(place_passes(coord(QueryOp::Lacks, true), c, store), r.not_lacks) << r.use->name;
  }
  // A person field on places passes every place, and fails every one negated.
  EXPECT_TRUE(place_passes(all_of({FilterNode{leaf(QueryField::Sex, QueryOp::Equals, "m")}}), {placed}, store));
  // The field means nothing for a place, so the plain leaf counts as true and the ordinary
  // negation then makes it false.
  EXPECT_FALSE(
      place_passes(all_of({FilterNode{leaf(QueryField::Sex, QueryOp::Equals, "m", {}, true)}}), {placed}, store));
  EXPECT_TRUE(place_passes(all_of({FilterNode{leaf(QueryField::HistoricalNames, QueryOp::Has)}}), {placed}, store));
  EXPECT_TRUE(place_passes(all_of({FilterNode{leaf(QueryField::HistoricalNames, QueryOp::Lacks)}}), {missing}, store));
  // The bound is included: the place has exactly 5 uses.
  EXPECT_TRUE(place_passes(all_of({FilterNode{leaf(QueryField::UsesCount, QueryOp::AtLeast, "5")}}), {missing}, store));
  EXPECT_TRUE(
      place_passes(all_of({FilterNode{leaf(QueryField::Country, QueryOp::Equals, "polska")}}), PlaceCase(placed, std::nullopt, "Polska"), store));
}

TEST(QuerySourceAndResearchConditions, Fields) {
  Source s;
  s.id = "@S1@";
  s.title = "Parish register";
  s.repository = "State archive";
  auto source_passes = [&](Filter f, std::int64_t count) {
    const FilterGroup root = all_of({FilterNode{f}});  // the compiled form borrows it
    auto compiled = compile_filter_group(root);
    // The result is dereferenced without a check, so each filter passed in must be one that
    // compiles, such as Has, Lacks or an operator with a value that is not blank.
    return eval_source_condition(*compiled, SourceConditionContext{s, count});
  };
  // A bound of "0" is a real limit and not a missing one: no citations pass, one citation does
  // not.
  EXPECT_TRUE(source_passes(leaf(QueryField::CitationCount, QueryOp::AtMost, "0"), 0));
  EXPECT_FALSE(source_passes(leaf(QueryField::CitationCount, QueryOp::AtMost, "0"), 1));
  EXPECT_TRUE(source_passes(leaf(QueryField::Repository, QueryOp::Contains, "archive"), 0));
  EXPECT_TRUE(source_passes(leaf(QueryField::Author, QueryOp::Lacks), 0));
  EXPECT_TRUE(source_passes(leaf(QueryField::Media, QueryOp::Lacks), 0));
  // The source has a name to find, so Has holds and its negation fails.
  EXPECT_FALSE(source_passes(leaf(QueryField::Name, QueryOp::Has, {}, {}, true), 0));

  ResearchNote n;
  n.id = "@Q1@";
  n.status = ResearchStatus::Solved;
  // The same pattern as for sources, but the note is passed directly, without a context around it.
  auto research_passes = [&](Filter f) {
    const FilterGroup root = all_of({FilterNode{f}});
    auto compiled = compile_filter_group(root);
    return eval_research_condition(*compiled, n);
  };
  // The status is matched as a code, like sex: spaces around it are dropped, while "Solved" with a
  // capital does not match.
  EXPECT_TRUE(research_passes(leaf(QueryField::Status, QueryOp::Equals, " solved ")));
  EXPECT_FALSE(research_passes(leaf(QueryField::Status, QueryOp::Equals, "open")));
  EXPECT_FALSE(research_passes(leaf(QueryField::Status, QueryOp::Equals, "Solved")));
  // A new note has no linked people and no conclusion, and both count as lacking.
  EXPECT_TRUE(research_passes(leaf(QueryField::LinkedPeople, QueryOp::Lacks)));
  EXPECT_TRUE(research_passes(leaf(QueryField::Conclusion, QueryOp::Lacks)));
}

}  // namespace
}  // namespace corvane::eval_conditions_test
