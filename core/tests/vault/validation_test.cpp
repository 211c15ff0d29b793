/*
 * Writes small vaults of notes into a scratch folder and compares what the validation says about
 * ids, file names and links with exact lists. Findings are compared as text and in order, so a
 * change of wording or of sorting fails here. The migration question is asked separately, since a
 * vault can have findings and still need no migration. The last test puts both questions to the
 * example vault in the source tree.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "test_support.hpp"
#include "vault/validation.hpp"

namespace validation_test {

namespace {

using namespace corvane;
using corvane::testing::spit;
namespace fs = std::filesystem;

std::vector<std::string> texts(const std::vector<VaultIssue>& issues) {
  std::vector<std::string> out;
  for (const auto& i : issues) out.push_back(vault_issue_text(i));
  return out;
}

TEST(VaultValidation, IdentityAndLinkFindings) {
  fs::path v = corvane::testing::fresh_test_dir("corvane-validation");
  // Each parent link tests one rule. I99 names no note and dangles, Jan Kowalski is a name rather
  // than an id, I13|Jan is looked up as I13 and found by the id inside Jan Nowak.md, and the empty
  // link gives nothing. The link in the body is not checked.
  spit(v / "Persons/I12.md", "---\ntype: person\nid: '@I12@'\nparents:\n- '[[I99]]'\n- '[[Jan Kowalski]]'\n- '[[I13|Jan]]'\n- '[[]]'\n---\n[[Nowhere]] in the body\n");
  // An empty id counts as absent and gedcom_id is used instead, so the finding names @I13@.
  spit(v / "Persons/Jan Nowak.md", "---\ntype: person\nid: ''\ngedcom_id: '@I13@'\n---\n");
  spit(v / "Persons/Ewa.md", "---\ntype: person\ngedcom_id: '@I14@'\n---\n");
  // Ids are compared without regard to letter case, so this note and I12.md are reported together
  // as i12. The file system must keep the two names apart.
  spit(v / "Persons/i12.md", "---\ntype: person\ngedcom_id: '@i12@'\n---\n");
  spit(v / "Persons/anon.md", "---\ntype: person\nsex: male\n---\n");
  spit(v / "Families/F1.md", "---\ntype: family\nparents: '[[I404]]'\n---\n");
  spit(v / "Persons/untyped.md", "---\nid: '@I77@'\n---\n");
  spit(v / "Persons/plain.md", "no front matter [[I88]]\n");
  spit(v / "Notes/q.md", "---\ntype: source\n---\n");
  EXPECT_EQ(texts(validate_vault_notes(v)),
            (std::vector<std::string>{
                "DanglingLink { rel: \"Persons/I12.md\", target: \"I99\" }",
                "DuplicateId { id: \"i12\", rels: [\"Persons/I12.md\", \"Persons/i12.md\"] }",
                "FilenameNotId { rel: \"Persons/Ewa.md\", id: \"@I14@\" }",
                "FilenameNotId { rel: \"Persons/Jan Nowak.md\", id: \"@I13@\" }",
                "MissingId { rel: \"Notes/q.md\" }",
                "MissingId { rel: \"Persons/anon.md\" }",
                "NameLink { rel: \"Persons/I12.md\", target: \"Jan Kowalski\" }",
            }));
  // A misnamed person note that reads as a person note (Ewa; Jan Nowak holds
  // both id keys and does not read) needs the migration.
  EXPECT_TRUE(vault_needs_migration(v));
  fs::remove_all(v);
}

TEST(VaultValidation, MigrationOnlyForNotesThatStillRead) {
  fs::path v = corvane::testing::fresh_test_dir("corvane-validation-migrate");
  EXPECT_TRUE(validate_vault_notes(v / "missing").empty());
  EXPECT_FALSE(vault_needs_migration(v / "missing"));
  // A source without id outside Sources, and a person whose front matter the
  // strict reader refuses: findings, but no migration.
  spit(v / "Elsewhere/s.md", "---\ntype: source\ntitle: x\n---\n");
  spit(v / "Persons/bad.md", "---\ntype: person\nsex: [x]\n---\n");
  spit(v / "Persons/I1.md", "---\ntype: person\ngedcom_id: '@I1@'\n---\n");
  // The two findings are s.md and bad.md, both without an id. I1.md already has the name its id
  // asks for.
  EXPECT_EQ(validate_vault_notes(v).size(), 2u);
  EXPECT_FALSE(vault_needs_migration(v));
  spit(v / "Sources/s2.md", "---\ntype: source\ntitle: Book\n---\n");
  EXPECT_TRUE(vault_needs_migration(v));
  fs::remove_all(v);
}

}  // namespace

namespace {

TEST(VaultValidation, TheExampleVaultIsClean) {
  fs::path vault = corvane::testing::source_dir() / "examples" / "vault";
  auto issues = corvane::validate_vault_notes(vault);
  std::string listed;
  for (const auto& i : issues) listed += corvane::vault_issue_text(i) + "\n";
  EXPECT_TRUE(issues.empty()) << listed;
  EXPECT_FALSE(corvane::vault_needs_migration(vault));
}

}  // namespace

}  // namespace validation_test
