// The site's tree provider: the export's quick path (cards copied from a
// set made once, the image written into the page's text) against the
// plainest one (each tree laid out on its own, its image returned and
// copied in, its links read from a map), on random graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "gui/views/tree/site_cards.hpp"
#include "reports/site_files.hpp"
#include "tree_fixture.hpp"

namespace corvane::ui {
namespace {

using testing::TreeBuilder;

TEST(SiteTreeCards, QuickPathWritesThePlainPathsFiles) {
  const std::shared_ptr<const SiteTreeCards> quick = site_tree_cards();
  SiteTreeCards plain = *quick;
  plain.bind = nullptr;
  plain.render_linked = nullptr;
  plain.append_linked = nullptr;
  plain.bind_pages = nullptr;
  plain.append_page_linked = nullptr;
  std::mt19937 rng(4903);
  std::size_t pages_with_trees = 0;
  for (int round = 0; round < 12; ++round) {
    TreeBuilder b;
    const int n = 6 + static_cast<int>(rng() % 30);
    const std::string long_name(300, 'w');
    const char* names[] = {"Ann",
                           "Maximiliana Josephina Theresia",
                           "Jo & <Lee>",
                           "Bartholomew Fitzgerald",
                           "Zo\u00eb \x01 \u00dcnal \U0001F333 \\\"q\"",
                           "\u05d0\u05d1\u05e8\u05d4\u05dd \u05d1\u05df \u05d3\u05d5\u05d3 \u05d4\u05db\u05d4\u05df",
                           long_name.c_str()};
    const Sex sexes[] = {Sex::Male, Sex::Female, Sex::Unknown};
    const char* years[] = {"1850", "ABT 1851", "", "1850-03-02"};
    for (int i = 0; i < n; ++i) {
      const std::string born = years[rng() % std::size(years)];
      Person& p = b.person("@I" + std::to_string(i) + "@", sexes[rng() % std::size(sexes)],
                           born.empty() ? std::nullopt : std::optional(born), names[rng() % std::size(names)]);
      p.name.surname = "Line" + std::to_string(i % 5);
      if (rng() % 3 == 0) p.media.push_back("Media/" + p.id + ".jpg");
      if (rng() % 3 == 0) {
        Attribute job;
        job.kind = AttributeKind::Occupation;
        job.value = "weaver";
        p.attributes.push_back(std::move(job));
      }
    }
    auto pick = [&] { return "@I" + std::to_string(rng() % (n + 1)) + "@"; };  // some ids are nobody
    // Unions of several years, so that a couple's label and the order of
    // a person's unions depend on reading the right one.
    const std::optional<std::string> wed[] = {std::nullopt, "1890", "ABT 1885", "1901-05-06", "BEF 1870", "1862"};
    const int families = 1 + static_cast<int>(rng() % 20);
    for (int f = 0; f < families; ++f) {
      std::vector<std::string> kids;
      for (int k = static_cast<int>(rng() % 4); k > 0; --k) kids.push_back(pick());
      b.family("@F" + std::to_string(f) + "@", rng() % 5 ? std::optional(pick()) : std::nullopt,
               rng() % 4 ? std::optional(pick()) : std::nullopt, kids, wed[rng() % std::size(wed)]);
    }
    SiteOptions options;
    options.site_title = "Random";
    options.mini_tree_generations = 1 + static_cast<std::uint32_t>(rng() % 3);
    const std::vector<SiteFile> expected = build_site_files(b.tree, options, &plain, 1);
    const std::vector<SiteFile> got = build_site_files(b.tree, options, quick.get(), 2);
    ASSERT_EQ(got.size(), expected.size()) << "round " << round;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].path, expected[i].path) << "round " << round;
      ASSERT_EQ(got[i].contents, expected[i].contents) << "round " << round << " " << got[i].path;
    }
    pages_with_trees += std::count_if(got.begin(), got.end(), [](const SiteFile& f) {
      return f.path.parent_path() == "persons" && f.contents.find("<svg") != std::string::npos;
    });
  }
  EXPECT_GT(pages_with_trees, 50u);
}

}  // namespace
}  // namespace corvane::ui
