// The migration answer the vault read gives on the way must be the one the
// separate walk gives, note kind by note kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "load/vault_load.hpp"
#include "test_support.hpp"
#include "vault/validation.hpp"

namespace read_answers_test {

namespace {

using namespace corvane;
using corvane::testing::spit;
namespace fs = std::filesystem;

struct Note {
  const char* rel;
  std::string text;
};

struct Case {
  const char* name;
  std::vector<Note> notes;
  bool needs_migration;
};

std::string big_body() { return std::string(9u * 1024u * 1024u, 'x'); }

TEST(VaultReadAnswers, MigrationAnswerMatchesTheSeparateWalk) {
  const std::string person_i1 = "---\ntype: person\nid: '@I1@'\n---\n";
  const std::vector<Case> cases = {
      {"every note named after its id", {{"Persons/I1.md", person_i1}, {"Sources/S1.md", "---\ntype: source\nid: '@S1@'\ntitle: Book\n---\n"}}, false},
      {"gedcom_id alone names the note", {{"Persons/I1.md", "---\ntype: person\ngedcom_id: '@I1@'\n---\n"}}, false},
      {"person named apart", {{"Persons/I1.md", person_i1}, {"Persons/Ewa.md", "---\ntype: person\nid: '@I2@'\n---\n"}}, true},
      {"person without id, which the reader refuses", {{"Persons/anon.md", "---\ntype: person\nsex: male\n---\n"}}, false},
      {"person misnamed but refused by the reader", {{"Persons/bad.md", "---\ntype: person\nsex: [x]\n---\n"}}, false},
      {"person misnamed in another folder", {{"Elsewhere/Ewa.md", "---\ntype: person\nid: '@I2@'\n---\n"}}, true},
      {"source without id under Sources", {{"Sources/s2.md", "---\ntype: source\ntitle: Book\n---\n"}}, true},
      {"source without id elsewhere", {{"Elsewhere/s.md", "---\ntype: source\ntitle: x\n---\n"}}, false},
      {"research note named apart", {{"Research/q.md", "---\ntype: research\nid: '@Q1@'\ntitle: Q\n---\n"}}, true},
      {"place note named apart", {{"Places/Krakow.md", "---\ntype: place\nid: L1\nname: Kraków\n---\n"}}, true},
      {"note of no kind", {{"Notes/x.md", "---\ntype: family\n---\n"}, {"Notes/plain.md", "no front matter\n"}}, false},
      {"note that is not text", {{"Persons/raw.md", "---\ntype: person\nname: \"\xff\xfe\"\n---\n"}}, false},
      {"too large to parse, named apart",
       {{"Persons/I1.md", person_i1}, {"Persons/Ewa.md", "---\ntype: person\nid: '@I2@'\n---\n" + big_body()}}, true},
      {"too large to parse, named after its id",
       {{"Persons/I3.md", "---\ntype: person\nid: '@I3@'\n---\n" + big_body()}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path v = corvane::testing::fresh_test_dir("corvane-read-answers");
    for (const Note& n : c.notes) spit(v / n.rel, n.text);
    EXPECT_EQ(vault_needs_migration(v), c.needs_migration);
    VaultReadAnswers answers;
    auto tree = read_family_tree(v, answers);
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(answers.needs_migration, c.needs_migration);
    fs::remove_all(v);
  }
}

TEST(VaultReadAnswers, ReadWithAnswersGivesTheSameTree) {
  fs::path vault = corvane::testing::source_dir() / "examples" / "vault";
  fs::path copy = corvane::testing::fresh_test_dir("corvane-read-answers-example");
  fs::copy(vault, copy, fs::copy_options::recursive);
  auto plain = read_family_tree(copy);
  VaultReadAnswers answers;
  answers.needs_migration = true;  // overwritten by the read
  auto with = read_family_tree(copy, answers);
  ASSERT_TRUE(plain.has_value());
  ASSERT_TRUE(with.has_value());
  EXPECT_FALSE(answers.needs_migration);
  EXPECT_EQ(plain->persons.size(), with->persons.size());
  EXPECT_EQ(plain->families.size(), with->families.size());
  EXPECT_EQ(plain->sources.size(), with->sources.size());
  EXPECT_EQ(plain->note_paths, with->note_paths);
  fs::remove_all(copy);
}

}  // namespace

}  // namespace read_answers_test
