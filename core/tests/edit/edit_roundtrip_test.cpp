// Scripted edits on a small vault: each edit is planned, applied, written
// through the batch writers and read back from disk.
#include <gtest/gtest.h>

#include "test_support.hpp"
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "edit/deletion_edits.hpp"
#include "edit/draft.hpp"
#include "edit/note_writes.hpp"
#include "edit/save_plan.hpp"
#include "notes/note_paths.hpp"
#include "notes/research_frontmatter.hpp"
#include "notes/title.hpp"
#include "load/vault_load.hpp"
#include "notes/writer.hpp"
#include "notes/titles.hpp"

namespace edit_roundtrip_test {

namespace fs = std::filesystem;
using namespace corvane;



Person person(const std::string& id, const std::string& given, const std::string& surname, Sex sex) {
  Person p = Person::create(id);
  p.name.given = given;
  p.name.surname = surname;
  p.name.full = given + " " + surname;
  p.sex = sex;
  return p;
}

Event event(EventKind kind, std::string date) {
  Event e;
  e.kind = kind;
  e.date = std::move(date);
  return e;
}

// A dozen notes: Adam and Berta stored as two records of one couple (one
// with the wedding, one with the child), Adam's second union with Dora, an
// adoptive father, a second couple with a daughter married to Karl, a
// bachelor, a research note and a source.
FamilyTree fixture_graph() {
  FamilyTree t;
  auto add = [&](Person p) { t.persons.emplace(p.id, std::move(p)); };
  add(person("@I1@", "Adam", "Nowak", Sex::Male));
  add(person("@I2@", "Berta", "Nowak", Sex::Female));
  add(person("@I3@", "Cyryl", "Nowak", Sex::Male));
  add(person("@I4@", "Dora", "Lis", Sex::Female));
  add(person("@I5@", "Emil", "Nowak", Sex::Male));
  add(person("@I6@", "Franz", "Berg", Sex::Male));
  add(person("@I7@", "Greta", "Wolf", Sex::Female));
  add(person("@I8@", "Hugo", "Wolf", Sex::Male));
  add(person("@I9@", "Ida", "Wolf", Sex::Female));
  add(person("@I10@", "Jan", "Kos", Sex::Male));
  add(person("@I11@", "Karl", "Sand", Sex::Male));
  add(person("@I12@", "Lena", "Sand", Sex::Female));
  t.persons.at("@I3@").birth = event(EventKind::Birth, "1902");

  auto family = [&](std::string id, std::optional<std::string> p1, std::optional<std::string> p2,
                    std::vector<std::string> children) {
    Family f;
    f.id = id;
    f.partner1 = std::move(p1);
    f.partner2 = std::move(p2);
    f.children = std::move(children);
    t.families.emplace(id, f);
    return &t.families.at(id);
  };
  family("@F1@", "@I1@", "@I2@", {})->events.push_back(event(EventKind::Marriage, "1900"));
  family("@F2@", "@I2@", "@I1@", {"@I3@"});
  auto* second = family("@F3@", "@I1@", "@I4@", {"@I5@"});
  second->union_id = UnionId{2};
  second->events.push_back(event(EventKind::Marriage, "1910"));
  family("@F4@", "@I6@", std::nullopt, {"@I5@"})->child_kinds["@I5@"] = ChildKind::Adopted;
  family("@F5@", "@I8@", "@I7@", {"@I9@"})->events.push_back(event(EventKind::Marriage, "1925"));
  family("@F6@", "@I9@", "@I11@", {"@I12@"})->events.push_back(event(EventKind::Marriage, "1950"));
  t.rebuild_family_memberships();

  Source s;
  s.id = "@S1@";
  s.title = "Parish register of Lipowiec";
  t.sources.emplace(s.id, s);
  SourceCitation citation;
  citation.target = SourceId{"S1"};
  t.persons.at("@I3@").sources.push_back(citation);

  ResearchNote r;
  r.id = "R1";
  r.title = "Who were Karl's parents";
  r.question = "Where was Karl Sand born?";
  r.people = {"@I11@", "@I3@"};
  t.research_notes.emplace(r.id, r);
  return t;
}

// The graph without its family ids: families as couples with their union
// number, children and events; persons with what their notes say of them.
std::multiset<std::string> canonical(const FamilyTree& t) {
  std::multiset<std::string> out;
  auto couple = [](const Family& f) {
    std::vector<std::string> ps;
    if (f.partner1) ps.push_back(*f.partner1);
    if (f.partner2) ps.push_back(*f.partner2);
    std::sort(ps.begin(), ps.end());
    std::string s;
    for (const auto& p : ps) s += p + "+";
    s += "|u" + (f.union_id ? std::to_string(f.union_id->value) : std::string("-"));
    return s;
  };
  for (const auto& [id, f] : t.families) {
    if (!f.partner1 && !f.partner2 && f.children.empty()) continue;
    std::vector<std::string> kids;
    for (const auto& c : f.children) kids.push_back(c + ":" + std::to_string(int(f.child_kind(c))));
    std::sort(kids.begin(), kids.end());
    std::string s = "F " + couple(f) + " kids";
    for (const auto& k : kids) s += " " + k;
    s += " events";
    for (const auto& e : f.events) s += " " + std::string(event_kind_word(e.kind)) + "@" + e.date.value_or("");
    out.insert(s);
  }
  for (const auto& [id, p] : t.persons) {
    std::string s = "P " + id + " " + p.name.full.value_or("") + " birth " +
                    (p.birth && p.birth->date ? *p.birth->date : std::string("-"));
    std::set<std::string> as_child, as_spouse;
    for (const auto& fid : p.families_as_child)
      if (auto it = t.families.find(fid); it != t.families.end())
        as_child.insert(couple(it->second) + ":" + std::to_string(int(it->second.child_kind(id))));
    for (const auto& fid : p.families_as_spouse)
      if (auto it = t.families.find(fid); it != t.families.end()) as_spouse.insert(couple(it->second));
    for (const auto& c : as_child) s += " child-of " + c;
    for (const auto& c : as_spouse) s += " spouse-in " + c;
    out.insert(s);
  }
  for (const auto& [id, r] : t.research_notes) {
    std::string s = "R " + id;
    for (const auto& p : r.people) s += " " + p;
    out.insert(s);
  }
  return out;
}

// Sound-graph checks that hold after every edit.
void expect_consistent(const FamilyTree& t, const std::string& when, bool unique_couples = true) {
  for (const auto& [pid, p] : t.persons) {
    std::set<std::string> child_of(p.families_as_child.begin(), p.families_as_child.end());
    std::set<std::string> spouse_in(p.families_as_spouse.begin(), p.families_as_spouse.end());
    std::set<std::string> expect_child, expect_spouse;
    for (const auto& [fid, f] : t.families) {
      if (std::find(f.children.begin(), f.children.end(), pid) != f.children.end()) expect_child.insert(fid);
      if (f.partner1 == pid || f.partner2 == pid) expect_spouse.insert(fid);
    }
    EXPECT_EQ(child_of, expect_child) << when << ": " << pid;
    EXPECT_EQ(spouse_in, expect_spouse) << when << ": " << pid;
    // Each parent couple has one child family.
    std::set<CoupleKey> keys;
    for (const auto& fid : expect_child) {
      auto identity = couple_identity_of_family(t.families.at(fid));
      if (identity) {
        EXPECT_TRUE(keys.insert(identity->key).second) << when << ": two families of one couple for " << pid;
      }
    }
  }
  if (!unique_couples) return;
  std::set<CoupleIdentity> identities;
  for (const auto& [fid, f] : t.families) {
    if (auto identity = couple_identity_of_family(f)) {
      EXPECT_TRUE(identities.insert(*identity).second) << when << ": couple twice with one number, " << fid;
    }
  }
}

PersonDraft draft_of(const FamilyTree& t, const std::string& id) {
  return PersonDraft::from_person(t.persons.at(id), t);
}

class EditRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = fs::temp_directory_path() / ("corvane-edit-roundtrip-" + std::to_string(::getpid()));
    fs::remove_all(vault_);
    fs::create_directories(vault_);
  }
  void TearDown() override { fs::remove_all(vault_); }

  // A note to remove, with what the tree read of it at load.
  struct Removal {
    std::string rel;
    LoadedNoteState loaded;
  };

  // Writes the planned persons (and research notes) and removes a note, each
  // checked against the stamp the tree recorded at load.
  NoteWriteOutcome write_edit(const FamilyTree& applied, const std::vector<Person>& persons,
                              const std::vector<ResearchNote>& research, const std::optional<Removal>& removal) {
    auto session = begin_vault_write(vault_);
    NoteWriteOutcome outcome =
        write_note_batch_persons(session, prepare_person_notes(applied, persons), source_link_names(applied));
    auto titles = assign_person_note_titles(applied.persons);
    auto links = source_link_names(applied);
    for (const auto& r : research) {
      write_note_guarded(
          session, research_note_rel_path(applied, r.id), r.id, r.title,
          [&](const NoteWriterContext& context, std::string_view rel) {
            return write_research_note(context, r, rel, titles, links);
          },
          outcome, loaded_note_state(applied, NoteKind::Research, r.id));
    }
    if (removal) remove_vault_note_file(session, removal->rel, outcome, removal->loaded);
    end_vault_write(std::move(session));
    return outcome;
  }

  // write_edit, then the vault read back.
  FamilyTree write_and_reread(const FamilyTree& applied, const std::vector<Person>& persons,
                              const std::vector<ResearchNote>& research = {},
                              const std::optional<Removal>& removal = std::nullopt) {
    NoteWriteOutcome outcome = write_edit(applied, persons, research, removal);
    EXPECT_TRUE(outcome.failed.empty()) << outcome.failed.front().message;
    EXPECT_TRUE(outcome.conflicts.empty());
    auto reread = read_family_tree(vault_);
    EXPECT_TRUE(reread.has_value());
    return reread ? std::move(*reread) : FamilyTree{};
  }

  EditPlan plan_relations(const FamilyTree& t, const PersonDraft& first, PersonDraft edited) {
    prepare_unions_for_save(edited, t);
    return plan_person_save(t, edited.apply(t.persons.at(edited.id)), parent_couples_for_save(edited.parent_couples),
                            edited.unions, edited.children, child_kind_changes(edited, first));
  }

  fs::path vault_;
};


