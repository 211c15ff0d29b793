// A rename saved on a copy of the example vault as the window saves it: the
// plan through the kept title index, the index updated, each affected note
// prepared with the titles after the save and written by the batch writer;
// then the files read back.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit/note_writes.hpp"
#include "load/vault_load.hpp"
#include "notes/note_paths.hpp"
#include "notes/relations.hpp"
#include "notes/title.hpp"
#include "person_title_links.hpp"
#include "test_support.hpp"
#include "vault/write_registry.hpp"

namespace title_rename_vault_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane;
using corvane::testing::slurp;

// Saves `saved` over `tree` as the window's save does; the outcome of the write.
NoteWriteOutcome save_as_the_window_does(const fs::path& vault, const FamilyTree& tree, NoteTitleIndex& index,
                                         const Person& saved) {
  SaveRewritePlan plan = retitle_notes_after_edit(tree, index, saved, {}, {});
  std::vector<std::pair<std::string, const Person*>> records;
  for (const auto& [id, record] : plan.persons) records.emplace_back(id, &record);
  index.update(records);
  std::vector<PreparedPersonNote> notes;
  for (const std::string& id : plan.affected) {
    const Person& record = plan.persons.contains(id) ? plan.persons.at(id) : tree.persons.at(id);
    PreparedPersonNote note;
    note.person = record;
    note.title = index.titles().at(id);
    note.relations = person_relations_for_note(record, plan.families, index.titles(), plan.source_links);
    note.rel_path = plan.note_paths.at(id);
    note.loaded = loaded_note_state(tree, NoteKind::Person, id);
    notes.push_back(std::move(note));
  }
  auto session = begin_vault_write(vault);
  NoteWriteOutcome outcome = write_note_batch_persons(session, notes, plan.source_links);
  end_vault_write(std::move(session));
  return outcome;
}

// A second "Jan Wrona" makes the first one "Jan Wrona (1864)": the
// namesake's note takes its new title, and every note links by the titles
// the notes carry.
TEST(RenameOnAVault, ANamesakeRetitledByTheSaveGetsItsNoteRewritten) {
  const fs::path vault = corvane::testing::fresh_test_dir("corvane-title-rename");
  fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
  auto tree = read_family_tree(vault);
  ASSERT_TRUE(tree.has_value());
  NoteTitleIndex index(*tree);
  ASSERT_EQ(corvane::testing::note_first_alias(slurp(vault / "Persons" / "I5.md")), "Jan Wrona");
  ASSERT_TRUE(corvane::testing::person_links_not_showing_their_title(vault).empty());

  Person renamed = tree->persons.at("@I29@");  // Piotr Wrona, born 1946: no relative of Jan's
  renamed.name.given = "Jan";
  renamed.name.full = "Jan Wrona";  // as the form's apply composes it
  const NoteWriteOutcome outcome = save_as_the_window_does(vault, *tree, index, renamed);
  EXPECT_TRUE(outcome.failed.empty() && outcome.conflicts.empty());

  EXPECT_EQ(corvane::testing::note_first_alias(slurp(vault / "Persons" / "I29.md")), "Jan Wrona (1946)");
  EXPECT_EQ(corvane::testing::note_first_alias(slurp(vault / "Persons" / "I5.md")), "Jan Wrona (1864)");
  EXPECT_EQ(corvane::testing::person_links_not_showing_their_title(vault), std::vector<std::string>{});
  std::vector<std::string> written;
  for (const WrittenNote& note : outcome.written) written.push_back(note.rel_path);
  EXPECT_NE(std::find(written.begin(), written.end(), "Persons/I5.md"), written.end())
      << "the namesake's note is among the save's written notes, which its commit stages";
  fs::remove_all(vault);
}

}  // namespace

}  // namespace title_rename_vault_test
