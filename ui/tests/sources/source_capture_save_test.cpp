// The Polish capture box end to end on a copy of the example vault: the
// sources panel opened with its shortcut, an index address pasted into the
// box, the source form opened filled from it, Save pressed, and the note
// on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "i18n/locale.hpp"
#include "load/vault_load.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/testing.hpp"
#include "vault/counters.hpp"

namespace corvane::ui::source_capture_save_test {

namespace fs = std::filesystem;
using corvane::testing::slurp;

struct PolishCaptureSave : ::testing::Test {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Wronowie";
    fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
    home.write_settings(fmt::format("update_check = false\nautocommit = false\nlanguage = \"pl\"\n[[vaults]]\n"
                                    "id = \"w\"\nname = \"Wronowie\"\npath = \"{}\"\n",
                                    vault.string()));
  }};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    ASSERT_EQ(current_language(), "pl");
  }
  void TearDown() override { set_locale("en"); }
};

TEST_F(PolishCaptureSave, APastedArchiveAddressBecomesASourceNoteOnDisk) {
  tk::testing::Simulator& sim = d.view({1280, 2400});
  sim.rebuild();
  sim.tap_char("e", tk::Modifiers{tk::Modifiers::kControl});
  d.advance(std::chrono::milliseconds(1000));
  sim.rebuild();
  ASSERT_TRUE(sim.find_text(lookup_text("capture.title"))) << "the capture box is in the Polish panel";

  ASSERT_TRUE(sim.click_id("capture-url"));
  sim.type("  https://www.szukajwarchiwach.gov.pl/jednostka/-/jednostka/2914401  ");
  sim.rebuild();
  ASSERT_TRUE(sim.click(lookup_text("capture.source_only")));
  sim.rebuild();
  const SourcesPanelState& panel = d.app().workspace()->sources;
  ASSERT_TRUE(panel.draft) << "the form is open";
  EXPECT_EQ(panel.draft->title, "Szukaj w Archiwach: jednostka 2914401");
  EXPECT_TRUE(panel.capture_url.empty());

  ASSERT_TRUE(sim.click(lookup_text("action.save")));
  sim.rebuild();
  EXPECT_FALSE(panel.draft) << "saved: the form is closed";
  EXPECT_EQ(d.app().status ? d.app().status->text : "", lookup_text("msg.saved"));

  // The source example vault holds three; the new one is S4, on disk and in
  // the loaded vault, its address kept as pasted less the blanks.
  EXPECT_EQ(load_counters(vault).source, 4u);
  const fs::path note = vault / "Sources" / "S4.md";
  ASSERT_TRUE(fs::exists(note));
  const std::string text = slurp(note);
  EXPECT_NE(text.find("title: 'Szukaj w Archiwach: jednostka 2914401'"), std::string::npos) << text;
  EXPECT_NE(text.find("https://www.szukajwarchiwach.gov.pl/jednostka/-/jednostka/2914401"), std::string::npos)
      << text;
  const auto reread = read_family_tree_read_only(vault);
  ASSERT_TRUE(reread);
  ASSERT_TRUE(reread->sources.contains("@S4@"));
  EXPECT_EQ(reread->sources.at("@S4@").title, "Szukaj w Archiwach: jednostka 2914401");
  EXPECT_EQ(reread->sources.at("@S4@").call_number, "jednostka 2914401");
  EXPECT_TRUE(sim.find_text("Szukaj w Archiwach: jednostka 2914401")) << "its card in the list";
}

}  // namespace corvane::ui::source_capture_save_test