TEST_F(EditRoundTrip, FourScriptedEdits) {
  FamilyTree graph = fixture_graph();
  ASSERT_TRUE(write_all_notes(graph, vault_).has_value());
  // Adam and Berta are stored twice on purpose.
  expect_consistent(graph, "fixture", false);
  EXPECT_EQ(couple_identity_of_family(graph.families.at("@F1@")), couple_identity_of_family(graph.families.at("@F2@")));

  // 1. Change parents: Cyryl becomes the son of Adam and Dora. Adam and
  // Berta's two records are fused on the way.
  {
    auto first = draft_of(graph, "@I3@");
    auto edited = first;
    ASSERT_EQ(edited.parent_couples.size(), 1u);
    edited.parent_couples[0].partners = {"@I1@", "@I4@"};
    EditPlan plan = plan_relations(graph, first, edited);
    ASSERT_EQ(plan.merges.size(), 1u);
    EXPECT_EQ(plan.merges[0], (FamilyMerge{"@F2@", "@F1@"}));
    FamilyTree applied = graph;
    apply_edit_plan(applied, plan);
    expect_consistent(applied, "edit 1 applied");
    EXPECT_EQ(applied.families.at("@F3@").children, (std::vector<std::string>{"@I5@", "@I3@"}));
    EXPECT_FALSE(applied.families.contains("@F2@"));
    FamilyTree reread = write_and_reread(applied, plan.persons);
    expect_consistent(reread, "edit 1 reread");
    EXPECT_EQ(canonical(reread), canonical(applied));
    EXPECT_EQ(corvane::testing::slurp(vault_ / "Persons/I3.md"),
              corvane::testing::slurp(corvane::testing::source_dir() / "core/tests/fixtures/edit/edit1_I3.md"));
    graph = std::move(reread);
  }

  // 2. Add a spouse: Jan marries Greta (who stays married to Hugo too).
  {
    auto first = draft_of(graph, "@I10@");
    auto edited = first;
    UnionDraft u;
    u.partner = "@I7@";
    u.is_new = true;
    u.marriage_date = "1960";
    edited.unions.push_back(u);
    EditPlan plan = plan_relations(graph, first, edited);
    EXPECT_EQ(plan.families.size(), 1u);
    std::set<std::string> planned;
    for (const auto& p : plan.persons) planned.insert(p.id);
    EXPECT_EQ(planned, (std::set<std::string>{"@I10@", "@I7@"}));
    FamilyTree applied = graph;
    apply_edit_plan(applied, plan);
    expect_consistent(applied, "edit 2 applied");
    FamilyTree reread = write_and_reread(applied, plan.persons);
    expect_consistent(reread, "edit 2 reread");
    EXPECT_EQ(canonical(reread), canonical(applied));
    EXPECT_EQ(corvane::testing::slurp(vault_ / "Persons/I10.md"),
              corvane::testing::slurp(corvane::testing::source_dir() / "core/tests/fixtures/edit/edit2_I10.md"));
    graph = std::move(reread);
  }

  // 3. Remove a union that has children: Adam drops his union with Dora;
  // the children stay with Adam.
  {
    auto first = draft_of(graph, "@I1@");
    auto edited = first;
    std::erase_if(edited.unions, [](const UnionDraft& u) { return u.partner == "@I4@"; });
    ASSERT_EQ(edited.unions.size(), 1u);
    EditPlan plan = plan_relations(graph, first, edited);
    FamilyTree applied = graph;
    apply_edit_plan(applied, plan);
    expect_consistent(applied, "edit 3 applied");
    EXPECT_TRUE(applied.persons.at("@I4@").families_as_spouse.empty());
    EXPECT_EQ(applied.persons.at("@I5@").families_as_child.size(), 2u);  // Adam alone, and Franz (adoptive)
    FamilyTree reread = write_and_reread(applied, plan.persons);
    expect_consistent(reread, "edit 3 reread");
    EXPECT_EQ(canonical(reread), canonical(applied));
    graph = std::move(reread);
  }

  // 4. Delete Karl: Ida keeps Lena; the research note forgets Karl.
  {
    DeletionPlan plan = plan_deletion_edits(graph, "@I11@");
    std::string karl_note = person_note_rel_path(graph, "@I11@");
    FamilyTree applied = graph;
    apply_deletion_plan(applied, "@I11@", plan);
    expect_consistent(applied, "edit 4 applied");
    ASSERT_EQ(plan.changed_research_notes.size(), 1u);
    EXPECT_EQ(plan.changed_research_notes[0].people, std::vector<std::string>{"@I3@"});
    FamilyTree reread = write_and_reread(applied, plan.changed_persons, plan.changed_research_notes,
                                         Removal{karl_note, loaded_note_state(graph, NoteKind::Person, "@I11@")});
    EXPECT_FALSE(fs::exists(vault_ / karl_note));
    expect_consistent(reread, "edit 4 reread");
    EXPECT_EQ(canonical(reread), canonical(applied));
  }
}

