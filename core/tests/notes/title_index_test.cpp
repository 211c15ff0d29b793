// The kept title index against the whole title pass: after each change of a
// table of saves (applied one after another), the patched index equals one
// built afresh, and the save's plan worked out through it writes what the
// plan of the whole pass writes.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "family_fixture.hpp"
#include "model/names.hpp"
#include "notes/person_frontmatter.hpp"
#include "notes/relations.hpp"
#include "notes/title.hpp"

namespace title_index_test {

namespace {

using namespace corvane;

// The place is used only together with a birth year: without `born` no birth event is made and
// `place` has no effect.
Person titled_person(std::string id, std::string given, std::string surname, std::optional<int> born = {},
                     std::string place = {}) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  if (born) {
    Event e;
    e.kind = EventKind::Birth;
    e.date = std::to_string(*born);
    if (!place.empty()) e.place = PlaceRef::parse(place);
    p.birth = std::move(e);
  }
  return p;
}

// Namesakes that fall back to numbered titles, a surname that spells one of
// those numbers, twins of one year, unnamed persons, a relation and a
// participant naming them.
FamilyTree title_index_tree() {
  FamilyTree tree;
  auto add = [&](Person p) { tree.persons.insert_or_assign(p.id, std::move(p)); };
  // Four persons with the same name and no birth to tell them apart, so their titles need numbers;
  // @I2@ gets "Anna Nowak 2".
  for (int i = 1; i <= 4; ++i) add(titled_person("@I" + std::to_string(i) + "@", "Anna", "Nowak"));
  // This name in full is "Anna Nowak 2", the very title that numbering gives to @I2@, so the two
  // have to be kept apart.
  add(titled_person("@I5@", "Anna", "Nowak 2"));
  add(titled_person("@I6@", "Jan", "Kos", 1900, "Lipowiec"));
  add(titled_person("@I7@", "Jan", "Kos", 1900, "Lipowiec"));
  add(titled_person("@I8@", "", ""));
  add(titled_person("@I9@", "", ""));
  add(titled_person("@I10@", "Piotr", "Kos", 1925));
  add(titled_person("@I11@", "Ewa", "Wrona", 1927));
  add(titled_person("@I12@", "Ewa", "Wrona", 1927, "Żabno"));
  tree.persons.at("@I11@").relations.push_back(Relation{"Godparent", "@I3@"});
  Event fair;
  fair.kind = EventKind::Other;
  fair.event_type = "Fair";
  fair.participants.push_back("@I7@");
  tree.persons.at("@I12@").events.push_back(fair);
  // @F2@ and @F3@ hold the same couple with one child each, which the merge case later joins. The
  // other families give renamed persons a spouse, parent or child whose note links to them.
  for (Family f : {fixture::family("@F1@", "@I6@", "@I1@", {"@I10@"}), fixture::family("@F2@", "@I7@", "@I2@", {"@I11@"}),
                   fixture::family("@F3@", "@I7@", "@I2@", {"@I12@"}), fixture::family("@F4@", "@I3@", "@I10@")})
    tree.families.insert_or_assign(f.id, std::move(f));
  // Has to follow the families, because the persons' own family lists are brought into line with
  // them here.
  tree.rebuild_family_memberships();
  return tree;
}

// One save: `change` edits a copy of the current tree in place, and `what` names the case in
// failure messages.
struct TitleSaveCase {
  std::string what;
  std::function<void(FamilyTree&)> change;
};

// The order matters, since each case starts from the tree the one before it left. Renaming @I6@ as
// the relation's target, for example, tests something only because the case before moved the
// relation there.
std::vector<TitleSaveCase> title_save_cases() {
  return {
      {"a birth note", [](FamilyTree& t) { t.persons.at("@I10@").notes = "born at home"; }},
      {"a rename out of the namesakes", [](FamilyTree& t) { t.persons.at("@I3@").name.surname = "Wrona"; }},
      {"a rename onto a numbered title", [](FamilyTree& t) { t.persons.at("@I5@").name.surname = "Nowak"; }},
      {"an unnamed person named", [](FamilyTree& t) { t.persons.at("@I8@").name.given = "Anna"; }},
      {"a new spouse",
       [](FamilyTree& t) {
         // One more Anna Nowak who is also a new spouse, so the namesakes and a family change in
         // the same save.
         t.persons.insert_or_assign("@I20@", titled_person("@I20@", "Anna", "Nowak"));
         t.families.insert_or_assign("@F9@", fixture::family("@F9@", "@I6@", "@I20@"));
       }},
      {"a parent removed", [](FamilyTree& t) { t.families.at("@F1@").partner2.reset(); }},
      {"a duplicate couple merged",
       [](FamilyTree& t) {
         // @F3@ is emptied and not erased: families_changed walks the families after the change,
         // so an erased one would not be reported to the plan.
         Family& kept = t.families.at("@F2@");
         Family& other = t.families.at("@F3@");
         kept.absorb(other);
         other.partner1.reset();
         other.partner2.reset();
         other.children.clear();
       }},
      {"a birth year that makes a title unique",
       [](FamilyTree& t) {
         Event e;
         e.kind = EventKind::Birth;
         e.date = "1880";
         t.persons.at("@I1@").birth = e;
       }},
      {"a relation moved to another person", [](FamilyTree& t) { t.persons.at("@I11@").relations[0].target = "@I6@"; }},
      {"the relation's new target renamed", [](FamilyTree& t) { t.persons.at("@I6@").name.given = "Janusz"; }},
      {"a participant dropped", [](FamilyTree& t) { t.persons.at("@I12@").events.clear(); }},
      {"twins told apart by place, a linked partner renamed",
       [](FamilyTree& t) {
         // Relies on the fixture having given @I7@ a birth; the arrow would otherwise dereference
         // an empty optional.
         t.persons.at("@I7@").birth->place = PlaceRef::parse("Kraków");
         t.persons.at("@I7@").name.given = "Janek";
       }},
  };
}

// Returns ids of persons that are new or differ from before; removed persons are not reported.
// Sorting makes the choice of the first one as the saved person independent of the map's order.
std::vector<std::string> persons_changed(const FamilyTree& before, const FamilyTree& after) {
  std::vector<std::string> ids;
  for (const auto& [id, p] : after.persons)
    if (auto was = before.persons.find(id); was == before.persons.end() || !(was->second == p)) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The same comparison for families, but it returns copies of the records, in whatever order the
// map gives them.
std::vector<Family> families_changed(const FamilyTree& before, const FamilyTree& after) {
  std::vector<Family> out;
  for (const auto& [id, f] : after.families)
    if (auto was = before.families.find(id); was == before.families.end() || !(was->second == f)) out.push_back(f);
  return out;
}

// Makes sure the fixture does produce numbered titles; without them the comparisons below could
// pass while numbering went untested.
TEST(NoteTitleIndex, TheFixtureMeetsNumberedTitles) {
  const NoteTitleIndex index(title_index_tree());
  EXPECT_EQ(index.titles().at("@I2@"), "Anna Nowak 2");
  // Only the first seven letters are compared, because @I9@ is the second unnamed person and more
  // may follow the word.
  EXPECT_EQ(index.titles().at("@I9@").substr(0, 7), "Unknown");
  // Numbers at the end are stripped repeatedly, so "2 13" goes as a whole. A year in brackets
  // stays, and so does a title that is nothing but a number.
  EXPECT_EQ(title_root("Anna Nowak 2 13"), "Anna Nowak");
  EXPECT_EQ(title_root("Jan Kos (1900)"), "Jan Kos (1900)");
  EXPECT_EQ(title_root("1900"), "1900");
}

// For each case the plan of the whole pass serves as the reference for the plan made through the
// index. The index is then updated and compared with a fresh build, and the changed tree becomes
// the start of the next case. An error in one update would thus carry into the cases after it.
TEST(NoteTitleIndex, SavesThroughTheIndexPlanWhatTheWholePassPlans) {
  FamilyTree tree = title_index_tree();
  NoteTitleIndex index(tree);
  for (const TitleSaveCase& c : title_save_cases()) {
    FamilyTree after = tree;
    c.change(after);
    // Some cases, such as the removed parent, edit a family alone. This step carries the change
    // into the persons; without it the list of changed ids would be empty.
    after.rebuild_family_memberships();
    const std::vector<std::string> ids = persons_changed(tree, after);
    // Stops the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(ids.empty()) << c.what;
    const std::vector<Family> families = families_changed(tree, after);
    const Person& saved = after.persons.at(ids.front());
    std::vector<Person> further;
    for (std::size_t i = 1; i < ids.size(); ++i) further.push_back(after.persons.at(ids[i]));

    // Both plans start from the tree before the change, so the index must still describe that
    // tree; it is updated only after the two plans are made.
    const SaveRewritePlan whole = retitle_notes_after_edit(tree, saved, further, families);
    const SaveRewritePlan patched = retitle_notes_after_edit(tree, index, saved, further, families);
    EXPECT_EQ(patched.affected, whole.affected) << c.what;
    EXPECT_EQ(patched.note_paths, whole.note_paths) << c.what;
    EXPECT_EQ(patched.source_links, whole.source_links) << c.what;
    // Checked in one direction: a title in the patched plan has to agree with the whole pass, but
    // the patched plan need not hold every title.
    for (const auto& [id, title] : patched.titles) EXPECT_EQ(title, whole.titles.at(id)) << c.what << " " << id;

    std::vector<std::pair<std::string, const Person*>> records;
    records.emplace_back(saved.id, &saved);
    // Stores addresses of elements of `further`, so that vector must not grow or go away before
    // the update has run.
    for (const Person& p : further) records.emplace_back(p.id, &p);
    index.update(records);
    EXPECT_EQ(index.titles(), whole.titles) << c.what;
    for (const std::string& id : whole.affected) {
      const Person& record = whole.persons.contains(id) ? whole.persons.at(id) : tree.persons.at(id);
      // The note each plan writes, byte for byte.
      const auto note = [&](const SaveRewritePlan& plan, const NoteTitles& titles) {
        // The plan supplies families and source links, while titles come in separately, so the
        // same record can be rendered under either plan.
        const NoteTextResult text = render_person_note(
            record, titles.at(id), person_relations_for_note(record, plan.families, titles, plan.source_links),
            plan.source_links);
        // A failed rendering becomes fixed text, so a failure on one side alone shows up as a
        // difference.
        return text ? *text : std::string("(not rendered)");
      };
      // The patched plan is rendered with the updated index's titles, just compared with those of
      // the whole pass, so a difference here points to the plan's families or source links.
      EXPECT_EQ(note(patched, index.titles()), note(whole, whole.titles)) << c.what << " " << id;
    }
    // Comes after the last use of `saved`, which refers into `after`, as does the first pointer in
    // `records`.
    tree = std::move(after);
    EXPECT_EQ(index, NoteTitleIndex(tree)) << c.what;
  }
}

// Covers what the save path above does not: update_from gets the changed tree and the ids
// concerned, and has to find out for itself whether a person was added, removed or edited.
TEST(NoteTitleIndex, PersonsAddedAndRemovedLeaveTheIndexOfAFreshBuild) {
  FamilyTree tree = title_index_tree();
  NoteTitleIndex index(tree);
  // The steps build on each other. Removing @I2@ takes one of the namesakes away, and @I30@ then
  // arrives with a surname that spells a numbered title, "Anna Nowak 3".
  const std::vector<std::pair<std::string, std::function<void(FamilyTree&)>>> steps = {
      {"@I2@", [](FamilyTree& t) { t.persons.erase("@I2@"); }},
      {"@I30@", [](FamilyTree& t) { t.persons.insert_or_assign("@I30@", titled_person("@I30@", "Anna", "Nowak 3")); }},
      {"@I9@", [](FamilyTree& t) { t.persons.erase("@I9@"); }},
      {"@I31@", [](FamilyTree& t) { t.persons.insert_or_assign("@I31@", titled_person("@I31@", "", "")); }},
      {"@I4@", [](FamilyTree& t) { t.persons.at("@I4@").name.given = "Anna"; }},  // unchanged titles
  };
  for (const auto& [id, step] : steps) {
    step(tree);
    // The id is passed twice, so a repeated id must leave the same index as a single one.
    index.update_from(tree, {id, id});
    EXPECT_EQ(index, NoteTitleIndex(tree)) << id;
  }
}

}  // namespace

}  // namespace title_index_test
