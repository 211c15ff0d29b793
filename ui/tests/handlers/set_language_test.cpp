// SetLanguage through the dispatcher: the open edit forms keep their
// relation kinds under the new language's labels, the window's texts follow,
// and the code reaches config.toml.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// The locale table is process-wide: every case leaves English behind.
struct EnglishAfterwards {
  ~EnglishAfterwards() { set_locale("en"); }
};

RelationRow row(std::string kind) {
  RelationRow r;
  r.kind = std::move(kind);
  r.target = "I2";
  return r;
}

std::vector<std::string> kinds(const std::vector<RelationRow>& rows) {
  std::vector<std::string> out;
  for (const RelationRow& r : rows) out.push_back(r.kind);
  return out;
}

struct Language : ::testing::Test {
  EnglishAfterwards restore;
  testing::Driver d{[](testing::ScratchHome& home) {
    const fs::path vault = home.root() / "Lis family";
    for (const char* id : {"I1", "I2"})
      spit(vault / "Persons" / fmt::format("{}.md", id),
           fmt::format("---\ntype: person\nid: \"@{}@\"\nname: Anna {}\n---\n", id, id));
    home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                    vault.string()));
  }};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
};

TEST_F(Language, AnOpenFormShowsTheSameRelationKindsUnderTheNewLabels) {
  PersonDraft draft;
  // A label of the language in force, a stored kind name, a label with
  // blanks around it, a word that names no kind, and an empty row.
  draft.relation_rows = {row("Godparent"), row("godparent"), row("  Guardian "), row(" best friend"), row("")};
  d.app().store_edit_state("I1", draft, std::nullopt, false);

  d.send(m::SetLanguage{"pl"});
  const EditState& state = d.app().workspace()->edit_states.at("I1");
  const std::vector<std::string> polish = {"Rodzic chrzestny", "Rodzic chrzestny", "Opiekun", " best friend", ""};
  EXPECT_EQ(kinds(state.draft.relation_rows), polish);
  // The derived lists are built again for the new language, and with them
  // the baseline: the stored person's draft (an empty person's when the
  // form's id names none), under the new labels.
  const VaultWorkspace& ws = *d.app().workspace();
  const auto stored = ws.tree->persons.find("I1");
  const Person person = stored != ws.tree->persons.end() ? stored->second : Person::create("I1");
  EXPECT_EQ(state.baseline, PersonDraft::from_person(person, *ws.tree));
  EXPECT_EQ(current_language(), "pl");
  EXPECT_EQ(load_app_config().language, "pl");

  d.send(m::SetLanguage{"de"});
  EXPECT_EQ(kinds(d.app().workspace()->edit_states.at("I1").draft.relation_rows),
            (std::vector<std::string>{"Pate / Patin", "Pate / Patin", "Vormund", " best friend", ""}));

  d.send(m::SetLanguage{"en"});
  EXPECT_EQ(kinds(d.app().workspace()->edit_states.at("I1").draft.relation_rows),
            (std::vector<std::string>{"Godparent", "Godparent", "Guardian", " best friend", ""}));
  EXPECT_EQ(load_app_config().language, "en");
}

TEST(LanguageInThePicker, ThePickerSpeaksTheNewLanguageAndTheCodeIsStoredAsGiven) {
  EnglishAfterwards restore;
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings("update_check = false\n"); });
  d.start();
  ASSERT_FALSE(d.app().vault_open());
  EXPECT_TRUE(d.view().find_text("Try the demo family"));

  d.send(m::SetLanguage{"pl"});
  EXPECT_TRUE(d.view().find_text("Wypróbuj rodzinę demonstracyjną"));
  EXPECT_FALSE(d.view().find_text("Try the demo family"));
  EXPECT_EQ(load_app_config().language, "pl");

  // A code without a table: English texts, the code written unchanged.
  d.send(m::SetLanguage{"xx"});
  EXPECT_TRUE(d.view().find_text("Try the demo family"));
  EXPECT_EQ(load_app_config().language, "xx");
}

}  // namespace
}  // namespace corvane::ui
