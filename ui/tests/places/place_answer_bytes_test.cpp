// A place review answer on a person note another program wrote: the
// answer changes only the place reference it names, byte for byte
// elsewhere (the note's own order of parents, its link texts), and Undo
// gives the very bytes back. Driven by keys and clicks on the drawn review.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "gui/app/place_review.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/place_review.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// The father first, and linked by the name the importer gave him, which
// is not his note's title.
const std::string kChildNote =
    "---\ntype: person\naliases:\n- Adam Smith\nbirthplace: '[[L3|Aaxle]]'\ngiven: Adam\nmarried_name: Smith\n"
    "sex: male\nparents:\n- '[[I24|Gustaf Smith Sr]]'\n- '[[I2|Anna Smith]]'\ngedcom_id: '@I1@'\n---\n\n"
    "Born by the river.\n";

void write_answer_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Rev";
  spit(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Kraków\nlat: 50.06\nlon: 19.94\n---\n");
  spit(vault / "Places/L3.md", "---\ntype: place\nid: L3\nname: Aaxle\n---\n");
  spit(vault / "Persons/I1.md", kChildNote);
  spit(vault / "Persons/I24.md",
       "---\ntype: person\naliases:\n- Gustaf Smith\ngiven: Gustaf\nmarried_name: Smith\nsex: male\n"
       "gedcom_id: '@I24@'\n---\n");
  spit(vault / "Persons/I2.md",
       "---\ntype: person\naliases:\n- Anna Smith\ngiven: Anna\nmarried_name: Smith\nsex: female\n"
       "gedcom_id: '@I2@'\n---\n");
  home.write_settings(
      fmt::format("update_check = false\n[[vaults]]\nid = \"r\"\nname = \"Rev\"\npath = \"{}\"\n", vault.string()));
}

TEST(PlaceAnswerBytes, SameAsChangesOnlyThePlaceReferenceAndUndoGivesTheBytesBack) {
  setenv("CORVANE_NOMINATIM_URL", "http://127.0.0.1:9", 1);
  testing::Driver d{write_answer_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path note = d.app().workspace()->vault_root / "Persons/I1.md";
  d.send(place_review_message(place_review::Open{}));
  PlaceReviewState* state = open_place_review_state(d.app());
  ASSERT_NE(state, nullptr);
  ASSERT_FALSE(state->building);
  ASSERT_TRUE(current_card(*state));
  ASSERT_EQ(current_card(*state)->place.id, "L3");

  tk::testing::Simulator& sim = d.view();
  sim.tap_char("s");
  sim.rebuild();
  sim.type("Krak");
  sim.rebuild();
  ASSERT_TRUE(sim.click("L1"));
  sim.rebuild();
  std::string answered = kChildNote;
  answered.replace(answered.find("[[L3|Aaxle]]"), 12, "[[L1|Aaxle]]");  // the reference keeps the name it was given
  EXPECT_EQ(slurp(note), answered);

  sim.tap_char("z");
  sim.rebuild();
  EXPECT_EQ(slurp(note), kChildNote) << "Undo gives the very bytes back";
  unsetenv("CORVANE_NOMINATIM_URL");
}

}  // namespace
}  // namespace corvane::ui