TEST_F(EditRoundTrip, OutsideEditOfAPlannedNoteIsReportedNotOverwritten) {
  FamilyTree graph = fixture_graph();
  ASSERT_TRUE(write_all_notes(graph, vault_).has_value());
  auto loaded = read_family_tree(vault_);
  ASSERT_TRUE(loaded.has_value());
  graph = std::move(*loaded);

  // Someone edits Greta's note in another program after the vault was loaded.
  fs::path greta = vault_ / person_note_rel_path(graph, "@I7@");
  std::string outside = corvane::testing::slurp(greta) + "\nA line typed elsewhere.\n";
  {
    std::ofstream out(greta, std::ios::binary | std::ios::trunc);
    out << outside;
  }
  fs::last_write_time(greta, fs::last_write_time(greta) + std::chrono::seconds(5));

  auto first = draft_of(graph, "@I10@");
  auto edited = first;
  UnionDraft u;
  u.partner = "@I7@";
  u.is_new = true;
  edited.unions.push_back(u);
  prepare_unions_for_save(edited, graph);
  EditPlan plan = plan_person_save(graph, graph.persons.at("@I10@"), {}, edited.unions, edited.children, {});
  FamilyTree applied = graph;
  apply_edit_plan(applied, plan);

  auto session = begin_vault_write(vault_);
  auto outcome = write_note_batch_persons(session, prepare_person_notes(applied, plan.persons),
                                          source_link_names(applied));
  end_vault_write(std::move(session));
  ASSERT_EQ(outcome.conflicts.size(), 1u);
  EXPECT_EQ(outcome.conflicts[0].id, "@I7@");
  EXPECT_EQ(outcome.written.size(), 1u);  // Jan's note
  EXPECT_EQ(corvane::testing::slurp(greta), outside);
  EXPECT_FALSE(note_write_report_error(outcome).has_value());
}

