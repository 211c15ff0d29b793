// The analysis screen by the state of its slot: computing, failed, an empty
// or missing report, and a report's sections.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/app/screens/analysis.hpp"
#include "gui/views/screens/analysis_report.hpp"
#include "gui/views/screens/screens.hpp"
#include "i18n/locale.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

// Builds the analysis screen from a hand-made slot, with no job behind it, and checks which texts
// appear. A stored result decides first: a null or empty report shows the empty text, and one with
// sections shows them even after a later failure. The failed flag matters when there is no result
// at all.
TEST(AnalysisScreenView, ShowsWhatItsSlotHolds) {
  // Set before the lookups below, so the expected texts and the view use the same language.
  set_locale("en");
  const std::string computing = lookup_text("status.computing");
  const std::string failed = lookup_text("status.compute_failed");
  const std::string empty = lookup_text("analysis.empty");
  auto report = [](std::vector<AnalysisSection> sections) {
    return std::make_shared<const AnalysisReport>(AnalysisReport{std::move(sections)});
  };
  struct Case {
    const char* name;
    // No value means no run has finished; a value holding a null pointer means a run ended without
    // a report.
    std::optional<Shared<AnalysisReport>> result;
    bool failed;
    std::vector<std::string> shown;
    std::vector<std::string> not_shown;
  };
  const std::vector<Case> cases = {
      {"no run yet", std::nullopt, false, {computing}, {failed, empty}},
      {"failed without a result", std::nullopt, true, {failed}, {computing}},
      {"no report", Shared<AnalysisReport>(), false, {empty}, {computing}},
      {"no sections", report({}), false, {empty}, {computing}},
      {"sections", report({{"Ages", "Most lived past 60."}, {"Names", "Jan leads."}}), false,
       {"Ages", "Most lived past 60.", "Names", "Jan leads."}, {empty, computing}},
      {"a later failure keeps the report", report({{"Ages", "Kept."}}), true, {"Kept."}, {failed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisScreen screen;
    screen.id = "ages";
    screen.job.result = c.result;
    screen.job.failed = c.failed;
    // The view is built from a reference to the screen, so the screen must outlive the simulator.
    tk::testing::Simulator sim([&] { return analysis_screen_view(screen, nullptr); }, {1024, 700});
    for (const std::string& text : c.shown) EXPECT_TRUE(sim.find_text(text)) << text;
    for (const std::string& text : c.not_shown) EXPECT_FALSE(sim.find_text(text)) << text;
  }
}

}  // namespace
}  // namespace corvane::ui