// Deleting Karl after the vault was loaded, while the research note that
// names him and Karl's own note were edited in another program: neither is
// overwritten nor removed, both are reported as conflicts.
TEST_F(EditRoundTrip, OutsideEditsOfAResearchNoteAndOfADeletedPersonAreConflicts) {
  ASSERT_TRUE(write_all_notes(fixture_graph(), vault_).has_value());
  auto loaded = read_family_tree(vault_);
  ASSERT_TRUE(loaded.has_value());
  const FamilyTree graph = std::move(*loaded);

  const std::string research_note = research_note_rel_path(graph, "R1");
  const std::string karl_note = person_note_rel_path(graph, "@I11@");
  std::map<std::string, std::string> outside;
  for (const std::string& rel : {research_note, karl_note}) {
    fs::path file = vault_ / rel;
    outside[rel] = corvane::testing::slurp(file) + "\nA line typed elsewhere.\n";
    corvane::testing::spit(file, outside[rel]);
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  }

  DeletionPlan plan = plan_deletion_edits(graph, "@I11@");
  FamilyTree applied = graph;
  apply_deletion_plan(applied, "@I11@", plan);
  ASSERT_EQ(plan.changed_research_notes.size(), 1u);
  NoteWriteOutcome outcome =
      write_edit(applied, plan.changed_persons, plan.changed_research_notes,
                 Removal{karl_note, loaded_note_state(graph, NoteKind::Person, "@I11@")});

  std::set<std::string> conflicts;
  for (const auto& c : outcome.conflicts) conflicts.insert(c.rel_path);
  EXPECT_EQ(conflicts, (std::set<std::string>{research_note, karl_note}));
  EXPECT_TRUE(outcome.removed.empty());
  for (const auto& [rel, text] : outside) EXPECT_EQ(corvane::testing::slurp(vault_ / rel), text) << rel;
}

}  // namespace edit_roundtrip_test
